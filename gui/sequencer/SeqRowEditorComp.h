// The strip under a step grid that edits the active pad's row in detail: eight lane tabs, the
// step-value sliders, four buttons for whole-row operations (increase, decrease, add random, and
// a menu with the random amount, "Ramp", "Invert" and "Reset"), and on the sequencer page the
// pad's "Volume" and "Pan" knobs and colour button. A banner covers the sliders while MIDI note
// 11 mutes the sequencer output. Bound to the pad that has the active number: re-bound on
// "guiActivePad" and "guiReconnectToPadControllers". Message thread only; one 100 ms timer, for the banner only.
#pragma once

#include "core/TickTimer.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include "gui/kit/ColorButton.h"
#include "gui/kit/KnobMainComp.h"
#include "gui/kit/SvgButton.h"
#include "gui/sequencer/FakeTabButton.h"
#include "gui/sequencer/SeqEditorSlidersComp.h"
#include "gui/sequencer/SeqMutedInfoComp.h"

class SeqRowEditorComp final : public juce::Component,
                               private juce::ValueTree::Listener,
                               private juce::ChangeListener,
                               private TickTimer
{
public:
    SeqRowEditorComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, juce::ValueTree& tempValues,
                      bool onSequencerPage);
    ~SeqRowEditorComp() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // The fourth button's menu: "Rand" (amount submenu, ids 1..5), "Ramp" 10, "Invert" 11, "Reset" 12.
    juce::PopupMenu buildMenu() const;
    void handleMenuChoice (int itemId);

    SeqEditorSlidersComp& getSliders() noexcept         { return sliders; }
    bool isMutedBannerShown() const noexcept            { return mutedInfo != nullptr; }
    FakeTabButton& getLaneTab (int lane)                { return *laneTabs[lane]; }
    KnobMainComp& getVolumeKnob() noexcept              { return volume; }
    KnobMainComp& getPanKnob() noexcept                 { return pan; }
    ColorButton& getColourButton() noexcept             { return colourButton; }
    const juce::ValueTree& getPadTree() const noexcept  { return padTree; }

    static constexpr int rampItemId = 10, invertItemId = 11, resetItemId = 12;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void menuButtonClicked();
    void attachPadKnobs();
    void applyControlColour (bool force);
    void showMutedInfo (bool force);
    void showColourSelector();

    RimbaltoAudioProcessor& processor;
    InfoLabel& infoLabel;
    juce::ValueTree appState, prefTree, padTree, tempValues;
    int activePad = 0;
    const bool onSequencerPage;
    KnobMainComp volume, pan;
    ColorButton colourButton;
    juce::Colour padColour;
    juce::OwnedArray<FakeTabButton> laneTabs;
    SeqEditorSlidersComp sliders;
    SvgButton increaseButton, decreaseButton, randomButton, menuButton;
    std::unique_ptr<SeqMutedInfoComp> mutedInfo;
    bool skinColourApplied = false;
    bool rebinding = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqRowEditorComp)
};
