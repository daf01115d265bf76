/*
 * Reduces a frame of samples to one number that grows with its high-frequency energy. analyseFrame
 * windows the frame, transforms it and leaves the magnitudes in a member array;
 * highFrequencyContent then sums that array, so it describes the latest frame and gives zero
 * before the first.
 */
#include "SpectralOnsetAnalyser.h"

#include <kissfft/kiss_fft.h>
#include <cmath>

// analyseFrame casts its float arrays to kiss_fft_cpx pointers, which is valid only with this
// layout.
static_assert (sizeof (kiss_fft_cpx) == 2 * sizeof (float), "the FFT works on single-precision complex pairs");

SpectralOnsetAnalyser::SpectralOnsetAnalyser (int length, double rate, int type)
    : frameLength (juce::jmax (2, length)), sampleRate (rate), windowType (type)
{
    input.assign ((size_t) frameLength, 0.0f);
    window = makeWindow (windowType, frameLength);
    // The 0 selects the forward transform; the null arguments make KISS FFT allocate the memory
    // that the destructor frees.
    fftConfig = kiss_fft_alloc (frameLength, 0, nullptr, nullptr);
    fftIn.assign ((size_t) frameLength * 2, 0.0f);
    fftOut.assign ((size_t) frameLength * 2, 0.0f);
    real.assign ((size_t) frameLength, 0.0f);
    imag.assign ((size_t) frameLength, 0.0f);
    magnitudes.assign ((size_t) frameLength / 2, 0.0f);
}

SpectralOnsetAnalyser::~SpectralOnsetAnalyser()
{
    if (fftConfig != nullptr)
        kiss_fft_free (fftConfig);
}

std::vector<float> SpectralOnsetAnalyser::makeWindow (int type, int length)
{
    std::vector<float> table ((size_t) juce::jmax (0, length), 1.0f);
    const auto twoPi = juce::MathConstants<double>::twoPi;

    for (int i = 0; i < length; ++i)
    {
        // Both ends are included, so a Hann window of length 5 is 0, 0.5, 1, 0.5, 0.
        const double x = length > 1 ? (double) i / (double) (length - 1) : 0.0;
        double w = 1.0;

        switch (type)
        {
            case hann:     w = 0.5 * (1.0 - std::cos (twoPi * x)); break;
            case hamming:  w = 0.54 - 0.46 * std::cos (twoPi * x); break;
            case blackman: w = 0.42 - 0.5 * std::cos (twoPi * x) + 0.08 * std::cos (2.0 * twoPi * x); break;
            default:       break;
        }

        table[(size_t) i] = (float) w;
    }

    return table;
}

void SpectralOnsetAnalyser::analyseFrame (const std::vector<float>& frame) noexcept
{
    analyseFrame (frame.data(), (int) frame.size());
}

void SpectralOnsetAnalyser::analyseFrame (const float* frame, int numSamples) noexcept
{
    for (int i = 0; i < frameLength; ++i)
    {
        input[(size_t) i] = (frame != nullptr && i < numSamples) ? frame[i] : 0.0f;
        fftIn[(size_t) (2 * i)] = input[(size_t) i] * window[(size_t) i];
        fftIn[(size_t) (2 * i + 1)] = 0.0f;
    }

    if (fftConfig == nullptr)
    {
        // Without a configuration the magnitudes are zeroed, so the previous frame's result can't
        // be taken for this one's.
        std::fill (magnitudes.begin(), magnitudes.end(), 0.0f);
        return;
    }

    kiss_fft (fftConfig,
              reinterpret_cast<const kiss_fft_cpx*> (fftIn.data()),
              reinterpret_cast<kiss_fft_cpx*> (fftOut.data()));

    for (int i = 0; i < frameLength; ++i)
    {
        real[(size_t) i] = fftOut[(size_t) (2 * i)];
        imag[(size_t) i] = fftOut[(size_t) (2 * i + 1)];
    }

    // Real input has a mirrored upper half, so the lower half is enough: 64 bins for 128 samples.
    for (size_t j = 0; j < magnitudes.size(); ++j)
        magnitudes[j] = std::sqrt (real[j] * real[j] + imag[j] * imag[j]);
}

float SpectralOnsetAnalyser::highFrequencyContent() const noexcept
{
    float sum = 0.0f;

    // Magnitudes 2, 0, 1 give 1 x 2 + 2 x 0 + 3 x 1 = 5.
    for (size_t j = 0; j < magnitudes.size(); ++j)
        sum += (float) (j + 1) * magnitudes[j];

    return sum;
}
