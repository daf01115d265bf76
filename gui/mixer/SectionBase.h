// What every effect section panel shares: its target (the active pad for a pad panel, the
// active bus for a bus panel) with the target's tree and parameter ids, re-binding when
// "guiActivePad" or "guiActiveBus" changes (also to the same number) and, for a pad panel, on
// "guiReconnectToPadControllers", copying the user's own edits of the active pad to the
// other selected pads (never a re-bind, host automation or a MIDI CC), the info line, and the
// control colour (the pad's colour with "ApplyPadColorToControls", else the skin's "mainColor").
// Message thread only.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "gui/kit/KnobMainComp.h"
#include "gui/kit/SectionHeader.h"
#include "gui/kit/ComboBoxNormal.h"
#include "gui/kit/UserButtonClick.h"

class RimbaltoAudioProcessor;
class Settings;
class SkinManager;
class MasterSendsManager;
class PadsManager;
class InfoLabel;
class IDCarrier;

class PadController;
struct Skin;

// The colour rule of the panels that hold sections of the active pad: its colour with
// "ApplyPadColorToControls" on, else the skin's "mainColor" when not yet applied (or forced).
// Keeps skinColourApplied; false when nothing needs recolouring.
bool choosePadControlColour (const juce::ValueTree& prefTree, const Skin& skin, const PadController* pad, bool force,
                             bool& skinColourApplied, juce::Colour& colour);

class SectionBase : public juce::Component,
                    protected juce::ValueTree::Listener,
                    protected juce::Button::Listener
{
public:
    SectionBase (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, const char* sectionKey, int controlType);
    ~SectionBase() override;

    virtual void attachToActiveTarget() = 0;
    virtual void updateEnabledState() = 0;
    virtual void targetPropertyChanged (const juce::Identifier&) {}
    virtual void applyPadColorToControls (bool force);
    virtual void knobValueChanged (juce::Slider& knob, const char* key);

    bool isPadPanel() const noexcept                { return controlType == 1; }
    int getControlType() const noexcept             { return controlType; }
    const juce::ValueTree& getTargetTree() const    { return targetTree; }

    // The full parameter id of a key for the current target (empty without a target).
    juce::String getParameterId (const char* key) const;

protected:
    // Points targetTree at the active pad's or bus's tree; false when there is no target.
    bool resolveTarget();
    IDCarrier* getTarget() const;

    void setKnobAction (KnobMainComp& knob, const char* key);
    void setUpKnob (KnobMainComp& knob, const char* key, const juce::String& helpText);
    void setUpHeader (SectionHeader& header, const juce::String& helpText);
    void setUpCombo (ComboBoxNormal& combo, const juce::Identifier& key, const juce::String& helpText,
                     const juce::StringArray& items);
    void sectionSwitched (bool on);
    void comboChanged (juce::ComboBox& combo, const juce::Identifier& key);
    void copyParameterToSelection (const char* key);
    void finishConstruction();
    // The colour the controls take now; false when nothing needs changing.
    bool chooseControlColour (bool force, juce::Colour& colour);
    // Top strip for the header: min(height, 6.35 × "guiKnobsBlockDiv").
    int getHeaderHeight() const;
    float getKnobsBlockDiv() const;
    bool isNarrowLayout() const;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void buttonClicked (juce::Button* button) override;

    RimbaltoAudioProcessor& processor;
    Settings& settings;
    SkinManager& skins;
    const int controlType;
    MasterSendsManager& mixer;
    PadsManager& pads;
    juce::AudioProcessorValueTreeState& mainParameters;
    InfoLabel& infoLabel;
    juce::ValueTree appState;
    juce::ValueTree targetTree;
    juce::String infoObjectText;
    juce::Identifier activeTargetKey;
    bool skinColourApplied = false;
    bool isRebinding = false;
    const char* sectionKey = nullptr;
    // The user's own clicks and Return key on the header's on-button reach the selection.
    std::unique_ptr<UserButtonClick> onButtonClicks;
    SectionHeader* header = nullptr;
    std::vector<std::pair<KnobMainComp*, const char*>> knobs;
};
