// Cost of the step sequencer's audio block with all 64 rows playing all 64 steps (repeats,
// probability and humanisation on, so every step takes random draws and fills the note
// table), plus the pattern commit and the indexed random draws it relies on.
#include "midi/SequencerProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    constexpr double sampleRate = 48000.0;

    // The benchmark writes position directly before each block, and the sequencer is handed a copy
    // of it through getPosition.
    struct BenchPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return position; }
        PositionInfo position;
    };

    // juceInit comes first so that JUCE is running before the trees and the sequencer are built,
    // and is shut down after they are gone. The sequencer is last because it is constructed from
    // the members above it.
    struct Rig
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        juce::ValueTree appState { "AppState" }, prefTree { "PrefTree" };
        PadStepValues stepValues[64];
        SequencerProcessor sequencer { appState, prefTree, stepValues, false };

        Rig()
        {
            // All steps are written to the edit copy and published by the single commitPatternEdit
            // call after the loops, not one by one.
            auto& edit = sequencer.getPatternStore().getEditCopy();
            PatternStore::setPatternLength (edit, 0, 64);

            for (int r = 0; r < 64; ++r)
            {
                for (int s = 0; s < 64; ++s)
                {
                    PatternStore::setVelocity (edit, r, s, 100, 0);
                    PatternStore::setRepeats (edit, r, s, (r % 4) - 2, 0);   // -2 .. 1: notes inside the step or long notes
                    PatternStore::setProbability (edit, r, s, 80, 0);
                    // Spreads the rows over the pan range from -32 for row 0 to 31 for row 63.
                    PatternStore::setPan (edit, r, s, r - 32, 0);
                }
            }

            sequencer.commitPatternEdit (true, -1);
            for (auto id : { "SeqShuffle", "SeqPositionHuman", "SeqVelocityHuman" })
            {
                auto* p = sequencer.getSequencerApvts().getParameter (id);
                p->setValueNotifyingHost (p->convertTo0to1 (0.3f));
            }
            sequencer.getSequencerTree().setProperty ("SeqSpeedMod", 4, nullptr);   // 64 steps per bar
        }
    };

    // Built on the first call and then shared by the benchmarks that use the sequencer. Changes
    // persist between them: BM_PatternCommit leaves step 0 of row 0 with another velocity.
    Rig& rig()
    {
        static Rig instance;
        return instance;
    }

    // args: block size
    void BM_SequencerBlockAllRows (benchmark::State& state)
    {
        auto& r = rig();
        const int blockSize = static_cast<int> (state.range (0));
        // Repeated for each run, since the block size differs between arguments while the
        // sequencer is the shared one.
        r.sequencer.prepareToPlay (sampleRate, blockSize);

        BenchPlayHead head;
        head.position.setBpm (174.0);
        head.position.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        head.position.setIsPlaying (true);
        head.position.setPpqPosition (0.0);

        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer midi;
        // Reserves the space up front so that growing the buffer does not enter the timing;
        // clear() in the loop keeps that storage.
        midi.ensureSize (65536);
        double ppq = 0.0;
        // Quarter notes per block: 512 / 48000 * 174 / 60 is about 0.031. With 64 steps in a 4/4
        // bar a step lasts 0.0625, so a block of 512 spans about half a step and one of 4096
        // nearly four.
        const double ppqPerBlock = blockSize / sampleRate * 174.0 / 60.0;

        for (auto _ : state)
        {
            midi.clear();
            head.position.setPpqPosition (ppq);
            r.sequencer.process (audio, midi, &head);
            benchmark::DoNotOptimize (midi.getNumEvents());
            // The position only moves forward, so the sequencer sees continuous playback without
            // jumps.
            ppq += ppqPerBlock;
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
        state.counters["blocks_per_s"] = benchmark::Counter (static_cast<double> (state.iterations()), benchmark::Counter::kIsRate);
    }
    BENCHMARK (BM_SequencerBlockAllRows)->Arg (64)->Arg (512)->Arg (4096);

    void BM_PatternCommit (benchmark::State& state)
    {
        auto& r = rig();
        auto& store = r.sequencer.getPatternStore();
        int v = 1;

        for (auto _ : state)
        {
            // Keeps the velocity in 1 to 127 and different from the one before: v = 126 gives 127,
            // v = 127 gives 1. Every commit therefore carries a real change.
            PatternStore::setVelocity (store.getEditCopy(), 0, 0, v++ % 127 + 1, 0);
            store.commit();
        }
    }
    BENCHMARK (BM_PatternCommit);

    // args: 1 = rising indices (the scheduler's pattern), 0 = indices far apart
    void BM_RandomDraw (benchmark::State& state)
    {
        SeqRandomStream stream;
        stream.rebuild (0x5eedu);
        const bool rising = state.range (0) != 0;
        std::int64_t index = 0;

        for (auto _ : state)
        {
            benchmark::DoNotOptimize (stream.at (index, 100));
            // The far-apart case scatters the index over 0 to 6006999: 0, then 104729, then
            // 487680. The product can pass 47 billion, which is why index is 64 bits wide.
            index = rising ? index + 1 : (index * 7919 + 104729) % 6007000;
        }

        state.SetItemsProcessed (state.iterations());
    }
    BENCHMARK (BM_RandomDraw)->Arg (1)->Arg (0);
}
