// A layer hears the whole block's MIDI of every pad but acts only on what concerns it: its
// audio is sample for sample what JUCE's own block loop makes of the same MIDI, where the other
// pads' events still decide at which sample each of the layer's events is handled.
#include "LayerTestRig.h"

#include <thread>

using namespace layertest;

namespace
{
    constexpr int soundLength = 3000;   // samples: a note rings over several blocks
    constexpr int otherNote = 38;

    // A decaying ramp, so a note started or stopped a sample early or late differs everywhere.
    std::unique_ptr<LoadedSound> rampSound()
    {
        std::vector<float> left ((size_t) soundLength), right ((size_t) soundLength);
        for (int i = 0; i < soundLength; ++i)
        {
            left[(size_t) i] = 0.9f - 0.0002f * (float) i;
            right[(size_t) i] = -0.6f + 0.0001f * (float) i;
        }
        return makeSound ({ left, right });
    }

    struct Event { int block, sample; juce::MidiMessage message; };

    struct MidiCase
    {
        const char* name;
        int layerChannel;             // 127: any channel
        std::vector<Event> events;
    };

    juce::MidiMessage on (int note, int channel = 1)   { return juce::MidiMessage::noteOn (channel, note, 0.8f); }
    juce::MidiMessage off (int note, int channel = 1)  { return juce::MidiMessage::noteOff (channel, note); }

    const MidiCase cases[] {
        { "other pads' notes before, between and after the layer's own", 127,
          { { 0, 20, on (otherNote) }, { 0, 40, on (padNote) }, { 0, 60, on (otherNote + 2) },
            { 0, 75, on (padNote) },         // under 32 samples after the split at 60: handled there
            { 0, 130, off (otherNote) }, { 1, 3, on (otherNote) }, { 1, 10, off (padNote) },
            { 1, 11, on (padNote) }, { 1, 300, off (otherNote + 2) }, { 2, 0, off (padNote) } } },
        { "only other pads' notes while the layer rings", 127,
          { { 0, 0, on (padNote) }, { 1, 3, on (otherNote) }, { 1, 50, off (otherNote) },
            { 1, 51, on (otherNote + 1) }, { 1, 300, on (otherNote) }, { 2, 511, off (otherNote) } } },
        { "the layer's note on a channel it does not answer", 2,
          { { 0, 10, on (padNote, 1) }, { 0, 90, on (padNote, 2) }, { 0, 95, on (otherNote, 2) },
            { 1, 40, off (padNote, 1) }, { 1, 200, on (padNote, 2) }, { 2, 7, off (padNote, 2) } } },
        { "controllers and the pitch wheel among other pads' notes", 127,
          { { 0, 5, on (padNote) }, { 0, 64, juce::MidiMessage::controllerEvent (1, 64, 127) },
            { 0, 65, on (otherNote) }, { 1, 100, juce::MidiMessage::pitchWheel (1, 12000) },
            { 1, 101, off (padNote) }, { 1, 140, juce::MidiMessage::controllerEvent (1, 64, 0) },
            { 2, 33, juce::MidiMessage::allNotesOff (1) } } },
    };

    juce::MidiBuffer blockMidi (const MidiCase& c, int block)
    {
        juce::MidiBuffer midi;
        for (const auto& e : c.events)
            if (e.block == block)
                midi.addEvent (e.message, e.sample);
        return midi;
    }

    struct TwoLayers
    {
        LayerRig filtered, reference;

        explicit TwoLayers (int layerChannel)
        {
            for (auto* rig : { &filtered, &reference })
            {
                EXPECT_TRUE (rig->layer->loadFromLoadedSound (rampSound(), {}, padNote, layerChannel, rig->pad.binding()));
                rig->synth().setNoteOffEnabled (true);
            }
        }
    };
}

TEST (LayerMidi, OtherPadsEventsLeaveTheLayerAsJuceBlockLoopPlaysIt)
{
    constexpr int numBlocks = 6;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TwoLayers layers (c.layerChannel);
        bool sounded = false;

        for (int block = 0; block < numBlocks; ++block)
        {
            SCOPED_TRACE (block);
            auto midi = blockMidi (c, block);
            juce::AudioBuffer<float> actual (2, blockSize), expected (2, blockSize);
            actual.clear();
            expected.clear();

            // A pending forced release is taken by the block's first note-off, whichever note.
            const bool force = block == 1;
            layers.filtered.synth().forceNoteOff.store (force);
            layers.reference.synth().forceNoteOff.store (force);

            layers.filtered.layer->processBlock (actual, midi);
            // JUCE's loop on a thread of its own, which the layer treats as the audio side.
            std::thread ([&] { layers.reference.synth().renderNextBlock (expected, midi, 0, blockSize); }).join();

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i)) << "channel " << ch << ", sample " << i;

            EXPECT_EQ (layers.filtered.synth().forceNoteOff.load(), layers.reference.synth().forceNoteOff.load());
            EXPECT_EQ (layers.filtered.activeVoices(), layers.reference.activeVoices());
            sounded = sounded || actual.getMagnitude (0, 0, blockSize) > 0.1f;
        }

        EXPECT_TRUE (sounded);
    }
}
