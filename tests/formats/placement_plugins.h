#pragma once

#include "format_player.h"

// The plug-ins whose event placement is checked, as built.
PluginFiles poly_edition();
PluginFiles mono_edition();
PluginFiles voiced_test();  // a kit-built instrument with voices and a mapped controller
PluginFiles mapped_test();  // a kit-built effect with a mapped controller
