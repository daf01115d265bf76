// The time ruler above a waveform: a tick with its time about every twentieth of the width at
// any zoom. Dragging zooms about the pressed time (down zooms in, up out, never below 0.01 s
// visible); a double-click shows the whole sample (with Alt it goes to the parent, which zooms
// onto its own selection). The wheel goes to the parent. Nothing is drawn and the mouse is
// ignored while the visible range is empty or not finite. Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>
#include "gui/pads/VisibleRangeDataModel.h"

class RimbaltoAudioProcessor;
class SkinManager;

class Ruler final : public juce::Component,
                    public tavi::VisibleRangeDataModel::Listener
{
public:
    static constexpr double minVisibleLength = 0.01;

    Ruler (RimbaltoAudioProcessor& processor, juce::ValueTree groupTree);
    ~Ruler() override;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void visibleRangeChanged (juce::Range<double>) override;

    // The tick grid of a visible range: the exponent d of the step 10^d, the tick times and
    // their labels (|d| + 3 significant digits). Empty for an unusable range.
    struct Ticks
    {
        int exponent = 0;
        double step = 0.0;
        std::vector<double> times;
        juce::StringArray labels;
    };
    static Ticks computeTicks (juce::Range<double> visible);
    static juce::String formatTickLabel (double seconds, int significantDigits);

    tavi::VisibleRangeDataModel& getModel() noexcept   { return model; }

private:
    RimbaltoAudioProcessor& processor;
    SkinManager& skinManager;
    tavi::VisibleRangeDataModel model;
    juce::Range<double> rangeAtPress;
    double anchorTime = 0.0;
    bool pressUsable = false;
};
