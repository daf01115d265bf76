// A step sequencer on its own for tests: its trees, 64 step-value records, a test play head
// and a block runner that collects the produced note events at absolute sample positions.
#pragma once

#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "midi/SequencerProcessor.h"
#include "support/TestPlayHead.h"

// `time` counts samples from the harness's first block, not from the block the event came in.
struct SeqEvent
{
    juce::int64 time;
    int note, velocity;
    bool on;
};

struct SequencerHarness
{
    explicit SequencerHarness (bool standalone = false)
    {
        // Gives the tree an edit velocity before the processor is built, so the property exists
        // from the start.
        appState.setProperty ("SeqLastEditVelocity", 100, nullptr);
        seq = std::make_unique<SequencerProcessor> (appState, prefTree, stepValues, standalone);
        input.ensureSize (8192);
        block.ensureSize (8192);
    }

    void prepare (double rate, int size)
    {
        sampleRate = rate;
        blockSize = size;
        seq->prepareToPlay (rate, size);
    }

    void setParameter (const juce::String& id, float plain)
    {
        auto* p = seq->getSequencerApvts().getParameter (id);
        // In a helper ASSERT_NE leaves only the helper: an unknown id marks the test as failed,
        // but the lines after the call still run.
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    void setSpeedMod (int mod) { seq->getSequencerTree().setProperty ("SeqSpeedMod", mod, nullptr); }

    // The working copy of the patterns. Changes made through it reach the play copy with the next
    // commit().
    PatternBankData& edit() { return seq->getPatternStore().getEditCopy(); }

    void hit (int row, int step, int velocity = 100, int pattern = 0)
    {
        PatternStore::setVelocity (edit(), row, step, velocity, pattern);
    }

    void commit() { seq->commitPatternEdit (false, -1); }

    // Only sets up the play head; the processor learns of the start in the next runBlock(). `ppq`
    // counts quarter notes, so 1.0 is step 4 at speed 1.
    void startHost (double bpm, int numerator = 4, int denominator = 4, double ppq = 0.0)
    {
        head.setTempo (bpm);
        head.setTimeSignature (numerator, denominator);
        head.setPpqPosition (ppq);
        head.setPlaying (true);
    }

    // One block: `input` (then cleared) goes in, the result is collected.
    void runBlock (int numSamples)
    {
        audio.setSize (1, numSamples, false, false, true);
        block.clear();
        // process() writes its output into the same buffer, so the input is copied into `block`
        // and can be cleared for the next call.
        for (const auto m : input)
            block.addEvent (m.data, m.numBytes, m.samplePosition);
        input.clear();

        seq->process (audio, block, useHead ? &head : nullptr);

        for (const auto m : block)
        {
            const auto msg = m.getMessage();
            // JUCE does not take a note-on with velocity 0 as a note-on, so such an event is
            // stored as a note-off.
            if (msg.isNoteOnOrOff())
                events.push_back ({ clock + m.samplePosition, msg.getNoteNumber(), msg.getVelocity(), msg.isNoteOn() });
        }

        lastBlock = block;
        // Head and clock move on after process(), so the block sees its own start position. The
        // clock also runs while the head is stopped, so the two can drift apart.
        if (head.position.getIsPlaying())
            head.advance (numSamples, sampleRate);
        clock += numSamples;
    }

    void runSamples (juce::int64 total)
    {
        const auto end = clock + total;
        // The last block is cut to fit: 27562 samples at 512 are 53 full blocks and one of 426.
        while (clock < end)
            runBlock ((int) juce::jmin<juce::int64> (blockSize, end - clock));
    }

    // Results stay in time order, since blocks are collected one after the other and a MidiBuffer
    // is sorted by sample position.
    std::vector<SeqEvent> ons (int note) const
    {
        std::vector<SeqEvent> result;
        for (const auto& e : events)
            if (e.on && e.note == note)
                result.push_back (e);
        return result;
    }

    std::vector<SeqEvent> offs (int note) const
    {
        std::vector<SeqEvent> result;
        for (const auto& e : events)
            if (! e.on && e.note == note)
                result.push_back (e);
        return result;
    }

    juce::ValueTree appState { "AppState" }, prefTree { "PrefTree" };
    PadStepValues stepValues[64];
    // Declared after the trees and step values handed to it, so it is destroyed before them.
    std::unique_ptr<SequencerProcessor> seq;
    TestPlayHead head;
    bool useHead = true;
    double sampleRate = 44100.0;
    int blockSize = 512;
    juce::int64 clock = 0;
    juce::AudioBuffer<float> audio { 1, 8192 };
    juce::MidiBuffer input, block, lastBlock;
    std::vector<SeqEvent> events;
};
