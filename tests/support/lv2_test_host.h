#pragma once

// A minimal LV2 host for whole-plug-in tests: finds a bundle through lilv
// (as workstations do), instantiates its plug-in with a URID map and the
// host's largest block (or with less, as a host may), and runs it with
// control values in the controls' own units, MIDI events at their frames and
// audio from the test's buffers; saves and restores its state as lilv does.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

// What the host offers the plug-in when it instantiates it.
struct Lv2HostFeatures {
    bool urid_map = true;  // without it, the MIDI port is left unconnected
    bool options = true;   // announcing the largest block as bufsz:maxBlockLength
    bool bounded_block_length = false;
};

class Lv2TestHost {
public:
    // bundle_dir: the folder holding manifest.ttl.
    Lv2TestHost(const std::string& bundle_dir, const std::string& uri, double rate, int max_block = 4096,
                Lv2HostFeatures offered = {});
    ~Lv2TestHost();
    Lv2TestHost(const Lv2TestHost&) = delete;
    Lv2TestHost& operator=(const Lv2TestHost&) = delete;

    bool loaded() const { return instance != nullptr; }
    uint32_t port_count() const { return ports; }
    // Index of the port with that symbol; -1 when there is none.
    int port(const std::string& symbol) const;
    uint32_t control_count() const { return controls; }
    float default_value(uint32_t port) const { return defaults[port]; }
    float minimum_value(uint32_t port) const { return minimums[port]; }
    float maximum_value(uint32_t port) const { return maximums[port]; }
    // A port's name and symbol, as the bundle declares them.
    std::string port_name(uint32_t port) const;
    std::string port_symbol(uint32_t port) const;
    // The symbol of a port's unit, as a host shows it after the value; empty
    // when it has none.
    std::string unit_symbol(uint32_t port) const;
    // The audio ports, in index order.
    const std::vector<uint32_t>& audio_inputs() const { return input_ports; }
    const std::vector<uint32_t>& audio_outputs() const { return output_ports; }

    // The control port's value for the next run; after a run, an output
    // control port's value is the plug-in's.
    void set(uint32_t port, float value) { control_values[port] = value; }
    float get(uint32_t port) const { return control_values[port]; }
    // The buffer connected to a control port.
    float* control_value_cell(uint32_t port) { return &control_values[port]; }
    // Leaves a port unconnected (the plug-in must not touch it).
    void disconnect(uint32_t port);

    bool has_midi_port() const { return midi_port >= 0; }
    // Events of the next run, in the order added (none reach a plug-in
    // without a MIDI port).
    void midi(int64_t frame, std::vector<unsigned char> bytes);
    // Appends raw bytes to the next run's sequence body and counts them in
    // its size, so that a test can write a damaged event.
    void raw_event_bytes(const std::vector<unsigned char>& bytes);

    LV2_URID map(const char* uri);

    // The plug-in's state as a host saves it (its input control ports and
    // what the plug-in stores itself), as Turtle text.
    std::string save_state();
    // Restores a state that save_state wrote (in this host or another one of
    // the same plug-in); false when the text is no state.
    bool restore_state(const std::string& turtle);

    // Renders n frames into left and right, the first two audio outputs
    // (resized to n; within their capacity this allocates nothing); the
    // queued events are delivered and dropped.
    void run(uint32_t n, std::vector<float>& left, std::vector<float>& right);
    // Renders n frames with audio input i reading inputs[i] and output i
    // writing outputs[i] (null: unconnected), each of at least n samples; an
    // input and an output may be one buffer.
    void run(uint32_t n, const std::vector<float*>& inputs, const std::vector<float*>& outputs);

private:
    static LV2_URID map_uri(LV2_URID_Map_Handle handle, const char* uri);
    static const char* unmap_uri(LV2_URID_Unmap_Handle handle, LV2_URID urid);
    // Runs n frames with the ports as connected, delivering the queued events.
    void run_connected(uint32_t n);

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    uint32_t ports = 0;
    uint32_t controls = 0;
    int64_t midi_port = -1;  // -1: the plug-in has none
    std::vector<uint32_t> input_ports, output_ports;
    LV2_URID sequence_type = 0, midi_event_type = 0;
    std::vector<float> control_values;
    std::vector<float> defaults, minimums, maximums;
    std::vector<uint64_t> sequence;  // 8-byte aligned atom sequence buffer
    size_t sequence_used = 0;        // bytes of events in the body
    std::map<std::string, LV2_URID> uris;
    LV2_URID_Map urid_map{};
    LV2_URID_Unmap urid_unmap{};
    int32_t max_block_value = 0;
    std::vector<bool> output_detached;  // per audio output, by disconnect()
};
