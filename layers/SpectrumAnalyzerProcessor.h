#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>

namespace tavi
{

// Spectrum analysis of the pad shown in the editor. The audio thread pushes that pad's final
// block into a lock-free FIFO (the FIFO's only writer); the background thread "sap" (the FIFO's
// only reader) cuts it into 4096-point Hann-windowed frames with a hop of 2048 and keeps the mean
// of the last four magnitude spectra for the equaliser page.
//
// Threads:
//   prepare()                  [message/host] while no audio block runs; stops the thread while
//                              it resizes the input, then starts it again
//   pushSamples()              [audio]
//   pushSilence()              [message] asks "sap" to let the spectrum decay (no FIFO write)
//   copyAverageSpectrum(), setPaused(), takeRepaintTick()   [message] the display
class SpectrumAnalyzerProcessor final : public juce::Thread
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;     // 4096
    static constexpr int numBins = fftSize / 2;       // 2048 bins shown
    static constexpr int hopSize = fftSize / 2;       // frames overlap by half
    static constexpr int numAveragedRows = 4;
    // The activity counter after each spectrum with sound; takeRepaintTick counts it down.
    static constexpr int activityTicksAfterSound = 100;

    SpectrumAnalyzerProcessor();
    ~SpectrumAnalyzerProcessor() override;

    // Sizes the input to one second at this rate, empties the FIFO and (re)starts "sap". The
    // thread is stopped first whenever the input must be resized, so it never reads a buffer that
    // is being reallocated.
    void prepare (double sampleRate);

    void pushSamples (const juce::AudioBuffer<float>& buffer, int startChannel, int numChannels) noexcept;
    void pushSilence() noexcept;

    float getSampleRate() const noexcept { return sampleRate.load(); }

    // Copies up to numBins values of the averaged spectrum (bin k at k * sampleRate / fftSize Hz).
    void copyAverageSpectrum (float* destination, int numValues) const;
    juce::CriticalSection& getSpectrumLock() const noexcept { return spectrumLock; }
    const float* getAverageSpectrumUnlocked() const noexcept { return spectrumRows.getReadPointer (0); }

    void setPaused (bool shouldPause) noexcept { paused.store (shouldPause); }
    bool isPaused() const noexcept { return paused.load(); }

    // The display's timer tick: counts the activity down and says whether to repaint.
    bool takeRepaintTick() noexcept;
    int getActivityCounter() const noexcept { return activityCounter.load(); }

    int getNumQueuedSamples() const noexcept { return inputFifo.getNumReady(); }
    int getFifoFreeSpace() const noexcept { return inputFifo.getFreeSpace(); }

    void run() override;

private:
    void analyseFrame();
    bool readFrameIntoFftData();   // false when not even a partly virtual frame is available
    int availableSamples() const noexcept;

    juce::WaitableEvent dataReady;
    mutable juce::CriticalSection spectrumLock;
    std::atomic<float> sampleRate { 0.0f };
    juce::dsp::FFT fft { fftOrder };
    juce::dsp::WindowingFunction<float> window { (size_t) fftSize, juce::dsp::WindowingFunction<float>::hann, true, 0.0f };
    juce::AudioBuffer<float> fftData { 1, fftSize * 2 };
    juce::AudioBuffer<float> spectrumRows { 1 + numAveragedRows, numBins };
    int writeRow = 1;
    juce::AbstractFifo inputFifo { 48000 };
    juce::AudioBuffer<float> inputBuffer;
    // The FIFO's samples, reached only through this pointer once prepared: the buffer's own
    // bookkeeping (its clear flag) would otherwise be written by one thread and read by another.
    float* fifoSamples = nullptr;
    std::atomic<bool> inputReady { false };
    std::atomic<int> activityCounter { 0 };
    std::atomic<bool> paused { false };

    // Silence is not written into the FIFO (that would make the message thread a second writer):
    // the request carries the number of zeros that would have been pushed, and "sap" appends them
    // virtually behind whatever is still queued.
    std::atomic<int> silenceRequest { 0 };
    int virtualZeros = 0;   // "sap" only

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyzerProcessor)
};

} // namespace tavi
