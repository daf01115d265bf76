// The pad page's send panel: the active pad's "Send 1" and "Send 2" knobs and, in the 32-pad
// layouts, four buttons choosing which effect section the page shows ("guiVisibleFX"), each
// marked while that section is on for the active pad. It listens to the four section switches
// of all 64 pads (any thread: only an atomic flag is raised); its 50 ms timer, running only
// while the panel shows, refreshes the marks when the flag was raised. Message thread otherwise.
#pragma once

#include "core/TickTimer.h"
#include <atomic>
#include "gui/mixer/SectionBase.h"
#include "gui/mixer/FXToggleButton.h"
#include "gui/kit/ShowingWatcher.h"
#include "gui/editor/MainControlsComp.h"
#include "gui/kit/SectionBackground.h"

class FXSendsComp final : public SectionBase,
                          private juce::AudioProcessorValueTreeState::Listener,
                          private TickTimer
{
public:
    static constexpr int numSections = 4;

    FXSendsComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~FXSendsComp() override;

    void attachToActiveTarget() override;
    void updateEnabledState() override {}
    void applyPadColorToControls (bool force) override;
    void updateSectionIndicators();

    void lookAndFeelChanged() override;
    void resized() override;

    SectionBackground background;
    BarBackground bar;
    juce::Label padFxLabel, sendsFxLabel;
    KnobMainComp send1, send2;
    juce::OwnedArray<FXToggleButton> sectionButtons;

private:
    void parameterChanged (const juce::String& parameterId, float newValue) override;   // [any thread]
    void timerCallback() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void layoutControls();
    void forEachSectionParameter (const std::function<void (const juce::String&)>& action);

    std::atomic<bool> sectionsChanged { false };
    ShowingWatcher showingWatcher;
};
