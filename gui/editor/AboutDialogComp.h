// "ABOUT": the product version, the plug-in format, the host, the system (from JUCE's
// SystemStats), credits, and a link to the maker's web site. The text is composed once, when the
// dialog is built. Its close button writes "guiAboutPageToggle"; the editor deletes it. Message
// thread only; no timers.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "gui/editor/DialogCompBase.h"

class AboutDialogComp final : public DialogCompBase
{
public:
    AboutDialogComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, double widthFraction,
                     double heightFraction, const juce::String& title);

    void resized() override;
    void closeDialog() override;

    juce::String getAboutText() const                     { return textBox.getText(); }

    // "VST", "VST3", "AudioUnit", "AudioUnit3", "App", or empty for any other format.
    static juce::String getWrapperName (juce::AudioProcessor::WrapperType type);
    // The lines of the box, joined by CR LF.
    static juce::String composeText (juce::AudioProcessor::WrapperType type, bool standalone,
                                     const juce::String& hostDescription);

private:
    juce::ValueTree appState;
    juce::TextEditor textBox;
    juce::HyperlinkButton link;
    int hostType;
};
