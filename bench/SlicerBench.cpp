// Speed of the slicer's analysis of a 30 s stereo drum loop, reported as "xRealTime": seconds
// of loop analysed per second of work.
#include "slicer/BufferProcessor.h"
#include "slicer/BpmEstimator.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr double loopSeconds = 30.0;

    // Kick-like thumps on the beats and bright hats on the off-beats at 120 BPM, over a little noise.
    juce::AudioBuffer<float> makeDrumLoop()
    {
        const int length = (int) (loopSeconds * sampleRate);
        juce::AudioBuffer<float> loop (2, length);
        // The fixed seed makes the loop identical in every run, so slice counts and timings can be
        // compared.
        juce::Random random (42);

        for (int i = 0; i < length; ++i)
        {
            const double t = i / sampleRate;
            // Seconds since the last beat; at 120 BPM a beat lasts 0.5 s.
            const double beatPhase = std::fmod (t, 0.5);
            // Seconds since the last off-beat. The 0.25 s shift makes it zero at t = 0.25, 0.75
            // and so on, halfway between beats.
            const double offPhase = std::fmod (t + 0.25, 0.5);
            // The exponential sets the length of the thump: 0.1 s after the beat it is down to
            // about 5 %. The hat below, with a factor of 200, is that quiet after 0.015 s.
            const double kick = std::sin (juce::MathConstants<double>::twoPi * 60.0 * beatPhase) * std::exp (-beatPhase * 30.0);
            const double hat = (random.nextFloat() * 2.0f - 1.0f) * std::exp (-offPhase * 200.0) * 0.4;
            const auto noise = (random.nextFloat() * 2.0f - 1.0f) * 0.001f;
            loop.setSample (0, i, (float) (0.7 * kick + hat) + noise);
            // The hat has the opposite sign here, so the channels differ and adding them would
            // cancel it, leaving only kick and noise.
            loop.setSample (1, i, (float) (0.7 * kick - hat) + noise);
        }

        return loop;
    }

    // Made on the first call and kept for the run. Callers share one buffer through the reference,
    // so code that wants its own must copy it.
    juce::AudioBuffer<float>& drumLoop()
    {
        static auto loop = makeDrumLoop();
        return loop;
    }

    // Seconds of audio handled divided by elapsed time: at 10 ms per pass the 30 s loop reports
    // 3000.
    void reportRealTime (benchmark::State& state)
    {
        state.counters["xRealTime"] = benchmark::Counter (loopSeconds * (double) state.iterations(), benchmark::Counter::kIsRate);
    }
}

static void BM_TransientSlicing (benchmark::State& state)
{
    BufferProcessor processor;
    processor.setBuffers (&drumLoop(), nullptr);
    processor.setSampleRate (sampleRate);
    BufferProcessingSettings settings;

    for (auto _ : state)
    {
        processor.detectSlices (settings);
        benchmark::DoNotOptimize (processor.getResultMarkers().data());
    }

    // Markers enclose the slices, so 61 markers mean 60 slices. The cast comes before the
    // subtraction, so an empty list would give -1 and not a huge unsigned number.
    state.counters["slices"] = (double) processor.getResultMarkers().size() - 1;
    reportRealTime (state);
}
BENCHMARK (BM_TransientSlicing)->Unit (benchmark::kMillisecond);

static void BM_GridSlicing (benchmark::State& state)
{
    BufferProcessor processor;
    processor.setBuffers (&drumLoop(), nullptr);
    processor.setSampleRate (sampleRate);
    BufferProcessingSettings settings;
    settings.slicerMode = 1;
    settings.beatLengthIndex = 4;

    for (auto _ : state)
    {
        processor.detectSlices (settings);
        benchmark::DoNotOptimize (processor.getResultMarkers().data());
    }

    reportRealTime (state);
}
BENCHMARK (BM_GridSlicing)->Unit (benchmark::kMicrosecond);

static void BM_TempoEstimate (benchmark::State& state)
{
    for (auto _ : state)
    {
        // A new estimator for each pass, so its construction is timed too and no state carries
        // over. It is given the left channel only.
        BpmEstimator estimator ((float) sampleRate);
        benchmark::DoNotOptimize (estimator.estimate (drumLoop().getReadPointer (0), drumLoop().getNumSamples()));
    }

    reportRealTime (state);
}
BENCHMARK (BM_TempoEstimate)->Unit (benchmark::kMillisecond);

// The whole slicer job with stretching on: transient slicing, then every slice stretched by 1.25.
static void BM_SliceAnalysisWithStretch (benchmark::State& state)
{
    // auto drops the reference, so this is a full copy and the job is not given the shared loop.
    // Both buffers are declared before the processor that holds their addresses and so outlive it.
    auto source = drumLoop();
    juce::AudioBuffer<float> stretched;
    BufferProcessor processor;
    processor.setBuffers (&source, &stretched);
    processor.setSampleRate (sampleRate);
    BufferProcessingSettings settings;
    settings.stretchOn = true;
    settings.stretchRatio = 1.25;

    for (auto _ : state)
        processor.requestJob (bufferJobSliceAnalysis, settings, false);

    reportRealTime (state);
}
// Two passes are fixed here, so the library does not choose the count by time.
BENCHMARK (BM_SliceAnalysisWithStretch)->Unit (benchmark::kMillisecond)->Iterations (2);
