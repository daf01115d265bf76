// The preferences' "UI" tab: tips, drag and drop, layer preview, arrow keys, pad layouts and pad
// texts, knob cursor, control colours, the default pad colour (through the colour selector),
// play head, save button and browser tab. Message thread only; no timers.
#pragma once

#include "gui/editor/PreferencesTabBase.h"
#include "gui/editor/PrefPropertyChoice.h"
#include "gui/editor/PrefPropertyToggle.h"
#include "gui/editor/PrefPropertyColorPicker.h"

class InfoLabel;

class PreferencesUITab final : public PreferencesTabBase,
                               public juce::ChangeListener,
                               private juce::ValueTree::Listener
{
public:
    PreferencesUITab (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~PreferencesUITab() override;

    void resized() override;
    void openColourSelector();
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    PrefPropertyToggle showTips, previewLayerOnClick, selectPadWithArrowKeys, alternate32PadLayout, showOutputOnPad,
                       hideCursorOnKnobs, applyPadColorToControls;
    PrefPropertyChoice dragAndDropDefault, defaultPadsView, showOnPad, octaveForMiddleC, playheadVisibility,
                       saveKitButtonAction, browserDefaultTab;
    PrefPropertyColorPicker defaultPadColor;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;
    void showPadColour (juce::Colour colour);

    juce::Colour padColour;
};
