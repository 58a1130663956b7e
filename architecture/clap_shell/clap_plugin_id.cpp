#include "clap_plugin_id.h"

#include <string>

#include "instrument.h"

const char* clap_plugin_id()
{
    // Without a declared id: orvek.Morvandel_42qx_Poly for "Morvandel_42qx Poly".
    static const std::string id = [] {
        const std::string declared = clap_declared_id();
        return declared.empty() ? "orvek." + Instrument::name_token() : declared;
    }();
    return id.c_str();
}
