#pragma once

// A Turtle text read with serd, the reader lilv loads bundles with, in its
// strict mode: every statement with its prefixed names expanded, and every
// error it reports.

#include <string>
#include <vector>

struct TurtleStatement {
    std::string subject;
    bool blank_subject;  // a port's or another anonymous node's
    std::string predicate;
    std::string object;  // a literal's text as read, escapes undone
};

struct TurtleReading {
    std::vector<std::string> errors;
    std::vector<TurtleStatement> statements;
};

TurtleReading read_turtle(const std::string& text);
