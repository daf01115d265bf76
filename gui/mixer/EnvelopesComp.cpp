/*
 * Shows one of two envelope panels that fill the same bounds, under a header with a title and a
 * switch for each. A click on a title only writes guiVisibleEnvAF to appState, and the property
 * callback then changes the panel, so a click and a change from elsewhere take the same path. The
 * switches are bound to the active pad's parameters; a user's click on one is also copied to the
 * selected pads.
 */
#include "gui/mixer/EnvelopesComp.h"
#include "core/RimbaltoAudioProcessor.h"
#include "core/ParamKeys.h"

EnvelopesComp::EnvelopesComp (RimbaltoAudioProcessor& p, InfoLabel& info)
    : background (p),
      header (p, info, "VOLUME ENV", "FILTER ENV", ParamKeys::AmpEnvIsOn, ParamKeys::FilterEnvIsOn, 1),
      volumeEnvelope (p, info, true, ParamKeys::AmpEnvIsOn),
      filterEnvelope (p, info, true, ParamKeys::FilterEnvIsOn),
      settings (p.settings),
      skins (p.skinManager),
      pads (p.padsManager),
      mainParameters (p.getMainApvts()),
      appState (p.getAppState())
{
    setName ("Envelopes");
    setInterceptsMouseClicks (false, true);
    // Read before setLookAndFeel, which calls lookAndFeelChanged at once and so looks up this
    // pad's colour.
    activePad = (int) appState.getProperty (StateIds::guiActivePad, 0);
    setLookAndFeel (&p.lookAndFeel);
    addAndMakeVisible (background);
    header.setControlInfo (true, "PAD", "Volume Envelope");
    header.setControlInfo (false, "PAD", "Filter Envelope");
    header.leftSwitch.setName (ParamKeys::AmpEnvIsOn);
    header.rightSwitch.setName (ParamKeys::FilterEnvIsOn);
    for (auto* button : std::initializer_list<juce::Button*> { &header.leftSwitch, &header.rightSwitch, &header.leftTitle, &header.rightTitle })
        button->addListener (this);
    // Both panels start hidden until showVisibleEnvelope picks one. The header is added after them
    // so that it stays in front.
    addChildComponent (volumeEnvelope);
    addChildComponent (filterEnvelope);
    addAndMakeVisible (header);
    attachToActivePad();
    volumeEnvelope.updateEnabledState();
    filterEnvelope.updateEnabledState();
    applyPadColorToControls (false);
    showVisibleEnvelope();
    appState.addListener (this);
}

EnvelopesComp::~EnvelopesComp()
{
    appState.removeListener (this);
    setLookAndFeel (nullptr);
}

// The two envelope panels bind their own knobs (as re-binds: nothing is copied); the container
// binds the two switches of its header.
void EnvelopesComp::attachToActivePad()
{
    // Without a pad, or for a key the pad lacks, a switch keeps the binding it had.
    auto* pad = pads.getPad (activePad);
    if (pad == nullptr)
        return;
    if (pad->hasParamId (ParamKeys::AmpEnvIsOn))
        header.attachLeftSwitch (pad->getParamId (ParamKeys::AmpEnvIsOn));
    if (pad->hasParamId (ParamKeys::FilterEnvIsOn))
        header.attachRightSwitch (pad->getParamId (ParamKeys::FilterEnvIsOn));
}

void EnvelopesComp::applyPadColorToControls (bool force)
{
    juce::Colour colour;
    if (choosePadControlColour (settings.getPrefTree(), skins.getCurrentSkin(), pads.getPad (activePad), force, skinColourApplied, colour))
    {
        header.leftSwitch.setColour (juce::TextButton::buttonOnColourId, colour);
        header.rightSwitch.setColour (juce::TextButton::buttonOnColourId, colour);
    }
    volumeEnvelope.applyPadColorToControls (false);
    filterEnvelope.applyPadColorToControls (false);
}

void EnvelopesComp::showVisibleEnvelope()
{
    // Any value but 0 shows the filter envelope. The title is set without notification, so
    // buttonClicked does not write the key again.
    const bool showVolume = (int) appState.getProperty (StateIds::guiVisibleEnvAF, 0) == 0;
    (showVolume ? header.leftTitle : header.rightTitle).setToggleState (true, juce::dontSendNotification);
    header.repaint();
    volumeEnvelope.setVisible (showVolume);
    filterEnvelope.setVisible (! showVolume);
}

void EnvelopesComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != appState)
        return;
    if (property == StateIds::guiActivePad || property == StateIds::guiReconnectToPadControllers)
    {
        activePad = (int) appState.getProperty (StateIds::guiActivePad, 0);
        attachToActivePad();
        applyPadColorToControls (false);
    }
    else if (property == StateIds::guiPadColorChanged)
    {
        applyPadColorToControls (false);
    }
    else if (property == StateIds::guiVisibleEnvAF || property == StateIds::guiActivePadsLayout)
    {
        showVisibleEnvelope();
    }
}

void EnvelopesComp::buttonClicked (juce::Button* button)
{
    if (button == &header.leftSwitch || button == &header.rightSwitch)
    {
        // JUCE also calls this when code changes a toggle state with notification, so copying to
        // other pads is left to the UserButtonClick members.
        volumeEnvelope.updateEnabledState();
        filterEnvelope.updateEnabledState();
    }
    else if (button == &header.leftTitle)
    {
        // An equal value sends no change, so clicking the title already shown leaves the panels
        // alone.
        appState.setProperty (StateIds::guiVisibleEnvAF, 0, nullptr);
    }
    else if (button == &header.rightTitle)
    {
        appState.setProperty (StateIds::guiVisibleEnvAF, 1, nullptr);
    }
}

// Only the user's own click on a switch reaches the other selected pads.
void EnvelopesComp::copySwitchToSelection (const char* key)
{
    if (pads.PadSelection.isZero())
        return;
    auto* pad = pads.getPad (activePad);
    if (pad == nullptr || ! pad->hasParamId (key))
        return;
    // Hands on the parameter's present normalised value, not a toggle, so the click must have
    // reached the parameter before this runs.
    if (auto* parameter = mainParameters.getParameter (pad->getParamId (key)))
        pads.setParameterOnSelectedPads (activePad, key, parameter->getValue());
}

void EnvelopesComp::lookAndFeelChanged()
{
    applyPadColorToControls (true);
}

void EnvelopesComp::resized()
{
    background.setBounds (getLocalBounds());
    volumeEnvelope.setBounds (getLocalBounds());
    filterEnvelope.setBounds (getLocalBounds());
    const float d = (float) appState.getProperty (StateIds::guiKnobsBlockDiv, 0.0);
    // With d = 8 the header's 50.8 rounds to 51 px; a panel only 40 px high caps it at 40.
    header.setBounds (0, 0, getWidth(), juce::jmin (getHeight(), juce::roundToInt (6.35f * d)));
}
