// The chunk walk that tells what a WAV or AIFF file really holds, and the repaired header
// that readers get when the file's own header says more.
#include <gtest/gtest.h>

#include "files/SampleFileLayout.h"
#include "SampleFileTestSupport.h"

namespace
{
    SampleFileLayout describe (bool aiff, const juce::MemoryBlock& bytes)
    {
        // The stream reads the caller's block without copying it, so the block has to outlive this
        // call.
        juce::MemoryInputStream stream (bytes, false);
        stream.setPosition (0);
        auto layout = aiff ? SampleFileLayout::describeAiff (stream) : SampleFileLayout::describeWav (stream);
        EXPECT_EQ (stream.getPosition(), 0);   // the walk leaves the stream where it found it
        return layout;
    }
}

TEST (SampleFileLayout, TellsWhatTheFileHolds)
{
    // Takes its block by value and shortens the copy. Since the sizes were stored before the cut,
    // the headers go on claiming the bytes that are gone.
    auto cut = [] (juce::MemoryBlock bytes, size_t by) { bytes.setSize (bytes.getSize() - by); return bytes; };
    const auto cueWithin = metadataChunk ("cue ", 28, 28, 1, false);
    // States about 4 GB while only 28 bytes follow, and its own count field is just as impossible.
    const auto cueLying = metadataChunk ("cue ", 4081041546LL, 28, 3590583397u, false);
    // This chunk tells the truth: all 2 MiB are present. The table expects it to be dropped all
    // the same, while the small cue next to it is kept.
    const auto hugeSmpl = metadataChunk ("smpl", (2 << 20), (2 << 20), 0, false);

    struct Case
    {
        const char* name; bool aiff; juce::MemoryBlock bytes;
        // audioBytes is what the file really holds, claimedBytes what its audio chunk states.
        bool readsAsIs, unreachable; juce::int64 audioBytes, claimedBytes; size_t keptMetadata;
    };
    // 100 mono frames of 16 bits are 200 bytes. Cutting 51 leaves 149, an odd number that is
    // reported as it is, not rounded to whole frames. For AIFF the 8 bytes of offset and block
    // size ahead of the samples are not counted. Audio behind a lying chunk must still be found;
    // only when none follows is it unreachable.
    const Case cases[] = {
        { "whole wav",          false, buildFile (false, { wavFormat(), cueWithin, wavData (100) }),             true,  false, 200, 200, 1 },
        { "wav cut short",      false, cut (buildFile (false, { wavFormat(), wavData (100) }), 51),              false, false, 149, 200, 0 },
        { "lying cue after",    false, buildFile (false, { wavFormat(), wavData (100), cueLying }),              false, false, 200, 200, 0 },
        { "lying cue before",   false, buildFile (false, { wavFormat(), cueLying, wavData (100) }),              false, false, 200, 200, 0 },
        { "oversized smpl",     false, buildFile (false, { wavFormat(), hugeSmpl, cueWithin, wavData (100) }),  false, false, 200, 200, 1 },
        { "no audio after lie", false, buildFile (false, { wavFormat(), cueLying }),                             false, true,  0,   0,   0 },
        { "whole aiff",         true,  buildFile (true, { aiffCommon (100), aiffSound (100) }),                  true,  false, 200, 200, 0 },
        { "aiff cut short",     true,  cut (buildFile (true, { aiffCommon (100), aiffSound (100) }), 20),        false, false, 180, 200, 0 },
        { "aiff frames beyond", true,  buildFile (true, { aiffCommon (150), aiffSound (100) }),                  false, false, 200, 200, 0 },
        { "lying INST",         true,  buildFile (true, { aiffCommon (100), metadataChunk ("INST", 0xfffffff0u, 20, 0, true), aiffSound (100) }),
                                                                                                                 false, false, 200, 200, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto layout = describe (c.aiff, c.bytes);
        EXPECT_EQ (layout.readsAsIs, c.readsAsIs);
        EXPECT_EQ (layout.audioUnreachable, c.unreachable);
        EXPECT_EQ (layout.numChannels, 1);
        EXPECT_EQ (layout.audioBytes, c.audioBytes);
        EXPECT_EQ (layout.claimedAudioBytes, c.claimedBytes);
        EXPECT_EQ (layout.metadata.size(), c.keptMetadata);
        // Two bytes make a frame here, so the count follows the audio present: "aiff frames
        // beyond" must give 100, although its COMM chunk says 150.
        if (c.aiff && layout.hasAudio)
            EXPECT_EQ (layout.aiffFrames, c.audioBytes / 2);

        // The repaired header states what the walk found, and a second walk over the repaired
        // file finds nothing left to repair.
        if (! c.readsAsIs && ! c.unreachable)
        {
            juce::MemoryInputStream original (c.bytes, false);
            juce::MemoryOutputStream repaired;
            const auto header = layout.makeRepairedHeader (original);
            repaired.write (header.getData(), header.getSize());
            // Only the audio itself is appended, so anything that followed it in the original is
            // left behind.
            repaired.write (static_cast<const char*> (c.bytes.getData()) + layout.audioStart, (size_t) layout.audioBytes);
            const auto again = describe (c.aiff, repaired.getMemoryBlock());
            EXPECT_TRUE (again.readsAsIs);
            EXPECT_EQ (again.audioBytes, c.audioBytes);
            // The claim now equals what is held, even where the original claimed more.
            EXPECT_EQ (again.claimedAudioBytes, c.audioBytes);
            // The repaired file is nothing but header and audio, so kept metadata can only have
            // survived inside the header.
            EXPECT_EQ (again.metadata.size(), c.keptMetadata);
        }
    }

    // Not a file of the kind: nothing to say, JUCE's own reader decides.
    juce::MemoryBlock ogg ("OggS and more bytes than that", 29);
    EXPECT_EQ (describe (false, ogg).container, SampleFileLayout::Container::unknown);
    // An unknown container counts as readable as it is, which keeps it away from any repair.
    EXPECT_TRUE (describe (false, ogg).readsAsIs);
    EXPECT_EQ (describe (true, ogg).container, SampleFileLayout::Container::unknown);
}
