/*
 * Shows the distortion controls of the active pad or bus and keeps them in step with it. The knobs
 * and the switch are bound to parameters, while the shaper type lives as a property of the
 * target's tree, so it is read on attaching and again when that property changes. Layout goes
 * through layoutKnobRows, which places the knobs and hands back the free slot where the type box
 * then goes.
 */
#include "gui/mixer/DistortionComp.h"
#include "core/RimbaltoAudioProcessor.h"
#include "core/ParamKeys.h"

namespace
{
// Three rows of two knobs; the wave shaper's box takes the empty slot of the middle row.
juce::Rectangle<int> layoutKnobRows (juce::Rectangle<int> area, bool padPanel, float side,
                                     std::array<juce::Component*, 6> slots)
{
    juce::Component rows[3];
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    // The pad shares add up to 21.0: at 210 px the rows start at 27, 90 and 153 px, with heights
    // of 60, 60 and 57 px.
    if (padPanel)
        column.items = { juce::FlexItem().withFlex (2.7f), juce::FlexItem (rows[0]).withFlex (6.0f), juce::FlexItem().withFlex (0.3f),
                         juce::FlexItem (rows[1]).withFlex (6.0f), juce::FlexItem().withFlex (0.3f), juce::FlexItem (rows[2]).withFlex (5.7f) };
    else
        column.items = { juce::FlexItem().withFlex (3.9f), juce::FlexItem (rows[0]).withFlex (5.3f), juce::FlexItem().withFlex (0.8f),
                         juce::FlexItem (rows[1]).withFlex (5.3f), juce::FlexItem().withFlex (0.8f), juce::FlexItem (rows[2]).withFlex (5.3f),
                         juce::FlexItem().withFlex (0.3f) };
    column.performLayout (area);

    juce::Component emptySlot;
    for (int row = 0; row < 3; ++row)
    {
        juce::FlexBox box;
        // Just the first slot of a row may be null; the second is dereferenced untested. With no
        // null slot the returned rectangle is empty, and with several the lowest row's would win.
        auto* first = slots[(size_t) row * 2] != nullptr ? slots[(size_t) row * 2] : &emptySlot;
        box.items = { juce::FlexItem().withFlex (side), juce::FlexItem (*first).withFlex (1.0f), juce::FlexItem().withFlex (0.14f),
                      juce::FlexItem (*slots[(size_t) row * 2 + 1]).withFlex (1.0f), juce::FlexItem().withFlex (side) };
        box.performLayout (rows[row].getBounds());
    }
    return emptySlot.getBounds();
}
}

DistortionComp::DistortionComp (RimbaltoAudioProcessor& p, InfoLabel& info, int type)
    : SectionBase (p, info, ParamKeys::DistortionIsOn, type),
      sectionHeader (p, &info, "DISTORTION", ParamKeys::DistortionIsOn, type),
      shaperType (p.getAppState(), &info),
      bits (p, &info, "Bits", ParamKeys::BitCrusherBits, type, type == 1),
      rate (p, &info, "S.Rate", ParamKeys::BitCrusherRate, type, type == 1),
      drive (p, &info, "Drive", ParamKeys::WaveShaperDrive, type, type == 1),
      ringFreq (p, &info, "R.Freq", ParamKeys::RingFreq, type, type == 1),
      ringDepth (p, &info, "R.Depth", ParamKeys::RingDepth, type, type == 1)
{
    setName ("Distortion");
    if (isPadPanel())
    {
        background = std::make_unique<SectionBackground> (p);
        addAndMakeVisible (*background);
    }
    setUpHeader (sectionHeader, "Distortion");
    setUpKnob (bits, ParamKeys::BitCrusherBits, "BitCrusher - Bits");
    setUpKnob (rate, ParamKeys::BitCrusherRate, "BitCrusher - SampleRate");
    setUpKnob (drive, ParamKeys::WaveShaperDrive, "WaveShaper - Drive");
    setUpKnob (ringFreq, ParamKeys::RingFreq, "Ring-Mod - Ring Frequency");
    setUpKnob (ringDepth, ParamKeys::RingDepth, "Ring-Mod - Ring Depth");
    bits.getKnob().snapMode = SliderBase::wholeNumbers;
    // The order of the texts is the stored value: index 0 is "None" and 4 is "Comp", so reordering
    // them would change what a saved type shows.
    setUpCombo (shaperType, StateIds::WaveShaperType, "WaveShaper - Type", { "None", "Soft", "Dirt", "Rect", "Comp" });
    finishConstruction();
}

DistortionComp::~DistortionComp()
{
    // Both trees hold a plain pointer to this listener, so it is taken out before the object is
    // destroyed.
    targetTree.removeListener (this);
    appState.removeListener (this);
}

void DistortionComp::attachToActiveTarget()
{
    if (! resolveTarget())
        return;
    // A tree without the property shows index 0, "None". No notification is sent, so showing the
    // stored value does not count as a choice by the user.
    shaperType.setSelectedItemIndex ((int) targetTree.getProperty (StateIds::WaveShaperType, 0), juce::dontSendNotification);
    sectionHeader.attachToParameter (getParameterId (ParamKeys::DistortionIsOn));
    const std::initializer_list<std::tuple<KnobMainComp*, const char*, float>> bindings {
        { &bits, ParamKeys::BitCrusherBits, 16.0f }, { &rate, ParamKeys::BitCrusherRate, 1.0f },
        { &drive, ParamKeys::WaveShaperDrive, 0.0f }, { &ringFreq, ParamKeys::RingFreq, 1000.0f },
        { &ringDepth, ParamKeys::RingDepth, 0.0f } };
    // The third field is the reset value handed to the knob, for example 16 for the bits and 1000
    // for the ring frequency.
    for (auto [knob, key, reset] : bindings)
        knob->attachToParameter (getParameterId (key), reset);
}

void DistortionComp::updateEnabledState()
{
    const bool on = sectionHeader.getOnButton().getToggleState();
    shaperType.setEnabled (on);
    for (auto* knob : { &bits, &rate, &drive, &ringFreq, &ringDepth })
        knob->setEnabled (on);
}

void DistortionComp::targetPropertyChanged (const juce::Identifier& property)
{
    // This follows changes made to the type from elsewhere while the target stays the same.
    if (property == StateIds::WaveShaperType)
        shaperType.setSelectedItemIndex ((int) targetTree.getProperty (StateIds::WaveShaperType, 0), juce::dontSendNotification);
}

void DistortionComp::lookAndFeelChanged()
{
    // The skin's knob image is set on the pad panel's knobs alone; the forced colour pass below
    // runs for both panels.
    if (isPadPanel())
        for (auto* knob : { &bits, &rate, &drive, &ringFreq, &ringDepth })
            knob->getKnob().setSkinImages (skins.getCurrentSkin().knobMainImage);
    applyPadColorToControls (true);
}

void DistortionComp::resized()
{
    if (background != nullptr)
        background->setBounds (getLocalBounds());
    sectionHeader.setBounds (0, 0, getWidth(), getHeaderHeight());

    const float side = isNarrowLayout() ? 0.5f : 0.13f;
    // The null entry is the left slot of the middle row, beside the drive knob.
    const auto slot = layoutKnobRows (getLocalBounds(), isPadPanel(), side,
                                      { &bits, &rate, nullptr, &drive, &ringFreq, &ringDepth }).toFloat();
    // The box takes 0.325 of the slot's height and sits above its middle: in a slot 60 px high hh
    // is 39, so the box starts 9.75 px down and is 19.5 px high before rounding.
    const float hh = juce::jmax (0.0f, 0.65f * slot.getHeight());
    shaperType.setBounds (juce::Rectangle<float> (slot.getX(), slot.getY() + 0.25f * hh, slot.getWidth(), 0.5f * hh).toNearestInt());
}
