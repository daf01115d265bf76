// The mixer tab wide and narrow, with and without the bus section, and the sends and master page
// with each send type (and a switched-off send).
#include "screenshots/ScreenshotRegistry.h"
#include "core/ParamKeys.h"

namespace
{
// Layout 0 is the wide mixer and 1 the narrow one. The pads get different outputs, a selection, a
// mute and a solo, so that one picture shows several strip states.
juce::Component* showMixer (ScreenshotContext& context, int layout, bool buses)
{
    auto& app = context.processor.getAppState();
    auto& pads = context.processor.padsManager;
    context.processor.getPrefTree().setProperty (StateIds::guiMixerViewBuses, buses, nullptr);
    context.processor.getPrefTree().setProperty (StateIds::guiMixerSyncPadsView, false, nullptr);
    app.setProperty (StateIds::guiActivePage, 0, nullptr);
    app.setProperty (StateIds::guiActivePad, 2, nullptr);
    pads.PadSelection.clear();
    pads.PadSelection.setBit (4);
    pads.PadSelection.setBit (5);
    pads.getPad (1)->getPadTree().setProperty (StateIds::Output, 2, nullptr);
    pads.getPad (3)->getPadTree().setProperty (StateIds::Output, 7, nullptr);
    // Parameters take normalised values from 0 to 1 here, so 1.0 switches the mute on. The output
    // above is a plain tree property and takes its number directly.
    context.processor.getMainApvts().getParameter (pads.getPad (6)->getParamId (ParamKeys::Mute))->setValueNotifyingHost (1.0f);
    context.processor.getMainApvts().getParameter (pads.getPad (7)->getParamId (ParamKeys::Solo))->setValueNotifyingHost (1.0f);
    app.setProperty (StateIds::guiActiveMixerLayout, layout, nullptr);
    app.setProperty (StateIds::guiActiveBottomTab, 2, nullptr);
    // Sends the change message without changing a value. The selection bits were set outside the
    // tree, so its listeners have heard nothing of them.
    app.sendPropertyChangeMessage (StateIds::guiRepaintPads);
    ScreenshotContext::settle (200);
    return &context.editor;
}

// As the view names show, type 0 is delay, 1 is reverb and 2 is output.
juce::Component* showSends (ScreenshotContext& context, int firstType, int secondType, bool secondOn)
{
    auto& processor = context.processor;
    auto& app = processor.getAppState();
    auto& mixer = processor.masterSendsManager;
    mixer.getSend (0).getSendTree().setProperty (StateIds::SendType, firstType, nullptr);
    mixer.getSend (1).getSendTree().setProperty (StateIds::SendType, secondType, nullptr);
    // The condition groups as (send == 0 || secondOn), so the first send is on in either case.
    // With secondOn false, send 1 gets 0.0.
    for (int send = 0; send < 2; ++send)
        processor.getMainApvts().getParameter (mixer.getSend (send).getParamId (ParamKeys::SendIsOn))
            ->setValueNotifyingHost (send == 0 || secondOn ? 1.0f : 0.0f);
    app.setProperty (StateIds::guiActivePage, 0, nullptr);
    app.setProperty (StateIds::guiActiveBus, 2, nullptr);
    app.setProperty (StateIds::guiActiveBottomTab, 4, nullptr);
    // Gives the message loop time to deliver updates caused by these changes before the picture is
    // taken.
    ScreenshotContext::settle (200);
    return &context.editor;
}
}

// These entries name no sizes, so they use the default of ScreenshotView.
static const ScreenshotRegistration mixerViews {
    { "mixer-wide", [] (ScreenshotContext& c) { return showMixer (c, 0, false); } },
    { "mixer-wide-buses", [] (ScreenshotContext& c) { return showMixer (c, 0, true); } },
    { "mixer-narrow", [] (ScreenshotContext& c) { return showMixer (c, 1, false); } },
    { "mixer-narrow-buses", [] (ScreenshotContext& c) { return showMixer (c, 1, true); } },
    { "sends-delay-reverb", [] (ScreenshotContext& c) { return showSends (c, 0, 1, true); } },
    { "sends-output-delay-off", [] (ScreenshotContext& c) { return showSends (c, 2, 0, false); } },
};
