// The strip under the pad grid: volume, pan and pitch of the active pad, its mute and solo, its
// colour (through the colour selector), the boxes for output, voice mode, play mode, cut group,
// cut-by group and linked trigger pad, and a handle that renders the pad to a WAV file and drags
// it out to the host or the desktop. Re-binds when "guiActivePad" changes; the user's edits are
// copied to the other selected pads, a re-bind or a host change never is. No timers.
// Message thread only.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "gui/kit/Knob.h"
#include "gui/kit/KnobLabel.h"
#include "gui/kit/MuteSoloButton.h"
#include "gui/kit/ColorButton.h"
#include "gui/kit/SvgDraggableButton.h"
#include "gui/kit/ComboBoxNormal.h"
#include "gui/kit/SectionBackground.h"
#include "gui/kit/UserButtonClick.h"

class RimbaltoAudioProcessor;
class InfoLabel;
class PadController;

class PadControlsComp final : public juce::Component,
                              private juce::ValueTree::Listener,
                              public juce::ChangeListener
{
public:
    PadControlsComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~PadControlsComp() override;

    void resized() override;
    void lookAndFeelChanged() override;
    void mouseDown (const juce::MouseEvent& e) override;

    void attachToActivePad();
    void applyPadColour (bool force);
    void showColourSelector();
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // The drag-out render: "<legal pad name>-YYYY-MM-DD-HHMMSS.wav" in the project folder, else
    // the drag-and-drop render folder, else "Renders" in the user folder; null on failure.
    juce::File renderForDragOut();
    static juce::String dragOutFileName (const juce::String& padName, juce::Time when);
    juce::File getDragOutFolder() const;

    // The trigger box's grouped menu: "None", then "Trigger A".."Trigger D" with 16 pads each.
    static void fillTriggerMenu (ComboBoxNormal& box, const juce::ValueTree& prefTree, PadsManager& pads);

    int getActivePad() const noexcept   { return activePad; }

    Knob volume, pan, pitch;
    KnobLabel volumeLabel, panLabel, pitchLabel;
    MuteSoloButton mute, solo;
    // The user's own clicks and Return key on mute and solo reach the selected pads.
    UserButtonClick muteClicks, soloClicks;
    ColorButton colourButton;
    SvgDraggableButton dragHandle;
    ComboBoxNormal outputBox, voiceModeBox, playModeBox, cutBox, cutByBox, triggerBox;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;
    void onComboChanged (ComboBoxNormal& box, const juce::Identifier& key);
    void copyParameterToSelection (const char* key);
    void showControlInfo (juce::Component& control);
    void setComboFromPad (ComboBoxNormal& box, const juce::Identifier& key);
    PadController* getActivePadController() const;

    RimbaltoAudioProcessor& processor;
    Settings& settings;
    SkinManager& skins;
    PadsManager& pads;
    juce::AudioProcessorValueTreeState& params;
    InfoLabel& infoLabel;
    juce::ValueTree appState, prefTree, padTree;
    int activePad = 0;
    SectionBackground background;
    juce::Colour padColour;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> attachments;
    bool usingSkinColour = false;
    bool attaching = false;
    // The selector announces the colour it opens with: that first message stores it on the
    // active pad only, since the user has chosen nothing yet.
    bool colourOpeningAnnounced = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadControlsComp)
};
