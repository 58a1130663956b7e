#pragma once

#include <string>

// Texts of the bundle's Turtle files.

// A Turtle string literal of text.
std::string turtle_string(const std::string& text);

// A float as the shortest Turtle decimal or double that reads back as the
// same float.
std::string turtle_number(float value);
