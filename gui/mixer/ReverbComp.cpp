/*
 * Builds six knobs from one table and binds them to the parameters of a single send. The
 * constructor creates the knobs before it binds them, and resized() places them in two columns by
 * table index, so the table's order decides both the binding and the position.
 */
#include "gui/mixer/ReverbComp.h"
#include "core/ParamKeys.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/ControlType.h"
#include "gui/mixer/SendKnobs.h"

namespace
{
// Order: predelay, size, damp, width, low-pass, volume.
const std::array<SendKnobSpec, 6> reverbKnobs { {
    { "Predelay", ParamKeys::ReverbPredelay, "Reverb - Predelay", 0.0f },
    { "Size", ParamKeys::ReverbSize, "Reverb - Size", 0.6f },
    { "Damp", ParamKeys::ReverbDamp, "Reverb - Damp", 0.3f },
    { "Width", ParamKeys::ReverbWidth, "Reverb - Width", 0.8f },
    { "LP", ParamKeys::ReverbLP, "Reverb - Lowpass", 20000.0f },
    { "Volume", ParamKeys::ReverbVolume, "Reverb - Volume", 0.0f } } };
}

ReverbComp::ReverbComp (RimbaltoAudioProcessor& p, InfoLabel& info, int index)
    : send (p.masterSendsManager.getSend (index))
{
    setLookAndFeel (&p.lookAndFeel);
    // Fills knobs, which attachToSend() and resized() dereference without a check, so it has to
    // run before either.
    makeSendKnobs (p, info, index == 0 ? ControlType::Send1 : ControlType::Send2, reverbKnobs, knobs, *this);
    attachToSend();
}

ReverbComp::~ReverbComp()
{
    setLookAndFeel (nullptr);
}

void ReverbComp::attachToSend()
{
    attachSendKnobs (send, reverbKnobs, knobs);
}

void ReverbComp::resized()
{
    using Item = juce::FlexItem;
    // Never added to the panel; they just catch the bounds the row computes. At a width of 160 the
    // shares 1:3:3:1 put the columns at x 20 and 80, 60 wide.
    juce::Component columnA, columnB;
    juce::FlexBox row;
    row.items = { Item().withFlex (1.0f), Item (columnA).withFlex (3.0f), Item (columnB).withFlex (3.0f), Item().withFlex (1.0f) };
    row.performLayout (getLocalBounds());

    juce::FlexBox a, b;
    a.flexDirection = b.flexDirection = juce::FlexBox::Direction::column;
    // The shares add up to 8.75, so at a height of 350 a knob is 90 high and the first starts at y
    // 28.
    a.items = { Item().withFlex (0.7f), Item (*knobs[0]).withFlex (2.25f), Item().withFlex (0.5f), Item (*knobs[2]).withFlex (2.25f),
                Item().withFlex (0.5f), Item (*knobs[4]).withFlex (2.25f), Item().withFlex (0.3f) };
    b.items = { Item().withFlex (0.7f), Item (*knobs[1]).withFlex (2.25f), Item().withFlex (0.5f), Item (*knobs[3]).withFlex (2.25f),
                Item().withFlex (0.5f), Item (*knobs[5]).withFlex (2.25f), Item().withFlex (0.3f) };
    a.performLayout (columnA.getBounds());
    b.performLayout (columnB.getBounds());
}
