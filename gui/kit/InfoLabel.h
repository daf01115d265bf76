// The info line of the editor header: what the control under the mouse belongs to (left), what
// it does (middle) and its value (right). Every widget of the kit calls showInfo while the mouse
// moves over it or while it is moved. 2500 ms after the last news the line falls back to its
// idle texts: "DrumKit" and the loaded kit's name ("loadedDrumKitName" in "AppState"), or an
// empty object text and "Rimbalto" when no kit is loaded. While idle it follows a new kit name
// at once (a save under a new name, a load).
//
// Timer: one, 500 ms after construction (so the idle texts show once the editor is open), then
// 2500 ms after each showInfo; stopped while idle. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/kit/ControlInfo.h"

class RimbaltoAudioProcessor;
class SkinManager;
class TLookAndFeel;

class InfoLabel final : public juce::Component, public juce::Timer, private juce::ValueTree::Listener
{
public:
    static constexpr int revertDelayMs = 2500;
    static constexpr int firstIdleDelayMs = 500;
    static constexpr int maxValueLength = 11;

    InfoLabel (RimbaltoAudioProcessor& processor, juce::ValueTree appState);
    InfoLabel (SkinManager& skinManager, TLookAndFeel& lookAndFeel, juce::ValueTree appState);
    ~InfoLabel() override;

    // Shows a control's texts; a value longer than 11 characters is shortened in the record
    // itself to its first 3 characters, "." and its last 5. (Re)starts the 2500 ms timer.
    void showInfo (ControlInfo& info);

    // Restores the idle texts and stops the timer (the timer's tick; tests call it directly).
    void timerCallback() override;

    // The shortened form of a value text (unchanged up to 11 characters).
    static juce::String shortenValue (const juce::String& value);

    juce::String getObjectText() const      { return labelObject.getText(); }
    juce::String getFunctionText() const    { return labelFunction.getText(); }
    juce::String getValueText() const       { return labelValue.getText(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;

    SkinManager& skinManager;
    juce::ValueTree appState;
    juce::Label labelObject { "LabelObject", "Object" };
    juce::Label labelFunction { "LabelFunc", "Rimbalto" };
    juce::Label labelValue { "LabelValue", "Value" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoLabel)
};
