/*
 * Fills the shared dialog frame with the audio and MIDI device selector, and closes by writing to
 * the state tree instead of hiding or deleting anything itself.
 */
#include "gui/editor/SettingsComponent.h"
#include "core/RimbaltoAudioProcessor.h"
#include "core/StandaloneShell.h"

SettingsComponent::SettingsComponent (RimbaltoAudioProcessor& p, InfoLabel& info, double widthShare,
                                      double heightShare, const juce::String& title, StandaloneShell& standaloneShell,
                                      juce::AudioDeviceManager& deviceManager, int maxInputChannels, int maxOutputChannels)
    : DialogCompBase (p, info, widthShare, heightShare, title, true),
      appState (p.appState), shell (standaloneShell),
      deviceComp (p, &info, deviceManager, maxInputChannels, maxOutputChannels, true, p.producesMidi(), true)
{
    addAndMakeVisible (deviceComp);
}

void SettingsComponent::resized()
{
    DialogCompBase::resized();
    deviceComp.setBounds (bodyArea);
}

void SettingsComponent::closeDialog()
{
    // A ValueTree tells its listeners only about a changed value, so the property must have left
    // true before another close is noticed.
    appState.setProperty (StateIds::guiDevicesDialogToggle, true, nullptr);
}
