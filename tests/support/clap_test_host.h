#pragma once

// The host side of whole-plug-in tests of CLAP files: loads a .clap file
// with dlopen, finds clap_entry, initialises it with the file's path, and
// creates instances through its plug-in factory, as a workstation does. The
// host struct it hands over answers no extension unless a test gives it
// one (as Qtractor's scanner offers none).

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "clap.h"

// Events for one processing or flush call, in the order added (a host
// sorts them by time; a test may not, on purpose).
class ClapEventList {
public:
    ClapEventList();
    ClapEventList(const ClapEventList&) = delete;
    ClapEventList& operator=(const ClapEventList&) = delete;

    void note(uint16_t type, uint32_t time, int16_t channel, int16_t key, double velocity, int32_t note_id = -1);
    void midi(uint32_t time, unsigned char status, unsigned char data1, unsigned char data2);
    // The bytes stay in the list; the event points at them.
    void sysex(uint32_t time, std::vector<unsigned char> bytes);
    void parameter(uint32_t time, clap_id id, double value);
    // Any record, taken as it is (its header.size bytes).
    void raw(const clap_event_header_t& header);
    void clear();
    size_t size() const { return offsets.size(); }

    const clap_input_events_t* events() const { return &list; }

private:
    static uint32_t count(const clap_input_events_t* list);
    static const clap_event_header_t* get(const clap_input_events_t* list, uint32_t index);

    std::vector<uint64_t> storage;  // 8-byte aligned records
    std::vector<size_t> offsets;    // of each record in storage, in bytes
    std::vector<std::vector<unsigned char>> sysex_bytes;
    clap_input_events_t list;
};

// Where a plug-in's events go: parameter value events kept (they are all a
// plug-in of this layer sends); refuses every push beyond capacity.
class ClapOutputList {
public:
    explicit ClapOutputList(size_t capacity = 1024);
    ClapOutputList(const ClapOutputList&) = delete;
    ClapOutputList& operator=(const ClapOutputList&) = delete;

    const clap_output_events_t* events() const { return &list; }
    std::vector<clap_event_param_value_t> values;
    size_t other_events = 0;

private:
    static bool try_push(const clap_output_events_t* list, const clap_event_header_t* event);
    size_t capacity;
    clap_output_events_t list;
};

class ClapTestHost {
public:
    // The file's entry, initialised once for the process; null when the
    // file, the symbol or the init is missing. The file stays loaded.
    static const clap_plugin_entry_t* entry(const std::string& file);
    static const clap_plugin_factory_t* factory(const std::string& file);

    // The factory's first plug-in, created and initialised; plugin is null
    // when any step fails.
    explicit ClapTestHost(const std::string& file);
    // Stops, deactivates and destroys the plug-in.
    ~ClapTestHost();
    ClapTestHost(const ClapTestHost&) = delete;
    ClapTestHost& operator=(const ClapTestHost&) = delete;

    bool loaded() const { return plugin != nullptr; }
    // What the host answers the plug-in's get_extension (null by default);
    // set before the host is made when init should see it.
    static std::function<const void*(const char*)>& offered_extensions();

    template <typename Extension>
    const Extension* extension(const char* id) const
    {
        return static_cast<const Extension*>(plugin->get_extension(plugin, id));
    }
    const clap_plugin_params_t* params() const { return extension<clap_plugin_params_t>(CLAP_EXT_PARAMS); }

    // Activates (deactivating first when active) and starts processing.
    bool activate(double rate = 48000.0, uint32_t max_frames = 4096);
    void deactivate();

    // One block of the given frames from inputs into outputs (one port each
    // way with those channels; empty: no port), with in_events and
    // out_events as given (either may be null). Allocates nothing.
    clap_process_status process(uint32_t frames, const std::vector<float*>& inputs,
                                const std::vector<float*>& outputs, const clap_input_events_t* in,
                                const clap_output_events_t* out = nullptr);

    // The parameters, by index.
    uint32_t parameter_count() const;
    clap_param_info_t parameter(uint32_t index) const;
    double value(clap_id id) const;
    double parameter_default(clap_id id) const;
    std::string text(clap_id id, double value) const;

    // The state through streams that move at most `step` bytes per call.
    bool save(std::vector<unsigned char>& bytes, size_t step = std::numeric_limits<size_t>::max()) const;
    bool load(const std::vector<unsigned char>& bytes, size_t step = std::numeric_limits<size_t>::max()) const;

    const clap_plugin_t* plugin = nullptr;
    clap_host_t host;

private:
    static const void* host_extension(const clap_host_t* host, const char* id);
    bool active = false;
    bool processing = false;
    clap_audio_buffer_t input_buffer{};
    clap_audio_buffer_t output_buffer{};
};
