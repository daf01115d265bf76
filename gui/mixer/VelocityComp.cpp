/*
 * Gives three velocity amounts of the active pad a knob each, under a title and background that
 * show only in the wider layouts. The section has no on/off switch, so the base class gets a null
 * switch key. attachToActiveTarget binds the knobs to the resolved pad. A change of pad layout is
 * handled here, and other tree changes go on to the base class.
 */
#include "gui/mixer/VelocityComp.h"
#include "core/RimbaltoAudioProcessor.h"
#include "core/ParamKeys.h"

VelocityComp::VelocityComp (RimbaltoAudioProcessor& p, InfoLabel& info, bool isContained)
    : SectionBase (p, info, nullptr, 1),
      background (p),
      volume (p, &info, "Volume", ParamKeys::VelToAmp, 1, true),
      pitch (p, &info, "Pitch", ParamKeys::VelToPitch, 1, true),
      filterCut (p, &info, "Flt.Cut", ParamKeys::VelToFilterCut, 1, true),
      contained (isContained)
{
    setName ("Velocity");
    addAndMakeVisible (background);
    title.setText ("VELOCITY", juce::dontSendNotification);
    title.setJustificationType (juce::Justification::centredLeft);
    // Clicks on the title fall through to whatever lies behind it.
    title.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (title);

    pitch.getKnob().getProperties().set ("bidirectSlider", true);
    pitch.getKnob().snapMode = SliderBase::wholeNumbers;
    pitch.getKnob().fineAltStep = true;
    filterCut.getKnob().getProperties().set ("bidirectSlider", true);
    for (auto [knob, key, label] : { std::tuple<KnobMainComp*, const char*, const char*> { &volume, ParamKeys::VelToAmp, "Volume" },
                                     { &pitch, ParamKeys::VelToPitch, "Pitch" }, { &filterCut, ParamKeys::VelToFilterCut, "Flt.Cut" } })
        setUpKnob (*knob, key, juce::String ("Velocity - ") + label);
    updateLayoutVisibility();
    finishConstruction();
}

VelocityComp::~VelocityComp()
{
    // Must happen before the title and knobs are destroyed, because valueTreePropertyChanged lays
    // them out.
    targetTree.removeListener (this);
    appState.removeListener (this);
}

bool VelocityComp::isNarrowLayout() const
{
    const int layout = (int) appState.getProperty (StateIds::guiActivePadsLayout, 0);
    return layout == 4 || layout == 5;
}

void VelocityComp::updateLayoutVisibility()
{
    const bool showFrame = ! isNarrowLayout();
    title.setVisible (showFrame);
    background.setVisible (showFrame);
}

void VelocityComp::attachToActiveTarget()
{
    if (! resolveTarget())
        return;
    volume.attachToParameter (getParameterId (ParamKeys::VelToAmp), 1.0f);
    pitch.attachToParameter (getParameterId (ParamKeys::VelToPitch), 0.0f);
    filterCut.attachToParameter (getParameterId (ParamKeys::VelToFilterCut), 0.0f);
}

void VelocityComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == appState && property == StateIds::guiActivePadsLayout)
    {
        updateLayoutVisibility();
        // Called directly because the side margins depend on the layout, and JUCE does not call
        // resized by itself when the bounds stay the same.
        resized();
        return;
    }
    SectionBase::valueTreePropertyChanged (tree, property);
}

void VelocityComp::lookAndFeelChanged()
{
    // A colour set on the label is a fixed copy, so it has to be fetched again whenever the look
    // changes.
    title.setColour (juce::Label::textColourId, getLookAndFeel().findColour (juce::TextButton::textColourOffId));
    for (auto* knob : { &volume, &pitch, &filterCut })
        knob->getKnob().setSkinImages (skins.getCurrentSkin().knobMainImage);
    applyPadColorToControls (true);
}

void VelocityComp::resized()
{
    background.setBounds (getLocalBounds());
    const float d = getKnobsBlockDiv();
    const int c = juce::roundToInt (6.35f * d);
    // With d = 4, c is 25: at width 200 the title starts at x = 25 and is 150 wide. The limits
    // keep both sizes from going wrong in a very small panel.
    title.setBounds (c, 0, juce::jmax (getWidth() - 2 * c, 0), juce::jmin (getHeight(), c));
    updateLayoutVisibility();

    const auto knobArea = getLocalBounds().withTrimmedTop (juce::jmin (getHeight(), juce::roundToInt (6.0f * d)));
    const float s = isNarrowLayout() ? 1.0f : 0.3f;
    juce::FlexBox row;
    // At width 180 the wide layout has weights adding up to 3.6, giving 15 pixel margins and 50
    // pixel knobs. The narrow layout adds up to 5, so margins and knobs are 36 each.
    row.items = { juce::FlexItem().withFlex (s), juce::FlexItem (volume).withFlex (1.0f), juce::FlexItem (pitch).withFlex (1.0f),
                  juce::FlexItem (filterCut).withFlex (1.0f), juce::FlexItem().withFlex (s) };
    row.performLayout (knobArea);
}
