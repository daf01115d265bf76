// The narrow bar at the left edge of the pad page, top to bottom: the 16/32-pad switch and the
// group buttons of the current view, the MIDI note learn button (right-click: the trigger-map
// menu), the switches "MidiNoteSelectPad" and "PlayPadOnClick" (preferences), and the actions
// "ResetRoundRobins" and "StopAllSounds". Writes "guiActivePadsLayout", "guiPadsGroupToSelect"
// and "stateLearningMidiNote" in "AppState" and follows them, and the two preferences, back.
// The four named buttons are MIDI-learnable; a learned CC fires the actions through "AppState"
// signals. Message thread only; no timers; its menus show asynchronously inside the editor.
#pragma once

#include <array>
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/kit/SvgButton.h"

class RimbaltoAudioProcessor;
class Settings;
class SkinManager;
class PadsManager;
class MidiManager;
class MasterSendsManager;
class InfoLabel;

// The bar's background: the skin's bar colour; clicks go through it.
class BarBackground final : public juce::Component
{
public:
    explicit BarBackground (SkinManager& skins);
    void paint (juce::Graphics& g) override;

private:
    SkinManager& skins;
};

// The learn button: left-click arms note learn, right-click asks the bar for the trigger-map menu.
class MidiNoteLearnButton final : public SvgButton
{
public:
    MidiNoteLearnButton (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel);
    void mouseDown (const juce::MouseEvent& e) override;
};

// A group button (A, B, C, D, A+B, C+D): shows its group, right-click opens the group menu, and
// anything dragged over it that could land on a pad shows its group.
class PadsGroupButton final : public SvgButton,
                              public juce::FileDragAndDropTarget,
                              public juce::DragAndDropTarget
{
public:
    PadsGroupButton (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel, int groupIndex);

    void mouseDown (const juce::MouseEvent& e) override;

    bool isInterestedInFileDrag (const juce::StringArray&) override          { return true; }
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void filesDropped (const juce::StringArray&, int, int) override          {}
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDropped (const SourceDetails&) override                         {}
    bool shouldDrawDragImageWhenOver() override                              { return true; }

    // The group menu: select the group, select all pads, route the group (or each half of a
    // 32-pad group) to the 16 direct outputs.
    juce::PopupMenu buildPopupMenu() const;
    void handlePopupMenuChoice (int itemId);
    void openPopupMenu();

    const int index;
    bool hasMenu = true;

    enum MenuIds { selectGroupId = 1, selectAllId, routeFirstId, routeSecondId };

private:
    void showOwnGroup();
};

class MainControlsComp final : public juce::Component,
                               private juce::ValueTree::Listener,
                               private juce::Value::Listener
{
public:
    static constexpr int numGroups = 6;

    MainControlsComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~MainControlsComp() override;

    void resized() override;

    // The trigger-map menu: the active pad's note, the map choice, set as default, save, load.
    juce::PopupMenu buildTriggerMapsMenu();
    void handleTriggerMapsChoice (int itemId);
    void openTriggerMapsMenu();

    void groupButtonClicked (int groupIndex);
    void switchLayout (bool show32);
    void setGroupButtonsMode (bool show32);

    // A typed note for the active pad: read like C's atol; 0..127 learns it; other numbers and
    // texts without digits do nothing.
    void assignTypedNote (const juce::String& text);

    enum TriggerMenuIds { noteFieldId = 1, chromaticId = 10, generalMidiId, customMapId,
                          setAsDefaultId = 20, saveId, firstLoadId = 100 };

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;
    void valueChanged (juce::Value& value) override;
    void applyLayoutToButtons();

    RimbaltoAudioProcessor& processor;
    Settings& settings;
    juce::ValueTree appState;
    juce::ValueTree prefTree;
    PadsManager& pads;
    MidiManager& midi;
    MasterSendsManager& mixer;
    juce::Value noteValue;
    BarBackground background;

public:
    std::array<std::unique_ptr<PadsGroupButton>, numGroups> groupButtons;
    MidiNoteLearnButton learnButton;
    SvgButton to16Button, to32Button;
    SvgButton selectPadButton, playOnClickButton, stopButton, resetButton;

private:
    int padsLayout = 0;
    juce::Array<juce::File> triggerMapFiles;   // the "Load" items of the last built menu

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainControlsComp)
};
