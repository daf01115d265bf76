// Turnaround of a layer's sample jobs on a 10 s stereo sample: from the change on the layer
// page to the new audio playing (copy, background job, hand-over, waveform), reported as
// "xRealTime": seconds of sample re-processed per second of waiting.
#include "core/StateIds.h"
#include "layers/LayerProcessor.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr double sampleSeconds = 10.0;

    // Makes the sound in memory, so no decoding enters the figures. The rate, channel count and
    // both lengths are set by hand and must agree with the buffer: 44100 x 10 = 441000 samples.
    std::unique_ptr<LoadedSound> makeSound()
    {
        const int length = (int) (sampleRate * sampleSeconds);
        auto sound = std::make_unique<LoadedSound>();
        sound->sampleRate = sampleRate;
        sound->numChannels = 2;
        sound->lengthInSamples = length;
        sound->lengthInSeconds = sampleSeconds;
        sound->audio = std::make_unique<juce::AudioBuffer<float>> (2, length);
        sound->processedAudio = std::make_unique<juce::AudioBuffer<float>>();

        for (int i = 0; i < length; ++i)
        {
            const double t = i / sampleRate;
            // The time restarts every half second, giving 20 thumps in the sample. Each has
            // decayed by a factor of e^-10 when the next begins, so the audio has clear attacks
            // and near-silent gaps.
            const double beat = std::fmod (t, 0.5);
            const auto thump = (float) (std::sin (juce::MathConstants<double>::twoPi * 80.0 * beat) * std::exp (-beat * 20.0));
            sound->audio->setSample (0, i, 0.6f * thump);
            // The right channel adds a steady 440 Hz tone, so the two channels are not scaled
            // copies of each other.
            sound->audio->setSample (1, i, 0.5f * thump + 0.1f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * t));
        }

        // The peak has to be taken after the buffer is filled, since it is read from the audio
        // itself.
        sound->peak = LoadedSound::bufferPeak (*sound->audio);
        return sound;
    }

    // The state tree is declared before the layer because the layer's constructor takes it. The
    // constructor loads the sound and waits, so a benchmark starts with no job of the load still
    // running.
    struct Layer
    {
        juce::ValueTree appState { StateIds::AppState };
        std::unique_ptr<LayerProcessor> layer = std::make_unique<LayerProcessor> (appState);

        Layer()
        {
            layer->prepareToPlay (sampleRate, 512);
            layer->loadFromLoadedSound (makeSound(), {}, 36, 127, {});
            waitUntilIdle();
        }

        // Dispatches messages while it waits, as the hand-over needs the message thread. The
        // benchmarks therefore create the JUCE initialiser before the rig, which also means that
        // the rig is destroyed first.
        void waitUntilIdle()
        {
            while (layer->isBusy())
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }

        // Takes the value in the parameter's own units and converts it to the 0 to 1 range that
        // the setter expects. The id must name an existing parameter.
        void set (const juce::String& id, float plainValue)
        {
            auto* parameter = layer->getParameters().getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
        }
    };

    void report (benchmark::State& state)
    {
        // As a rate, the counter is divided by the elapsed time: 20 rounds in 2 seconds give 20 x
        // 10 / 2 = 100.
        state.counters["xRealTime"] = benchmark::Counter (sampleSeconds * (double) state.iterations(),
                                                          benchmark::Counter::kIsRate);
    }
}

static void BM_LayerNormalise (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Layer rig;
    int type = 1;

    for (auto _ : state)
    {
        rig.layer->getStateTree (false).setProperty (StateIds::NormalizeType, type, nullptr);
        rig.waitUntilIdle();
        // Runs through 1, 2, 3 and back to 1. A ValueTree reports nothing when a property is set
        // to the value it already has, so each round needs a different type to start a job.
        type = type % 3 + 1;
    }

    report (state);
}
// The work happens on another thread while this one waits, so wall-clock time is needed; this
// thread's CPU time would leave the job out.
BENCHMARK (BM_LayerNormalise)->Unit (benchmark::kMillisecond)->UseRealTime();

static void BM_LayerReverse (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Layer rig;
    bool reversed = false;

    for (auto _ : state)
    {
        reversed = ! reversed;
        rig.set ("IsReverse", reversed ? 1.0f : 0.0f);
        rig.waitUntilIdle();
    }

    report (state);
}
BENCHMARK (BM_LayerReverse)->Unit (benchmark::kMillisecond)->UseRealTime();

static void BM_LayerStretch (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Layer rig;
    // Stretching is switched on and its job finished before the loop, so only changes of the ratio
    // are timed.
    rig.set ("StretchIsOn", 1.0f);
    rig.waitUntilIdle();
    bool longer = false;

    for (auto _ : state)
    {
        longer = ! longer;
        // Alternates between a longer and a shorter result. The ratios are reciprocals (1.25 x 0.8
        // = 1), and no round repeats the one before.
        rig.set ("StretchRatio", longer ? 1.25f : 0.8f);
        rig.waitUntilIdle();
    }

    report (state);
}
BENCHMARK (BM_LayerStretch)->Unit (benchmark::kMillisecond)->UseRealTime();
