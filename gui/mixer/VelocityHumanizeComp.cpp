/*
 * Hosts the velocity and humanize panels in the same rectangle and decides which one is visible.
 * The application state drives it: a click on a header title only writes guiVisibleVH, and the
 * resulting callback in valueTreePropertyChanged switches the panels. A change of active pad
 * rebinds the header's humanize switch and recolours the header. The cached activePad has to be
 * current before either of those steps, as both look the pad up through it.
 */
#include "gui/mixer/VelocityHumanizeComp.h"
#include "core/RimbaltoAudioProcessor.h"
#include "core/ParamKeys.h"

VelocityHumanizeComp::VelocityHumanizeComp (RimbaltoAudioProcessor& p, InfoLabel& info)
    : background (p),
      header (p, info, "HUMANIZE", "VELOCITY", ParamKeys::HumanizeIsOn, nullptr, 1),
      velocity (p, info, true),
      humanize (p, info, true),
      settings (p.settings),
      skins (p.skinManager),
      pads (p.padsManager),
      mainParameters (p.getMainApvts()),
      appState (p.getAppState())
{
    setName ("Velocity / Humanize");
    setInterceptsMouseClicks (false, true);
    // Read before setLookAndFeel, which calls lookAndFeelChanged at once; that picks the header
    // colour from the active pad.
    activePad = (int) appState.getProperty (StateIds::guiActivePad, 0);
    setLookAndFeel (&p.lookAndFeel);
    addAndMakeVisible (background);
    header.setControlInfo (true, "PAD", "Pad Humanize");
    header.setControlInfo (false, "PAD", "Pad Velocity");
    header.leftSwitch.setName (ParamKeys::HumanizeIsOn);
    header.leftSwitch.addListener (this);
    header.leftTitle.addListener (this);
    header.rightTitle.addListener (this);
    addAndMakeVisible (header);
    addChildComponent (humanize);
    addChildComponent (velocity);
    // The panels were added after the header and cover the full bounds, so without this they would
    // lie over it and take its clicks.
    header.toFront (false);
    attachToActivePad();
    humanize.updateEnabledState();
    applyPadColorToControls (false);
    updateVisiblePanel();
    appState.addListener (this);
}

VelocityHumanizeComp::~VelocityHumanizeComp()
{
    appState.removeListener (this);
    // Drops the pointer to the processor's look and feel, which this component does not own.
    setLookAndFeel (nullptr);
}

bool VelocityHumanizeComp::isNarrow() const
{
    const int layout = (int) appState.getProperty (StateIds::guiActivePadsLayout, 0);
    return layout == 4 || layout == 5;
}

// The two panels bind themselves to the active pad (as re-binds, so nothing is copied); the
// container binds only its own switch.
void VelocityHumanizeComp::attachToActivePad()
{
    auto* pad = pads.getPad (activePad);
    // With no such pad, or a pad without this parameter, the switch keeps its earlier binding.
    if (pad == nullptr || ! pad->hasParamId (ParamKeys::HumanizeIsOn))
        return;
    header.attachLeftSwitch (pad->getParamId (ParamKeys::HumanizeIsOn));
}

void VelocityHumanizeComp::applyPadColorToControls (bool force)
{
    juce::Colour colour;
    // A false result means the colours stay as they are. The force flag is true only when the look
    // and feel changes; pad and pad colour changes pass false.
    if (! choosePadControlColour (settings.getPrefTree(), skins.getCurrentSkin(), pads.getPad (activePad), force, skinColourApplied, colour))
        return;
    header.leftSwitch.setColour (juce::TextButton::buttonOnColourId, colour);
    header.rightSwitch.setColour (juce::TextButton::buttonOnColourId, colour);
}

void VelocityHumanizeComp::updateVisiblePanel()
{
    const int shown = (int) appState.getProperty (StateIds::guiVisibleVH, 0);
    const bool narrow = isNarrow();
    header.setVisible (narrow);
    (narrow && shown != 0 ? header.leftTitle : header.rightTitle).setToggleState (true, juce::dontSendNotification);
    header.repaint();
    // In the wide layouts humanize shows whatever guiVisibleVH holds, and velocity stays hidden.
    // In the narrow ones exactly one shows: 0 gives velocity, any other value humanize.
    humanize.setVisible (! narrow || shown != 0);
    velocity.setVisible (narrow && shown == 0);
}

void VelocityHumanizeComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A ValueTree listener is also told about changes in child trees, and those are ignored here.
    if (tree != appState)
        return;
    if (property == StateIds::guiActivePad)
    {
        activePad = (int) appState.getProperty (StateIds::guiActivePad, 0);
        attachToActivePad();
        applyPadColorToControls (false);
    }
    else if (property == StateIds::guiPadColorChanged)
    {
        applyPadColorToControls (false);
    }
    else if (property == StateIds::guiVisibleVH || property == StateIds::guiActivePadsLayout)
    {
        updateVisiblePanel();
    }
}

void VelocityHumanizeComp::buttonClicked (juce::Button* button)
{
    // The switch changes no panel visibility; it only makes the humanize panel refresh which of
    // its controls are enabled.
    if (button == &header.leftSwitch)
        humanize.updateEnabledState();
    else if (button == &header.leftTitle)
        appState.setProperty (StateIds::guiVisibleVH, 1, nullptr);
    else if (button == &header.rightTitle)
        appState.setProperty (StateIds::guiVisibleVH, 0, nullptr);
}

// Only the user's own click on the dual header's switch reaches the other selected pads; the
// attachment moving it (a re-bind, the host) does not.
void VelocityHumanizeComp::copyHumanizeSwitchToSelection()
{
    if (pads.PadSelection.isZero())
        return;
    auto* pad = pads.getPad (activePad);
    if (pad == nullptr || ! pad->hasParamId (ParamKeys::HumanizeIsOn))
        return;
    // The value copied is the parameter's own normalised 0 to 1 value, read from the active pad.
    // If the parameter is not found, nothing is copied.
    if (auto* parameter = mainParameters.getParameter (pad->getParamId (ParamKeys::HumanizeIsOn)))
        pads.setParameterOnSelectedPads (activePad, ParamKeys::HumanizeIsOn, parameter->getValue());
}

void VelocityHumanizeComp::lookAndFeelChanged()
{
    applyPadColorToControls (true);
}

void VelocityHumanizeComp::resized()
{
    background.setBounds (getLocalBounds());
    const float d = (float) appState.getProperty (StateIds::guiKnobsBlockDiv, 0.0);
    // The header height is 0 until guiKnobsBlockDiv is set; a value of 4 gives 25 pixels. Both
    // panels get the full bounds, so switching between them needs no new layout.
    header.setBounds (0, 0, getWidth(), juce::jmin (getHeight(), juce::roundToInt (6.35f * d)));
    velocity.setBounds (getLocalBounds());
    humanize.setBounds (getLocalBounds());
}
