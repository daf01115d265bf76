#pragma once

#include <juce_core/juce_core.h>
#include <vector>

struct kiss_fft_state;

// The onset function of the slicer's transient detection: the high-frequency content of one
// windowed frame (128 samples in every use). Owns its KISS FFT configuration and every work
// array, all allocated at construction, so analyseFrame() never allocates.
// Threads: built on the message thread; analyseFrame() and highFrequencyContent() on whichever
// thread runs the analysis (the "BgBuffProc" job thread or the caller of a synchronous job).
class SpectralOnsetAnalyser final
{
public:
    enum WindowType { rectangular = 0, hann = 1, hamming = 2, blackman = 3 };

    SpectralOnsetAnalyser (int frameLength, double sampleRate, int windowType);
    ~SpectralOnsetAnalyser();

    void setSampleRate (double newRate) noexcept   { sampleRate = newRate; }
    double getSampleRate() const noexcept          { return sampleRate; }
    int getFrameLength() const noexcept            { return frameLength; }

    // Analyses the first frameLength samples of frame (missing samples count as silence).
    void analyseFrame (const std::vector<float>& frame) noexcept;
    void analyseFrame (const float* frame, int numSamples) noexcept;

    // Sum of (bin + 1) x magnitude over the lower half of the spectrum of the last frame.
    float highFrequencyContent() const noexcept;

    // Window table of the given type and length (also used by tests).
    static std::vector<float> makeWindow (int windowType, int length);

private:
    int frameLength;
    double sampleRate;
    int windowType;

    std::vector<float> input, window;
    kiss_fft_state* fftConfig = nullptr;
    std::vector<float> fftIn, fftOut;   // interleaved complex (re, im) pairs, kiss_fft_cpx layout
    std::vector<float> real, imag, magnitudes;

    JUCE_DECLARE_NON_COPYABLE (SpectralOnsetAnalyser)
};
