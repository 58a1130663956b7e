#pragma once

#include "meta.h"

// The process-wide metadata store, filled from a throw-away generator on
// first use. Concurrent first uses build it once; it is published
// (VSTPlugin::meta) only when complete and freed when the module is
// unloaded.
Meta* metadata_store();
