#pragma once

// Opaque: no generator of this project loads sound files.
struct Soundfile;

// Control description over cells of type REAL. Every text passed through it
// is a static text of the generator: implementations keep the pointers.
template <typename REAL>
class UIReal {
public:
    virtual ~UIReal() {}
    virtual void openTabBox(const char* label) = 0;
    virtual void openHorizontalBox(const char* label) = 0;
    virtual void openVerticalBox(const char* label) = 0;
    virtual void closeBox() = 0;
    virtual void addButton(const char* label, REAL* value_ptr) = 0;
    virtual void addCheckButton(const char* label, REAL* value_ptr) = 0;
    virtual void addVerticalSlider(const char* label, REAL* value_ptr, REAL init, REAL min, REAL max,
                                   REAL step) = 0;
    virtual void addHorizontalSlider(const char* label, REAL* value_ptr, REAL init, REAL min, REAL max,
                                     REAL step) = 0;
    virtual void addNumEntry(const char* label, REAL* value_ptr, REAL init, REAL min, REAL max,
                             REAL step) = 0;
    virtual void addHorizontalBargraph(const char* label, REAL* value_ptr, REAL min, REAL max) = 0;
    virtual void addVerticalBargraph(const char* label, REAL* value_ptr, REAL min, REAL max) = 0;
    virtual void addSoundfile(const char* label, const char* filename, Soundfile** soundfile_slot) = 0;
    // Metadata for the element that the very next add or open call creates.
    virtual void declare(REAL* value_ptr, const char* key, const char* value) = 0;
};

class UI : public UIReal<float> {
public:
    ~UI() override {}
};
