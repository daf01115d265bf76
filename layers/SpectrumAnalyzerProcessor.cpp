#include "SpectrumAnalyzerProcessor.h"
#include "core/PromptThreadStop.h"

namespace tavi
{

namespace
{
    // "sap" polls the FIFO instead of being woken by the audio thread: signalling a
    // juce::WaitableEvent takes a mutex that a background-priority thread may be holding.
    // A frame arrives every 2048 samples (over 40 ms at 48 kHz), so 5 ms of polling latency
    // is invisible on the display.
    constexpr int pollIntervalMs = 5;
    constexpr int stopTimeoutMs = 3000;
}

SpectrumAnalyzerProcessor::SpectrumAnalyzerProcessor()
    : juce::Thread ("sap")
{
    spectrumRows.clear();
    fftData.clear();
}

SpectrumAnalyzerProcessor::~SpectrumAnalyzerProcessor()
{
    signalThreadShouldExit();
    dataReady.signal();
    PromptThreadStop::stop (*this, stopTimeoutMs);
}

void SpectrumAnalyzerProcessor::prepare (double newSampleRate)
{
    // The FIFO's storage and read state belong to "sap" while it runs, so it is stopped before
    // either is touched and started again afterwards.
    if (isThreadRunning())
    {
        signalThreadShouldExit();
        dataReady.signal();
        PromptThreadStop::stop (*this, stopTimeoutMs);
    }

    inputReady.store (false);
    sampleRate.store ((float) newSampleRate);

    // One second of input; never less than two frames so that a frame always fits.
    const int capacity = juce::jmax ((int) newSampleRate, 2 * fftSize);

    if (inputBuffer.getNumChannels() != 1 || inputBuffer.getNumSamples() != capacity)
        inputBuffer.setSize (1, capacity, false, false, false);
    inputBuffer.clear();
    fifoSamples = inputBuffer.getWritePointer (0);

    inputFifo.setTotalSize (capacity);
    silenceRequest.store (0);
    virtualZeros = 0;
    inputReady.store (true);

    startThread (juce::Thread::Priority::background);
}

void SpectrumAnalyzerProcessor::pushSamples (const juce::AudioBuffer<float>& buffer, int startChannel, int numChannels) noexcept
{
    if (paused.load() || ! inputReady.load())
        return;

    const int numSamples = buffer.getNumSamples();
    const int lastChannel = juce::jmin (startChannel + numChannels, buffer.getNumChannels());

    if (numSamples <= 0 || startChannel < 0 || startChannel >= lastChannel)
        return;

    // A block that does not fit is dropped whole, never in part.
    if (inputFifo.getFreeSpace() < numSamples)
        return;

    int start1, size1, start2, size2;
    inputFifo.prepareToWrite (numSamples, start1, size1, start2, size2);

    // The FIFO holds the sum of the channels, not their mean.
    const auto* first = buffer.getReadPointer (startChannel);
    juce::FloatVectorOperations::copy (fifoSamples + start1, first, size1);
    if (size2 > 0)
        juce::FloatVectorOperations::copy (fifoSamples + start2, first + size1, size2);

    for (int channel = startChannel + 1; channel < lastChannel; ++channel)
    {
        const auto* source = buffer.getReadPointer (channel);
        juce::FloatVectorOperations::add (fifoSamples + start1, source, size1);
        if (size2 > 0)
            juce::FloatVectorOperations::add (fifoSamples + start2, source + size1, size2);
    }

    inputFifo.finishedWrite (size1 + size2);
}

void SpectrumAnalyzerProcessor::pushSilence() noexcept
{
    if (paused.load() || ! inputReady.load())
        return;

    // As many zeros as the FIFO could take right now, appended by "sap" behind the queued audio.
    silenceRequest.store (inputFifo.getFreeSpace());
    dataReady.signal();
}

void SpectrumAnalyzerProcessor::copyAverageSpectrum (float* destination, int numValues) const
{
    const juce::ScopedLock sl (spectrumLock);
    juce::FloatVectorOperations::copy (destination, spectrumRows.getReadPointer (0), juce::jlimit (0, (int) numBins, numValues));
}

bool SpectrumAnalyzerProcessor::takeRepaintTick() noexcept
{
    const int before = activityCounter.fetch_sub (1);

    if (before < -1000000)
        activityCounter.store (0);

    return before > 0;
}

int SpectrumAnalyzerProcessor::availableSamples() const noexcept
{
    return inputFifo.getNumReady() + virtualZeros;
}

bool SpectrumAnalyzerProcessor::readFrameIntoFftData()
{
    if (availableSamples() < fftSize)
        return false;

    if (! fftData.hasBeenCleared())
        fftData.clear();

    const int realSamples = juce::jmin (inputFifo.getNumReady(), (int) fftSize);

    if (realSamples > 0)
    {
        int start1, size1, start2, size2;
        inputFifo.prepareToRead (realSamples, start1, size1, start2, size2);

        auto* frame = fftData.getWritePointer (0);
        juce::FloatVectorOperations::copy (frame, fifoSamples + start1, size1);
        if (size2 > 0)
            juce::FloatVectorOperations::copy (frame + size1, fifoSamples + start2, size2);
    }

    // The rest of the frame (if any) is virtual silence, already zero. Frames overlap by half:
    // the read position advances by the hop, taking real samples before virtual ones.
    const int realAdvance = juce::jmin (realSamples, (int) hopSize);
    inputFifo.finishedRead (realAdvance);
    virtualZeros -= (hopSize - realAdvance);
    return true;
}

void SpectrumAnalyzerProcessor::analyseFrame()
{
    auto* data = fftData.getWritePointer (0);
    const int total = fftData.getNumSamples();

    juce::FloatVectorOperations::clip (data, data, -2.0f, 2.0f, total);
    window.multiplyWithWindowingTable (data, (size_t) fftSize);
    fft.performFrequencyOnlyForwardTransform (data, false);

    {
        const juce::ScopedLock sl (spectrumLock);

        // Row 0 stays the sum of rows 1..4: take the oldest row out, put the new one in.
        auto* average = spectrumRows.getWritePointer (0);
        auto* row = spectrumRows.getWritePointer (writeRow);
        juce::FloatVectorOperations::subtract (average, row, numBins);
        juce::FloatVectorOperations::multiply (row, data, 1.0f / (float) (numBins * numAveragedRows), numBins);
        juce::FloatVectorOperations::add (average, row, numBins);

        writeRow = writeRow >= numAveragedRows ? 1 : writeRow + 1;
    }

    const float peak = fftData.hasBeenCleared() ? 0.0f : fftData.getMagnitude (0, 0, total);

    if (! juce::approximatelyEqual (peak, 0.0f))
        activityCounter.store (activityTicksAfterSound);
}

void SpectrumAnalyzerProcessor::run()
{
    while (! threadShouldExit())
    {
        const int requestedZeros = silenceRequest.exchange (0);
        if (requestedZeros > 0)
            virtualZeros = juce::jmax (virtualZeros, requestedZeros);

        if (readFrameIntoFftData())
            analyseFrame();

        if (availableSamples() < fftSize)
        {
            // A remainder of silence shorter than a frame can never be analysed: drop it.
            if (inputFifo.getNumReady() == 0)
                virtualZeros = 0;

            dataReady.wait (pollIntervalMs);
        }
    }
}

} // namespace tavi
