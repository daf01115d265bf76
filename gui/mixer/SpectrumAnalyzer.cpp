#include "gui/mixer/SpectrumAnalyzer.h"

#include <limits>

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

    // On the octave scale the upper bins crowd together: the top octave alone puts some fifteen
    // in each pixel column. A column keeps only its highest and lowest point (in the order the
    // bins give them), which draws the same outline with a fraction of the segments.
    path.startNewSubPath (pointOf (0));
    int column = std::numeric_limits<int>::min();
    juce::Point<float> first, second;
    int pointsInColumn = 0;
    auto flushColumn = [&]
    {
        if (pointsInColumn > 0)
            path.lineTo (first);
        if (pointsInColumn > 1)
            path.lineTo (second);
    };

    for (int i = 0; i < n; ++i)
    {
        const auto point = pointOf (i);
        const int pointColumn = (int) std::floor (point.x);
        if (pointColumn != column)
        {
            flushColumn();
            column = pointColumn;
            first = point;
            pointsInColumn = 1;
            continue;
        }

        // first and second hold the column's extremes, in bin order.
        if (pointsInColumn == 1)
        {
            second = point;
            pointsInColumn = 2;
            continue;
        }
        const bool firstIsHigher = first.y <= second.y;
        const bool newTop = point.y < juce::jmin (first.y, second.y);
        const bool newBottom = point.y > juce::jmax (first.y, second.y);
        if (! newTop && ! newBottom)
            continue;
        if (newTop == firstIsHigher)   // the extreme it replaces is the earlier one
            first = second;
        second = point;
    }
    flushColumn();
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
