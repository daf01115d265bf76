// Cost of the mixer back end per block (items = samples): every bus with its insert chain, both
// sends as delay and reverb; the delay send alone (it runs per sample); the pad equaliser with
// four bands steady and while its settings glide.
#include "core/DataManager.h"
#include "core/ParameterTreeHost.h"
#include "core/StateIds.h"
#include "layers/EQ4Processor.h"
#include "mixer/MasterSendsManager.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr int blockSize = 512;
    constexpr double sampleRate = 48000.0;

    // A host that supplies only the output buses the mixer is built against; it stays a plain
    // layout, and MixerBenchRig hands it to both the DataManager and the MasterSendsManager.
    class HostLayout final : public ParameterTreeHost
    {
    public:
        HostLayout() : ParameterTreeHost (makeProperties()) {}

        // Static because it runs to produce the argument of the base class constructor, before any
        // HostLayout exists.
        static BusesProperties makeProperties()
        {
            BusesProperties properties;
            // withOutput returns a changed copy rather than altering the object, so the result has
            // to be assigned back. The 16 enabled stereo buses come to 32 output channels.
            for (int i = 0; i < 16; ++i)
                properties = properties.withOutput ("Output " + juce::String (i + 1), juce::AudioChannelSet::stereo(), true);
            return properties;
        }

        const juce::String getName() const override { return "Bench"; }
    };

    // Members are built in declaration order and each leans on earlier ones: data takes layout and
    // appState, mixer takes layout, data.apvts and appState. Keep that order, which also destroys
    // the mixer before what it was given.
    struct MixerBenchRig
    {
        MixerBenchRig()
        {
            mixer.prepareToPlay (sampleRate, blockSize);
            output.setSize (layout.getTotalNumOutputChannels(), blockSize);
            pad.setSize (2, blockSize);
            // A fixed seed gives the same noise on every run, so results stay comparable.
            // nextFloat lies in 0 to 1, so the samples lie between -0.5 and 0.5.
            juce::Random random (7);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    pad.setSample (ch, i, random.nextFloat() - 0.5f);
        }

        // Takes the value in the parameter's own units, such as -18 for a threshold, and
        // normalises it because setValueNotifyingHost expects 0 to 1. An id that is not found is
        // skipped without a message, so a misspelt one would leave its setting at the default and
        // the benchmark would still run.
        void set (const juce::String& id, float value)
        {
            if (auto* parameter = data.apvts.getParameter (id))
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        // Plays one host block in the order clear, fill, process. With feedBuses false the five
        // buses get no audio, but both sends still receive the pad noise.
        void runBlock (bool feedBuses)
        {
            output.clear();
            mixer.clearBuffers();
            if (feedBuses)
            {
                for (int bus = 0; bus < 5; ++bus)
                {
                    auto& buffer = mixer.getBusBuffer (bus);
                    for (int ch = 0; ch < 2; ++ch)
                        buffer.copyFrom (ch, 0, pad, ch, 0, blockSize);
                    // Filling the buffer is not enough by itself: the mixer is also told that this
                    // bus carries audio in the current block, and clearBuffers runs again before
                    // the next one.
                    mixer.markBusUsed (bus);
                }
            }
            mixer.addToSend (0, pad, 0.5f);
            mixer.addToSend (1, pad, 0.5f);
            mixer.process (output, nullptr, 120.0);
        }

        juce::ValueTree appState { StateIds::AppState };
        HostLayout layout;
        DataManager data { layout, appState };
        MasterSendsManager mixer { layout, data.apvts, appState, false };
        juce::AudioBuffer<float> output, pad;
    };

    void BM_MixerEverythingOn (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        MixerBenchRig rig;

        for (int bus = 0; bus < 5; ++bus)
        {
            const juce::String suffix = "Bus" + juce::String (bus);
            // Each id is key plus suffix, so bus 0 gets "DistortionIsOnBus0", "FilterIsOnBus0" and
            // so on.
            for (auto key : { "DistortionIsOn", "FilterIsOn", "CompIsOn", "TransientIsOn" })
                rig.set (key + suffix, 1.0f);
            rig.set ("BitCrusherBits" + suffix, 10.0f);
            rig.set ("CompThreshold" + suffix, -18.0f);
            rig.set ("CompRatio" + suffix, 3.0f);
        }

        rig.set ("SendIsOn0", 1.0f);
        rig.set ("SendIsOn1", 1.0f);
        // The send type and the graph choice are properties of value trees, not parameters, so
        // they bypass set(). Only the second send changes type; the first keeps its default.
        rig.mixer.getSend (1).getSendTree().setProperty (StateIds::SendType, 1, nullptr);
        // The benchmark argument, 0 or 1, goes straight into the property, which gives one run for
        // each setting.
        rig.mixer.getSendsTree().setProperty (StateIds::Graph, (int) state.range (0), nullptr);

        for (auto _ : state)
            rig.runBlock (true);

        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    // Only the first send is switched on. runBlock still adds the pad to the second send's input,
    // but nothing here turns that send on.
    void BM_DelaySendAlone (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        MixerBenchRig rig;
        rig.set ("SendIsOn0", 1.0f);
        rig.set ("DelaySyncIsOn0", 1.0f);

        for (auto _ : state)
            rig.runBlock (false);

        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    void BM_EqualiserFourBands (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        juce::ValueTree appState (StateIds::AppState);
        EQ4Processor eq (appState);
        eq.prepareToPlay (sampleRate, blockSize);

        // The returned pointer is dereferenced unchecked, so the ids "EqActive0" to "EqActive3"
        // must exist.
        for (int band = 0; band < 4; ++band)
            setPlainParameterValue (*eq.getBandParameter ("EqActive" + juce::String (band)), 1.0f);

        const bool gliding = state.range (0) != 0;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::Random random (3);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);

        juce::MidiBuffer midi;
        float gain = 2.0f;

        for (auto _ : state)
        {
            if (gliding)
            {
                // The parameter changes are kept out of the measurement; only the processing that
                // follows from them is timed.
                state.PauseTiming();
                // Flips between two values so that every block meets a new target: 2.0 is not
                // above 2.5 and becomes 3.0, and on the next pass 3.0 becomes 2.0.
                gain = gain > 2.5f ? 2.0f : 3.0f;
                for (int band = 0; band < 4; ++band)
                    setPlainParameterValue (*eq.getBandParameter ("EqGain" + juce::String (band)), gain);
                state.ResumeTiming();
            }

            eq.processIfActive (buffer, midi, false);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
    }
}

BENCHMARK (BM_MixerEverythingOn)->Arg (0)->Arg (1);
BENCHMARK (BM_DelaySendAlone);
BENCHMARK (BM_EqualiserFourBands)->Arg (0)->Arg (1);
