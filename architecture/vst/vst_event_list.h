// A host's events for one block, in the layout effProcessEvents expects: a
// VstEvents header followed by numEvents pointers, each to its own record.
// Every record, every system-exclusive dump and the list itself is a heap
// block of exactly the size the list promises, so that a plug-in reading past
// one is caught by the address sanitizer. Host side, never on the audio thread.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "vst_interface.h"

class VstEventList {
public:
    // A channel message: status and up to two data bytes, the fourth zero.
    void midi(unsigned char status, unsigned char data1 = 0, unsigned char data2 = 0, VstInt32 deltaFrames = 0)
    {
        VstMidiEvent& event = append(midi_, kVstMidiType, deltaFrames);
        event.midiData[0] = static_cast<char>(status);
        event.midiData[1] = static_cast<char>(data1);
        event.midiData[2] = static_cast<char>(data2);
    }

    // A system-exclusive message; the bytes are copied.
    void sysex(const std::vector<unsigned char>& bytes, VstInt32 deltaFrames = 0)
    {
        std::unique_ptr<char[]> dump(new char[bytes.size()]);
        if (!bytes.empty()) std::memcpy(dump.get(), bytes.data(), bytes.size());
        VstMidiSysexEvent& event = append(sysex_, kVstSysExType, deltaFrames);
        event.dumpBytes = static_cast<VstInt32>(bytes.size());
        event.sysexDump = dump.get();
        dumps_.push_back(std::move(dump));
    }

    // A bare event record of any type, such as one the plug-in does not know.
    void other(VstInt32 type, VstInt32 deltaFrames = 0) { append(other_, type, deltaFrames); }

    bool empty() const { return order_.empty(); }
    std::size_t size() const { return order_.size(); }

    void clear()
    {
        order_.clear();
        midi_.clear();
        sysex_.clear();
        other_.clear();
        dumps_.clear();
        list_.reset();
    }

    // The list to pass with effProcessEvents. It and the records it points at
    // stay valid until the next change.
    VstEvents* events()
    {
        if (!list_) {
            const std::size_t header = offsetof(VstEvents, events);
            list_.reset(new unsigned char[header + order_.size() * sizeof(VstEvent*)]);
            auto* list = reinterpret_cast<VstEvents*>(list_.get());
            list->numEvents = static_cast<VstInt32>(order_.size());
            list->reserved = 0;
            if (!order_.empty()) std::memcpy(vstEventList(list), order_.data(), order_.size() * sizeof(VstEvent*));
        }
        return reinterpret_cast<VstEvents*>(list_.get());
    }

private:
    // A zeroed record whose byteSize counts what follows its type and byteSize
    // fields, as hosts fill it.
    template <typename Record>
    Record& append(std::vector<std::unique_ptr<Record>>& records, VstInt32 type, VstInt32 deltaFrames)
    {
        records.push_back(std::make_unique<Record>());
        Record& record = *records.back();
        record.type = type;
        record.byteSize = static_cast<VstInt32>(sizeof(Record) - 2 * sizeof(VstInt32));
        record.deltaFrames = deltaFrames;
        order_.push_back(reinterpret_cast<VstEvent*>(&record));
        list_.reset();
        return record;
    }

    std::vector<VstEvent*> order_;
    std::vector<std::unique_ptr<VstMidiEvent>> midi_;
    std::vector<std::unique_ptr<VstMidiSysexEvent>> sysex_;
    std::vector<std::unique_ptr<VstEvent>> other_;
    std::vector<std::unique_ptr<char[]>> dumps_;
    std::unique_ptr<unsigned char[]> list_;  // built on demand, dropped by every change
};
