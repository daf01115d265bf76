// The strip below a step grid: swing ("Shuffle") and humanisation of velocity and position, for
// the whole sequencer or for the active pad's row, switched by the row's "RowSVPHuman" toggle
// ("Row"/"Global"); on the full page also the pad-group buttons and the 16/32-pad switch that
// choose which rows the page shows. It only binds controls to "SequencerApvts" and writes
// "guiActivePadsLayout" when the user clicks; construction leaves the stored layout alone. The
// row controls follow "guiActivePad" and, after pad moves, "guiReconnectToPadControllers".
// Message thread only; no timers.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "gui/editor/MainControlsComp.h"
#include "gui/kit/SvgButton.h"
#include "gui/kit/TextButton.h"
#include "gui/kit/TextSlider.h"

class InfoLabel;
class SequencerProcessor;

class SeqFooterComp final : public juce::Component,
                            private juce::ValueTree::Listener
{
public:
    SeqFooterComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, bool fullPage);
    ~SeqFooterComp() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    TextButton& getRowToggle() noexcept                 { return rowToggle; }
    TextSlider& getGlobalSlider (int i) noexcept        { return *globalSliders[i]; }
    TextSlider& getRowSlider (int i) noexcept           { return *rowSliders[i]; }
    PadsGroupButton& getGroupButton (int i) noexcept    { return *groupButtons[i]; }
    SvgButton& getLayout16Switch() noexcept             { return layout16Switch; }
    SvgButton& getLayout32Switch() noexcept             { return layout32Switch; }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void attachGlobalControls();
    void attachRowControls();
    void updateHumanizeMode();
    void applyControlColour (bool force);
    void showGroupButtons (bool halves);
    void showSliderInfo (TextSlider&);

    RimbaltoAudioProcessor& processor;
    InfoLabel& infoLabel;
    SequencerProcessor& sequencer;
    juce::AudioProcessorValueTreeState& parameters;
    juce::ValueTree appState, prefTree, padTree;
    const bool fullPage;
    int activePad = 0, layout = 0;
    bool skinColourApplied = false;

    SvgButton layout32Switch, layout16Switch;
    TextButton rowToggle;
    juce::Label shuffleLabel, velocityLabel, positionLabel;
    juce::OwnedArray<TextSlider> globalSliders, rowSliders;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::SliderAttachment> globalAttachments, rowAttachments;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> toggleAttachment;
    juce::OwnedArray<PadsGroupButton> groupButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqFooterComp)
};
