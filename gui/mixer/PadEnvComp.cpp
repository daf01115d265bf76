/*
 * Shows one envelope's knobs and keeps them bound to the current target's parameters. The key
 * given to the constructor decides which envelope it is: the amp envelope's switch key picks the
 * amp parameters, any other key the filter ones. attachToActiveTarget binds the switch and the
 * knobs, and updateEnabledState derives the knobs' enabled state from that switch and the target's
 * play mode.
 */
#include "gui/mixer/PadEnvComp.h"
#include "core/RimbaltoAudioProcessor.h"
#include "core/ParamKeys.h"

namespace
{
    // juce::String compares the characters; two plain char pointers would compare addresses.
    bool isVolumeKey (const char* key) { return juce::String (key) == ParamKeys::AmpEnvIsOn; }
}

PadEnvComp::PadEnvComp (RimbaltoAudioProcessor& p, InfoLabel& info, bool, const char* key)
    : SectionBase (p, info, key, 1),
      volume (isVolumeKey (key)),
      sectionHeader (p, &info, volume ? "VOLUME ENV" : "FILTER ENV", key, 1),
      attack (p, &info, "Attack", volume ? ParamKeys::AmpAttack : ParamKeys::FilterAttack, 1, true),
      hold (p, &info, "Hold", volume ? ParamKeys::AmpHold : ParamKeys::FilterHold, 1, true),
      decay (p, &info, "Decay", volume ? ParamKeys::AmpDecay : ParamKeys::FilterDecay, 1, true),
      release (p, &info, "Release", volume ? ParamKeys::AmpRelease : ParamKeys::FilterRelease, 1, true),
      amount (p, &info, "Amount", ParamKeys::FilterEnvAmount, 1, true)
{
    setName (volume ? "Volume Envelope" : "Filter Envelope");
    const juce::String title (volume ? "Volume Envelope" : "Filter Envelope");
    setUpHeader (sectionHeader, title);
    sectionHeader.setVisible (false);
    amount.getKnob().getProperties().set ("bidirectSlider", true);
    for (auto* knob : shownKnobs())
        setUpKnob (*knob, knob->getKnob().getParamKey(), title + " - " + knob->getLabel().getText());
    finishConstruction();
}

PadEnvComp::~PadEnvComp()
{
    // Listening ends here, while the knobs that the callbacks use still exist.
    targetTree.removeListener (this);
    appState.removeListener (this);
}

std::vector<KnobMainComp*> PadEnvComp::shownKnobs()
{
    // Amount is constructed in both cases but belongs to the filter envelope alone, so the loops
    // that set up, skin and lay out the knobs go through this list. Its order is the row's order
    // from left to right.
    if (volume)
        return { &attack, &hold, &decay, &release };
    return { &attack, &hold, &decay, &release, &amount };
}

void PadEnvComp::attachToActiveTarget()
{
    if (! resolveTarget())
        return;
    sectionHeader.attachToParameter (getParameterId (sectionKey));
    attack.attachToParameter (getParameterId (attack.getKnob().getParamKey()), 0.0f);
    hold.attachToParameter (getParameterId (hold.getKnob().getParamKey()), 15.0f);
    decay.attachToParameter (getParameterId (decay.getKnob().getParamKey()), 0.0f);
    release.attachToParameter (getParameterId (release.getKnob().getParamKey()), 1.0f);
    if (! volume)
        amount.attachToParameter (getParameterId (ParamKeys::FilterEnvAmount), 0.0f);
}

void PadEnvComp::updateEnabledState()
{
    auto* parameter = mainParameters.getParameter (getParameterId (sectionKey));
    // getValue is normalised to 0..1, so 0.5 splits off from on; a missing parameter counts as
    // off.
    const bool on = parameter != nullptr && parameter->getValue() > 0.5f;
    // Only play mode 1 leaves release enabled: with the envelope on and PlayMode 0, the other
    // knobs work and release is greyed out.
    const bool noteOn = (int) targetTree.getProperty (StateIds::PlayMode, 0) == 1;
    for (auto* knob : { &attack, &hold, &decay, &amount })
        knob->setEnabled (on);
    release.setEnabled (on && noteOn);
}

void PadEnvComp::targetPropertyChanged (const juce::Identifier& property)
{
    if (property == StateIds::PlayMode)
        updateEnabledState();
}

void PadEnvComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == appState && property == StateIds::guiPadPlayModeChanged)
        updateEnabledState();
    else
        SectionBase::valueTreePropertyChanged (tree, property);
}

void PadEnvComp::lookAndFeelChanged()
{
    for (auto* knob : shownKnobs())
        knob->getKnob().setSkinImages (skins.getCurrentSkin().knobMainImage);
    applyPadColorToControls (true);
}

void PadEnvComp::resized()
{
    sectionHeader.setBounds (0, 0, getWidth(), getHeaderHeight());
    const float d = getKnobsBlockDiv();
    const auto area = getLocalBounds().withTrimmedTop (juce::jmin (getHeight(), juce::roundToInt (6.0f * d)));
    // The volume row has 4 + 2 * 0.5 = 5 flex units and the filter row 5 + 2 * 0.15 = 5.3, so at
    // 530 px a knob cell is 106 px or 100 px wide.
    const float spacer = volume ? 0.5f : 0.15f;
    juce::FlexBox row;
    row.items.add (juce::FlexItem().withFlex (spacer));
    for (auto* knob : shownKnobs())
        row.items.add (juce::FlexItem (*knob).withFlex (1.0f));
    row.items.add (juce::FlexItem().withFlex (spacer));
    row.performLayout (area);
}
