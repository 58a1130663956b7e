#pragma once

// The plug-in's CLAP id: the one its build declares, or one made from the
// generator's name as the LV2 URI is; stable across versions.
const char* clap_plugin_id();

// The id the plug-in's build declares, "" for none: defined once per
// plug-in, beside its generator binding.
const char* clap_declared_id();
