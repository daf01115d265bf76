// The magnitude response of a filter section's settings: an impulse is run through the
// instrument's own effect-chain filter (the same state-variable and ladder code the pads and
// buses play through, at 44.1 kHz, state cleared before every run so the same settings always
// draw the same curve), its FFT gives the curve from 20 Hz to 20 kHz, ±12 dB around half height.
// The response is computed when the settings change, not in paint. Takes no clicks: the filter
// panel underneath handles the drag. Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_dsp/juce_dsp.h>
#include <memory>
#include <vector>

class RimbaltoAudioProcessor;
class SkinManager;
class EffectChain;

class FilterResponseComp final : public juce::Component
{
public:
    static constexpr int fftOrder = 14;
    static constexpr int numPoints = 1 << fftOrder;   // 16384
    static constexpr double drawingSampleRate = 44100.0;

    explicit FilterResponseComp (RimbaltoAudioProcessor& processor);
    ~FilterResponseComp() override;

    // New settings (mode 0..11, cutoff in Hz, resonance 0..1); any negative value clears the curve.
    void setSettings (float cutoffHz, float resonance, int filterMode);
    void setCurveColour (juce::Colour colour);

    bool hasCurve() const noexcept                          { return ! magnitudes.empty(); }
    // Response in dB at a frequency (nearest bin); -100 without a curve. For tests and the drag's tooltip.
    float getResponseDb (float frequencyHz) const;
    // Bins kept (numPoints / 2 magnitudes) of the last run.
    const std::vector<float>& getMagnitudes() const noexcept { return magnitudes; }

    // The curve as drawn in a box of this size (also what paint strokes).
    juce::Path createCurvePath (float width, float height) const;

    void paint (juce::Graphics& g) override;

private:
    void computeResponse();

    SkinManager& skins;
    std::unique_ptr<EffectChain> chain;
    juce::dsp::FFT fft { fftOrder };
    juce::AudioBuffer<float> impulse;
    std::vector<float> fftData;
    std::vector<float> magnitudes;
    juce::Colour curveColour;
    float cutoff = -1.0f, resonance = -1.0f;
    int filterMode = -1;
    int filterType = 0;   // 0 low-pass, 1 band-pass, 2 high-pass

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterResponseComp)
};
