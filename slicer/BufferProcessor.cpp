/*
 * Edits one sample's audio through a job queue: a request is stored under the lock, then the
 * worker or the caller takes jobs one by one and changes source in place. A stale destination is
 * rebuilt from source by Rubber Band, and stretchedValid tells later jobs whether that is needed.
 * Slice analysis turns source into boundary times in resultMarkers, which the slice-by-slice
 * stretch then reads, so the analysis must run first. Normalisation keeps its level and last gain
 * between jobs, so each new gain starts from the present loudness. The buffers and sample rate
 * must be set before jobs run.
 */
#include "BufferProcessor.h"

#include <rubberband/RubberBandStretcher.h>
#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// One flag for all processors in the process. It is atomic because worker threads poll it while
// another thread sets it.
std::atomic<bool> workerJobsHeld { false };
}

void BufferProcessor::holdWorkerJobsForTesting (bool hold) noexcept
{
    workerJobsHeld.store (hold);
}

BufferProcessor::BufferProcessor()
    : juce::Thread ("BgBuffProc")
{
    // The analysis frame is as long as one hop, so consecutive frames touch without overlapping.
    frame.assign ((size_t) hop, 0.0f);
}

BufferProcessor::~BufferProcessor()
{
    // A running stretch checks for exit between its chunks; the thread is never killed.
    signalThreadShouldExit();
    // The wait has no time limit because run() uses this object's members, which are destroyed as
    // soon as this body ends.
    waitForThreadToExit (-1);
}

void BufferProcessor::setBuffers (juce::AudioBuffer<float>* newSource, juce::AudioBuffer<float>* newDestination) noexcept
{
    // Only the pointers are stored, so both buffers must outlive the jobs that work on them.
    source = newSource;
    destination = newDestination;
}

void BufferProcessor::setSampleRate (double rate) noexcept
{
    // The rate is a divisor when frames become seconds, so zero, negative and NaN rates are
    // replaced by 44100.
    sampleRate = rate > 0.0 ? rate : 44100.0;
}

// A negative gain means that no gain has been applied yet; normalise() then takes the peak as the
// current level. Non-finite input falls back to that state or to zero, which keeps NaN out of
// later gain calculations.
void BufferProcessor::setNormalisationState (float newPeak, float level, float gain) noexcept
{
    peak = std::isfinite (newPeak) ? std::abs (newPeak) : 0.0f;
    currentLevel = std::isfinite (level) ? level : 0.0f;
    normaliseGain = std::isfinite (gain) ? gain : -1.0f;
}

//==============================================================================================
void BufferProcessor::requestJob (int kind, const BufferProcessingSettings& settings, bool async)
{
    // Decided under the lock but acted on after it is released: the worker needs the same lock to
    // take jobs and to finish, so waiting for it while holding the lock would deadlock.
    bool startWorker = false;

    {
        const juce::ScopedLock sl (lock);

        // A waiting job of the same kind only carries older settings of the same change; every
        // other job (a reverse in particular, which toggles the audio) is kept in order.
        if (! queue.empty() && queue.back().kind == kind && kind != bufferJobReverse && kind != bufferJobTrim)
            queue.back().settings = settings;
        else
            queue.push_back ({ kind, settings });

        startWorker = async && ! jobRunning;
    }

    if (! async)
    {
        // A worker still busy takes this job too; whatever it leaves runs here.
        waitForThreadToExit (-1);
        runPendingJobs();
        return;
    }

    // A worker in its loop picks the new job up: it only clears jobRunning, under the lock, when
    // it finds the queue empty, and then leaves at once - so waiting for it here is short.
    if (startWorker)
    {
        waitForThreadToExit (-1);
        startThread();
    }
}

bool BufferProcessor::isJobOutstanding() const
{
    const juce::ScopedLock sl (lock);
    // The three tests cover different moments: a job still queued, a job already taken from the
    // queue (also on a caller's thread, where no worker exists), and a worker that has started or
    // is leaving without holding a job.
    return ! queue.empty() || jobRunning || isThreadRunning();
}

bool BufferProcessor::waitForJobs (int timeoutMs)
{
    const auto start = juce::Time::getMillisecondCounter();

    while (isJobOutstanding())
    {
        // The unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF0
        // to 0x00000010 gives 32 ms.
        if (timeoutMs >= 0 && juce::Time::getMillisecondCounter() - start > (juce::uint32) timeoutMs)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}

void BufferProcessor::stopJobs()
{
    {
        // The queue is emptied in its own scope so the lock is free again before the wait below;
        // the worker needs it to clear jobRunning.
        const juce::ScopedLock sl (lock);
        queue.clear();
    }

    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void BufferProcessor::run()
{
    // The exit test lets a held worker still be stopped; its jobs then remain in the queue,
    // because runPendingJobs() checks for exit before taking one.
    while (workerJobsHeld.load() && ! threadShouldExit())
        wait (2);
    runPendingJobs();
}

// Takes jobs from the front until the queue is empty or the thread is asked to exit. The lock is
// held only while taking a job, so new requests can be queued during a long stretch.
void BufferProcessor::runPendingJobs()
{
    for (;;)
    {
        Job job;

        {
            const juce::ScopedLock sl (lock);

            if (queue.empty() || shouldStop())
            {
                // Cleared under the same lock that found the queue empty, so a request either gets
                // in before this test or sees that no job is running.
                jobRunning = false;
                return;
            }

            // Removing the job and setting jobRunning happen under one lock; otherwise
            // isJobOutstanding() could see an empty queue and no running job just before the work
            // starts.
            job = queue.front();
            queue.erase (queue.begin());
            jobRunning = true;
        }

        runJob (job);
    }
}

// Changes the source first, then brings the destination up to date. Jobs that alter the samples
// clear stretchedValid, so a later switch to stretching knows that it must stretch again even if
// stretching is off now.
void BufferProcessor::runJob (const Job& job)
{
    if (source == nullptr)
        return;

    const auto& s = job.settings;
    bool stretchStep = false;

    switch (job.kind)
    {
        case bufferJobTrim:
            trim (s);
            stretchedValid = false;
            // Keep the played audio in step with the new source when stretching is on.
            stretchStep = s.stretchOn;
            break;

        case bufferJobNormalise:
            normalise (s);
            stretchedValid = false;
            stretchStep = true;
            break;

        case bufferJobReverse:
            reverseBuffer (*source);
            stretchedValid = false;
            stretchStep = true;
            break;

        case bufferJobStretchChanged:
        case bufferJobStretchToggled:
            // Both kinds ask for a stretch, but a toggle reuses a destination that is still valid,
            // while changed settings stretch again regardless.
            stretchStep = true;
            break;

        case bufferJobFullChain:
            process (s);
            return;

        case bufferJobSliceAnalysis:
            detectSlices (s);
            sliceWiseStretch (s);
            stretchedValid = true;
            return;

        default:
            return;
    }

    // With analysis after the job the slice-wise stretch below rebuilds the whole destination.
    if (stretchStep && s.stretchOn && s.analyseAfter != 1 && (job.kind == bufferJobStretchChanged || ! stretchedValid))
        stretchWhole (s);

    // Markers hold times in the source, so they are found again after the edit and before the
    // slices are stretched from them.
    if (s.analyseAfter == 1)
    {
        detectSlices (s);
        sliceWiseStretch (s);
        stretchedValid = true;
    }
}

// Runs the steps in a fixed order, with the stretch last so that it reads the normalised and
// reversed samples. It stretches whenever stretching is on, without asking whether the destination
// is still valid.
void BufferProcessor::process (const BufferProcessingSettings& s)
{
    if (source == nullptr)
        return;

    if (s.normaliseType != 0)
    {
        normalise (s);
        stretchedValid = false;
    }

    if (s.reverse)
    {
        reverseBuffer (*source);
        stretchedValid = false;
    }

    if (s.stretchOn)
        stretchWhole (s);
}

//==============================================================================================
float BufferProcessor::targetLevelFor (int normaliseType, float peakAsRead) noexcept
{
    // The decibel targets are 10^(dB/20): -3 dB gives 0.707946 and -6 dB gives 0.501187. Type 0
    // aims at the peak as read, which undoes an earlier normalisation.
    switch (normaliseType)
    {
        case 1:  return 1.0f;
        case 2:  return 0.707946f;
        case 3:  return 0.501187f;
        default: return peakAsRead;
    }
}

float BufferProcessor::absolutePeak (const juce::AudioBuffer<float>& buffer) noexcept
{
    float largest = 0.0f;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        largest = juce::jmax (largest, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));

    return largest;
}

// Scales from the current level to the target, so changing the type does not compound gains. With
// a peak of 0.5, type 1 applies 1.0 / 0.5 = 2; a later type 2 applies 0.707946 / 1.0; type 0 then
// applies 0.5 / 0.707946 and restores the original level.
void BufferProcessor::normalise (const BufferProcessingSettings& s)
{
    if (normaliseGain < 0.0f)
        currentLevel = peak;

    const float target = targetLevelFor (s.normaliseType, peak);
    float gain = 1.0f;

    // Silence (or a level never measured) has no gain that reaches the target: leave it as it is.
    if (currentLevel > 0.0f && target > 0.0f)
    {
        gain = target / currentLevel;
        currentLevel = target;
    }

    // A tiny current level can make the division overflow to infinity, which would ruin the
    // samples.
    if (! std::isfinite (gain))
        gain = 1.0f;

    // This is the gain of the latest step, not the total since reading. Being non-negative, it
    // also tells the next call that currentLevel can be used as it stands.
    normaliseGain = gain;

    if (gain != 1.0f && source != nullptr)
        source->applyGain (gain);
}

void BufferProcessor::trim (const BufferProcessingSettings& s)
{
    const int length = source->getNumSamples();
    const int start = juce::jlimit (0, length, (int) s.trimStart);
    const int end = juce::jlimit (0, length, (int) s.trimEnd);

    // An empty or inverted range leaves the audio and its levels unchanged.
    if (start >= end)
        return;

    const int n = end - start;
    juce::AudioBuffer<float> kept (source->getNumChannels(), n);
    kept.clear();

    // The old gain is undone first, so that the peak measured after the cut is that of the audio
    // as read. The requested normalisation is applied again at the end, against the new peak.
    if (s.normaliseType != 0)
    {
        BufferProcessingSettings back = s;
        back.normaliseType = 0;
        normalise (back);
    }

    // At most two channels are copied; further ones keep the silence from clear().
    for (int ch = 0; ch < juce::jmin (2, source->getNumChannels()); ++ch)
        kept.copyFrom (ch, 0, *source, ch, start, n);

    source->makeCopyOf (kept, true);

    // What is kept is the audio "as read" from now on, normalised or not: a later normalisation
    // measures from its level, not from the level of the part that was cut away.
    peak = currentLevel = absolutePeak (*source);

    if (s.normaliseType != 0)
        normalise (s);
}

void BufferProcessor::reverseBuffer (juce::AudioBuffer<float>& buffer) noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        buffer.reverse (ch, 0, buffer.getNumSamples());
}

//==============================================================================================
int BufferProcessor::timeStretch (const BufferProcessingSettings& s,
                                  const juce::AudioBuffer<float>& input, int inStart, int numIn,
                                  juce::AudioBuffer<float>& output, int outStart, int outLength, bool resizeOutput)
{
    using RB = RubberBand::RubberBandStretcher;

    // At most two channels are stretched, which is why the pointer arrays below have two entries.
    const int channels = juce::jmin (2, input.getNumChannels());
    inStart = juce::jlimit (0, input.getNumSamples(), inStart);
    // Limited after inStart, since the frames left depend on it. A range reaching past the end is
    // shortened.
    numIn = juce::jlimit (0, input.getNumSamples() - inStart, numIn);

    if (channels <= 0 || numIn <= 0)
        return 0;

    // Zero leaves Rubber Band in its offline mode, which permits the study pass before processing.
    int options = 0;

    if (s.stretchMode == 1)
        options = RB::OptionTransientsSmooth;
    else if (s.stretchMode == 2)
        options = RB::OptionWindowShort | RB::OptionDetectorPercussive;

    // The job already runs on its own thread; one thread keeps available() complete after the
    // final process call.
    options |= RB::OptionThreadingNever;

    // A fresh stretcher per stretch: a reset one keeps what it studied before.
    stretcher = std::make_unique<RB> ((size_t) juce::jmax (1.0, sampleRate), (size_t) channels, (RB::Options) options, 1.0, 1.0);

    const double ratio = juce::jlimit (0.25, 4.0, s.stretchRatio);
    // Ratio and pitch are set before study(), because the offline engine plans the whole stretch
    // from them.
    stretcher->setTimeRatio (ratio);
    stretcher->setPitchScale (juce::jlimit (0.5, 2.0, s.pitchScale));

    constexpr int blockSize = 65536;
    // Input goes in as blocks of at most 65536 frames. For 100000 frames, the first block has
    // 65536 and the second 34464; only the second satisfies pos + n >= numIn and is marked final.
    const int maxBlock = juce::jmin (numIn, blockSize);
    stretcher->setMaxProcessSize ((size_t) maxBlock);

    const float* in[2] = {};

    for (int pos = 0; pos < numIn; pos += maxBlock)
    {
        const int n = juce::jmin (maxBlock, numIn - pos);

        for (int ch = 0; ch < channels; ++ch)
            in[ch] = input.getReadPointer (ch, inStart + pos);

        // The whole input is studied before any of it is processed, so the range is walked twice
        // with the same block limits.
        stretcher->study (in, (size_t) n, pos + n >= numIn);

        if (shouldStop())
            return 0;
    }

    // Output is gathered in scratch memory and copied only at the end, so a stretch stopped midway
    // leaves the output buffer untouched. The reserve of the expected length plus 1024 frames
    // limits regrowth.
    stretchScratch.resize ((size_t) channels);

    for (auto& channel : stretchScratch)
    {
        channel.clear();
        channel.reserve ((size_t) (numIn * ratio) + 1024);
    }

    size_t produced = 0;

    // Empties the stretcher after each block. A non-positive available() covers both nothing ready
    // yet and everything delivered, so it ends the loop either way.
    auto drain = [&]
    {
        for (;;)
        {
            const int available = stretcher->available();

            if (available <= 0)
                return;

            float* out[2] = {};

            for (int ch = 0; ch < channels; ++ch)
            {
                stretchScratch[(size_t) ch].resize (produced + (size_t) available);
                out[ch] = stretchScratch[(size_t) ch].data() + produced;
            }

            // Advances by the frames really delivered, which keeps produced correct even if fewer
            // arrive than were announced.
            produced += stretcher->retrieve (out, (size_t) available);
        }
    };

    for (int pos = 0; pos < numIn; pos += maxBlock)
    {
        const int n = juce::jmin (maxBlock, numIn - pos);

        for (int ch = 0; ch < channels; ++ch)
            in[ch] = input.getReadPointer (ch, inStart + pos);

        stretcher->process (in, (size_t) n, pos + n >= numIn);
        drain();

        if (shouldStop())
            return 0;
    }

    drain();

    int n = (int) produced;

    if (n <= 0)
        return 0;

    if (resizeOutput)
    {
        if (output.getNumSamples() != n || output.getNumChannels() != channels)
            output.setSize (channels, n, false, false, false);

        // A resized output is filled from its first frame; the caller's outStart and outLength
        // play no part.
        outStart = 0;
    }
    else
    {
        outStart = juce::jlimit (0, output.getNumSamples(), outStart);
        outLength = juce::jlimit (0, output.getNumSamples() - outStart, outLength);
        // A result longer than its slot is cut here, so a slice cannot spill into the next one; a
        // shorter one is followed by silence below.
        n = juce::jmin (n, outLength);
    }

    for (int ch = 0; ch < output.getNumChannels(); ++ch)
    {
        // An output with more channels than the stretch repeats the last stretched channel, so a
        // mono input fills both sides of a stereo output.
        const auto& from = stretchScratch[(size_t) juce::jmin (ch, channels - 1)];
        output.copyFrom (ch, outStart, from.data(), n);

        if (! resizeOutput && n < outLength)
            output.clear (ch, outStart + n, outLength - n);
    }

    return n;
}

void BufferProcessor::stretchWhole (const BufferProcessingSettings& s)
{
    if (destination == nullptr)
        return;

    // A stopped or empty stretch returns 0 and does not mark the destination as valid.
    if (timeStretch (s, *source, 0, source->getNumSamples(), *destination, 0, 0, true) > 0)
        stretchedValid = true;
}

void BufferProcessor::sliceWiseStretch (const BufferProcessingSettings& s)
{
    // Nothing plays the stretched buffer while stretching is off; it is rebuilt when switched on.
    if (destination == nullptr || ! s.stretchOn)
        return;

    const double ratio = juce::jlimit (0.25, 4.0, s.stretchRatio);
    const int length = source->getNumSamples();
    const int channels = juce::jmin (2, source->getNumChannels());
    // Rounded to the nearest frame: 1001 frames at ratio 1.5 give 1501.5, plus 0.5, so 1502.
    const int stretchedLength = (int) (length * ratio + 0.5);

    if (destination->getNumChannels() != channels || destination->getNumSamples() != stretchedLength)
        destination->setSize (channels, stretchedLength, false, false, false);

    destination->clear();   // slices that yield nothing stay silent

    for (size_t k = 0; k + 1 < resultMarkers.size(); ++k)
    {
        if (shouldStop())
            return;

        const int start = juce::jlimit (0, length, (int) (resultMarkers[k] * sampleRate));
        const int end = juce::jlimit (start, length, (int) (resultMarkers[k + 1] * sampleRate));
        // A slice's end and the next slice's start come from the same marker and the same formula,
        // so neighbours meet exactly. At ratio 1.5, source frames 1001 to 2001 go to 1501 to 3001,
        // and the next slice starts at 3001.
        const int outStart = juce::jlimit (0, stretchedLength, (int) (ratio * start));
        const int outEnd = juce::jlimit (outStart, stretchedLength, (int) (ratio * end));

        if (end > start && outEnd > outStart)
            timeStretch (s, *source, start, end - start, *destination, outStart, outEnd - outStart, false);
    }
}

//==============================================================================================
float BufferProcessor::gridFactor (int beatLengthIndex) noexcept
{
    switch (beatLengthIndex)
    {
        case 0:  return 2.0f;
        case 2:  return 0.5f;
        case 3:  return 0.25f;
        case 4:  return 0.125f;
        // Index 1 and values outside the table mean one beat.
        default: return 1.0f;
    }
}

// Places a marker on each grid step and closes with the length. At 120 BPM and index 1 a step is
// 0.5 s, so 2 seconds give 0, 0.5, 1, 1.5 and 2. Without a positive tempo the result is just 0 and
// the length.
std::vector<double> BufferProcessor::gridMarkers (double lengthSeconds, float bpm, int beatLengthIndex)
{
    std::vector<double> markers;
    lengthSeconds = juce::jmax (0.0, lengthSeconds);

    if (bpm > 0.0f)
    {
        const float beat = 60.0f / bpm * gridFactor (beatLengthIndex);
        const double count = lengthSeconds / beat;

        for (int i = 0; i < count; ++i)
        {
            const float position = (float) i * beat;

            // Positions are floats, so rounding can put the last step on or past the end even
            // though i is below count; it would then clash with the closing marker.
            if (position >= lengthSeconds && i > 0)
                break;

            markers.push_back ((double) position);
        }
    }

    if (markers.empty())
        markers.push_back (0.0);

    markers.push_back (lengthSeconds);
    return markers;
}

void BufferProcessor::detectSlices (const BufferProcessingSettings& s)
{
    // Cleared before any early return, so a missing source or an unknown slicer mode leaves no
    // markers from an earlier run.
    resultMarkers.clear();

    if (source == nullptr)
        return;

    const int n = source->getNumSamples();
    const double lengthSeconds = n / sampleRate;

    if (s.slicerMode == 1)
    {
        // Grid markers need no audio analysis and already include both end points, so they bypass
        // finishMarkers().
        resultMarkers = gridMarkers (lengthSeconds, s.bpm, s.beatLengthIndex);
        return;
    }

    if (s.slicerMode != 0)
        return;

    // Too short for one analysis chunk: the whole loop is one slice.
    if (n < chunkSize || source->getNumChannels() == 0)
    {
        finishMarkers (lengthSeconds, s.minLength);
        return;
    }

    // The analysis's own arrays come with its first run: most samples (a kit's layers) are
    // never sliced.
    if (onsetAnalyser == nullptr)
        onsetAnalyser = std::make_unique<SpectralOnsetAnalyser> (hop, sampleRate, SpectralOnsetAnalyser::hann);
    onsetAnalyser->setSampleRate (sampleRate);
    chunkBuffer.setSize (1, chunkSize, false, false, true);

    // The values carried from chunk to chunk start over, so an earlier loop does not influence the
    // first onsets of this one.
    std::fill (frame.begin(), frame.end(), 0.0f);
    frameFill = 0;
    prevHfc = 0.0f;
    prevRms = 0.0f;
    lastOnsetSample = 0;
    // Starting one minimum length before zero lets an onset at time 0 pass the spacing test.
    lastOnsetTime = -s.minLength;

    const float* signal = source->getReadPointer (0);

    if (source->getNumChannels() >= 2)
    {
        monoBuffer.setSize (1, n, false, false, true);
        auto* mono = monoBuffer.getWritePointer (0);
        const auto* left = source->getReadPointer (0);
        const auto* right = source->getReadPointer (1);

        // Averaging the two sides keeps the mix within the range of the inputs; channels beyond
        // the second are ignored.
        for (int i = 0; i < n; ++i)
            mono[i] = 0.5f * left[i] + 0.5f * right[i];

        signal = mono;
    }

    const float limitValue = s.threshold * 10.0f;

    for (int chunkStart = 0; chunkStart < n; chunkStart += chunkSize)
    {
        if (shouldStop())
            return;

        const float* chunk = signal + chunkStart;

        // The last chunk is padded with silence to full size. With 1200 samples, the third chunk
        // starts at 1024 and holds 176 samples followed by 336 zeros.
        if (n - chunkStart < chunkSize)
        {
            chunkBuffer.clear();
            chunkBuffer.copyFrom (0, 0, signal + chunkStart, n - chunkStart);
            chunk = chunkBuffer.getReadPointer (0);
        }

        detectOnsets (signal, n, chunk, chunkSize, chunkStart, limitValue, s.minLength);
    }

    finishMarkers (lengthSeconds, s.minLength);
}

// Looks for one onset in a chunk in two stages: the chunk's RMS must exceed 1.5 times that of the
// previous chunk, then the first suitable hop with strong, growing high-frequency content gives
// the place. The marker is moved to a nearby zero crossing to avoid a click at the cut.
void BufferProcessor::detectOnsets (const float* signal, int signalLength, const float* chunk, int size,
                                    int chunkStart, float limitValue, float minLength)
{
    double sumOfSquares = 0.0;

    for (int i = 0; i < size; ++i)
        sumOfSquares += (double) chunk[i] * chunk[i];

    const auto rms = (float) std::sqrt (sumOfSquares / size);
    // In the first chunk prevRms is 0, so any sound counts as a rise and a loop that starts with a
    // hit can be detected.
    bool rising = rms > prevRms * 1.5f;
    const int frameLength = (int) frame.size();

    for (int h = 0; h < size / hop; ++h)
    {
        // With the hop equal to the frame length every hop replaces the whole frame.
        std::move (frame.begin() + hop, frame.end(), frame.begin());
        std::copy (chunk + h * hop, chunk + (h + 1) * hop, frame.end() - hop);
        frameFill += hop;

        if (frameFill < frameLength)
            continue;

        frameFill = frameLength;
        onsetAnalyser->analyseFrame (frame);
        const float m = onsetAnalyser->highFrequencyContent();

        // The comparison with the previous hop rejects a high-frequency level that is merely
        // staying up or fading.
        if (rising && m > limitValue && m > prevHfc)
        {
            const int hopStart = chunkStart + h * hop;
            // The search starts a quarter hop early, since the attack can begin just before the
            // hop that reveals it. It starts at 1 or later because the loop reads signal[k - 1].
            // For a hop at 1024 the search covers 992 to 1150.
            int t = juce::jmax (1, hopStart - hop / 4);

            // The zero-crossing search covers the hop that holds the onset, so a hit anywhere in
            // the chunk is found (not only in its first two hops).
            const int limit = juce::jmin (hopStart + hop, signalLength);

            // True only in the padded tail, past the real samples. With 1200 samples, the hop at
            // 1280 gives t = 1248 and limit = 1200. Later hops lie even further out, so the chunk
            // ends here.
            if (t >= limit)
            {
                prevRms = rms;
                return;
            }

            if (t < limit - 1)
            {
                int quietest = t;
                float quietestMagnitude = std::abs (signal[t]);
                int crossing = -1;

                for (int k = t; k <= limit - 2; ++k)
                {
                    if ((signal[k - 1] > 0.0f && signal[k] <= 0.0f) || (signal[k - 1] < 0.0f && signal[k] >= 0.0f))
                    {
                        crossing = k;
                        break;
                    }

                    if (std::abs (signal[k]) < quietestMagnitude)
                    {
                        quietestMagnitude = std::abs (signal[k]);
                        quietest = k;
                    }
                }

                // The first sign change wins; without one, the sample nearest to zero is the least
                // audible place to cut.
                t = crossing >= 0 ? crossing : quietest;
            }

            const auto time = (float) ((double) juce::jmax (t, lastOnsetSample) / sampleRate);

            // An onset too close to the last one is dropped, but rising stays set, so a later hop
            // in this chunk may still be accepted.
            if (time - minLength >= lastOnsetTime)
            {
                lastOnsetSample = juce::jmin (t, chunkStart);
                resultMarkers.push_back ((double) time);
                lastOnsetTime = time;
                rising = false;   // at most one onset per chunk
            }
        }

        // Updated whether or not an onset was accepted, and across chunk borders, so the next hop
        // is compared with its direct predecessor.
        prevHfc = m;
    }

    prevRms = rms;
}

// With a length of 2 s and a minimum of 0.06 s, onsets at 0.03, 0.5 and 1.2 become 0, 0.5, 1.2 and
// 2. Without onsets the list is 0 and the length, which is one slice.
void BufferProcessor::finishMarkers (double lengthSeconds, float minLength)
{
    // Every slice list starts at 0 and ends at the loop length, ascending, inside the loop. An
    // onset closer to the start than the minimum slice length becomes the start itself.
    std::vector<double> markers { 0.0 };

    for (auto m : resultMarkers)
    {
        if (m <= markers.back() || m >= lengthSeconds)
            continue;

        // Applies only while the start is the sole marker; spacing between later onsets was
        // already checked in detectOnsets(). The final slice may still be shorter than the
        // minimum.
        if (markers.size() == 1 && m < minLength)
            continue;

        markers.push_back (m);
    }

    markers.push_back (juce::jmax (0.0, lengthSeconds));
    resultMarkers.swap (markers);
}

//==============================================================================================
juce::Range<int> BufferProcessor::playedRangeToSourceFrames (double startSeconds, double endSeconds, double rate,
                                                             bool stretchOn, double stretchRatio, int sourceLength) noexcept
{
    // Played time is divided by the stretch ratio to get source time. At ratio 2 and 44100 Hz, 1
    // to 2 s played is 0.5 to 1 s of source, or frames 22050 to 44100.
    const double q = stretchOn && stretchRatio > 0.0 ? stretchRatio : 1.0;
    const int length = juce::jmax (0, sourceLength);
    auto toFrame = [&] (double seconds)
    {
        const double frame = seconds / q * rate;
        // Limited while still a double, because converting an out-of-range value to int is
        // undefined. Non-finite results become frame 0.
        return std::isfinite (frame) ? (int) juce::jlimit (0.0, (double) length, frame) : 0;
    };

    const int last = toFrame (endSeconds);
    // A start beyond the end is pulled back to it, giving an empty range.
    return { juce::jmin (toFrame (startSeconds), last), last };
}

juce::Range<int> BufferProcessor::sourceFramesToFileFrames (juce::Range<int> frames, bool reversed,
                                                            int sourceLength, int sourceStartInFile) noexcept
{
    frames = frames.getIntersectionWith ({ 0, juce::jmax (0, sourceLength) });

    if (! reversed)
        return frames + sourceStartInFile;

    // Reversal mirrors the range, so its end becomes the start in the file. For 1000 source frames
    // starting at file frame 200, frames 100 to 300 map to 900 to 1100; unreversed they map to 300
    // to 500.
    return { sourceStartInFile + sourceLength - frames.getEnd(), sourceStartInFile + sourceLength - frames.getStart() };
}
