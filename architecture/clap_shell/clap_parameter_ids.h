#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "clap_basics.h"

// Stable CLAP parameter ids: each parameter's from a hash of its symbol,
// never CLAP_INVALID_ID, unique (a collision moves the later parameter, in
// index order, to the next free id), so a session saved by one build finds
// its parameters in the next.
class ClapParameterIds {
public:
    explicit ClapParameterIds(const std::vector<std::string>& symbols);

    // [any-thread] index must be a parameter
    clap_id id(int index) const { return ids[static_cast<size_t>(index)]; }
    // [any-thread] the parameter's index, -1 for an unknown id; no allocation
    int index_of(clap_id id) const;

private:
    std::vector<clap_id> ids;                    // by index
    std::vector<std::pair<clap_id, int>> sorted;  // by id
};

// The hash a parameter's id starts from: 32-bit FNV-1a of the symbol.
clap_id clap_symbol_hash(const std::string& symbol);
