#include "gui/browser/PreviewPlayer.h"

#include "files/SampleFormats.h"

namespace
{
    constexpr int chunkSize = 2048;
    constexpr double ringSeconds = 1.0;
    constexpr int longestFade = 4096;   // 5 ms up to 768 kHz, kept from the start: the render never allocates
}

struct PreviewPlayer::Voice
{
    Voice (juce::AudioFormatReader* reader, double outputRate, juce::uint32 gen)
        : generation (gen),
          ringSize (juce::jmax (4 * chunkSize, (int) (outputRate * ringSeconds))),
          fifo (ringSize),
          ring (2, ringSize),
          chunk (2, chunkSize),
          source (reader, true),
          resampler (&source, false, 2)
    {
        const double fileRate = reader->sampleRate > 0.0 ? reader->sampleRate : outputRate;
        resampler.setResamplingRatio (fileRate / outputRate);
        resampler.prepareToPlay (chunkSize, outputRate);
        totalSamples = (juce::int64) std::ceil ((double) reader->lengthInSamples * outputRate / fileRate);
        ring.clear();
        for (int ch = 0; ch < 2; ++ch)
            ringData[ch] = ring.getWritePointer (ch);
    }

    const juce::uint32 generation;
    const int ringSize;
    juce::AbstractFifo fifo;
    juce::AudioBuffer<float> ring, chunk;
    // The ring's samples, reached only through these once the voice exists: the buffer's own
    // copy functions also write its "is clear" flag, which both threads would then share.
    float* ringData[2] {};
    juce::AudioFormatReaderSource source;
    juce::ResamplingAudioSource resampler;
    juce::int64 totalSamples = 0, written = 0;   // [read-ahead]
    std::atomic<bool> endOfFile { false };       // everything is in the ring
    std::atomic<bool> finished { false };        // the audio thread played it all
};

PreviewPlayer::PreviewPlayer (juce::AudioFormatManager& formatManager)
    : juce::Thread ("BrowserPreview"), formats (formatManager), continuation (2, longestFade)
{
    startThread();
}

PreviewPlayer::~PreviewPlayer()
{
    cancelPendingUpdate();
    stopThread (-1);   // never cut off; only regular files are opened, so an open always ends
    stop();
}

void PreviewPlayer::prepareToPlay (int, double sampleRate)
{
    if (sampleRate > 0.0 && sampleRate != deviceRate.load())
    {
        stop();   // a ring resampled for another rate would play at the wrong pitch
        deviceRate = sampleRate;
    }
}

void PreviewPlayer::releaseResources() {}

int PreviewPlayer::fadeSamples (double sampleRate) noexcept
{
    return juce::jlimit (1, longestFade, juce::roundToInt (sampleRate * fadeSeconds));
}

bool PreviewPlayer::play (const juce::File& file)
{
    return request (file, true);
}

bool PreviewPlayer::check (const juce::File& file)
{
    return request (file, false);
}

bool PreviewPlayer::request (const juce::File& file, bool playIt)
{
    if (! file.existsAsFile())
        return false;

    std::unique_ptr<Voice> previous;
    {
        const juce::ScopedLock sl (voiceLock);
        requestGeneration = ++generation;
        requestedFile = file;
        requestPlays = playIt;
        previous = std::move (current);
        playing = nullptr;
    }
    retire (std::move (previous));
    notify();
    return true;
}

void PreviewPlayer::stop()
{
    std::unique_ptr<Voice> previous;
    {
        const juce::ScopedLock sl (voiceLock);
        ++generation;
        requestedFile = juce::File();
        previous = std::move (current);
        playing = nullptr;
    }
    retire (std::move (previous));
}

void PreviewPlayer::openRequested()
{
    juce::File file;
    juce::uint32 gen = 0;
    bool playIt = false;
    {
        const juce::ScopedLock sl (voiceLock);
        std::swap (file, requestedFile);
        gen = requestGeneration;
        playIt = requestPlays;
    }
    if (file == juce::File())
        return;

    // Outside the lock: a play or stop meanwhile only makes this request stale.
    auto reader = SampleFormats::openReader (formats, file);
    const bool readable = reader != nullptr && reader->lengthInSamples > 0 && reader->numChannels > 0;
    std::unique_ptr<Voice> voice;
    if (readable && playIt)
        voice = std::make_unique<Voice> (reader.release(), deviceRate.load(), gen);

    bool report = false;
    {
        const juce::ScopedLock sl (voiceLock);
        if (gen != generation.load())
            return;   // the voice of a stale request goes here, never published
        if (! readable)
        {
            unreadableFile = file;
            unreadableGeneration = gen;
            report = true;
        }
        else if (voice != nullptr)
        {
            current = std::move (voice);
            playing = nullptr;
        }
    }
    if (report)
        triggerAsyncUpdate();
}

void PreviewPlayer::handleAsyncUpdate()
{
    juce::File file;
    {
        const juce::ScopedLock sl (voiceLock);
        if (unreadableGeneration == generation.load())
            file = unreadableFile;
        unreadableFile = juce::File();
    }
    if (file != juce::File() && onUnreadable != nullptr)
        onUnreadable (file);
}

void PreviewPlayer::retire (std::unique_ptr<Voice> voice)
{
    // A block that picked the voice up before it was unpublished finishes with it first.
    while (rendering.load())
        juce::Thread::yield();
    voice.reset();
}

bool PreviewPlayer::fillVoice (Voice& voice)
{
    if (voice.written >= voice.totalSamples)
    {
        voice.endOfFile = true;
        return false;
    }
    const int free = voice.fifo.getFreeSpace();
    const int count = (int) juce::jmin ((juce::int64) juce::jmin (free, chunkSize), voice.totalSamples - voice.written);
    if (count <= 0)
        return false;

    voice.chunk.clear();
    voice.resampler.getNextAudioBlock ({ &voice.chunk, 0, count });
    int start1, size1, start2, size2;
    voice.fifo.prepareToWrite (count, start1, size1, start2, size2);
    for (int ch = 0; ch < 2; ++ch)
    {
        if (size1 > 0) juce::FloatVectorOperations::copy (voice.ringData[ch] + start1, voice.chunk.getReadPointer (ch), size1);
        if (size2 > 0) juce::FloatVectorOperations::copy (voice.ringData[ch] + start2, voice.chunk.getReadPointer (ch, size1), size2);
    }
    voice.fifo.finishedWrite (size1 + size2);
    voice.written += count;
    if (voice.written >= voice.totalSamples)
        voice.endOfFile = true;
    return true;
}

void PreviewPlayer::run()
{
    while (! threadShouldExit())
    {
        openRequested();
        bool busy = false, draining = false;
        {
            const juce::ScopedLock sl (voiceLock);
            if (current != nullptr && current->generation == generation.load())
            {
                busy = fillVoice (*current);
                draining = ! current->endOfFile.load();   // more to add as the audio thread reads
                // Published once its first chunk is in, so the first block already sounds.
                if (playing.load() == nullptr && ! current->finished
                    && (current->fifo.getNumReady() >= chunkSize || current->endOfFile))
                    playing = current.get();
            }
        }
        // With the whole file in the ring, or no file, only a request (or the end) wakes it.
        if (! busy)
            wait (draining ? 5 : -1);
    }
}

bool PreviewPlayer::isPlaying() const noexcept
{
    // What is published is freed only here, on the message thread (a stop or a new request
    // retires it). The read-ahead thread frees only voices of stale requests, which it never
    // published, so the voice read here cannot go away during this call.
    auto* voice = playing.load();
    return voice != nullptr && ! voice->finished.load();
}

bool PreviewPlayer::renderPreview (juce::AudioBuffer<float>& view)
{
    // Raised before the voice is picked up and lowered after its last use: retire waits for
    // it, so the check and the render reach the same voice, which is never freed meanwhile.
    rendering = true;
    auto* voice = playing.load();
    if (afterVoicePickedUp)
        afterVoicePickedUp();

    // The voice that sounded at the end of the last block is gone (stopped, or another file
    // took its place): what it would have played next fades out before anything new starts.
    if (sounding && (voice == nullptr || voice->generation != soundingGeneration))
    {
        sounding = false;
        fadePosition = 0;
        fadeLength = continuationLength;
    }
    const bool fading = fadePosition < fadeLength;
    const bool active = voice != nullptr && ! voice->finished.load();
    if (fading || active)
    {
        view.clear();
        const int offset = fading ? renderFade (view) : 0;
        if (active && offset < view.getNumSamples())
            renderVoice (*voice, view, offset);
    }
    rendering = false;
    return fading || active;
}

void PreviewPlayer::dropPendingFade() noexcept
{
    // Whatever sounded at the end of the last block is treated as never heard: a voice that
    // still plays goes on from its ring, one that is gone leaves no fade behind.
    sounding = false;
    fadePosition = fadeLength = 0;
}

int PreviewPlayer::renderFade (juce::AudioBuffer<float>& view) noexcept
{
    const int count = juce::jmin (view.getNumSamples(), fadeLength - fadePosition);
    const int channels = juce::jmin (2, view.getNumChannels());
    float* out[2] {};
    for (int ch = 0; ch < channels; ++ch)
        out[ch] = view.getWritePointer (ch);
    for (int i = 0; i < count; ++i)
    {
        // A raised cosine from 1 to 0: it leaves the file and reaches silence without a kink,
        // so the fade itself steps no further than the file does.
        const int n = fadePosition + i;
        const float shape = 0.5f * (1.0f + std::cos (juce::MathConstants<float>::pi * (float) (n + 1) / (float) (fadeLength + 1)));
        for (int ch = 0; ch < channels; ++ch)
            out[ch][i] = continuation.getReadPointer (ch)[n] * continuationGain * shape;
    }
    fadePosition += count;
    return count;
}

int PreviewPlayer::renderVoice (Voice& voice, juce::AudioBuffer<float>& view, int offset) noexcept
{
    const int wanted = view.getNumSamples() - offset;
    // Read before the ring is: with everything written by then, a short read is the end.
    const bool allWritten = voice.endOfFile.load();
    // One fade's length beyond the block is looked at but left in the ring: should the voice
    // be gone by the next block, that is what fades out.
    int start1, size1, start2, size2;
    voice.fifo.prepareToRead (wanted + fadeSamples (deviceRate.load()), start1, size1, start2, size2);
    const int ready = size1 + size2;
    const int count = juce::jmin (wanted, ready);
    auto copyFromRing = [&] (int ch, int from, int num, float* dest)
    {
        const int inFirst = juce::jlimit (0, num, size1 - from);
        if (inFirst > 0)
            juce::FloatVectorOperations::copy (dest, voice.ringData[ch] + start1 + from, inFirst);
        if (num > inFirst)
            juce::FloatVectorOperations::copy (dest + inFirst, voice.ringData[ch] + start2 + from + inFirst - size1, num - inFirst);
    };
    const float target = gain.load();
    for (int ch = 0; ch < juce::jmin (2, view.getNumChannels()); ++ch)
    {
        copyFromRing (ch, 0, count, view.getWritePointer (ch, offset));
        copyFromRing (ch, count, ready - count, continuation.getWritePointer (ch));
    }
    if (count > 0)
        view.applyGainRamp (offset, count, lastGain, target);
    lastGain = target;
    voice.fifo.finishedRead (count);
    if (count < wanted && allWritten)
        voice.finished = true;

    sounding = count > 0 && ! voice.finished.load();
    soundingGeneration = voice.generation;
    continuationLength = ready - count;
    continuationGain = target;
    return count;
}
