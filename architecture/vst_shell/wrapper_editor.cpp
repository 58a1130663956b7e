// The module's window: the view of its instrument inside the host's
// window, a person's edits told to the host as gestures with the values
// getParameter reads back.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "display_scale.h"
#include "drawing_libraries.h"
#include "view_window.h"
#include "wrapper.h"

namespace {

class WrapperEditor final : public VstEditor, private EditSink {
public:
    explicit WrapperEditor(VSTWrapper& shown) : plugin(shown) {}

    // [main-thread] never while processing
    bool getRect(ERect** rect) override
    {
        view();
        *rect = &bounds;
        return true;
    }
    // [main-thread] never while processing
    bool open(void* parent) override
    {
        return parent && view().open(static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(parent)));
    }
    // [main-thread] never while processing
    void close() override
    {
        if (window) window->close();
    }
    // [main-thread] never while processing
    void idle() override
    {
        if (window) window->idle();
    }

private:
    // Made on the first request, at the scale of the display then: the
    // rectangle stays what it was first answered.
    ViewWindow& view()
    {
        if (!window) {
            window = std::make_unique<ViewWindow>(*plugin.instrument, static_cast<EditSink&>(*this), display_scale());
            bounds = ERect{0, 0, static_cast<VstInt16>(std::min(window->height(), 32767)),
                           static_cast<VstInt16>(std::min(window->width(), 32767))};
        }
        return *window;
    }

    // [main-thread] from the window's event handling
    void begin_edit(int parameter) override { plugin.beginEdit(parameter); }
    void edit(int parameter, float normalised) override { plugin.setParameterAutomated(parameter, normalised); }
    void end_edit(int parameter) override { plugin.endEdit(parameter); }

    VSTWrapper& plugin;
    std::unique_ptr<ViewWindow> window;
    ERect bounds{0, 0, 0, 0};
};

}  // namespace

std::unique_ptr<VstEditor> make_vst_editor(VSTWrapper& plugin)
{
    keep_drawing_libraries_loaded();
    return std::make_unique<WrapperEditor>(plugin);
}
