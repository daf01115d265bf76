// The equaliser panel of the pad page: the spectrum of the active pad's output, the equaliser
// display laid over it, and the pad's level meter at the right. Its 20 ms timer runs only while
// the panel shows; it repaints the meter only while its source reports new audio and the spectrum
// until about 1.6 s after the last spectrum with sound, and the analysis thread is paused while
// the panel is hidden. Meter and colours follow the
// pad that has the active number: re-bound on "guiActivePad" and "guiReconnectToPadControllers".
// Message thread only.
#pragma once

#include "core/TickTimer.h"
#include "gui/mixer/EQ4Comp.h"
#include "gui/mixer/LevelMeter.h"
#include "gui/mixer/SpectrumAnalyzer.h"
#include "gui/kit/ShowingWatcher.h"
#include "gui/kit/SectionBackground.h"

class PadController;

class EQAnalyzerVUComp final : public juce::Component,
                               private juce::ValueTree::Listener,
                               private TickTimer
{
public:
    EQAnalyzerVUComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~EQAnalyzerVUComp() override;

    void attachToActivePad();
    void updateColours (bool force);

    // One timer step: repaints the meter and the spectrum when their sources have news.
    // Returns whether the spectrum was repainted.
    bool pollSources();
    static constexpr int spectrumIdleMs = 1600;
    const juce::ValueTree& getPadTree() const noexcept  { return padTree; }

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    SectionBackground background;
    tavi::LevelMeter meter;
    tavi::SpectrumAnalyzer spectrum;
    EQ4Comp equaliser;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void timerCallback() override;
    void showingChanged (bool showing);

    Settings& settings;
    SkinManager& skins;
    PadsManager& pads;
    tavi::SpectrumAnalyzerProcessor& analyser;
    juce::ValueTree appState, prefTree, padTree;
    PadController* activePad = nullptr;
    bool skinColourApplied = false;
    juce::Colour lastColour;
    ShowingWatcher showingWatcher;
};
