#pragma once

#include <string>

// Whether a symbol is one that a plug-in's audio or MIDI ports have ("in",
// "out_left", "out_3", "midi_in", ...): no parameter may take it.
inline bool is_port_symbol(const std::string& symbol)
{
    if (symbol == "midi_in") return true;
    for (const std::string direction : {"in", "out"}) {
        if (symbol.compare(0, direction.size(), direction) != 0) continue;
        const std::string rest = symbol.substr(direction.size());
        if (rest.empty() || rest == "_left" || rest == "_right") return true;
        if (rest.size() > 1 && rest[0] == '_' && rest[1] != '0' &&
            rest.find_first_not_of("0123456789", 1) == std::string::npos)
            return true;
    }
    return false;
}

// Whether a text is a C identifier: a letter or _, then letters, digits and _.
inline bool is_c_identifier(const char* text)
{
    if (!text || !*text || (*text >= '0' && *text <= '9')) return false;
    for (const char* c = text; *c; ++c)
        if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_'))
            return false;
    return true;
}
