// Cost of a pad's effect chain with every section on, per sample (items = samples).
#include "pads/EffectChain.h"
#include "tests/pads/EffectTestSignals.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr int blockSize = 512;
    constexpr double sampleRate = 48000.0;

    // Runs the chain over the same block of noise every iteration (items = samples).
    void runChain (benchmark::State& state, EffectChain& chain, const EffectChainSettings& settings,
                   PadFilterModulation* modulation)
    {
        juce::AudioBuffer<float> source (2, blockSize), buffer (2, blockSize);
        juce::Random random (1);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                source.setSample (ch, i, random.nextFloat() * 1.6f - 0.8f);

        for (auto _ : state)
        {
            buffer.makeCopyOf (source, true);
            chain.process (buffer, false, false, settings, modulation);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
    }

    // args: filter mode (0..11), filter envelope on (0/1)
    void padChainEverySectionOn (benchmark::State& state)
    {
        const auto filterMode = (int) state.range (0);
        const bool envelopeOn = state.range (1) != 0;

        EffectChain chain (EffectChain::Owner::pad);
        chain.prepare ({ sampleRate, (juce::uint32) blockSize, 2 }, filterMode);

        const auto settings = effect_test::everySectionOn (filterMode);
        std::atomic<bool> noteOn { true }, noteOff { false };
        PadFilterModulation modulation;
        modulation.filterEnvOn = envelopeOn;
        modulation.filterEnvAmount = 0.5f;
        modulation.filterAttack = 0.01f;
        modulation.filterHold = 15.0f;
        modulation.noteOnSignal = &noteOn;
        modulation.noteOffSignal = &noteOff;

        runChain (state, chain, settings, &modulation);
    }
}

namespace
{
    // One section alone (0 distortion, 1 filter, 2 compressor, 3 transient shaper).
    void padChainOneSection (benchmark::State& state)
    {
        auto settings = effect_test::everySectionOn (1);
        const auto section = state.range (0);
        settings.distortionOn = section == 0;
        settings.filterOn = section == 1;
        settings.compOn = section == 2;
        settings.transientOn = section == 3;

        EffectChain chain (EffectChain::Owner::pad);
        chain.prepare ({ sampleRate, (juce::uint32) blockSize, 2 }, settings.filterMode);

        runChain (state, chain, settings, nullptr);
    }
}

BENCHMARK (padChainOneSection)->ArgName ("section")->DenseRange (0, 3);

BENCHMARK (padChainEverySectionOn)
    ->ArgNames ({ "filterMode", "envelope" })
    ->Args ({ 1, 0 })     // Analog LP 24, block path
    ->Args ({ 1, 1 })     // Analog LP 24, per-sample cutoff from the envelope
    ->Args ({ 7, 0 })     // Ladder LP 24, block path
    ->Args ({ 7, 1 });    // Ladder LP 24, per-sample cutoff from the envelope
