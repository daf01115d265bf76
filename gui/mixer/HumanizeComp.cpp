/*
 * Binds five knobs and one switch to the active pad's humanize parameters. attachToActiveTarget
 * points them at the pad's parameter ids, and updateEnabledState greys the knobs out while the
 * switch is off. The header's visibility follows a separate path, driven by the layout property in
 * the application state and checked again on every resize.
 */
#include "gui/mixer/HumanizeComp.h"
#include "core/RimbaltoAudioProcessor.h"
#include "core/ParamKeys.h"

HumanizeComp::HumanizeComp (RimbaltoAudioProcessor& p, InfoLabel& info, bool isContained)
    : SectionBase (p, info, ParamKeys::HumanizeIsOn, 1),
      sectionHeader (p, &info, "HUMANIZE", ParamKeys::HumanizeIsOn, 1),
      velocity (p, &info, "Velocity", ParamKeys::HumanizeVelocity, 1, true),
      pitch (p, &info, "Pitch", ParamKeys::HumanizePitch, 1, true),
      time (p, &info, "Time", ParamKeys::HumanizeTime, 1, true),
      pan (p, &info, "Pan", ParamKeys::HumanizePan, 1, true),
      sampleStart (p, &info, "S.Start", ParamKeys::HumanizeStart, 1, true),
      contained (isContained)
{
    setName ("Humanize");
    setUpHeader (sectionHeader, "Pad Humanize");
    for (auto [knob, key, help] : { std::tuple<KnobMainComp*, const char*, const char*> { &velocity, ParamKeys::HumanizeVelocity, "Humanize - Velocity" },
                                    { &pitch, ParamKeys::HumanizePitch, "Humanize - Pitch" }, { &time, ParamKeys::HumanizeTime, "Humanize - Time" },
                                    { &pan, ParamKeys::HumanizePan, "Humanize - Pan" },
                                    { &sampleStart, ParamKeys::HumanizeStart, "Humanize - Sample Start" } })
        setUpKnob (*knob, key, help);
    updateHeaderVisibility();
    finishConstruction();
}

HumanizeComp::~HumanizeComp()
{
    // Both listeners come off before the knobs and header are destroyed, so a late tree change
    // cannot reach them.
    targetTree.removeListener (this);
    appState.removeListener (this);
}

void HumanizeComp::attachToActiveTarget()
{
    // When no target can be resolved the controls keep their previous attachments.
    if (! resolveTarget())
        return;
    sectionHeader.attachToParameter (getParameterId (ParamKeys::HumanizeIsOn));
    for (auto [knob, key] : { std::pair<KnobMainComp*, const char*> { &velocity, ParamKeys::HumanizeVelocity }, { &pitch, ParamKeys::HumanizePitch },
                              { &time, ParamKeys::HumanizeTime }, { &pan, ParamKeys::HumanizePan }, { &sampleStart, ParamKeys::HumanizeStart } })
        knob->attachToParameter (getParameterId (key), 0.0f);
}

void HumanizeComp::updateEnabledState()
{
    auto* parameter = mainParameters.getParameter (getParameterId (ParamKeys::HumanizeIsOn));
    // The parameter itself is read, not the button, so the result does not depend on the button
    // having caught up. Its normalised value counts as on above 0.5; the button's state serves
    // only when the parameter is not found.
    const bool on = parameter != nullptr ? parameter->getValue() > 0.5f : sectionHeader.getOnButton().getToggleState();
    for (auto* knob : { &velocity, &pitch, &time, &pan, &sampleStart })
        knob->setEnabled (on);
}

void HumanizeComp::updateHeaderVisibility()
{
    const int layout = (int) appState.getProperty (StateIds::guiActivePadsLayout, 0);
    // The header is hidden only if the panel is contained and the layout is 4 or 5; a panel that
    // is not contained shows it in every layout.
    sectionHeader.setVisible (! (contained && (layout == 4 || layout == 5)));
}

void HumanizeComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == appState && property == StateIds::guiActivePadsLayout)
    {
        updateHeaderVisibility();
        // A layout change ends here and is not passed to the base class; other properties go on to
        // it.
        return;
    }
    SectionBase::valueTreePropertyChanged (tree, property);
}

void HumanizeComp::lookAndFeelChanged()
{
    for (auto* knob : { &velocity, &pitch, &time, &pan, &sampleStart })
        knob->getKnob().setSkinImages (skins.getCurrentSkin().knobMainImage);
    applyPadColorToControls (true);
}

void HumanizeComp::resized()
{
    // The header gets its bounds even while hidden, so a later layout change can show it in the
    // right place.
    sectionHeader.setBounds (0, 0, getWidth(), getHeaderHeight());
    updateHeaderVisibility();
    const float d = getKnobsBlockDiv();
    // The strip above the knobs is capped at the panel's height: with d at 8 it takes 48 pixels of
    // a panel 200 high, but only 30 of one 30 high, leaving an empty area rather than a negative
    // one.
    const auto knobArea = getLocalBounds().withTrimmedTop (juce::jmin (getHeight(), juce::roundToInt (6.0f * d)));
    juce::FlexBox row;
    // The flex values add up to 5.3, so a panel 530 wide gives each knob 100 pixels and each side
    // margin 15.
    row.items.add (juce::FlexItem().withFlex (0.15f));
    for (auto* knob : { &velocity, &pitch, &time, &pan, &sampleStart })
        row.items.add (juce::FlexItem (*knob).withFlex (1.0f));
    row.items.add (juce::FlexItem().withFlex (0.15f));
    row.performLayout (knobArea);
}
