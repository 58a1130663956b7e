// The control tables: built once from collector ui[0], which describes every
// instance alike.
#include <cstdio>
#include <cstring>

#include "control_names.h"
#include "engine.h"
#include "fatal_check.h"

// A generator without parameters gives k = 0, where a null table is no failure; for any other
// count each table must exist before scan_elements writes to it.
void VSTPlugin::allocate_tables(int32_t port_count)
{
    const size_t k = static_cast<size_t>(port_count);
    ctrls.allocate(k);
    inctrls.allocate(k);
    outctrls.allocate(k);
    ports.allocate(k);
    portvals.allocate(k);
    units.allocate(k);
    ORVEK_CHECK(k == 0 || (ctrls && inctrls && outctrls && ports && portvals && units));
    for (auto& channel_values : midivals) {
        channel_values.allocate(k);
        ORVEK_CHECK(k == 0 || channel_values);
    }
}

// Runs after allocate_tables, since it fills those tables. s counts all parameters, p the inputs
// and q the outputs.
void VSTPlugin::scan_elements()
{
    const VSTUI& desc = *ui[0];
    freq_elem = desc.freq_elem;
    gain_elem = desc.gain_elem;
    gate_elem = desc.gate_elem;

    int32_t s = 0, p = 0, q = 0;
    for (int32_t j = 0; j < desc.elem_count; ++j) {
        const ui_elem_record_t& e = desc.elems[j];
        if (is_output_control(e.kind)) {
            // The collector gives every output control a port.
            ctrls[s++] = j;
            outctrls[q++] = j;
            units[e.port] = desc.last_meta(j, "unit");
            continue;
        }
        if (!is_input_control(e.kind) || e.port < 0) continue;  // a box, or a voice control

        // The last "unit" entry wins, as last_meta has it for output controls.
        const char* unit = nullptr;
        auto list = desc.elem_meta.find(j);
        if (list != desc.elem_meta.end()) {
            // Controllers map to p, the control's place in inctrls, not to its port; p must
            // therefore not advance until this loop is done.
            for (const auto& [key, value] : list->second) {
                unsigned controller = 0;
                if (std::strcmp(key, "unit") == 0)
                    unit = value;
                else if (std::strcmp(key, "midi") == 0 && std::sscanf(value, "ctrl %u", &controller) == 1)
                    cc_map.emplace(static_cast<uint8_t>(controller & 0xff), p);  // the first claim stays
            }
        }

        ctrls[s++] = j;
        inctrls[p++] = j;
        // Both start equal, so that no control counts as changed before the host moves it.
        ports[e.port] = portvals[e.port] = e.init;
        units[e.port] = unit;
        for (float* channel_values : midivals) channel_values[e.port] = e.init;
    }
    n_inctrls = p;
    n_outctrls = q;

    const std::vector<std::string> names = control_names(desc).names;
    port_names.resize(static_cast<size_t>(s));
    // s has ended as the number of ports, and ctrls leads from each port to the element whose name
    // it gets.
    for (int32_t port = 0; port < s; ++port) port_names[static_cast<size_t>(port)] = names[static_cast<size_t>(ctrls[port])];

    // Shrunk to the counts; shrinking fails only when memory is exhausted.
    const bool tables_shrunk = inctrls.resize(static_cast<size_t>(p)) && outctrls.resize(static_cast<size_t>(q));
    ORVEK_CHECK(tables_shrunk);
}
