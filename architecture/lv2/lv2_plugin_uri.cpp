#include "lv2_plugin_uri.h"

#include <cctype>
#include <string>

#include "instrument.h"

const char* lv2_plugin_uri()
{
    // Without a declared URI: the name with every character a URN does not
    // take as it is made "_": "Morvandel_42qx Poly" -> urn:orvek:Morvandel_42qx_Poly.
    static const std::string uri = [] {
        const std::string declared = lv2_declared_uri();
        if (!declared.empty()) return declared;
        std::string name = Instrument::name();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') c = '_';
        return "urn:orvek:" + name;
    }();
    return uri.c_str();
}
