// GuiDriver: the editor as a musician meets it, for GUI tests (run them under Xvfb: `make test`
// and CTest do; by hand `xvfb-run -a build/tests/tests_gui`).
//
// How to use it:
//
//     class MyPanelTest : public ProcessorFixture {};      // a real processor, HOME in /tmp
//
//     TEST_F (MyPanelTest, ClickingMuteMutesThePad)
//     {
//         GuiDriver gui (*processor);                      // createEditor() at 1200 × 750, on screen
//         auto* mute = gui.findByName ("Mute");            // by component name (the learn key) …
//         auto* knob = gui.findByInfoFunc ("Volume");      // … by its "controlInfoFunc" text …
//         auto* grid = gui.findByClass<MidiPadsComp>();    // … or by class (first one, depth first)
//         ASSERT_NE (mute, nullptr);
//         gui.click (*mute);                               // left click in its centre
//         gui.click (*mute, juce::ModifierKeys::ctrlModifier);   // Ctrl-click; shiftModifier, altModifier …
//         gui.rightClick (*knob);                          // right-click (menus: build them through the
//         gui.doubleClick (*knob);                         //   component's menu functions instead)
//         gui.drag (*knob, { 0, -40 });                    // drag from its centre by (dx, dy)
//         gui.dragTo (*grid, { 10, 10 }, { 200, 10 });     // drag between two local points
//         gui.wheel (*knob, 0.25f);                        // mouse wheel; positive is up
//         gui.moveTo (*knob);                              // hover (info line, tooltips)
//         gui.pressKey (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));   // to the focused component
//         gui.pump();                                      // let timers and async calls run (20 ms)
//         EXPECT_TRUE (gui.pumpUntil ([&] { return …; }));  // pump until true, up to 2 s
//         EXPECT_EQ (processor->getMainApvts().getParameter ("Pad1Mute")->getValue(), 1.0f);
//     }
//
// Events go through the editor's window (its ComponentPeer), so JUCE delivers them exactly as it
// does a real mouse: to the component under the point, with enter/exit, drag thresholds and
// double-click detection. The driver keeps its own event clock, so separate clicks never merge
// into a double-click and no test waits in real time. Positions are in the target's local
// coordinates; by default its centre.
//
// Seams the driver installs (and removes when it is destroyed):
// - File choosers (`Settings::launchFileChooser`): answered with answerChoosersWith (files) or
//   cancelChoosers() (the default: every chooser is cancelled); chooserRequests() lists what
//   was asked (title, start folder, patterns, flags). Answers arrive asynchronously, as from a
//   real dialog: pump() after the click that opens one.
// - The launcher (`Launcher::run`): nothing is started; launchedPrograms() lists each argument
//   list, e.g. { "xdg-open", "/home/…/Skins" }.
//
// Other sizes: GuiDriver gui (*processor, { 600, 375 }) or gui.setEditorSize (2400, 1500).
// snapshot() renders the editor into an image (software renderer) for checks of colours.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include "core/RimbaltoAudioProcessor.h"

class GuiDriver
{
public:
    explicit GuiDriver (RimbaltoAudioProcessor& processor, juce::Point<int> editorSize = { 1200, 750 });
    ~GuiDriver();

    juce::AudioProcessorEditor& editor() const noexcept       { return *editorComponent; }
    template <typename EditorType>
    EditorType* editorAs() const                                { return dynamic_cast<EditorType*> (editorComponent.get()); }
    void setEditorSize (int width, int height);
    // Deletes the editor (as a host closing its window does) and opens a new one.
    void reopenEditor();

    //==============================================================================
    // Finding components (depth first from the editor, visible or not; null when none).
    juce::Component* findByName (const juce::String& name) const;
    juce::Component* findByInfoFunc (const juce::String& controlInfoFunc) const;
    juce::Component* find (const std::function<bool (juce::Component&)>& predicate) const;
    std::vector<juce::Component*> findAll (const std::function<bool (juce::Component&)>& predicate) const;

    template <typename ComponentType>
    ComponentType* findByClass (int index = 0) const
    {
        auto all = findAllByClass<ComponentType>();
        return juce::isPositiveAndBelow (index, (int) all.size()) ? all[(size_t) index] : nullptr;
    }

    template <typename ComponentType>
    std::vector<ComponentType*> findAllByClass() const
    {
        std::vector<ComponentType*> result;
        for (auto* c : findAll ([] (juce::Component& comp) { return dynamic_cast<ComponentType*> (&comp) != nullptr; }))
            result.push_back (dynamic_cast<ComponentType*> (c));
        return result;
    }

    //==============================================================================
    // Mouse and keys. `at` is a point in the target's local coordinates (default: its centre).
    using Mods = juce::ModifierKeys;
    void moveTo (juce::Component& target, std::optional<juce::Point<int>> at = {});
    void click (juce::Component& target, Mods mods = {}, std::optional<juce::Point<int>> at = {});
    void rightClick (juce::Component& target, Mods mods = {}, std::optional<juce::Point<int>> at = {});
    void middleClick (juce::Component& target, Mods mods = {}, std::optional<juce::Point<int>> at = {});
    void doubleClick (juce::Component& target, Mods mods = {}, std::optional<juce::Point<int>> at = {});
    void drag (juce::Component& target, juce::Point<int> delta, Mods mods = {}, int steps = 8);
    void dragTo (juce::Component& target, juce::Point<int> from, juce::Point<int> to, Mods mods = {}, int steps = 8);
    // Drags from one component's centre to another's (drag and drop inside the editor).
    void dragBetween (juce::Component& source, juce::Component& destination, Mods mods = {}, int steps = 8);
    void mouseDown (juce::Component& target, juce::Point<int> at, Mods mods = {});
    void mouseDragTo (juce::Component& target, juce::Point<int> at, Mods mods = {});
    void mouseUp (juce::Component& target, juce::Point<int> at, Mods mods = {});
    // Wheel over the target: positive deltaY is away from the user (up); 1.0 is a large flick.
    void wheel (juce::Component& target, float deltaY, Mods mods = {}, std::optional<juce::Point<int>> at = {});
    // Moves the mouse off the editor (mouse-exit for whatever was hovered).
    void moveAway();

    // A key to the component with keyboard focus (the editor when none has it); returns
    // whether a component used it. pressKeyOn gives the target the focus first.
    bool pressKey (const juce::KeyPress& key);
    bool pressKeyOn (juce::Component& target, const juce::KeyPress& key);

    //==============================================================================
    // Popup menus open now, in the editor (a menu shown inside it) or on the desktop (a window
    // of its own), in the order they opened. The number of lines an open menu shows (items,
    // separators, custom items; the editor keeps its menus' texts from accessibility, so they
    // cannot be read back) and the number a built menu gives (a separator at its end shows none).
    // The height of an open menu's tallest line follows the size its look draws it at (its
    // separators and border keep one size).
    std::vector<juce::Component*> openMenus() const;
    static int linesOf (juce::Component& openMenu)   { return openMenu.getNumChildComponents(); }
    static int linesOf (const juce::PopupMenu& menu);
    static int tallestLineOf (juce::Component& openMenu);
    // An open menu shows the lines its built menu gives, at the editor's size: its tallest line
    // at `percent` is that percentage of the same menu's at 100 % (kept in lineAt100 when
    // percent is 100), within 15 %.
    static testing::AssertionResult menuLinesAtScale (juce::Component& openMenu, int lines, int percent, int& lineAt100);
    // The one menu open now, as the user sees it: wholly inside the editor's window and on the
    // screen, and no more than `gap` pixels from what was clicked (a screen area; an empty one
    // at the pointer).
    testing::AssertionResult menuOpenBeside (juce::Rectangle<int> clicked, int gap) const;
    // Moves the editor's window by the least that puts a screen area on the screen (the editor
    // at 200 % is larger than the test display).
    void bringOnScreen (juce::Rectangle<int> area);

    //==============================================================================
    void pump (int milliseconds = 20);
    bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 2000);

    //==============================================================================
    // Seams
    void answerChoosersWith (juce::Array<juce::File> files);
    void cancelChoosers()                                       { answerChoosersWith ({}); }
    const std::vector<Settings::FileChooserRequest>& chooserRequests() const noexcept  { return requests; }
    const std::vector<juce::StringArray>& launchedPrograms() const noexcept            { return launched; }

    // The editor drawn into an image with the software renderer, at its own size.
    juce::Image snapshot() const;

    // The point of a component in the editor window's coordinates.
    juce::Point<float> toPeer (juce::Component& target, juce::Point<int> local) const;

private:
    void openEditor();
    void closeEditor();
    void sendMouse (juce::Component& target, juce::Point<int> at, Mods modsWithButtons);

    // The pointer of one gesture (click, double-click, drag, wheel). While its target lives,
    // every event is placed on the target as before; once an event has deleted the target (a
    // click that closes a dialog), the rest of the gesture goes on at the same place in the
    // window, as a hand on a real mouse does.
    struct Pointer
    {
        juce::Component::SafePointer<juce::Component> target, window;
        juce::Point<int> lastLocal;
        juce::Point<float> lastInWindow;
    };
    Pointer pointerOn (juce::Component& target) const;
    void sendMouse (Pointer& pointer, juce::Point<int> at, Mods modsWithButtons);
    void pressAt (Pointer& pointer, juce::Point<int> at, Mods mods);
    void releaseAt (Pointer& pointer, juce::Point<int> at, Mods mods);
    juce::Time nextEventTime (int advanceMs);
    juce::ComponentPeer& peer() const;

    RimbaltoAudioProcessor& processor;
    juce::Point<int> size;
    std::unique_ptr<juce::AudioProcessorEditor> editorComponent;
    juce::int64 eventClockMs = 0;
    juce::Array<juce::File> chooserAnswer;
    std::vector<Settings::FileChooserRequest> requests;
    std::vector<juce::StringArray> launched;
};
