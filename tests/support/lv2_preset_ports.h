#pragma once

// The factory presets of an LV2 bundle as a host reaches them: through
// lilv's state of each preset.

#include <map>
#include <string>
#include <vector>

// The labels of the bundle's presets of plug-in uri, sorted.
std::vector<std::string> lv2_preset_labels(const std::string& bundle, const char* uri);

// The port values (by symbol) of the preset called label, as lilv restores
// them through a port-value callback; empty when there is none.
std::map<std::string, float> lv2_preset_ports(const std::string& bundle, const char* uri, const std::string& label);
