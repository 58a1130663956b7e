#pragma once

#include <string>

// The bundle's factory presets, from a preset text file (factory_presets.h):
// presets.ttl, one pset:Preset per preset with every control input port's
// value ("polyphony" and "tuning" left as the host has them), and the
// manifest's lines that point hosts to them.

// [main-thread] Reads and checks the file against the plug-in's controls,
// writes BUNDLE_DIR/presets.ttl and appends its lines to manifest. Reports
// each problem on stderr and answers false, writing nothing, when the file
// has any.
bool write_lv2_presets(const std::string& preset_file, const std::string& bundle_dir, std::string& manifest);
