#pragma once

#include <string>

class Instrument;

// The bundle's Turtle files, written from the instrument's own description
// so that they can never drift from the code.

// manifest.ttl: the plug-in's URI, its binary and its description file.
std::string lv2_manifest(const std::string& binary, const std::string& description);

// The plug-in's description: name, what it is (rdfs:comment), licence,
// maintainer, version (lv2_version.h), class (an effect is a plain
// lv2:Plugin, anything else an lv2:InstrumentPlugin), features and options,
// its main input and output groups and every port (controller bindings,
// scale points, what a change of "polyphony" does).
std::string lv2_plugin_description(const Instrument& instrument);
