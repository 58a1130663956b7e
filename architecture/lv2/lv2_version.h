#pragma once

#include <string>

// An LV2 plug-in's version as hosts read it: the minor and micro numbers (the
// major number is not part of it). A minor version of 0 marks an
// experimental plug-in, an odd minor or micro version a development build.
struct Lv2Version {
    int minor;
    int micro;
};

// The version of a generator whose "version" is `text`, "major.minor.micro"
// in whole numbers (missing parts 0: "2" is 2.0.0): always a release (minor
// above 0, minor and micro even), and higher whenever the generator's version
// is higher:
//   minor = 2 + 2 × (1000 × major + minor),   micro = 2 × micro.
// False for a text that is not such a version, or whose minor number is 1000
// or more, major number 1000000 or more, micro number 1000000000 or more.
bool lv2_version(const std::string& text, Lv2Version* version);
