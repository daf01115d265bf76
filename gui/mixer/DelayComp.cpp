/*
 * Builds and binds the send's knobs from one table, whose order is also the index into the knobs
 * array. The constructor creates the controls and then attaches them to the send's parameters. The
 * two time knobs share one place in the layout, and updateTimeKnobs shows one of them, after a
 * click on the switch and after attaching.
 */
#include "gui/mixer/DelayComp.h"
#include "BinaryData.h"
#include "core/ParamKeys.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/ControlType.h"
#include "gui/kit/InfoLabel.h"
#include "gui/mixer/SendKnobs.h"

namespace
{
// The positions matter: updateTimeKnobs takes entries 0 and 1 as the synced and the free time, and
// resized places the others by number.
const std::array<SendKnobSpec, 6> delayKnobs { {
    { "Time", ParamKeys::DelayTimeSync, "Delay - Time Sync", 13.0f },
    { "Time", ParamKeys::DelayTimeFree, "Delay - Time Free", 0.3f },
    { "Feedback", ParamKeys::DelayFeedback, "Delay - Feedback", -10.0f },
    { "LP", ParamKeys::DelayLP, "Delay - Lowpass", 20000.0f },
    { "HP", ParamKeys::DelayHP, "Delay - Highpass", 20.0f },
    { "Volume", ParamKeys::DelayVolume, "Delay - Volume", 0.0f } } };
}

DelayComp::DelayComp (RimbaltoAudioProcessor& p, InfoLabel& info, int index)
    : skins (p.skinManager), mainParameters (p.getMainApvts()), sendIndex (index),
      send (p.masterSendsManager.getSend (index)),
      controlType (index == 0 ? ControlType::Send1 : ControlType::Send2),
      syncSwitch (p, &info, ParamKeys::DelaySyncIsOn, controlType, BinaryData::SyncAltIcon_svg, BinaryData::SyncAltIcon_svgSize)
{
    setLookAndFeel (&p.lookAndFeel);
    syncSwitch.setClickingTogglesState (true);
    syncSwitch.getProperties().set (StateIds::hideBackground, false);
    syncSwitch.getProperties().set (StateIds::controlInfoObject, "SENDS");
    syncSwitch.getProperties().set (StateIds::controlInfoFunc, "Delay Sync to Tempo");
    syncSwitch.onClick = [this] { updateTimeKnobs(); };
    addAndMakeVisible (syncSwitch);

    makeSendKnobs (p, info, controlType, delayKnobs, knobs, *this);
    // The knobs must have been made by now, since this call and attachToSend both use them.
    updateTimeKnobs();
    attachToSend();
}

DelayComp::~DelayComp()
{
    syncSwitch.detachFromParameter();
    setLookAndFeel (nullptr);
}

void DelayComp::attachToSend()
{
    syncSwitch.attachToParameter (mainParameters, send.getParamId (ParamKeys::DelaySyncIsOn));
    attachSendKnobs (send, delayKnobs, knobs);
    // Attaching can set the switch to the parameter's value, so the visible time knob is chosen
    // again.
    updateTimeKnobs();
}

// The switch's state decides which of the two overlapping time knobs shows.
void DelayComp::updateTimeKnobs()
{
    const bool synced = syncSwitch.getToggleState();
    knobs[0]->setVisible (synced);
    knobs[1]->setVisible (! synced);
}

void DelayComp::lookAndFeelChanged()
{
    syncSwitch.setIconColour (skins.getCurrentSkin().mainColor);
}

void DelayComp::resized()
{
    const float H = (float) getHeight();
    using Item = juce::FlexItem;
    juce::Component columnA, columnB, syncSlot, timeSlot;
    juce::FlexBox row;
    row.items = { Item().withFlex (1.0f), Item (columnA).withFlex (3.0f), Item (columnB).withFlex (3.0f), Item().withFlex (1.0f) };
    row.performLayout (getLocalBounds());

    juce::FlexBox a, b;
    a.flexDirection = b.flexDirection = juce::FlexBox::Direction::column;
    // Both columns add up to 8.75 shares. The switch's 1.5 plus the 0.75 gap equals the time
    // knob's 2.25, so the lower rows line up: at a height of 350 px feedback and high-pass both
    // start at 138 px.
    a.items = { Item().withFlex (0.7f), Item (syncSlot).withFlex (1.5f), Item().withFlex (0.75f), Item().withFlex (0.5f),
                Item (*knobs[2]).withFlex (2.25f), Item().withFlex (0.5f), Item (*knobs[3]).withFlex (2.25f), Item().withFlex (0.3f) };
    b.items = { Item().withFlex (0.7f), Item (timeSlot).withFlex (2.25f), Item().withFlex (0.5f), Item (*knobs[4]).withFlex (2.25f),
                Item().withFlex (0.5f), Item (*knobs[5]).withFlex (2.25f), Item().withFlex (0.3f) };
    a.performLayout (columnA.getBounds());
    b.performLayout (columnB.getBounds());

    const auto slot = syncSlot.getBounds().toFloat();
    // Both insets come from the panel's height, 10.5 and 9 px at 300 px, and stop at half the slot
    // so that the rectangle cannot turn inside out.
    const float dx = juce::jmin (0.035f * H, slot.getWidth() * 0.5f), dy = juce::jmin (0.03f * H, slot.getHeight() * 0.5f);
    syncSwitch.setBounds (slot.reduced (dx, dy).getSmallestIntegerContainer());
    knobs[0]->setBounds (timeSlot.getBounds());
    knobs[1]->setBounds (timeSlot.getBounds());
}
