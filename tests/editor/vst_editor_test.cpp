// The VST modules' editors as a host drives them, under an X server of the
// test's own: the editor flag, the rectangle before and after open, the
// window inside the host's, values that follow the host, a person's edits
// as gestures, and close and reopen. Skipped without Debian's Xvfb.

#include <gtest/gtest.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "instrument.h"
#include "module_tunings.h"
#include "placed_layout.h"
#include "test_host.h"
#include "virtual_display.h"

namespace {

// One call as the host received it. The tests compare whole calls, so that parameter and order are
// checked along with the value.
struct HostCall {
    VstInt32 opcode;
    VstInt32 index;
    float value;
    // The values are compared exactly and without a tolerance: the editor is expected to tell the
    // host the very float that the host then reads back.
    bool operator==(const HostCall& other) const
    {
        return opcode == other.opcode && index == other.index && value == other.value;
    }
};

// What the editors tell the host, in order (the callback is a plain function).
std::vector<HostCall> told;

// Notes down the three calls that make up an edit and leaves the answer to the ordinary test host,
// so the module sees the same host with or without recording. All instances write to the one list.
VstIntPtr recording_callback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt)
{
    // Other requests, which a module may make at any time, stay out of the list, so tests can
    // expect exact counts and an empty list.
    if (opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit || opcode == audioMasterAutomate)
        told.push_back({opcode, index, opcode == audioMasterAutomate ? opt : 0.0f});
    // Only an automation call carries a value. The other two are stored with 0, so they can be
    // compared with a fixed HostCall whatever the module passed along.
    return TestHost::answer(opcode);
}

using Pixels = std::vector<unsigned long>;

class VstEditorTest : public ::testing::Test {
protected:
    // One server for the whole suite, since starting one takes time. Each test makes its own
    // connection and its own parent window.
    static void SetUpTestSuite() { server = new VirtualDisplay; }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        // The list is global and would otherwise still hold the calls of the test before.
        told.clear();
        if (server->name().empty()) GTEST_SKIP() << "no X server for the test: install Debian's xvfb";
        // Another process's server stopping as this one started may have
        // taken its socket with it (both on the same free display number):
        // then a server of its own again.
        for (int start = 0; start < 3 && !display; ++start) {
            // The first round uses the suite's server; each later one replaces it, and the tests
            // that follow then use the replacement.
            if (start > 0) {
                delete server;
                server = new VirtualDisplay;
            }
            // Up to 25 attempts 20 ms apart, so about half a second for each server before it is
            // given up.
            for (int attempt = 0; attempt < 25 && !display; ++attempt) {
                display = XOpenDisplay(server->name().c_str());
                if (!display) ::usleep(20000);
            }
        }
        ASSERT_NE(display, nullptr) << "cannot connect to " << server->name();
        parent = make_parent(0);
    }
    void TearDown() override
    {
        // A test that was skipped or could not connect has nothing to close.
        if (!display) return;
        XSync(display, False);
        // Closing the connection also destroys the windows made on it, so the parents need no
        // clean-up of their own.
        XCloseDisplay(display);
    }

    // A plain 900 x 900 window that plays the host's. The sync at the end matters: the editor uses
    // a connection of its own, and the server must know the window before its id is used there.
    Window make_parent(int x)
    {
        const Window made = XCreateSimpleWindow(display, DefaultRootWindow(display), x, 0, 900, 900, 0, 0, 0);
        XMapWindow(display, made);
        XSync(display, False);
        return made;
    }

    // Asks the server itself, and so sees windows made on any connection. The sync first gets this
    // connection's own pending requests carried out. The answer is empty for a window without
    // children and also when the query fails.
    std::vector<Window> children(Window of)
    {
        Window root = 0, up = 0, *list = nullptr;
        unsigned count = 0;
        XSync(display, False);
        if (!XQueryTree(display, of, &root, &up, &list, &count)) return {};
        std::vector<Window> found(list, list + count);
        // The array belongs to Xlib and must be freed with XFree, after it has been copied; for a
        // window without children it is null.
        if (list) XFree(list);
        return found;
    }

    // The children a person sees (cairo keeps an unmapped 1x1 helper window
    // of its own on the editor's connection).
    std::vector<Window> shown_children(Window of)
    {
        std::vector<Window> shown;
        for (Window child : children(of)) {
            XWindowAttributes attributes;
            // A child can vanish between the query and this call. The attributes are then not
            // filled in, so the result is tested before they are read.
            if (XGetWindowAttributes(display, child, &attributes) && attributes.map_state != IsUnmapped)
                shown.push_back(child);
        }
        return shown;
    }

    // Reads the rectangle back from the server row by row, so two shots of the same rectangle can
    // be compared as plain vectors. The window must be on the screen and the rectangle inside it,
    // or the server refuses the request.
    Pixels screenshot(Window of, const Rect& r)
    {
        XSync(display, False);
        XImage* image = XGetImage(display, of, static_cast<int>(r.x), static_cast<int>(r.y), static_cast<unsigned>(r.width),
                                  static_cast<unsigned>(r.height), AllPlanes, ZPixmap);
        Pixels pixels;
        if (!image) return pixels;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x) pixels.push_back(XGetPixel(image, x, y));
        // Frees the image together with its data, so the pixels are copied out first.
        XDestroyImage(image);
        return pixels;
    }

    // Idles the editor until the pixels of r in the window differ from
    // `before`, a bounded number of times (drawing reaches the server on
    // the editor's own connection).
    bool redrawn(TestHost& host, Window of, const Rect& r, const Pixels& before)
    {
        // At most 100 rounds of 10 ms, about a second, before the answer is that nothing changed.
        // The editor draws only when idled, so each round idles first and then looks.
        for (int attempt = 0; attempt < 100; ++attempt) {
            host.dispatch(effEditIdle);
            if (screenshot(of, r) != before) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Idles until the host was told `count` calls, a bounded number of times.
    static void idle_until_told(TestHost& host, size_t count)
    {
        // Gives up silently after about a second, so callers must check the size of `told`
        // themselves. It returns at once if enough calls are there already.
        for (int attempt = 0; attempt < 100 && told.size() < count; ++attempt) {
            host.dispatch(effEditIdle);
            if (told.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // The module answers with a pointer to a rectangle of its own. Tests that compare two answers
    // copy each one, since a later request may reuse the same storage.
    ERect* rect(TestHost& host)
    {
        ERect* answered = nullptr;
        EXPECT_EQ(host.dispatch(effEditGetRect, 0, 0, &answered), 1);
        return answered;
    }

    // Builds a button event by hand and sends it to the editor's window, so no real pointer is
    // needed. Coordinates are relative to that window.
    void send_button(Window to, int type, unsigned button, int x, int y, unsigned state = 0)
    {
        XEvent event{};
        event.xbutton.type = type;
        event.xbutton.display = display;
        event.xbutton.window = to;
        event.xbutton.root = DefaultRootWindow(display);
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.button = button;
        event.xbutton.state = state;
        event.xbutton.same_screen = True;
        // Event times are in milliseconds, so each press or release comes a full second after the
        // event before it.
        event.xbutton.time = next_time += 1000;  // never a double-click
        // The mask has to fit the type of event, since the server delivers it to the clients that
        // asked for such events on that window.
        XSendEvent(display, to, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        XSync(display, False);
    }
    void send_motion(Window to, int x, int y)
    {
        XEvent event{};
        event.xmotion.type = MotionNotify;
        event.xmotion.display = display;
        event.xmotion.window = to;
        event.xmotion.root = DefaultRootWindow(display);
        event.xmotion.x = x;
        event.xmotion.y = y;
        // Says that the left button is held, which makes the movement part of a drag.
        event.xmotion.state = Button1Mask;
        event.xmotion.same_screen = True;
        // Only 10 ms after the last event, as in a quick movement, and still strictly later.
        event.xmotion.time = next_time += 10;
        XSendEvent(display, to, True, PointerMotionMask, &event);
        XSync(display, False);
    }

    // The poly edition's window as the test places it from the same
    // description (its generator is bound into this test).
    const PlacedItem& control(const std::string& label)
    {
        for (const PlacedItem& item : layout.items)
            if (item.kind == PlacedKind::control && item.label == label) return item;
        // A reference has to be returned even when nothing matches, so the test is marked as
        // failed and goes on with the first item.
        ADD_FAILURE() << "no control " << label;
        return layout.items.front();
    }

    static VirtualDisplay* server;
    // Stays null when the test is skipped or cannot connect, which TearDown() relies on.
    Display* display = nullptr;
    Window parent = 0;
    // One clock for buttons and motion, so the times of the events sent in a test only ever rise.
    Time next_time = 1;
    // Must be declared before `layout`, whose initialiser reads it; members are initialised in
    // order of declaration.
    Instrument described{48000.0};
    PlacedLayout layout = place_layout(described.layout(), described, 1.0);
};

VirtualDisplay* VstEditorTest::server = nullptr;

// The host passes its window in the pointer argument of effEditOpen. An X window is a number, so
// it is widened to the size of a pointer before the cast.
void* as_parent(Window window) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)); }

// The mono edition's module (built as the original module) and a plug-in
// built with NO_GUI answer every editor request as a module without one.
TEST(VstEditorFlags, ModulesWithoutAWindowHaveNoEditor)
{
    for (const char* module : {ORVEK_MODULE_PATH, NO_GUI_MODULE_PATH}) {
        TestHost host(module);
        ASSERT_NE(host.effect, nullptr) << module;
        // A host decides by this flag whether to offer an editor at all; the requests below are
        // for one that asks regardless.
        EXPECT_EQ(host.effect->flags & effFlagsHasEditor, 0) << module;
        ERect* answered = nullptr;
        EXPECT_EQ(host.dispatch(effEditGetRect, 0, 0, &answered), 0) << module;
        // The request must leave the host's pointer as it was, not only answer 0.
        EXPECT_EQ(answered, nullptr) << module;
        // The window id 1 is just a value that is not null, so the refusal cannot be put down to a
        // missing parent.
        EXPECT_EQ(host.dispatch(effEditOpen, 0, 0, as_parent(1)), 0) << module;
        // Idle and close without an open editor have no answer to compare; the test is that the
        // module comes through them.
        host.dispatch(effEditIdle);
        host.dispatch(effEditClose);
    }
    // The counterpart: the flag is set for a module that does have a window, so the checks above
    // do not pass merely because it is never set.
    TestHost poly(POLY_EDITION_PATH);
    ASSERT_NE(poly.effect, nullptr);
    EXPECT_NE(poly.effect->flags & effFlagsHasEditor, 0);
}

TEST_F(VstEditorTest, TheRectangleIsTheSameBeforeAndAfterOpenAndTheWindowsOwn)
{
    TestHost host(POLY_EDITION_PATH, recording_callback);
    // Copied before the editor is opened, because the next request may overwrite the module's
    // rectangle.
    const ERect before = *rect(host);
    EXPECT_GT(before.right - before.left, 0);
    EXPECT_GT(before.bottom - before.top, 0);
    // The layout is computed in this test from the same description, so the size is checked
    // against a second source. ERect holds 16-bit numbers, hence the casts.
    EXPECT_EQ(before.right, static_cast<VstInt16>(layout.size.width));
    EXPECT_EQ(before.bottom, static_cast<VstInt16>(layout.size.height));
    ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, as_parent(parent)), 1);
    const ERect after = *rect(host);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    // Asked from the server and not from the module: exactly one window must have been made inside
    // the host's.
    const std::vector<Window> windows = children(parent);
    ASSERT_EQ(windows.size(), 1u);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display, windows[0], &attributes));
    EXPECT_EQ(attributes.width, before.right - before.left);
    EXPECT_EQ(attributes.height, before.bottom - before.top);
    // Viewable means that the window and all its ancestors are mapped, so a person could see it.
    EXPECT_EQ(attributes.map_state, IsViewable);
    // Nothing of its own outside the host's window.
    EXPECT_EQ(shown_children(DefaultRootWindow(display)), (std::vector<Window>{parent}));
    host.dispatch(effEditClose);
    EXPECT_TRUE(told.empty()) << "the host is told nothing on open and close";
}

TEST_F(VstEditorTest, AValueTheHostSetsOnAnotherThreadIsDrawnAtTheNextIdle)
{
    TestHost host(POLY_EDITION_PATH, recording_callback);
    ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, as_parent(parent)), 1);
    // at() throws when the editor made no window, which fails the test here instead of reading
    // past the end of an empty list.
    const Window window = children(parent).at(0);
    const PlacedItem& slider = control("Torque");
    const Pixels blank = screenshot(window, slider.rect);
    // Waits for the first drawing. Otherwise that drawing could later be mistaken for the answer
    // to the new value.
    ASSERT_TRUE(redrawn(host, window, slider.rect, blank)) << "the window is drawn";
    // Leaves time for drawing still under way to reach the server, so that `before` shows a
    // finished picture.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    host.dispatch(effEditIdle);
    const Pixels before = screenshot(window, slider.rect);
    // Joined at once, so the value is completely set before the next idle; what is tested is that
    // a change made on another thread is picked up by the editor's own.
    std::thread([&] { host.set(slider.parameter, 0.9f); }).join();
    EXPECT_TRUE(redrawn(host, window, slider.rect, before));
    // Telling the value back could make the host record its own automation as a person's edit.
    EXPECT_TRUE(told.empty()) << "a value the host moved is not told back";
    host.dispatch(effEditClose);
}

TEST_F(VstEditorTest, ADragAndAWheelStepAreGesturesWithTheValuesTheHostReadsBack)
{
    TestHost host(POLY_EDITION_PATH, recording_callback);
    ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, as_parent(parent)), 1);
    const Window window = children(parent).at(0);
    const PlacedItem& slider = control("Torque");
    // The middle of the part of the control that answers to the pointer, which leaves room to drag
    // to either side.
    const int x = static_cast<int>(slider.active.x + slider.active.width / 2);
    const int y = static_cast<int>(slider.active.y + slider.active.height / 2);
    send_button(window, ButtonPress, Button1, x, y);
    // Four movements to 10, 20, 30 and 40 pixels right of the start, with the button held.
    for (int dx = 10; dx <= 40; dx += 10) send_motion(window, x + dx, y);
    send_button(window, ButtonRelease, Button1, x + 40, y);
    // Three is the least a gesture can have: its begin, one value and its end. The number of
    // values in between is left open, as movements may be merged.
    idle_until_told(host, 3);
    ASSERT_GE(told.size(), 3u);
    EXPECT_EQ(told.front(), (HostCall{audioMasterBeginEdit, slider.parameter, 0.0f}));
    // The end may not have arrived with the rest.
    idle_until_told(host, told.size() + (told.back().opcode == audioMasterEndEdit ? 0 : 1));
    EXPECT_EQ(told.back(), (HostCall{audioMasterEndEdit, slider.parameter, 0.0f}));
    // The call directly before the end must be the final value, so the host is left with what the
    // control shows.
    const HostCall& last_value = told[told.size() - 2];
    EXPECT_EQ(last_value.opcode, audioMasterAutomate);
    EXPECT_EQ(last_value.index, slider.parameter);
    // Compared exactly: a host that writes down the value it was told must read the same one from
    // the plug-in.
    EXPECT_EQ(last_value.value, host.get(slider.parameter));

    told.clear();
    // Under X a wheel step is a press of button 4 or 5. It is a whole gesture in itself, so
    // exactly three calls are expected and no release is sent.
    send_button(window, ButtonPress, Button4, x, y);
    idle_until_told(host, 3);
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0], (HostCall{audioMasterBeginEdit, slider.parameter, 0.0f}));
    EXPECT_EQ(told[1], (HostCall{audioMasterAutomate, slider.parameter, host.get(slider.parameter)}));
    EXPECT_EQ(told[2], (HostCall{audioMasterEndEdit, slider.parameter, 0.0f}));
    host.dispatch(effEditClose);
}

TEST_F(VstEditorTest, TwoInstancesSideBySideStayApart)
{
    TestHost first(POLY_EDITION_PATH, recording_callback), second(POLY_EDITION_PATH, recording_callback);
    // The parents are 900 wide, so a second one at 920 stands beside the first without covering
    // it; a covered window could not be read back reliably.
    const Window other_parent = make_parent(920);
    ASSERT_EQ(first.dispatch(effEditOpen, 0, 0, as_parent(parent)), 1);
    ASSERT_EQ(second.dispatch(effEditOpen, 0, 0, as_parent(other_parent)), 1);
    const Window first_window = children(parent).at(0), second_window = children(other_parent).at(0);
    const PlacedItem& slider = control("Torque");
    // Idles both for about 100 ms so that their first drawing is done before the pictures are
    // taken.
    for (int i = 0; i < 5; ++i) {
        first.dispatch(effEditIdle);
        second.dispatch(effEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const Pixels second_before = screenshot(second_window, slider.rect);
    const Pixels first_before = screenshot(first_window, slider.rect);
    first.set(slider.parameter, 1.0f);
    EXPECT_TRUE(redrawn(first, first_window, slider.rect, first_before));
    // The second editor gets its chance to draw as well. Without this idle its picture would stay
    // the same even if it had taken over the first one's value.
    second.dispatch(effEditIdle);
    EXPECT_EQ(screenshot(second_window, slider.rect), second_before);
    first.dispatch(effEditClose);
    // Closing one editor must leave the other's window in place.
    EXPECT_EQ(children(other_parent).size(), 1u);
    second.dispatch(effEditClose);
}

TEST_F(VstEditorTest, CloseAndReopenTenTimesLeaveNoWindow)
{
    TestHost host(POLY_EDITION_PATH, recording_callback);
    const ERect first = *rect(host);
    // Ten rounds, so that something left behind by one close would show up in the count of a later
    // one.
    for (int round = 0; round < 10; ++round) {
        ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, as_parent(parent)), 1) << round;
        host.dispatch(effEditIdle);
        EXPECT_EQ(children(parent).size(), 1u) << round;
        const ERect now = *rect(host);
        EXPECT_EQ(now.right, first.right);
        EXPECT_EQ(now.bottom, first.bottom);
        host.dispatch(effEditClose);
        EXPECT_TRUE(children(parent).empty()) << round;
    }
    // Open twice without a close, then close once; and close when closed.
    ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, as_parent(parent)), 1);
    // Opening an editor that is already open is answered with 1, and there is still a single
    // window afterwards.
    ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, as_parent(parent)), 1);
    EXPECT_EQ(children(parent).size(), 1u);
    host.dispatch(effEditClose);
    // The second close and the idle after it find no window; they must change nothing and tell the
    // host nothing.
    host.dispatch(effEditClose);
    host.dispatch(effEditIdle);
    EXPECT_TRUE(children(parent).empty());
    EXPECT_TRUE(told.empty());
}

TEST_F(VstEditorTest, AnInstanceClosedWithItsWindowOpenLeavesNoWindow)
{
    {
        // The inner scope ends the plug-in while its editor is still open, as a host does that
        // removes a plug-in without closing the window first. The parent belongs to the test's own
        // connection and outlives it, so its children can still be counted.
        TestHost host(POLY_EDITION_PATH, recording_callback);
        ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, as_parent(parent)), 1);
        host.dispatch(effEditIdle);
    }
    EXPECT_TRUE(children(parent).empty());
}

TEST_F(VstEditorTest, AParentThatIsNoWindowIsRefused)
{
    TestHost host(POLY_EDITION_PATH, recording_callback);
    // A null parent is refused by the answer alone, 0 in place of 1.
    EXPECT_EQ(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
    // A window id the server does not know: refused, and the process goes on.
    EXPECT_EQ(host.dispatch(effEditOpen, 0, 0, as_parent(parent + 0x100000)), 0);
    // Getting this far is part of the test: Xlib's default handler ends the process on an error
    // such as an unknown window. After a refused open, idle and close must still be accepted.
    host.dispatch(effEditIdle);
    host.dispatch(effEditClose);
}

}  // namespace
