// Compiled into each LV2 plug-in and its bundle writer, with ORVEK_LV2_URI
// naming the URI its build declares (empty: made from the generator's name).
#include "lv2_plugin_uri.h"

#include <cctype>
#include <string>

#include "instrument.h"

#ifndef ORVEK_LV2_URI
#define ORVEK_LV2_URI ""
#endif

const char* lv2_plugin_uri()
{
    // The name with every character a URN does not take as it is made "_":
    // "Morvandel_42qx Poly" -> urn:orvek:Morvandel_42qx_Poly.
    static const std::string uri = [] {
        const std::string declared = ORVEK_LV2_URI;
        if (!declared.empty()) return declared;
        std::string name = Instrument::name();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') c = '_';
        return "urn:orvek:" + name;
    }();
    return uri.c_str();
}
