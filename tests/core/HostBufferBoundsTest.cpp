// The instrument writes only inside the buffer a host hands it: the samples of the block's
// channels, never before or after them, nor through channels the block does not have. Each
// block is given in guarded memory (guard words around every channel, and spare guarded
// channels where the buffer's table of channel pointers goes on past the block's channels);
// the guards must come back untouched whatever the block: the prepared size, shorter, longer
// (played in prepared-size pieces), empty, fewer channels than the output buses, MIDI at
// offsets past the block, an offline render, a preparation from the host's thread that the
// engine has not caught up with. A pad and the slicer on host output 15 and a pad on the main
// pair make every case write where it may, which each case checks too.
#include "pads/PadTestSupport.h"
#include "core/BlockOps.h"

#include <cstring>
#include <thread>

namespace
{
    constexpr int guardWords = 64;
    constexpr std::uint32_t guardPattern = 0x7fc0dead;   // a NaN no render produces
    constexpr int spareChannels = 31;                      // JUCE keeps up to 31 channel pointers in place

    // Host-owned channels with guard words on both sides, and spare guarded channels.
    struct GuardedBlock
    {
        GuardedBlock (int numChannels, int numSamples)
            : channels (numChannels), samples (numSamples)
        {
            const auto length = (size_t) (numSamples + 2 * guardWords);
            for (int ch = 0; ch < numChannels + spareChannels; ++ch)
            {
                storage.emplace_back (length);
                fill (storage.back());
            }
            for (int ch = 0; ch < numChannels; ++ch)
                pointers.push_back (storage[(size_t) ch].data() + guardWords);
            for (int ch = 0; ch < spareChannels; ++ch)
                spares.push_back (storage[(size_t) (numChannels + ch)].data() + guardWords);

            // The buffer's own table of channel pointers is filled with the spare channels first:
            // a write through a channel index past the block's channels then lands in guarded
            // memory (and shows), where it would otherwise go wherever a stale pointer points.
            buffer.setDataToReferTo (spares.data(), spareChannels, numSamples);
            buffer.setDataToReferTo (pointers.data(), numChannels, numSamples);
            for (int ch = 0; ch < numChannels; ++ch)
                std::fill_n (pointers[(size_t) ch], numSamples, 0.0f);
        }

        static void fill (std::vector<float>& channel)
        {
            for (auto& word : channel)
                std::memcpy (&word, &guardPattern, sizeof (word));
        }

        static bool isGuard (float word)
        {
            std::uint32_t bits;
            std::memcpy (&bits, &word, sizeof (bits));
            return bits == guardPattern;
        }

        // Where the block's channels hold a word other than the guard outside their samples, or
        // a spare channel was written at all: empty when every guard is intact.
        std::string damage() const
        {
            for (size_t ch = 0; ch < storage.size(); ++ch)
            {
                const bool spare = (int) ch >= channels;
                for (size_t i = 0; i < storage[ch].size(); ++i)
                {
                    const int offset = (int) i - guardWords;
                    const bool inside = ! spare && offset >= 0 && offset < samples;
                    if (! inside && ! isGuard (storage[ch][i]))
                        return (spare ? "spare channel " : "channel ") + std::to_string (spare ? (int) ch - channels : (int) ch)
                               + " written at offset " + std::to_string (offset);
                }
            }
            return {};
        }

        float peak (int channel) const
        {
            return channel < channels ? BlockOps::peak (pointers[(size_t) channel], samples) : 0.0f;
        }

        const int channels, samples;
        std::vector<std::vector<float>> storage;
        std::vector<float*> pointers, spares;
        juce::AudioBuffer<float> buffer;
    };
}

class HostBufferBoundsTest : public PadRig
{
protected:
    static constexpr int preparedSize = 256;
    static constexpr int sideBus = 14;   // host output 15: channels 28 and 29

    void SetUp() override
    {
        PadRig::SetUp();
        prepare (48000.0, preparedSize);

        giveLayers (0, 1);
        giveLayers (1, 1);
        dropFiles (0, { sample ("main.wav", 230.0, 48000) });
        dropFiles (1, { sample ("side.wav", 330.0, 48000) });
        pad (1).getPadTree().setProperty (StateIds::Output, 5 + sideBus, nullptr);

        processor->getPrefTree().setProperty (StateIds::SlicerOutput, sideBus, nullptr);
        const auto loop = writeTestWav (folder.getChildFile ("loop.wav"), { makeSine (440.0, 44100.0, 88200),
                                                                           makeSine (440.0, 44100.0, 88200) }, 44100.0, 24);
        auto& slicer = processor->slicerProcessor;
        slicer.loadFile (loop.getFullPathName(), false);
        ASSERT_TRUE (waitFor ([&] { return slicer.resultReady.load() && ! slicer.isBusy(); }, 20000));
        slicer.resultReady = false;
        ASSERT_EQ (slicer.getOutputBus(), sideBus);
    }
};

TEST_F (HostBufferBoundsTest, WritesOnlyInsideTheHostsBlock)
{
    struct Case
    {
        const char* name;
        int channels, samples;
        std::vector<int> noteOffsets;   // notes on pads 1 and 2 at these offsets
        bool outputMidi, offline;
    };

    const int allChannels = processor->getTotalNumOutputChannels();
    ASSERT_EQ (allChannels, 32);
    const Case cases[] = {
        { "the prepared size", allChannels, preparedSize, { 0 }, false, false },
        { "shorter than prepared", allChannels, 37, { 0 }, false, false },
        { "longer than prepared", allChannels, 3 * preparedSize + 17, { 0, 700 }, false, false },
        { "one sample", allChannels, 1, { 0 }, false, false },
        { "no samples", allChannels, 0, {}, false, false },
        { "MIDI past the block", allChannels, preparedSize, { 0, preparedSize, preparedSize + 1, 100000 }, false, false },
        { "MIDI past the block, sent back to the host", allChannels, preparedSize, { 0, preparedSize, 100000 }, true, false },
        { "longer, MIDI past it, sent back", allChannels, 2 * preparedSize + 1, { 0, 600, 100000 }, true, false },
        { "offline render", allChannels, 1024, { 0 }, false, true },
        { "the main pair only", 2, preparedSize, { 0 }, false, false },
        { "the main pair only, longer than prepared", 2, 2 * preparedSize + 3, { 0 }, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor->settings.outputMidi.store (c.outputMidi);
        processor->setNonRealtime (c.offline);
        processor->slicerProcessor.playWholeSample();

        GuardedBlock block (c.channels, c.samples);
        midi.clear();
        for (int offset : c.noteOffsets)
            for (int p : { 0, 1 })
                midi.addEvent (juce::MidiMessage::noteOn (1, pad (p).getMidiNote(), (juce::uint8) 120), offset);

        processor->processBlock (block.buffer, midi);

        EXPECT_EQ (block.damage(), "");
        // Each bus that the block holds got its sound (a render that wrote nothing would pass
        // the guards too).
        if (c.samples >= preparedSize && c.channels >= 2)
            EXPECT_GT (block.peak (0), 0.05f);
        if (c.samples >= preparedSize && c.channels > 2 * sideBus + 1)
            EXPECT_GT (block.peak (2 * sideBus), 0.05f);
    }
    processor->setNonRealtime (false);
    processor->settings.outputMidi.store (false);

    // The host prepares again from a thread of its own, for longer and for shorter blocks, and
    // plays its next block before the message thread has prepared the engine for it.
    for (int hostSize : { 4 * preparedSize + 5, preparedSize / 4 })
    {
        SCOPED_TRACE ("host thread prepared for " + std::to_string (hostSize));
        std::thread ([&] { processor->prepareToPlay (48000.0, hostSize); }).join();

        GuardedBlock block (allChannels, hostSize);
        midi.clear();
        for (int p : { 0, 1 })
            midi.addEvent (juce::MidiMessage::noteOn (1, pad (p).getMidiNote(), (juce::uint8) 120), 0);
        processor->processBlock (block.buffer, midi);

        EXPECT_EQ (block.damage(), "");
        EXPECT_GT (block.peak (0), 0.05f);
        EXPECT_GT (block.peak (2 * sideBus), 0.05f);
        pumpMessages (20);
    }
}
