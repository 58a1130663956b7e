#pragma once

#include "recorded_generator.h"

// The generator a test or fuzz target binds to build plug-ins of many
// descriptions in one process (orvek_bind_generator(TARGET
// replayed_generator.h)): every generator the layer makes replays the
// description last given to replay().
class replayed_generator : public recorded_generator {
public:
    replayed_generator();
};

// Makes `description` the one replayed from now on, while no instrument
// exists. The layer reads a plug-in's metadata once per process, as a built
// plug-in's never changes; here each description is a plug-in of its own,
// so its metadata replaces what the store holds.
void replay(RecordedDescription description);
const RecordedDescription& replayed_description();
