#pragma once

// The plug-in's URI: the one its build declares, or one made from the
// generator's name; stable across versions. Defined once per plug-in, in
// the binary and in the program that writes its bundle.
const char* lv2_plugin_uri();
