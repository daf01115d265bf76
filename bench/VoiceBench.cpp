// Cost of layer playback: one voice per output sample with the rate off 1 and the amplitude
// and layer envelopes on (cut filters off); a block with 200 voices sounding across 64 pads;
// and 64 idle layers (nothing sounding), which should cost next to nothing per block.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/PadStepValues.h"
#include "core/StateIds.h"
#include "files/LoadedSound.h"
#include "layers/LayerProcessor.h"

namespace
{
    constexpr double outputRate = 44100.0;
    constexpr int blockSize = 512;

    // A stereo sound of a few seconds at 48 kHz, so that every voice resamples.
    std::unique_ptr<LoadedSound> makeSound (int seconds)
    {
        const int length = seconds * 48000;
        auto sound = std::make_unique<LoadedSound>();
        sound->sampleRate = 48000.0;
        sound->numChannels = 2;
        sound->lengthInSamples = length;
        sound->lengthInSeconds = seconds;
        sound->audio = std::make_unique<juce::AudioBuffer<float>> (2, length);
        // Allocated but empty: the sound starts with no processed audio, yet the pointer is not
        // null.
        sound->processedAudio = std::make_unique<juce::AudioBuffer<float>>();

        for (int i = 0; i < length; ++i)
        {
            // The two channels carry different tones, about 237 Hz here and 359 Hz on the right,
            // so neither is a copy of the other.
            sound->audio->setSample (0, i, 0.5f * (float) std::sin (i * 0.031));
            sound->audio->setSample (1, i, 0.4f * (float) std::sin (i * 0.047));
        }

        return sound;
    }

    // Stands in for the parameters a pad would own. The layer reads them through the binding's
    // pointers, so this object must stay at one address and outlive the layer that uses it.
    struct PadParameters
    {
        // AudioParameterFloat cannot be copied or moved. Returning a braced list builds the object
        // directly in the member being initialised, so this must not become a named local that is
        // returned.
        static juce::AudioParameterFloat value (const char* id, float low, float high, float plain)
        {
            return { juce::ParameterID { id, 1 }, id, juce::NormalisableRange<float> (low, high), plain };
        }

        juce::AudioParameterFloat ampEnvIsOn { value ("AmpEnvIsOn", 0.0f, 1.0f, 1.0f) },
                                  ampAttack { value ("AmpAttack", 0.0f, 10.0f, 0.002f) },
                                  ampHold { value ("AmpHold", 0.0f, 100.0f, 60.0f) },
                                  ampDecay { value ("AmpDecay", 0.0f, 10.0f, 1.0f) },
                                  ampRelease { value ("AmpRelease", 0.0f, 10.0f, 0.1f) },
                                  pitch { value ("Pitch", -48.0f, 48.0f, 0.3f) },
                                  velToAmp { value ("VelToAmp", 0.0f, 1.0f, 0.5f) };
        PadStepValues stepValues;

        // Returns a small set of pointers to this object's members, not values, so a parameter
        // changed later is still reached through it.
        LayerPadBinding binding()
        {
            LayerPadBinding b;
            b.ampEnvIsOn = LiveParameterValue (&ampEnvIsOn); b.ampAttack = LiveParameterValue (&ampAttack);
            b.ampHold = LiveParameterValue (&ampHold);       b.ampDecay = LiveParameterValue (&ampDecay);
            b.ampRelease = LiveParameterValue (&ampRelease); b.pitch = LiveParameterValue (&pitch);
            b.velToAmp = LiveParameterValue (&velToAmp);
            b.stepValues = &stepValues;
            return b;
        }
    };

    // The layers of 64 pads, one layer each, on notes 36..99.
    struct Instrument
    {
        juce::ValueTree appState { StateIds::AppState };
        // Held by unique_ptr so that the parameters keep their addresses when the vector grows.
        // Declared before layers so that the layers, which point into them, are destroyed first.
        std::vector<std::unique_ptr<PadParameters>> pads;
        std::vector<std::unique_ptr<LayerProcessor>> layers;
        juce::AudioBuffer<float> padBuffer { 2, blockSize };
        juce::AudioBuffer<float> output { 2, blockSize };
        juce::MidiBuffer noMidi;

        explicit Instrument (int numPads)
        {
            for (int pad = 0; pad < numPads; ++pad)
            {
                pads.push_back (std::make_unique<PadParameters>());
                auto layer = std::make_unique<LayerProcessor> (appState);
                layer->prepareToPlay (outputRate, blockSize);
                // The note is 36 + pad, the same sum startVoices uses; if one changes, so must the
                // other, or the notes will not reach their layers. pads.back() is the parameter
                // set pushed just above for this same pad.
                layer->loadFromLoadedSound (makeSound (10), {}, 36 + pad, 127, pads.back()->binding());
                layer->getLayerSound()->setFadeEnvelope (0.01f, 0.5f);   // a curved envelope
                layer->getLayerSound()->startSmoothing = 0.0005;
                layer->getLayerSound()->endSmoothing = 0.005;
                // startVoices plays the same note on a pad several times and counts on those
                // voices sounding together.
                layer->getSynth().poly = true;
                layers.push_back (std::move (layer));
            }
        }

        // Starts voices round the pads until total voices sound.
        void startVoices (int total)
        {
            for (int v = 0; v < total; ++v)
            {
                // Goes round the pads in turn: 200 voices over 64 pads gives pads 0 to 7 four
                // voices each and the others three. Each call begins again at pad 0.
                const int pad = v % (int) layers.size();
                layers[(size_t) pad]->getSynth().noteOn (1, 36 + pad, 0.8f);
            }
        }

        // Asks the synths for the current count, which drops as voices end, so callers compare it
        // with their target after a block.
        int activeVoices()
        {
            int count = 0;

            for (auto& layer : layers)
                count += layer->getSynth().getNumActiveVoices();

            return count;
        }

        // One block of every pad: each layer renders into the cleared pad buffer, which is
        // then added to the output, as a pad does.
        void renderBlock()
        {
            output.clear();

            for (auto& layer : layers)
            {
                // One buffer serves all layers in turn, so what the previous layer left must go
                // before the next one renders.
                padBuffer.clear();
                layer->processBlock (padBuffer, noMidi);
                output.addFrom (0, 0, padBuffer, 0, 0, blockSize);
                output.addFrom (1, 0, padBuffer, 1, 0, blockSize);
            }

            // Keeps the compiler from dropping the mixing as unused work.
            benchmark::DoNotOptimize (output.getReadPointer (0));
        }
    };

}


// The yardstick: a bare interpolating stereo mixer (position, linear interpolation, gain).
static void BM_PlainInterpolatingMixer (benchmark::State& state)
{
    const auto sound = makeSound (10);
    juce::AudioBuffer<float> out (2, blockSize);
    const float* left = sound->audio->getReadPointer (0);
    const float* right = sound->audio->getReadPointer (1);
    // Source samples per output sample: 48000 / 44100 is about 1.0884, and 1.0175 is the ratio of
    // 0.3 semitones, the Pitch value in PadParameters. The product, about 1.107, makes the
    // yardstick step at the rate of a benchmarked voice.
    const double rate = 48000.0 / outputRate * 1.0175;
    // Interpolation reads i + 1, so the position has to stay clear of the last sample. With 480000
    // samples end is 479998, i is at most 479997 and i + 1 at most 479998.
    const double end = sound->lengthInSamples - 2.0;
    double position = 0.0;

    for (auto _ : state)
    {
        float* o0 = out.getWritePointer (0);
        float* o1 = out.getWritePointer (1);

        for (int s = 0; s < blockSize; ++s)
        {
            // The cast cuts off the fraction, which is right as a floor because position is never
            // negative; f is then the weight of the next sample.
            const int i = (int) position;
            const float f = (float) (position - i);
            o0[s] += (left[i] + f * (left[i + 1] - left[i])) * 0.7f;
            o1[s] += (right[i] + f * (right[i + 1] - right[i])) * 0.7f;
            position += rate;

            // Starts the sound again from the top, so the loop can run for any number of blocks
            // without reading past the end.
            if (position >= end)
                position = 0.0;
        }

        benchmark::DoNotOptimize (o0);
    }

    // Rate and invert together give time divided by count, in seconds: 1000 blocks of 512 samples
    // in 0.512 ms come out as 1e-9, shown with a nano prefix.
    state.counters["ns_per_voice_sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_PlainInterpolatingMixer)->Unit (benchmark::kNanosecond);

static void BM_OneVoicePerSample (benchmark::State& state)
{
    Instrument instrument (1);
    instrument.startVoices (1);

    for (auto _ : state)
    {
        instrument.renderBlock();

        // The sound is finite: at about 1.107 source samples per output sample its 480000 samples
        // last some 846 blocks. A new note then keeps later blocks from measuring silence. The
        // restart is inside the timing but happens rarely.
        if (instrument.activeVoices() == 0)
            instrument.startVoices (1);
    }

    state.counters["ns_per_voice_sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_OneVoicePerSample)->Unit (benchmark::kNanosecond);

static void BM_TwoHundredVoicesAcross64Pads (benchmark::State& state)
{
    Instrument instrument (64);
    instrument.startVoices (200);
    // Counted after starting instead of taken as 200, so that the top-up target and the divisor
    // below match what really sounds.
    const int voices = instrument.activeVoices();

    for (auto _ : state)
    {
        instrument.renderBlock();

        if (instrument.activeVoices() < voices)
        {
            state.PauseTiming();
            // Replaces only the voices that ended, with the clock stopped: if 190 of 200 remain,
            // 10 notes start on pads 0 to 9. Without this the cost per voice would be divided by
            // voices no longer playing.
            instrument.startVoices (voices - instrument.activeVoices());
            state.ResumeTiming();
        }
    }

    state.counters["voices"] = voices;
    // Multiplying by the voice count turns the block time into a cost per voice and sample,
    // comparable with the one-voice benchmark and the yardstick.
    state.counters["ns_per_voice_sample"] = benchmark::Counter ((double) state.iterations() * blockSize * voices,
                                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_TwoHundredVoicesAcross64Pads)->Unit (benchmark::kMicrosecond);

static void BM_Idle64Layers (benchmark::State& state)
{
    Instrument instrument (64);

    // Only the layers' own share: a silent pad adds nothing to its destination.
    instrument.padBuffer.clear();

    // No voice was ever started, so this times what a layer costs just by being called. It calls
    // processBlock directly, leaving out renderBlock's clearing and adding.
    for (auto _ : state)
        for (auto& layer : instrument.layers)
            layer->processBlock (instrument.padBuffer, instrument.noMidi);

    // The 64 must equal the number of pads given to Instrument above, as each pass calls every
    // layer once.
    state.counters["ns_per_layer_block"] = benchmark::Counter ((double) state.iterations() * 64,
                                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_Idle64Layers)->Unit (benchmark::kMicrosecond);

// The layers' parameter trees need a message manager; it lives for the whole run.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // Initialize takes the library's own options out of argv, so whatever is left is unknown to it
    // and ends the program with 1 before a benchmark runs.
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
