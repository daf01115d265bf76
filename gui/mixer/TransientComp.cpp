/*
 * Shows and edits the transient settings of the target the section is bound to.
 * attachToActiveTarget resolves that target, loads the clipper choice from its tree and binds the
 * switch and knobs to its parameters; later tree changes come in through targetPropertyChanged.
 * The header's switch decides whether the other controls are enabled. A background is created for
 * the pad panel only, so the pointer is null otherwise and has to be checked before use.
 */
#include "gui/mixer/TransientComp.h"
#include "core/RimbaltoAudioProcessor.h"
#include "core/ParamKeys.h"

TransientComp::TransientComp (RimbaltoAudioProcessor& p, InfoLabel& info, int type)
    : SectionBase (p, info, ParamKeys::TransientIsOn, type),
      sectionHeader (p, &info, "TRANSIENTS", ParamKeys::TransientIsOn, type),
      clipperType (p.getAppState(), &info),
      attack (p, &info, "Attack", ParamKeys::TransientAttack, type, type == 1),
      sustain (p, &info, "Sustain", ParamKeys::TransientSustain, type, type == 1),
      gain (p, &info, "Gain", ParamKeys::TransientGain, type, type == 1)
{
    setName ("Transients");
    if (isPadPanel())
    {
        background = std::make_unique<SectionBackground> (p);
        addAndMakeVisible (*background);
    }
    setUpHeader (sectionHeader, "Transients");
    setUpCombo (clipperType, StateIds::TransientCliperType, "Transients - Clipper Type", { "Clip --", "Clip Soft", "Clip Hard" });
    for (auto [knob, key, label] : { std::tuple<KnobMainComp*, const char*, const char*> { &attack, ParamKeys::TransientAttack, "Attack" },
                                     { &sustain, ParamKeys::TransientSustain, "Sustain" }, { &gain, ParamKeys::TransientGain, "Gain" } })
    {
        setUpKnob (*knob, key, juce::String ("Transients - ") + label);
        knob->getKnob().getProperties().set ("bidirectSlider", true);
    }
    finishConstruction();
}

TransientComp::~TransientComp()
{
    // The listeners go while the controls still exist. The base class outlives them, so a tree
    // callback after this body could otherwise reach destroyed members.
    targetTree.removeListener (this);
    appState.removeListener (this);
}

void TransientComp::attachToActiveTarget()
{
    // When resolveTarget returns false nothing is rebound, and the controls keep the bindings they
    // had.
    if (! resolveTarget())
        return;
    // A missing property reads as 0, which is the first item, "Clip --". No notification is sent,
    // so loading the value is not taken for a user choice.
    clipperType.setSelectedItemIndex ((int) targetTree.getProperty (StateIds::TransientCliperType, 0), juce::dontSendNotification);
    sectionHeader.attachToParameter (getParameterId (ParamKeys::TransientIsOn));
    attack.attachToParameter (getParameterId (ParamKeys::TransientAttack), 0.0f);
    sustain.attachToParameter (getParameterId (ParamKeys::TransientSustain), 0.0f);
    gain.attachToParameter (getParameterId (ParamKeys::TransientGain), 0.0f);
}

void TransientComp::updateEnabledState()
{
    // The switch itself is left out of the controls below, since it must stay usable to turn the
    // section on again.
    const bool on = sectionHeader.getOnButton().getToggleState();
    clipperType.setEnabled (on);
    for (auto* knob : { &attack, &sustain, &gain })
        knob->setEnabled (on);
}

void TransientComp::targetPropertyChanged (const juce::Identifier& property)
{
    if (property == StateIds::TransientCliperType)
        clipperType.setSelectedItemIndex ((int) targetTree.getProperty (StateIds::TransientCliperType, 0), juce::dontSendNotification);
}

void TransientComp::lookAndFeelChanged()
{
    if (isPadPanel())
        for (auto* knob : { &attack, &sustain, &gain })
            knob->getKnob().setSkinImages (skins.getCurrentSkin().knobMainImage);
    applyPadColorToControls (true);
}

void TransientComp::resized()
{
    if (background != nullptr)
        background->setBounds (getLocalBounds());
    sectionHeader.setBounds (0, 0, getWidth(), getHeaderHeight());

    const float d = getKnobsBlockDiv();
    const auto area = getLocalBounds().reduced (juce::roundToInt (2.0f * d), juce::roundToInt (d));
    const bool pad = isPadPanel();
    // These two are never added as children. They only receive rectangles from the column layout,
    // which then place the real controls; gain is an item of the column itself and gets its final
    // bounds there.
    juce::Component knobRow, comboSlot;
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    // The weights add up to 21 on the pad panel and 21.9 otherwise, so each knob row takes 6/21 or
    // 5.3/21.9 of the height.
    column.items = { juce::FlexItem().withFlex (pad ? 2.7f : 3.9f), juce::FlexItem (knobRow).withFlex (pad ? 6.0f : 5.3f),
                     juce::FlexItem().withFlex (pad ? 0.3f : 0.8f), juce::FlexItem (gain).withFlex (pad ? 6.0f : 5.3f),
                     juce::FlexItem().withFlex (0.9f), juce::FlexItem (comboSlot).withFlex (pad ? 3.1f : 3.4f),
                     juce::FlexItem().withFlex (pad ? 2.0f : 2.3f) };
    column.performLayout (area);

    const float side = isNarrowLayout() ? 0.5f : 0.13f;
    juce::FlexBox row;
    row.items = { juce::FlexItem().withFlex (side), juce::FlexItem (attack).withFlex (1.0f), juce::FlexItem().withFlex (0.14f),
                  juce::FlexItem (sustain).withFlex (1.0f), juce::FlexItem().withFlex (side) };
    row.performLayout (knobRow.getBounds());

    const float k = isNarrowLayout() ? 0.25f : 0.2f;
    const auto slot = comboSlot.getBounds().toFloat();
    // The inset is a share of the whole width, not of the slot. At width 200 and d = 5 the slot is
    // 180 wide; the narrow layout takes 50 off each side and leaves 80. The lower limit of 0 keeps
    // a tiny panel from getting a negative size.
    const float dx = k * (float) getWidth(), dy = 0.025f * (float) getHeight();
    clipperType.setBounds (juce::Rectangle<float> (slot.getX() + dx, slot.getY() + dy, juce::jmax (0.0f, slot.getWidth() - 2 * dx),
                                                   juce::jmax (0.0f, slot.getHeight() - 2 * dy)).toNearestInt());
}
