/*
 * Gives each symbol an id from its hash, stepping past taken ones, and keeps id and index pairs
 * sorted for binary search.
 */
#include "clap_parameter_ids.h"

#include <algorithm>
#include <unordered_set>

clap_id clap_symbol_hash(const std::string& symbol)
{
    uint32_t h = 2166136261u;
    for (const char c : symbol) {
        // The cast stops bytes above 127 from sign-extending into the upper bits.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

ClapParameterIds::ClapParameterIds(const std::vector<std::string>& symbols)
{
    std::unordered_set<clap_id> taken;
    for (const std::string& symbol : symbols) {
        clap_id id = clap_symbol_hash(symbol);
        while (id == CLAP_INVALID_ID || taken.count(id) > 0) ++id;  // wraps past the invalid id
        taken.insert(id);
        sorted.emplace_back(id, static_cast<int>(ids.size()));
        ids.push_back(id);
    }
    std::sort(sorted.begin(), sorted.end());
}

int ClapParameterIds::index_of(clap_id id) const
{
    // -1 sorts before every real index, so the search lands on the id's own pair.
    const auto found = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(id, -1));
    return found != sorted.end() && found->first == id ? found->second : -1;
}
