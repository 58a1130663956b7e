// Small text helpers shared by the host's files.
#pragma once

#include <optional>
#include <string>

// The whole of text as a finite decimal number, or nothing.
std::optional<double> parse_number(const std::string& text);

// The whole of text as a decimal integer, or nothing.
std::optional<long long> parse_integer(const std::string& text);

// text in double quotes, for messages.
std::string quoted(const std::string& text);

// Equal ignoring ASCII case and surrounding blanks.
bool same_text(const std::string& a, const std::string& b);

// A four-character code as its characters when they are printable.
std::string fourcc_text(int code);

// A level in dBFS with two decimals, "-inf" for silence.
std::string dbfs_text(double linear);

// The decimal number a text starts with, blanks first allowed ("4 voices"
// is 4), or nothing.
std::optional<double> leading_number(const std::string& text);

// A number in the shortest form that keeps six significant digits.
std::string number_text(double value);

// text with every byte that does not belong to a well-formed UTF-8 sequence
// replaced by U+FFFD, as a file manager shows such a file name.
std::string valid_utf8(const std::string& text);
