// The MIDI input pass and the block path: repeated-note filter, pad selection by note, the
// transport rules, the keyboard state's callbacks, and no allocation on the audio thread.
#include "MidiManagerTestHost.h"
#include "support/RealtimeGuard.h"
#include "support/TestPlayHead.h"
#include <thread>

namespace
{
    // Velocity is fixed at 100, so a pad should store 100 / 127, about 0.787. It must stay above
    // 0, because a note-on with velocity 0 counts as a note-off.
    juce::MidiMessage on (int note, int channel = 1) { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100); }

    // Note-ons come back as (note, sample position) in buffer order. Other messages are left out,
    // so the controller has to be checked through the event count.
    std::vector<std::pair<int, int>> notesIn (const juce::MidiBuffer& midi)
    {
        std::vector<std::pair<int, int>> notes;
        for (const auto m : midi)
            if (m.getMessage().isNoteOn())
                notes.emplace_back (m.getMessage().getNoteNumber(), m.samplePosition);
        return notes;
    }
}

TEST (MidiManagerInputTest, RepeatedNoteOnsWithinThreeSamplesAreDropped)
{
    struct Case { const char* name; std::vector<std::pair<int, int>> events; std::vector<std::pair<int, int>> kept; };
    // The window includes its end: 10 to 13 is dropped, 10 to 14 is kept. A different note in
    // between breaks the run, so 40 at 12 survives although it is 2 samples after 40 at 10.
    const Case cases[] = {
        { "same note 3 apart",  { { 40, 10 }, { 40, 13 } },             { { 40, 10 } } },
        { "same note 4 apart",  { { 40, 10 }, { 40, 14 } },             { { 40, 10 }, { 40, 14 } } },
        { "other note between", { { 40, 10 }, { 41, 11 }, { 40, 12 } }, { { 40, 10 }, { 41, 11 }, { 40, 12 } } },
        { "same position",      { { 40, 10 }, { 40, 10 }, { 40, 12 } }, { { 40, 10 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiManagerRig rig;
        juce::MidiBuffer midi;
        // In the last case positions 10, 10 and 12 give channels 2, 2 and 1, yet the third note is
        // dropped too, so the filter must not compare channels.
        for (auto [note, position] : c.events)
            midi.addEvent (on (note, 1 + position % 3), position); // the channel plays no part
        // At 11 the controller lies between the notes at 10 and 13. It must neither break the run
        // of equal notes nor be dropped itself, hence the + 1 in the count below.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 5), 11);
        rig.manager->processMidiInput (midi, false);
        EXPECT_EQ (notesIn (midi), c.kept);
        EXPECT_EQ (midi.getNumEvents(), (int) c.kept.size() + 1);
    }

    // The filter starts afresh each block.
    MidiManagerRig rig;
    juce::MidiBuffer first, second;
    // With 256-sample blocks, 255 and the next block's 0 would be one sample apart. Both notes
    // stay, since no last note is carried over from block to block.
    first.addEvent (on (40), 255);
    second.addEvent (on (40), 0);
    rig.manager->processMidiInput (first, false);
    rig.manager->processMidiInput (second, false);
    EXPECT_EQ (second.getNumEvents(), 1);
}

TEST (MidiManagerInputTest, NotesSelectThePadUnlessTheHostPlays)
{
    MidiManagerRig rig ([] (juce::ValueTree& prefs, const juce::File&) { prefs.setProperty ("MidiNoteSelectPad", true, nullptr); });
    // Pads start at note 36 + index, so index 12 would otherwise answer note 48.
    rig.host.pads.pads[12].note = 40; // shares pad 4's note: the first pad wins

    rig.runBlock ({ { on (40), 0 } });
    EXPECT_EQ (rig.manager->getActivePad(), 4);
    // The block itself only has to settle the active pad. Writing the state tree, which notifies
    // listeners, is left to publishPending.
    rig.manager->publishPending();
    EXPECT_EQ ((int) rig.appState.getProperty ("guiActivePad"), 4);

    // The user's choice on the GUI wins when no note chose a pad since.
    rig.appState.setProperty ("guiActivePad", 30, nullptr);
    // Writing the older 4 back at this point would undo the user's click, so a note's choice may
    // be published once and not again.
    rig.manager->publishPending();
    EXPECT_EQ (rig.manager->getActivePad(), 30);

    // Host playing without "MidiNoteSelectPadOnHostPlay": no selection, no learn; CCs still work.
    TestPlayHead playHead;
    playHead.setPlaying (true);
    juce::ValueTree map ("MidiCcMap");
    CcMapTree::writeAssignment (map, "Unique", "GlobalVolume", 6);
    rig.manager->setCcMapTree (map, true);
    // Learning stays armed through the first process call, which ignores it, and is still waiting
    // when the second call is allowed to learn.
    rig.appState.setProperty ("stateLearningMidiNote", true, nullptr);

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    // Note 41 belongs to pad 5. A wrong selection would make pad 5 active, and a wrong learn would
    // change pad 30's note from 66 (36 + 30) to 41.
    midi.addEvent (on (41), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 6, 127), 1);
    rig.manager->process (buffer, midi, &playHead, true);
    rig.manager->publishPending();
    EXPECT_EQ (rig.manager->getActivePad(), 30);
    EXPECT_EQ (rig.host.pads.pads[30].note, 66);
    EXPECT_FLOAT_EQ (rig.host.targets.global->get(), 1.0f);

    rig.prefTree.setProperty ("MidiNoteSelectPadOnHostPlay", true, nullptr);
    // The buffer and play head are the same as before, so the changed preference alone accounts
    // for the different result. It also shows that the preference is picked up while the manager
    // is running.
    rig.manager->process (buffer, midi, &playHead, true);
    rig.manager->publishPending();
    EXPECT_EQ (rig.host.pads.pads[30].note, 41); // learnt now, and learning selects nothing
    EXPECT_EQ (rig.manager->getActivePad(), 30);
}

TEST (MidiManagerInputTest, NoPositionSkipsTheInputPassButNotTheNotes)
{
    MidiManagerRig rig;
    TestPlayHead playHead;
    playHead.hasPosition = false;
    rig.host.pads.pads[4].numLayers = 1;

    juce::ValueTree map ("MidiCcMap");
    CcMapTree::writeAssignment (map, "Unique", "GlobalVolume", 6);
    rig.manager->setCcMapTree (map, true);

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    midi.addEvent (on (40), 0);
    // One sample after the same note, this event would be dropped if the input pass ran, so it
    // shows whether the pass was skipped.
    midi.addEvent (on (40), 1);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 6, 127), 2);
    rig.manager->process (buffer, midi, &playHead, true);

    EXPECT_EQ (rig.host.sequencerBlocks, 1);
    EXPECT_EQ (midi.getNumEvents(), 3);                        // nothing filtered
    EXPECT_FLOAT_EQ (rig.host.targets.global->get(), 0.25f);   // no CC control
    EXPECT_EQ (rig.host.pads.pads[4].noteOnFlags, 2);          // the keyboard state still played both
    // Both notes reached the pad, yet no activity is reported: the flag belongs to the input pass,
    // not to the keyboard state's callbacks.
    EXPECT_FALSE (rig.manager->exchangeMidiActivity());
}

TEST (MidiManagerInputTest, BusyCcLockSkipsTheInputPassWithoutWaiting)
{
    MidiManagerRig rig;
    juce::ValueTree map ("MidiCcMap");
    CcMapTree::writeAssignment (map, "Unique", "GlobalVolume", 6);
    rig.manager->setCcMapTree (map, true);

    // "locked" makes sure the other thread owns the lock before the input pass starts, and
    // "release" keeps it owned until the pass returns. The thread uses both by reference, so it
    // must be joined before they go out of scope.
    juce::WaitableEvent locked, release;
    std::thread holder ([&]
    {
        // The lock has to be held by another thread. A JUCE CriticalSection is re-entrant, so a
        // try-lock on the thread that already owns it would succeed and the busy case would not
        // arise.
        const juce::ScopedLock sl (rig.manager->getCcControl().getLock());
        locked.signal();
        // If the input pass waited for the lock, this would time out after 5 seconds, the pass
        // would then run, and the checks below would fail instead of the test hanging.
        release.wait (5000);
    });
    locked.wait (5000);

    juce::MidiBuffer midi;
    midi.addEvent (on (40), 0);
    midi.addEvent (on (40), 1);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 6, 127), 2);
    rig.manager->processMidiInput (midi, false);
    release.signal();
    // Joining also ensures the lock is free for the second pass. Keep fatal assertions out of the
    // stretch before it: leaving the test with a joinable thread ends the program.
    holder.join();

    EXPECT_EQ (midi.getNumEvents(), 3);
    EXPECT_FLOAT_EQ (rig.host.targets.global->get(), 0.25f);

    // With the lock free, the same buffer gets the full treatment: the note at 1 is dropped,
    // leaving two events, and CC value 127 moves the volume from 0.25 to 1.
    rig.manager->processMidiInput (midi, false);
    EXPECT_EQ (midi.getNumEvents(), 2);
    EXPECT_FLOAT_EQ (rig.host.targets.global->get(), 1.0f);
}

TEST (MidiManagerInputTest, KeyboardStateTurnsEventsIntoPadNotes)
{
    MidiManagerRig rig;
    auto& pad = rig.host.pads.pads[4];
    pad.numLayers = 2;

    rig.runBlock ({ { on (40), 0 } });
    EXPECT_EQ (pad.noteOnFlags, 1);
    EXPECT_NEAR (pad.lastVelocity, 100.0f / 127.0f, 1.0e-6f);
    EXPECT_TRUE (rig.manager->getKeyboardState().isNoteOnForChannels (0xffff, 40));
    // Reading the activity flag also clears it, so the second call returns false until more MIDI
    // arrives.
    EXPECT_TRUE (rig.manager->exchangeMidiActivity());
    EXPECT_FALSE (rig.manager->exchangeMidiActivity());

    rig.runBlock ({ { juce::MidiMessage::noteOn (1, 40, (juce::uint8) 0), 5 } }); // velocity 0 is a note-off
    EXPECT_EQ (pad.noteOffFlags, 1);
    rig.runBlock ({ { juce::MidiMessage::noteOff (1, 40), 5 } });              // not held: not passed on
    EXPECT_EQ (pad.noteOffFlags, 1);
}

TEST (MidiManagerInputTest, AudioThreadDoesNotAllocate)
{
    MidiManagerRig rig;
    juce::ValueTree map ("MidiCcMap");
    CcMapTree::writeAssignment (map, "Pad", "Volume", 1);
    CcMapTree::writeAssignment (map, "Layer", "Pitch", 2);
    CcMapTree::writeAssignment (map, "Special", "NextLayer", 3);
    rig.manager->setCcMapTree (map, true);
    rig.prefTree.setProperty ("MidiNoteSelectPad", true, nullptr);
    // These settings send each hit through the costly branches: humanising, random choice without
    // repeat, chokes that include the pad's own group, and a linked pad (number 3, index 2).
    for (auto& pad : rig.host.pads.pads)
    {
        pad.numLayers = 4;
        pad.humanizeOn = true;
        pad.layerMode = 3;
        pad.cut = 1;
        pad.cutBy = 1;
        pad.linked = 3;
        pad.triggers.reserve (4096); // the double records into a vector; keep that out of the count
    }

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // The space is reserved before counting starts, so events added during a block need not grow
    // the buffer.
    midi.ensureSize (4096);

    auto fill = [&midi] (int round)
    {
        midi.clear();
        for (int i = 0; i < 40; ++i)
        {
            // Since 7 and 64 share no factor, the 40 steps give 40 different notes within 36 to
            // 99, and each round shifts them by one. The last event lies at 395, inside the
            // 512-sample block.
            midi.addEvent (juce::MidiMessage::noteOn (1 + i % 16, 36 + (i * 7 + round) % 64, (juce::uint8) 90), i * 10);
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (i * 7 + round) % 64, (juce::uint8) 90), i * 10 + 1);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1 + i % 3, i), i * 10 + 2);
            // The released notes follow another step than the played ones, so in round 0 the first
            // release meets a held note (36) and the second does not (41).
            midi.addEvent (juce::MidiMessage::noteOff (1 + i % 16, 36 + (i * 5) % 64), i * 10 + 5);
        }
        if (round == 3)
        {
            // With its start and end bytes this message is 15 bytes long, too big for the storage
            // inside a juce::MidiMessage. Copying it into one would allocate, so the block path
            // has to avoid that.
            const juce::uint8 sysex[] = { 0x7d, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
            midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), 3);
        }
    };

    for (int round = 0; round < 4; ++round)
    {
        // Learning is armed again before each round, outside the guard, so that catching a CC
        // happens while allocations are counted.
        rig.manager->startCcLearn ("Volume", 1);
        rig.appState.setProperty ("stateLearningMidiNote", round == 2, nullptr);
        fill (round);
        {
            // The inner scope limits the count to process. Filling the buffer and publishing to
            // the state trees may allocate and must stay outside it.
            RealtimeGuard guard;
            rig.manager->process (buffer, midi, nullptr, false);
            EXPECT_EQ (guard.allocations(), 0) << "round " << round;
        }
        rig.manager->publishPending();
    }
}
