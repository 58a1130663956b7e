#include "lv2_plugin_uri.h"

#include <string>

#include "instrument.h"

const char* lv2_plugin_uri()
{
    // Without a declared URI: urn:orvek:Morvandel_42qx_Poly for "Morvandel_42qx Poly".
    static const std::string uri = [] {
        const std::string declared = lv2_declared_uri();
        return declared.empty() ? "urn:orvek:" + Instrument::name_token() : declared;
    }();
    return uri.c_str();
}
