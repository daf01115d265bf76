/*
 * Turns filter settings into a drawable curve by measuring the filter rather than evaluating a
 * formula. setSettings passes changed values to computeResponse, which fills the magnitudes;
 * createCurvePath and getResponseDb only read them, so repainting never runs the filter. An empty
 * magnitude list is the shared sign for "no curve". The chain, the impulse buffer and the FFT
 * buffer are set up once and reused by each run.
 */
#include "gui/mixer/FilterResponseComp.h"
#include "core/RimbaltoAudioProcessor.h"
#include "pads/EffectChain.h"

namespace
{
    // Small enough that the filter's saturation stays in its linear part.
    constexpr float impulseLevel = 1.0e-3f;
    constexpr int settleSamples = 64;
}

FilterResponseComp::FilterResponseComp (RimbaltoAudioProcessor& p)
    : skins (p.skinManager),
      chain (std::make_unique<EffectChain> (EffectChain::Owner::bus))
{
    setInterceptsMouseClicks (false, false);
    setLookAndFeel (&p.lookAndFeel);
    // The chain is prepared for a block of numPoints samples because the impulse is later
    // processed in a single call of that length.
    chain->prepare ({ drawingSampleRate, (juce::uint32) numPoints, 1 }, 0);
    impulse.setSize (1, numPoints);
    // The frequency-only transform works in place and needs twice the FFT size, here 32768 floats.
    fftData.resize ((size_t) numPoints * 2);
}

FilterResponseComp::~FilterResponseComp()
{
    setLookAndFeel (nullptr);
}

void FilterResponseComp::setSettings (float cutoffHz, float newResonance, int mode)
{
    if (cutoffHz == cutoff && newResonance == resonance && mode == filterMode)
        return;
    cutoff = cutoffHz;
    resonance = newResonance;
    filterMode = mode;
    computeResponse();
    repaint();
}

void FilterResponseComp::setCurveColour (juce::Colour colour)
{
    if (colour == curveColour)
        return;
    curveColour = colour;
    repaint();
}

void FilterResponseComp::computeResponse()
{
    // Clearing first means that settings rejected by the next test leave no curve rather than the
    // previous one.
    magnitudes.clear();
    if (cutoff < 0.0f || resonance < 0.0f || filterMode < 0 || filterMode > 11)
        return;

    // Row order of the mode list: LP12, LP24, BP12, BP24, HP12, HP24.
    filterType = (filterMode % 6) / 2;

    EffectChainSettings settings;
    settings.filterOn = true;
    settings.filterMode = filterMode;
    settings.filterCut = juce::jlimit (EffectChain::minCutoff, EffectChain::maxCutoff, cutoff);
    settings.filterRes = juce::jlimit (0.0f, 1.0f, resonance);
    // Drive is held at zero, so the curve shows cutoff, resonance and mode only and does not move
    // with the drive knob.
    settings.filterDrive = 0.0f;

    // A short run applies mode and coefficients; the reset then clears the filter state and
    // lands the ladder's parameter ramps on their targets, so the impulse sees settled settings.
    impulse.setSize (1, settleSamples, false, false, true);
    impulse.clear();
    chain->process (impulse, false, true, settings);
    chain->reset();

    // Growing back from 64 samples reuses the memory allocated in the constructor. The contents
    // are not kept, hence the clear before the impulse is placed.
    impulse.setSize (1, numPoints, false, false, true);
    impulse.clear();
    impulse.setSample (0, 0, impulseLevel);
    chain->process (impulse, false, true, settings);

    std::fill (fftData.begin(), fftData.end(), 0.0f);
    const float* response = impulse.getReadPointer (0);
    // Dividing by the impulse level restores unit scale, so a filter that passes a frequency
    // unchanged reads 1.0, or 0 dB. Non-finite samples become 0, as one of them would spoil all
    // bins.
    for (int i = 0; i < numPoints; ++i)
        fftData[(size_t) i] = std::isfinite (response[i]) ? response[i] / impulseLevel : 0.0f;
    fft.performFrequencyOnlyForwardTransform (fftData.data());
    magnitudes.assign (fftData.begin(), fftData.begin() + numPoints / 2);
}

float FilterResponseComp::getResponseDb (float frequencyHz) const
{
    if (magnitudes.empty())
        return -100.0f;
    // Bins are about 2.69 Hz apart: 1000 Hz gives 371.5 and rounds to bin 372. Frequencies out of
    // range use the first or last bin.
    const int bin = juce::jlimit (0, (int) magnitudes.size() - 1,
                                  juce::roundToInt (frequencyHz * (float) numPoints / (float) drawingSampleRate));
    return juce::Decibels::gainToDecibels (magnitudes[(size_t) bin], -100.0f);
}

juce::Path FilterResponseComp::createCurvePath (float width, float height) const
{
    juce::Path path;
    if (magnitudes.empty() || width <= 0.0f || height <= 0.0f)
        return path;

    const double binsPerHz = numPoints / drawingSampleRate;
    // 20 Hz to 20 kHz is three decades, so a width of 300 gives 100 pixels per decade and puts
    // 1000 Hz at about x = 170.
    const double lo = std::log10 (20.0 * binsPerHz), hi = std::log10 (20000.0 * binsPerHz);
    const double pixelsPerDecade = width / (hi - lo);
    bool started = false;
    for (int i = 0; i < (int) magnitudes.size(); ++i)
    {
        // Bin 0 has no logarithm and is pinned to the left edge. Bins 1 to 7 lie below 20 Hz and
        // get a negative x, which the clip in paint hides.
        const double x = i == 0 ? 0.0 : (std::log10 ((double) i) - lo) * pixelsPerDecade;
        if (x > width + 2.0)
            break;
        const float db = juce::Decibels::gainToDecibels (magnitudes[(size_t) i], -100.0f);
        // Half the height stands for 12 dB: in a box 100 high, 0 dB lies at 50 and -6 dB at 75.
        const float y = height / 2.0f - db * (height / 2.0f) / 12.0f;
        // Points outside this range are skipped and the line joins their neighbours. The negated
        // form also rejects a y that is not a number.
        if (! (y > 0.0f && y < height + 20.0f))
            continue;
        if (! started)
            path.startNewSubPath ((float) x, y);
        else
            path.lineTo ((float) x, y);
        started = true;
    }
    return path.createPathWithRoundedCorners (5.0f);
}

void FilterResponseComp::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (skins.getCurrentSkin().lcdBackground.withAlpha (1.0f));
    g.fillRoundedRectangle (bounds, 3.0f);
    if (magnitudes.empty())
        return;

    const float w = bounds.getWidth(), h = bounds.getHeight();
    auto curve = createCurvePath (w, h);
    if (curve.isEmpty())
        return;

    g.saveState();
    g.reduceClipRegion (getLocalBounds());
    g.setColour (curveColour);
    g.strokePath (curve, juce::PathStrokeType (2.0f));
    // The outline is already stroked, so these edges shape only the fill. A high-pass curve drops
    // to the bottom right corner and a low-pass one runs to the bottom left, then the path closes;
    // a band-pass curve closes directly.
    if (filterType == 2)
        curve.lineTo (w, h);
    else if (filterType == 0)
        curve.lineTo (0.0f, h);
    curve.closeSubPath();
    g.setColour (curveColour.withAlpha (0.1f));
    g.fillPath (curve);
    g.restoreState();
}
