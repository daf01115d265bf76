#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>

// The audio side of one equaliser band: a stereo biquad (low shelf, peak or high shelf) whose
// frequency, width (Q) and gain glide linearly over 0.05 s. While a glide runs the coefficients
// are rebuilt every sample; otherwise the filter works block-wise on unchanged coefficients.
//
// Threads: markDirty()/takeDirty() cross from the message side to the audio thread; prime() runs
// while audio is stopped; everything else is [audio]. Coefficients are rewritten in place in one
// object shared by both channel filters, so nothing is allocated on the audio thread.
class EQ4BandFilter final
{
public:
    enum Type { lowShelf = 0, peak = 1, highShelf = 2 };

    EQ4BandFilter();

    void setType (int newType) noexcept { type = newType; }          // [message] at construction
    int getType() const noexcept { return type; }

    void prime (double newSampleRate, float frequency, float width, float gain);   // audio stopped
    void reset() noexcept;

    void markDirty() noexcept { dirty.store (true); }                // [message]
    bool takeDirty() noexcept { return dirty.exchange (false); }     // [audio]

    void setTargets (bool isActive, float frequency, float width, float gain) noexcept;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    bool isRamping() const noexcept;
    bool isActive() const noexcept { return active.load(); }

    // The coefficient arrays of the instrument's band shapes; the frequency is kept below
    // Nyquist so a 20 kHz band at a low sample rate still makes a stable filter.
    static std::array<float, 6> makeCoefficients (int type, double sampleRate, float frequency, float width, float gain) noexcept;

private:
    void processRamping (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;
    void updateCoefficients (bool advanceRamps) noexcept;

    std::atomic<bool> dirty { false };
    double sampleRate = 44100.0;
    double rampLengthSeconds = 0.05;
    std::atomic<bool> active { false };
    int type = peak;
    bool coefficientsNeedUpdate = false;
    juce::dsp::IIR::Filter<float> leftFilter, rightFilter;
    juce::dsp::IIR::Coefficients<float>::Ptr coefficients;
    juce::SmoothedValue<float> frequencyRamp, widthRamp, gainRamp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQ4BandFilter)
};
