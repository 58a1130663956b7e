/*
 * Plays the host for a CLAP plug-in inside a test: it queues input events as packed byte records,
 * collects the events sent back, and drives one instance from creation to destruction. A test
 * fills a ClapEventList, calls activate, passes the list to process, then reads the output list
 * and audio buffers. The CLAP callbacks are plain functions, so they find their object through the
 * ctx pointer of the list or stream. Loaded entries are shared by the whole process, while
 * activation state belongs to one host. Calls on an instance need loaded() to be true.
 */
#include "clap_test_host.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

// ------------------------------------------------------------ input events

ClapEventList::ClapEventList() : list{this, count, get} {}

uint32_t ClapEventList::count(const clap_input_events_t* list)
{
    return static_cast<uint32_t>(static_cast<const ClapEventList*>(list->ctx)->offsets.size());
}

// Adds the stored offset to the present start of storage on each call, because storage may move as
// records are added. A returned pointer holds until the next addition or clear.
const clap_event_header_t* ClapEventList::get(const clap_input_events_t* list, uint32_t index)
{
    const auto* self = static_cast<const ClapEventList*>(list->ctx);
    if (index >= self->offsets.size()) return nullptr;
    const auto* base = reinterpret_cast<const unsigned char*>(self->storage.data());
    return reinterpret_cast<const clap_event_header_t*>(base + self->offsets[index]);
}

// Copies header.size bytes starting at the header, so the header must be the first member of a
// complete event, not a lone copy.
void ClapEventList::raw(const clap_event_header_t& header)
{
    const size_t offset = storage.size() * sizeof(uint64_t);
    // Rounds up to whole 8-byte words so that the next record starts aligned: 20 bytes take (20 +
    // 7) / 8 = 3 words, and the next offset is 24 higher.
    storage.resize(storage.size() + (header.size + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
    std::memcpy(reinterpret_cast<unsigned char*>(storage.data()) + offset, &header, header.size);
    offsets.push_back(offset);
}

void ClapEventList::note(uint16_t type, uint32_t time, int16_t channel, int16_t key, double velocity,
                         int32_t note_id)
{
    clap_event_note_t event{};
    event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, type, 0};
    event.note_id = note_id;
    event.port_index = 0;
    event.channel = channel;
    event.key = key;
    event.velocity = velocity;
    raw(event.header);
}

void ClapEventList::midi(uint32_t time, unsigned char status, unsigned char data1, unsigned char data2)
{
    clap_event_midi_t event{};
    event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
    event.port_index = 0;
    event.data[0] = status;
    event.data[1] = data1;
    event.data[2] = data2;
    raw(event.header);
}

void ClapEventList::sysex(uint32_t time, std::vector<unsigned char> bytes)
{
    // Stored first because the event carries a raw pointer to these bytes. When sysex_bytes grows,
    // its inner vectors are moved and keep their heap blocks, so pointers in earlier events stay
    // valid until clear.
    sysex_bytes.push_back(std::move(bytes));
    clap_event_midi_sysex_t event{};
    event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI_SYSEX, 0};
    event.port_index = 0;
    event.buffer = sysex_bytes.back().data();
    event.size = static_cast<uint32_t>(sysex_bytes.back().size());
    raw(event.header);
}

void ClapEventList::parameter(uint32_t time, clap_id id, double value)
{
    clap_event_param_value_t event{};
    event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    event.param_id = id;
    // In CLAP, -1 is a wildcard, so the value applies to the whole parameter and not to one note
    // or channel.
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    raw(event.header);
}

void ClapEventList::clear()
{
    storage.clear();
    offsets.clear();
    sysex_bytes.clear();
}

// ------------------------------------------------------------ output events

ClapOutputList::ClapOutputList(size_t capacity_) : capacity(capacity_), list{this, try_push} { values.reserve(capacity); }

// Counts kept values and other events together against capacity: with capacity 2, one value and
// one note fill the list and a third push is refused. The constructor reserved capacity, so
// keeping a value during process needs no allocation.
bool ClapOutputList::try_push(const clap_output_events_t* list, const clap_event_header_t* event)
{
    auto* self = static_cast<ClapOutputList*>(list->ctx);
    if (self->values.size() + self->other_events >= self->capacity) return false;
    // The size is tested before the cast, since the copy reads a full parameter event; a shorter
    // record is only counted.
    if (event->space_id == CLAP_CORE_EVENT_SPACE_ID && event->type == CLAP_EVENT_PARAM_VALUE &&
        event->size >= sizeof(clap_event_param_value_t)) {
        self->values.push_back(*reinterpret_cast<const clap_event_param_value_t*>(event));
    } else {
        ++self->other_events;
    }
    return true;
}

// ------------------------------------------------------------ the host

const clap_plugin_entry_t* ClapTestHost::entry(const std::string& file)
{
    static std::mutex guard;
    static std::map<std::string, const clap_plugin_entry_t*> initialised;
    // Held through loading and init, so a second thread asking for the same file waits for the
    // result instead of calling init again.
    const std::lock_guard<std::mutex> lock(guard);
    const auto known = initialised.find(file);
    if (known != initialised.end()) return known->second;
    const clap_plugin_entry_t* found = nullptr;
    if (void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        found = static_cast<const clap_plugin_entry_t*>(dlsym(library, CLAP_ENTRY_SYMBOL));
        if (found && (!clap_version_is_compatible(found->clap_version) || !found->init(file.c_str()))) found = nullptr;
    }
    // Failures are stored too, as null, so a file that did not load is not tried again. The key is
    // the path as given: two spellings of one path are two entries.
    initialised[file] = found;
    return found;
}

const clap_plugin_factory_t* ClapTestHost::factory(const std::string& file)
{
    const clap_plugin_entry_t* found = entry(file);
    return found ? static_cast<const clap_plugin_factory_t*>(found->get_factory(CLAP_PLUGIN_FACTORY_ID)) : nullptr;
}

// One function for the whole process, not a setting per host: what a test assigns stays in force
// for later hosts until it is replaced.
std::function<const void*(const char*)>& ClapTestHost::offered_extensions()
{
    static std::function<const void*(const char*)> offered;
    return offered;
}

const void* ClapTestHost::host_extension(const clap_host_t*, const char* id)
{
    const auto& offered = offered_extensions();
    return offered ? offered(id) : nullptr;
}

// An early return leaves plugin null. The plug-in receives the address of the host member, so this
// object must stay in place for as long as the plug-in lives.
ClapTestHost::ClapTestHost(const std::string& file)
    : host{CLAP_VERSION_INIT, this, "orvek test host", "orvek", "", "1.0", host_extension, nullptr, nullptr, nullptr}
{
    host.request_restart = [](const clap_host_t*) {};
    host.request_process = [](const clap_host_t*) {};
    host.request_callback = [](const clap_host_t*) {};
    const clap_plugin_factory_t* plugins = factory(file);
    if (!plugins || plugins->get_plugin_count(plugins) == 0) return;
    const clap_plugin_descriptor_t* descriptor = plugins->get_plugin_descriptor(plugins, 0);
    if (!descriptor) return;
    const clap_plugin_t* made = plugins->create_plugin(plugins, &host, descriptor->id);
    if (!made) return;
    // A plug-in whose init fails is destroyed here, and plugin is set only after success, so the
    // destructor cannot destroy it again.
    if (!made->init(made)) {
        made->destroy(made);
        return;
    }
    plugin = made;
}

ClapTestHost::~ClapTestHost()
{
    if (!plugin) return;
    deactivate();
    plugin->destroy(plugin);
}

// If start_processing fails, the result is false but active stays true, so that a later deactivate
// still undoes the activation.
bool ClapTestHost::activate(double rate, uint32_t max_frames)
{
    deactivate();
    if (!plugin->activate(plugin, rate, 1, max_frames)) return false;
    active = true;
    processing = plugin->start_processing(plugin);
    return processing;
}

// Undoes the steps in reverse, as CLAP wants processing stopped before deactivation. Clearing both
// flags makes a repeated call do nothing.
void ClapTestHost::deactivate()
{
    if (processing) plugin->stop_processing(plugin);
    if (active) plugin->deactivate(plugin);
    processing = active = false;
}

clap_process_status ClapTestHost::process(uint32_t frames, const std::vector<float*>& inputs,
                                          const std::vector<float*>& outputs, const clap_input_events_t* in,
                                          const clap_output_events_t* out)
{
    input_buffer = clap_audio_buffer_t{const_cast<float**>(inputs.data()), nullptr,
                                       static_cast<uint32_t>(inputs.size()), 0, 0};
    output_buffer = clap_audio_buffer_t{const_cast<float**>(outputs.data()), nullptr,
                                        static_cast<uint32_t>(outputs.size()), 0, 0};
    clap_process_t block{};
    // In CLAP, -1 means that no steady time is available.
    block.steady_time = -1;
    block.frames_count = frames;
    block.audio_inputs = inputs.empty() ? nullptr : &input_buffer;
    block.audio_inputs_count = inputs.empty() ? 0 : 1;
    block.audio_outputs = outputs.empty() ? nullptr : &output_buffer;
    block.audio_outputs_count = outputs.empty() ? 0 : 1;
    block.in_events = in;
    block.out_events = out;
    return plugin->process(plugin, &block);
}

uint32_t ClapTestHost::parameter_count() const { return params() ? params()->count(plugin) : 0; }

clap_param_info_t ClapTestHost::parameter(uint32_t index) const
{
    clap_param_info_t info{};
    // Set beforehand so that a caller can recognise a description the plug-in did not fill in.
    info.id = CLAP_INVALID_ID;
    if (params()) params()->get_info(plugin, index, &info);
    return info;
}

double ClapTestHost::value(clap_id id) const
{
    // NaN remains when the plug-in has no parameters or leaves the value unwritten; it compares
    // unequal to everything, itself included.
    double value = std::numeric_limits<double>::quiet_NaN();
    if (params()) params()->get_value(plugin, id, &value);
    return value;
}

double ClapTestHost::parameter_default(clap_id id) const
{
    for (uint32_t i = 0; i < parameter_count(); ++i) {
        const clap_param_info_t info = parameter(i);
        if (info.id == id) return info.default_value;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

std::string ClapTestHost::text(clap_id id, double value) const
{
    char buffer[256];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    if (!params() || !params()->value_to_text(plugin, id, value, buffer, sizeof buffer)) return "(none)";
    return buffer;
}

namespace {

// State behind both stream callbacks: save sets out, load sets in, and the other pointer is null.
// Only load advances at.
struct Stream {
    std::vector<unsigned char>* out;
    const std::vector<unsigned char>* in;
    size_t at;
    size_t step;
};

}  // namespace

// The old bytes survive when the plug-in has no state extension. After a failed save, bytes holds
// whatever was written before the failure.
bool ClapTestHost::save(std::vector<unsigned char>& bytes, size_t step) const
{
    const auto* state = extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    if (!state) return false;
    bytes.clear();
    Stream stream{&bytes, nullptr, 0, step};
    clap_ostream_t ostream{&stream, [](const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t {
                               auto* self = static_cast<Stream*>(s->ctx);
                               // Short writes make the plug-in loop: 10 bytes with step 4 go
                               // through as 4, 4 and 2.
                               const size_t n = static_cast<size_t>(std::min<uint64_t>(size, self->step));
                               const auto* from = static_cast<const unsigned char*>(buffer);
                               self->out->insert(self->out->end(), from, from + n);
                               return static_cast<int64_t>(n);
                           }};
    return state->save(plugin, &ostream);
}

bool ClapTestHost::load(const std::vector<unsigned char>& bytes, size_t step) const
{
    const auto* state = extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    if (!state) return false;
    Stream stream{nullptr, &bytes, 0, step};
    clap_istream_t istream{&stream, [](const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t {
                               auto* self = static_cast<Stream*>(s->ctx);
                               // Also limited by what is left: 10 stored bytes with step 4 are
                               // read as 4, 4 and 2, then 0, which in CLAP marks the end of the
                               // stream.
                               const size_t n = static_cast<size_t>(
                                   std::min<uint64_t>({size, self->step, self->in->size() - self->at}));
                               if (n > 0) std::memcpy(buffer, self->in->data() + self->at, n);
                               self->at += n;
                               return static_cast<int64_t>(n);
                           }};
    return state->load(plugin, &istream);
}
