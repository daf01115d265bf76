// The spectrum of the active pad's output, drawn from the analyser's averaged spectrum: ten
// octaves from 20 Hz across the width, 0 dB at the top to -80 dB at the bottom, a line over a
// light fill. It copies the spectrum under the analyser's lock and draws from the copy.
// Message thread only; the owner's timer decides when it repaints.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>
#include "layers/SpectrumAnalyzerProcessor.h"

namespace tavi
{

class SpectrumAnalyzer final : public juce::Component
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x3300001,
        spectrumColourId   = 0x3300002
    };

    explicit SpectrumAnalyzer (SpectrumAnalyzerProcessor& analyser, float cornerSize = 2.0f);

    // The outline of the current spectrum in area, bins below lowestFrequency left of it.
    void createPath (juce::Path& path, juce::Rectangle<float> area, float lowestFrequency);

    void paint (juce::Graphics& g) override;

private:
    SpectrumAnalyzerProcessor& analyser;
    const float cornerSize;
    std::vector<float> spectrum;
    juce::Path outline;
};

} // namespace tavi
