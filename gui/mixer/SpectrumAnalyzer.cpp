#include "gui/mixer/SpectrumAnalyzer.h"

namespace tavi
{

SpectrumAnalyzer::SpectrumAnalyzer (SpectrumAnalyzerProcessor& source, float corner)
    : analyser (source), cornerSize (corner), spectrum ((size_t) SpectrumAnalyzerProcessor::numBins, 0.0f)
{
    setInterceptsMouseClicks (false, false);
    setColour (backgroundColourId, juce::Colours::black);
    setColour (spectrumColourId, juce::Colours::white);
    outline.preallocateSpace (3 * SpectrumAnalyzerProcessor::numBins + 8);
}

void SpectrumAnalyzer::createPath (juce::Path& path, juce::Rectangle<float> area, float lowestFrequency)
{
    constexpr int n = SpectrumAnalyzerProcessor::numBins;
    path.clear();
    analyser.copyAverageSpectrum (spectrum.data(), n);
    const float sampleRate = analyser.getSampleRate();
    const float bottom = area.getBottom(), h = area.getHeight(), w = area.getWidth();

    auto pointOf = [&] (int bin)
    {
        const float m = spectrum[(size_t) bin];
        const float db = m > 0.0f ? 20.0f * std::log10 (m) : -1000.0f;
        const float e = db > -80.0f ? db + 80.0f : 0.0f;
        const float f = (float) bin * sampleRate / (float) SpectrumAnalyzerProcessor::fftSize;
        const float x = f > 0.01f ? area.getX() + (w / 10.0f) * std::log2 (f / lowestFrequency) : area.getX();
        return juce::Point<float> (x, bottom - h * e / 80.0f);
    };

    path.startNewSubPath (pointOf (0));
    for (int i = 0; i < n; ++i)
        path.lineTo (pointOf (i));
}

void SpectrumAnalyzer::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (findColour (backgroundColourId));
    g.fillRoundedRectangle (bounds, cornerSize);
    if (analyser.getSampleRate() <= 0.0f)
        return;

    createPath (outline, bounds, 20.0f);
    const auto colour = findColour (spectrumColourId);
    auto filled = outline;
    filled.lineTo (bounds.getWidth(), bounds.getHeight());
    filled.lineTo (0.0f, bounds.getHeight());
    filled.closeSubPath();
    g.setColour (colour.withAlpha (0.2f));
    g.fillPath (filled);
    g.setColour (colour);
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

} // namespace tavi
