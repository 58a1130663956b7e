#include "replayed_generator.h"

#include <utility>

#include "metadata.h"

namespace {

RecordedDescription& current()
{
    static RecordedDescription description;
    return description;
}

}  // namespace

replayed_generator::replayed_generator() : recorded_generator(current()) {}

void replay(RecordedDescription description)
{
    current() = std::move(description);
    // The store keeps pointers to the texts just replaced: refilled before
    // anything reads it.
    Meta& store = *metadata_store();
    store.clear();
    replayed_generator().metadata(&store);
}

const RecordedDescription& replayed_description() { return current(); }
