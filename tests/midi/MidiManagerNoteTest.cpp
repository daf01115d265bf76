// Note handling: pad matching, layer choice by layer mode and velocity range, humanisation,
// cut-group chokes and linked pads, with pads that record what was done to them.
#include "MidiManagerTestHost.h"

namespace
{
    // Arms a pad once per note and returns the armed layer of each note (-1: none).
    std::vector<int> playNotes (FakePad& pad, int numNotes, float velocity = 0.8f, juce::int64 seed = 1)
    {
        // A fixed seed makes the random modes repeatable. The generator is new on each call, but
        // the pad keeps its round-robin counter, so successive calls continue where the last one
        // stopped.
        juce::Random generator (seed);
        std::vector<int> armed;
        for (int i = 0; i < numNotes; ++i)
        {
            PadNoteHandler::triggerPadLayers (pad, velocity, generator, pad.numLayers);
            // This reads a single layer, so it suits modes that arm at most one. For mode 4 look
            // at pad.armed instead.
            armed.push_back (pad.armedLayer());
        }
        return armed;
    }
}

TEST (MidiManagerNoteTest, VelocityRangesCompareOnTheMidiScale)
{
    FakePad pad;
    pad.numLayers = 2;
    pad.velocityRanges = { { 0.0f, 0.5f }, { 0.5f, 1.0f } }; // 0.5 * 127 = 63.5 rounds to 64

    struct Case { int midiVelocity; bool lower, upper; };
    // Both ends of a range are inclusive. The ranges become 0 to 64 and 64 to 127, so 63 fits the
    // lower, 65 the upper and 64 both.
    for (auto c : { Case { 1, true, false }, Case { 63, true, false }, Case { 64, true, true },
                    Case { 65, false, true }, Case { 127, false, true } })
    {
        SCOPED_TRACE (c.midiVelocity);
        auto eligible = PadNoteHandler::getLayersForVelocity (pad, (float) c.midiVelocity / 127.0f);
        EXPECT_EQ (eligible[0], c.lower);
        EXPECT_EQ (eligible[1], c.upper);
    }
}

TEST (MidiManagerNoteTest, LayerModesChooseTheLayersToArm)
{
    // The length of "expected" also sets how many notes are played, one entry per note.
    struct Case { const char* name; int mode, layers, active, counter; bool restrict; std::vector<int> expected; };
    // Modes seen here are 0 for the active layer, 1 for round robin and 2 for random. A counter of
    // 5 with 3 layers arms nothing on the first note, but that note brings it back to 0, so the
    // next two arm layers 0 and 1.
    const Case cases[] = {
        { "active layer",               0, 3, 1, 0, false, { 1, 1 } },
        { "no active layer",            0, 3, -1, 0, false, { -1 } },
        { "round robin",                1, 3, 0, 0, false, { 0, 1, 2, 0 } },
        { "round robin past the end",   1, 3, 0, 5, false, { -1, 0, 1 } },
        { "unknown mode",               7, 3, 0, 0, false, { -1 } },
        { "random with one layer",      2, 1, 0, 0, false, { 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakePad pad;
        pad.layerMode = c.mode;
        pad.numLayers = c.layers;
        pad.activeLayer = c.active;
        pad.roundRobin = c.counter;
        pad.velRestricted = c.restrict;
        EXPECT_EQ (playNotes (pad, (int) c.expected.size()), c.expected);
    }

    // Mode 4 arms all three layers with one note, so the bits are counted.
    FakePad all;
    all.layerMode = 4;
    all.numLayers = 3;
    playNotes (all, 1);
    EXPECT_EQ (all.armed.countNumberOfSetBits(), 3);
}

TEST (MidiManagerNoteTest, VelocityRestrictionLimitsEveryMode)
{
    FakePad pad;
    pad.numLayers = 4;
    pad.velRestricted = true;
    // Layers 1 and 3 hold velocity 0.8; 0 and 2 only soft notes.
    pad.velocityRanges = { { 0.0f, 0.3f }, { 0.0f, 1.0f }, { 0.0f, 0.3f }, { 0.5f, 1.0f } };

    pad.layerMode = 1;
    // The search starts at the counter: layer 2 is too soft, so 3 is armed and the counter wraps
    // to 0. The next note starts at 0, skips it and arms 1.
    pad.roundRobin = 2;
    EXPECT_EQ (playNotes (pad, 1), std::vector<int> { 3 });
    EXPECT_EQ (pad.roundRobin, 0);
    EXPECT_EQ (playNotes (pad, 1), std::vector<int> { 1 });

    pad.layerMode = 0;
    // Mode 0 looks for no substitute. When the active layer does not admit the velocity, the note
    // arms nothing, although layers 1 and 3 would fit.
    pad.activeLayer = 2;
    EXPECT_EQ (playNotes (pad, 1), std::vector<int> { -1 });
    pad.activeLayer = 3;
    EXPECT_EQ (playNotes (pad, 1), std::vector<int> { 3 });

    pad.layerMode = 4;
    playNotes (pad, 1);
    // The binary text has the highest bit first, so "1010" means layers 3 and 1.
    EXPECT_EQ (pad.armed.toString (2), "1010");

    // Random modes draw among the eligible layers only.
    pad.layerMode = 2;
    for (int layer : playNotes (pad, 50, 0.8f, 7))
        EXPECT_TRUE (layer == 1 || layer == 3);

    // No eligible layer: nothing sounds, and round robin still advances.
    pad.layerMode = 1;
    pad.roundRobin = 1;
    pad.roundRobin = 3; // velocity 0 admits layers 0, 1, 2: from 3 the choice wraps to 0
    // 0.2 / 127 is 0.2 on the MIDI scale and rounds to 0. Layer 3 starts at 64 and is passed over,
    // layer 0 is armed, and the counter moves on to 1.
    EXPECT_EQ (playNotes (pad, 1, 0.2f / 127.0f), std::vector<int> { 0 });
    EXPECT_EQ (pad.roundRobin, 1);
    // 0.9 becomes 114 and the default velocity 0.8 becomes 102, so no layer is eligible. The
    // counter still goes from 1 to 2, which keeps it from sticking.
    pad.velocityRanges = { { 0.9f, 1.0f }, { 0.9f, 1.0f }, { 0.9f, 1.0f }, { 0.9f, 1.0f } };
    pad.roundRobin = 1;
    EXPECT_EQ (playNotes (pad, 1), std::vector<int> { -1 });
    EXPECT_EQ (pad.roundRobin, 2);
}

TEST (MidiManagerNoteTest, RandomWithoutRepeatNeverRepeats)
{
    for (int layers : { 2, 3, 5 })
    {
        for (bool restrict : { false, true })
        {
            SCOPED_TRACE (juce::String (layers) + (restrict ? " restricted" : ""));
            FakePad pad;
            pad.layerMode = 3;
            pad.numLayers = layers;
            // The velocity ranges stay at their defaults, so both passes must be able to reach all
            // the layers; the restriction may not upset the no-repeat rule.
            pad.velRestricted = restrict;
            auto played = playNotes (pad, 200, 0.8f, layers);
            for (size_t i = 1; i < played.size(); ++i)
                ASSERT_NE (played[i], played[i - 1]);
            // Two of five layers taking turns would also never repeat, so the test asks that each
            // layer turns up at least once in the 200 notes.
            EXPECT_EQ (std::set<int> (played.begin(), played.end()).size(), (size_t) layers);
        }
    }
}

TEST (MidiManagerNoteTest, HumanizeDrawsUnitFactorsOnlyWhenOn)
{
    FakePads pads;
    PadNoteHandler handler;
    handler.setSeed (3);
    auto& pad = pads.pads[0];
    pad.numLayers = 1;

    handler.handleNoteOn (pads, 1, 36, 0.5f);
    EXPECT_EQ (pad.humanizeCalls, 0);

    pad.humanizeOn = true;
    for (int i = 0; i < 100; ++i)
    {
        handler.handleNoteOn (pads, 1, 36, 0.5f);
        // Factors 0, 1 and 3 can go either way, from -1 up to but not including 1. Factors 2 and 4
        // are one-sided and start at 0.
        for (int k : { 0, 1, 3 })
            EXPECT_TRUE (pad.humanize[k] >= -1.0f && pad.humanize[k] < 1.0f);
        for (int k : { 2, 4 })
            EXPECT_TRUE (pad.humanize[k] >= 0.0f && pad.humanize[k] < 1.0f);
    }
    EXPECT_EQ (pad.humanizeCalls, 100);

    pad.numLayers = 0; // an empty pad gets no draw and no layer choice, but still flashes
    // The flash is cleared first, because the earlier notes already left it set; the 6 below must
    // come from this note.
    pad.flash = 0;
    handler.handleNoteOn (pads, 1, 36, 0.5f);
    EXPECT_EQ (pad.humanizeCalls, 100);
    EXPECT_EQ (pad.flash, 6);
}

TEST (MidiManagerNoteTest, NotesReachEveryMatchingPad)
{
    FakePads pads;
    PadNoteHandler handler;
    // Three pads share note 80, so the channel alone decides between them. Pad 5 keeps its default
    // channel, which lets channel 3 through.
    pads.pads[5].note = pads.pads[9].note = pads.pads[20].note = 80;
    pads.pads[9].channel = 3;
    pads.pads[20].channel = 4;
    for (auto& p : pads.pads)
        p.numLayers = 2;

    handler.handleNoteOn (pads, 3, 80, 0.75f);
    EXPECT_FLOAT_EQ (pads.pads[5].lastVelocity, 0.75f);
    EXPECT_EQ (pads.pads[5].flash, 6);
    EXPECT_EQ (pads.pads[5].noteOnFlags, 1);
    EXPECT_EQ (pads.pads[5].armCalls, 1);
    EXPECT_EQ (pads.pads[9].noteOnFlags, 1);
    EXPECT_EQ (pads.pads[20].noteOnFlags, 0); // other channel
    EXPECT_EQ (pads.pads[10].noteOnFlags, 0);

    // A note-off has to use the same note and channel match as the note-on, or a pad could start a
    // note and never get its release.
    handler.handleNoteOff (pads, 3, 80, 0.0f);
    EXPECT_EQ (pads.pads[5].noteOffFlags, 1);
    EXPECT_EQ (pads.pads[20].noteOffFlags, 0);
}

TEST (MidiManagerNoteTest, CutGroupsChokeTheirPads)
{
    FakePads pads;
    PadNoteHandler handler;
    auto& a = pads.pads[0];
    // "cut" names the group a pad silences when hit, and "cutBy" the group that silences it. Pad 0
    // cuts group 2 without being cut by it, so its own voices go on after the first hit.
    a.cut = 2;
    pads.pads[1].cutBy = 2;
    pads.pads[2].cutBy = 2;
    pads.pads[3].cutBy = 1;
    pads.pads[4].cutBy = 2;
    pads.pads[4].layersSafe = false; // in a structural edit: left alone

    handler.handleNoteOn (pads, 1, 36, 1.0f);
    EXPECT_EQ (a.stops, 0);
    EXPECT_EQ (pads.pads[1].stops, 1);
    EXPECT_EQ (pads.pads[2].stops, 1);
    EXPECT_EQ (pads.pads[3].stops, 0);
    EXPECT_EQ (pads.pads[4].stops, 0);
    EXPECT_EQ (pads.pads[10].stops, 0);

    a.cutBy = 2; // a pad in its own group stops its previous voices on every hit
    handler.handleNoteOn (pads, 1, 36, 1.0f);
    EXPECT_EQ (a.stops, 1);
}

TEST (MidiManagerNoteTest, LinkedPadsFollowNoteOnAndOff)
{
    FakePads pads;
    PadNoteHandler handler;
    auto& a = pads.pads[0];
    auto& b = pads.pads[7];
    a.linked = 8;   // pad number 8 = index 7
    b.linked = 11;  // not followed
    b.numLayers = 3;
    b.layerMode = 0;
    b.activeLayer = 2;
    // This group and pad 5 are here to expose a choke: if the linked pad cut its group as a
    // directly played pad does, pad 5 would count a stop.
    b.cut = 1;
    pads.pads[5].cutBy = 1;

    handler.handleNoteOn (pads, 1, 36, 0.6f);
    ASSERT_EQ (b.triggers.size(), 1u);
    // Each recorded trigger is a pair: true for note-on or false for note-off, then the velocity.
    EXPECT_TRUE (b.triggers[0].first);
    EXPECT_FLOAT_EQ (b.triggers[0].second, 0.6f);
    EXPECT_EQ (b.armedLayer(), 2);
    EXPECT_EQ (b.flash, 6);
    EXPECT_FLOAT_EQ (b.lastVelocity, 0.0f);     // no velocity store on the linked pad
    EXPECT_EQ (pads.pads[5].stops, 0);          // and no chokes of its group
    EXPECT_TRUE (pads.pads[10].triggers.empty());

    handler.handleNoteOff (pads, 1, 36, 0.0f);
    ASSERT_EQ (b.triggers.size(), 2u);
    EXPECT_FALSE (b.triggers[1].first);

    // Links outside 1..64 and to the pad itself on note-on are ignored.
    for (int link : { 0, 65, -4, 1 })
    {
        SCOPED_TRACE (link);
        a.linked = link;
        a.triggers.clear();
        handler.handleNoteOn (pads, 1, 36, 0.6f);
        EXPECT_TRUE (a.triggers.empty());
    }

    // A linked pad in a structural edit is not triggered.
    a.linked = 8;
    b.layersSafe = false;
    b.triggers.clear();
    handler.handleNoteOn (pads, 1, 36, 0.6f);
    // Neither the note-on nor the note-off may reach the linked pad while its layers are being
    // edited, so the record stays empty after both.
    handler.handleNoteOff (pads, 1, 36, 0.0f);
    EXPECT_TRUE (b.triggers.empty());
}

TEST (MidiManagerNoteTest, PadInAStructuralEditGetsNoLayerChoice)
{
    FakePads pads;
    PadNoteHandler handler;
    auto& pad = pads.pads[0];
    pad.numLayers = 2;
    pad.humanizeOn = true;
    // While the layers are being changed, the steps that work on them, arming and humanising, are
    // skipped. The flash and the note-on flag still come, so the hit remains visible.
    pad.layersSafe = false;

    handler.handleNoteOn (pads, 1, 36, 0.6f);
    EXPECT_EQ (pad.armCalls, 0);
    EXPECT_EQ (pad.humanizeCalls, 0);
    EXPECT_EQ (pad.flash, 6);
    EXPECT_EQ (pad.noteOnFlags, 1);
}
