// The pad page in every pad layout and with its pads in their paint states, the preferences
// window on each tab, and the device selector.
#include "screenshots/ScreenshotRegistry.h"
#include "gui/editor/PreferencesComp.h"
#include "gui/editor/AudioDeviceComp.h"
#include "gui/pads/MidiPadsComp.h"
#include "core/ParamKeys.h"

namespace
{
juce::Component* showLayout (ScreenshotContext& context, int layout)
{
    context.processor.getAppState().setProperty (StateIds::guiActivePadsLayout, layout, nullptr);
    // Layouts 0 to 3 make pad 0, 16, 32 or 48 active, layout 4 makes it pad 0 and layout 5 pad 32.
    context.processor.getAppState().setProperty (StateIds::guiActivePad, layout == 5 ? 32 : layout < 4 ? layout * 16 : 0, nullptr);
    ScreenshotContext::settle();
    return &context.editor;
}

// Selection brackets, a locked pad, a soloed and a muted pad, a cut group and the output texts.
juce::Component* showPadStates (ScreenshotContext& context)
{
    auto& processor = context.processor;
    auto& pads = processor.padsManager;
    processor.getPrefTree().setProperty (StateIds::ShowOutputOnPad, true, nullptr);
    processor.getAppState().setProperty (StateIds::guiActivePadsLayout, 0, nullptr);
    processor.getAppState().setProperty (StateIds::guiActivePad, 0, nullptr);
    // These sets are changed directly rather than through a tree, which is why the repaint message
    // is sent by hand once the pads are prepared.
    pads.PadSelection.setBit (0);
    pads.PadSelection.setBit (1);
    pads.PadSelection.setBit (2);
    pads.PadLockSet.setBit (5);
    pads.getPad (3)->getPadTree().setProperty (StateIds::Cut, 2, nullptr);
    pads.getPad (2)->getPadTree().setProperty (StateIds::Output, 6, nullptr);
    pads.getPad (1)->getPadTree().setProperty (StateIds::Output, 2, nullptr);
    processor.getMainApvts().getParameter (pads.getPad (6)->getParamId (ParamKeys::Solo))->setValueNotifyingHost (1.0f);
    processor.getAppState().sendPropertyChangeMessage (StateIds::guiRepaintPads);
    ScreenshotContext::settle (200);
    return &context.editor;
}

// Stores the tab in the app state and also selects it on the window itself. Only direct children
// of the editor are looked at, so the window has to stay at that level to be found.
juce::Component* showPreferences (ScreenshotContext& context, int tab)
{
    context.processor.getAppState().setProperty (StateIds::guiActivePreferencesTab, tab, nullptr);
    for (auto* child : context.editor.getChildren())
        if (auto* preferences = dynamic_cast<PreferencesComp*> (child))
        {
            preferences->tabs.setCurrentTabIndex (tab);
            preferences->setVisible (true);
            // False brings the window forward without asking for the keyboard focus.
            preferences->toFront (false);
        }
    ScreenshotContext::settle();
    return &context.editor;
}

// The selector on the dialog's background, as the standalone's device dialog shows it.
struct DevicesView final : public juce::Component
{
    // The look-and-feel belongs to the processor, so the view has to let go of it in its
    // destructor, and the processor has to outlive the view.
    explicit DevicesView (RimbaltoAudioProcessor& p) : processor (p) { setLookAndFeel (&p.lookAndFeel); }
    ~DevicesView() override { setLookAndFeel (nullptr); }
    void paint (juce::Graphics& g) override { g.fillAll (processor.skinManager.getCurrentSkin().mainBackground); }
    RimbaltoAudioProcessor& processor;
};

juce::Component* showDevices (ScreenshotContext& context)
{
    // Static, so one manager serves each render of this view and outlives the AudioDeviceComp that
    // is built on it.
    static juce::AudioDeviceManager manager;
    // No inputs, two outputs, no saved setup, and no fallback to a default device. The returned
    // error text is not used, so failing to open a device does not stop the view.
    manager.initialise (0, 2, nullptr, false);
    auto& view = context.own (std::make_unique<DevicesView> (context.processor));
    // Both components are owned by the context. addAndMakeVisible() takes a reference and only
    // links the selector to its parent, without passing ownership.
    auto& devices = context.own (std::make_unique<AudioDeviceComp> (context.processor, nullptr, manager, 0, 2, true, true, true));
    // The size is a share of the full picture: 480 x 375 at 100 percent. It has to be set before
    // the selector is given the view's local bounds.
    view.setSize (juce::roundToInt (0.4 * context.width), juce::roundToInt (0.5 * context.height));
    view.addAndMakeVisible (devices);
    devices.setBounds (view.getLocalBounds());
    ScreenshotContext::settle();
    return &view;
}
}

// The lambdas fix the second argument of a shared function. showPadStates and showDevices take
// just the context, so they are passed as they are.
static const ScreenshotRegistration padPageViews {
    { "padpage-layout0", [] (ScreenshotContext& c) { return showLayout (c, 0); } },
    { "padpage-layout1", [] (ScreenshotContext& c) { return showLayout (c, 1); } },
    { "padpage-layout2", [] (ScreenshotContext& c) { return showLayout (c, 2); } },
    { "padpage-layout3", [] (ScreenshotContext& c) { return showLayout (c, 3); } },
    { "padpage-layout4", [] (ScreenshotContext& c) { return showLayout (c, 4); } },
    { "padpage-layout5", [] (ScreenshotContext& c) { return showLayout (c, 5); } },
    { "padgrid-states", showPadStates },
    { "preferences-ui", [] (ScreenshotContext& c) { return showPreferences (c, 0); } },
    { "preferences-audio", [] (ScreenshotContext& c) { return showPreferences (c, 1); } },
    { "preferences-midi", [] (ScreenshotContext& c) { return showPreferences (c, 2); } },
    { "preferences-misc", [] (ScreenshotContext& c) { return showPreferences (c, 3); } },
    { "devices", showDevices },
};
