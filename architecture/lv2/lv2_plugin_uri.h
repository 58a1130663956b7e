#pragma once

// The plug-in's URI: the one its build declares, or one made from the
// generator's name; stable across versions.
const char* lv2_plugin_uri();

// The URI the plug-in's build declares, "" for none: defined once per
// plug-in, beside its generator binding.
const char* lv2_declared_uri();
