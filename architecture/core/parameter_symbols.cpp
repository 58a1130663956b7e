/*
 * Fills one symbol per name in two passes that share the set of taken symbols: declared ones enter
 * first, then the names without one get theirs in list order, so a made symbol gives way even to a
 * declared one further down.
 */
#include "parameter_symbols.h"

#include "port_symbols.h"

#include <set>

namespace {

bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

std::string symbol_of(const std::string& name)
{
    std::string symbol;
    bool gap = false;
    for (const char c : name) {
        if (!is_ascii_alnum(c)) {
            // A run of other characters leaves one underscore, written only once a letter or digit
            // follows, so none leads or trails: " Cut-off (Hz)" gives "cut_off_hz".
            gap = !symbol.empty();
            continue;
        }
        if (gap) symbol += '_';
        gap = false;
        symbol += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (symbol.empty()) return "parameter";
    if (symbol[0] >= '0' && symbol[0] <= '9') symbol.insert(0, "p_");
    return symbol;
}

}  // namespace

std::vector<std::string> parameter_symbols(const std::vector<std::string>& names,
                                           const std::vector<std::string>& declared)
{
    std::vector<std::string> symbols(names.size());
    std::set<std::string> taken;
    for (size_t i = 0; i < names.size() && i < declared.size(); ++i)
        if (!declared[i].empty()) taken.insert(symbols[i] = declared[i]);
    for (size_t i = 0; i < names.size(); ++i) {
        if (!symbols[i].empty()) continue;
        // "Out left" is not the left output's "out_left".
        std::string base = symbol_of(names[i]);
        if (is_port_symbol(base)) base += "_control";
        std::string symbol = base;
        // With "gain" and "gain_2" taken, "gain" becomes "gain_3".
        for (int n = 2; taken.count(symbol) != 0; ++n) symbol = base + "_" + std::to_string(n);
        taken.insert(symbol);
        symbols[i] = symbol;
    }
    return symbols;
}
