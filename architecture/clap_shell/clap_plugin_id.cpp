#include "clap_plugin_id.h"

#include <cctype>
#include <string>

#include "instrument.h"

const char* clap_plugin_id()
{
    // Without a declared id: the name with every character a reverse-domain
    // id does not take as it is made "_": "Morvandel_42qx Poly" ->
    // orvek.Morvandel_42qx_Poly.
    static const std::string id = [] {
        const std::string declared = clap_declared_id();
        if (!declared.empty()) return declared;
        std::string name = Instrument::name();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') c = '_';
        return "orvek." + name;
    }();
    return id.c_str();
}
