// Reading a whole input file named on the command line.
#pragma once

#include <string>
#include <vector>

// Every byte of path. Throws HostError "<failure> "<path>": <reason>", as in
// "cannot read MIDI file", naming the file for a folder as for any other
// failure.
std::vector<unsigned char> read_input_file(const std::string& path, const std::string& failure);
