// A layer at rest is skipped in blocks without MIDI: the notes it then receives, from any
// thread and by any route, sound in the same block and at the same sample as in a layer that
// was never at rest, and none is lost while the audio thread renders and skips it.
#include "LayerTestRig.h"
#include "support/RealtimeGuard.h"

#include <thread>

using namespace layertest;

namespace
{
    constexpr int noteLength = 300;   // samples: the voice ends in the second block
    constexpr int noteOffset = 17;    // where a note in the block's MIDI starts

    // A decaying ramp, so a note started a sample early or late or twice differs everywhere.
    std::unique_ptr<LoadedSound> shortSound()
    {
        std::vector<float> left ((size_t) noteLength), right ((size_t) noteLength);
        for (int i = 0; i < noteLength; ++i)
        {
            left[(size_t) i] = 0.9f - 0.002f * (float) i;
            right[(size_t) i] = -0.5f + 0.001f * (float) i;
        }
        return makeSound ({ left, right });
    }

    enum class Route { blockMidi, messageNoteOn, messageDirectTrigger, audioThreadNoteOn, audioThreadNoteOnWhileLocked };

    struct RouteCase { Route route; const char* name; };

    const RouteCase routes[] {
        { Route::blockMidi, "a note in the block's MIDI" },
        { Route::messageNoteOn, "a note-on from the message thread" },
        { Route::messageDirectTrigger, "a direct trigger from the message thread" },
        { Route::audioThreadNoteOn, "a note-on from the audio thread between blocks" },
        { Route::audioThreadNoteOnWhileLocked, "a note-on from the audio thread while the message thread holds the layer" },
    };

    // Delivers the note by its route, then renders numSamples; the MIDI route puts it in the
    // first block at noteOffset.
    juce::AudioBuffer<float> playNote (LayerRig& rig, Route route, int numSamples)
    {
        juce::MidiBuffer firstMidi;

        switch (route)
        {
            case Route::blockMidi:
                firstMidi.addEvent (juce::MidiMessage::noteOn (1, padNote, 1.0f), noteOffset);
                break;
            case Route::messageNoteOn:
                rig.noteOn();
                break;
            case Route::messageDirectTrigger:
                rig.layer->triggerNote (1, padNote, 1.0f);
                break;
            case Route::audioThreadNoteOn:
                std::thread ([&rig] { rig.noteOn(); }).join();
                break;
            case Route::audioThreadNoteOnWhileLocked:
            {
                const juce::ScopedLock held (rig.synth().getSynthLock());
                std::thread ([&rig] { rig.noteOn(); }).join();
                break;
            }
        }

        juce::AudioBuffer<float> result (2, numSamples), block (2, blockSize);
        result.clear();
        for (int done = 0; done < numSamples; done += blockSize)
        {
            block.clear();
            rig.layer->processBlock (block, done == 0 ? firstMidi : rig.noMidi);
            for (int ch = 0; ch < 2; ++ch)
                result.copyFrom (ch, done, block, ch, 0, juce::jmin (blockSize, numSamples - done));
        }
        return result;
    }

    void expectSameAudio (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
    {
        ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples());
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i)) << "channel " << ch << ", sample " << i;
    }

    // Plays one note to its end and renders on until the layer is idle.
    void bringToRest (LayerRig& rig)
    {
        rig.noteOn();
        rig.render (4 * blockSize);
        ASSERT_EQ (rig.activeVoices(), 0);
        ASSERT_TRUE (rig.synth().isIdle());
    }
}

TEST (LayerIdle, ANoteToALayerAtRestSoundsAsInALayerNeverAtRest)
{
    for (const auto& c : routes)
    {
        SCOPED_TRACE (c.name);

        LayerRig fresh;
        ASSERT_TRUE (fresh.load (shortSound()));
        ASSERT_FALSE (fresh.synth().isIdle());
        const auto expected = playNote (fresh, c.route, 2 * blockSize);
        const int firstSample = c.route == Route::blockMidi ? noteOffset : 0;
        EXPECT_GT (expected.getSample (0, firstSample), 0.3f);
        EXPECT_NEAR (lastAudibleSample (expected, 0), firstSample + noteLength - 1, 2);

        LayerRig rested;
        ASSERT_TRUE (rested.load (shortSound()));
        bringToRest (rested);
        const auto played = playNote (rested, c.route, 2 * blockSize);
        expectSameAudio (played, expected);
        EXPECT_NEAR (rested.layer->getMeterSource().getPeakHold (0), fresh.layer->getMeterSource().getPeakHold (0), 1.0e-6f);
    }
}

// The layer goes to rest and wakes again many times: a note-off, a stop and a playhead reset
// leave it as it was, the next note sounds again, and the skip of the idle layer neither
// allocates nor waits.
TEST (LayerIdle, RestsAndWakesAgainAndAgain)
{
    LayerRig rig;
    ASSERT_TRUE (rig.load (shortSound()));
    bringToRest (rig);

    juce::AudioBuffer<float> block (2, blockSize);
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        rig.noteOff();
        rig.synth().stopAllVoices (true);
        rig.synth().resetPlayhead();
        EXPECT_FALSE (rig.synth().isIdle());   // the queued items are played first
        EXPECT_EQ (lastAudibleSample (rig.render (blockSize), 0), -1);
        EXPECT_TRUE (rig.synth().isIdle());

        {
            RealtimeGuard guard;
            block.clear();
            rig.layer->processBlock (block, rig.noMidi);
            EXPECT_EQ (guard.allocations(), 0);
            EXPECT_EQ (guard.lockCalls(), 0);
        }
        EXPECT_EQ (block.getMagnitude (0, blockSize), 0.0f);

        const auto played = playNote (rig, round % 2 == 0 ? Route::messageNoteOn : Route::messageDirectTrigger, 2 * blockSize);
        EXPECT_GT (played.getSample (0, 0), 0.5f);
        EXPECT_NEAR (lastAudibleSample (played, 0), noteLength - 1, 2);
        EXPECT_TRUE (rig.synth().isIdle());
        EXPECT_EQ (rig.synth().getPlayPositionSeconds(), -1.0);
        EXPECT_FALSE (rig.synth().isSounding());
    }
}

// An audio thread renders without pause while the message thread waits for the layer to rest
// and then queues a note: every note is heard, however the hand-over meets the block that
// marks the layer idle.
TEST (LayerIdle, NoNoteQueuedByTheMessageThreadIsLost)
{
    LayerRig rig;
    ASSERT_TRUE (rig.load (shortSound()));
    bringToRest (rig);

    std::atomic<bool> stop { false };
    std::atomic<int> audibleBlocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 64);
        juce::MidiBuffer none;
        while (! stop.load())
        {
            block.clear();
            rig.layer->processBlock (block, none);
            if (block.getMagnitude (0, 64) > 0.0f)
                ++audibleBlocks;
        }
    });

    constexpr int rounds = 300;
    int heard = 0;
    for (int round = 0; round < rounds; ++round)
    {
        // Waits (up to a minute, for a busy machine) for the layer to rest, then for the note.
        auto waitFor = [] (auto condition)
        {
            for (int i = 0; i < 60000 && ! condition(); ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            return condition();
        };

        if (! waitFor ([&] { return rig.synth().isIdle(); }))
            break;

        const int before = audibleBlocks.load();
        if (round % 2 == 0)
            rig.noteOn();
        else
            rig.layer->triggerNote (1, padNote, 1.0f);

        if (! waitFor ([&] { return audibleBlocks.load() > before; }))
            break;
        ++heard;
    }

    stop = true;
    audio.join();
    EXPECT_EQ (heard, rounds);
}
