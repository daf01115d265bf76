// The samples tab's audition strip: autoload and autoplay toggles, the preview volume knob and
// the output chooser, and the PreviewPlayer it attaches to the processor for as long as the
// strip lives. Selections start a preview when "BrowserAutoplay" is on; the next selection, the
// stop request or autoplay off stop it. A file no reader accepts shows
// "<name>\nUnsupported or damaged file!" (the player finds out on its own thread). Selecting a
// folder silences the audition. Choosing another active pad switches autoload off; a pad
// re-announced as active (a load does that) does not.
// Message thread only (the player's own threads are described in PreviewPlayer); no timers.
#pragma once

#include "gui/browser/PreviewPlayer.h"
#include "gui/kit/ComboBoxNormal.h"
#include "gui/kit/Knob.h"
#include "gui/kit/SvgButton.h"

class SamplePreview final : public juce::Component,
                            private juce::ValueTree::Listener
{
public:
    SamplePreview (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~SamplePreview() override;

    void selectedFileChanged (const juce::File& file, bool audition);
    void previewFile (const juce::File& file);
    void previewClickedFile (const juce::File& file);
    void stopPreview();
    bool isPlaying() const noexcept             { return player.isPlaying(); }
    PreviewPlayer& getPlayer() noexcept         { return player; }
    juce::File getCurrentFile() const           { return currentFile; }

    void paint (juce::Graphics&) override;
    void resized() override;

    SvgButton autoloadButton, autoplayButton;
    Knob volumeKnob;
    ComboBoxNormal outputBox;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    RimbaltoAudioProcessor& processor;
    juce::ValueTree appState, prefTree;
    PreviewPlayer player;
    juce::File currentFile;
    int activePad = -1;
};
