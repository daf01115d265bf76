#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <functional>
#include <vector>

// What an uncompressed sample file (RIFF or RF64 WAV, AIFF or AIFC) really holds, found by
// walking its chunk headers before JUCE's readers see it. Files from the wild are often cut
// short (a recording that stopped, a copy that failed) or carry chunks whose size fields lie:
// JUCE 7's readers trust those fields and allocate what they claim ("cue ", "smpl", "inst" in
// WAV, "INST" in AIFF), so a 5 kB file can ask for 4 GB. The walk keeps the format chunk,
// the audio chunk with its length clamped to the bytes present, and the metadata chunks that
// lie wholly inside the file, are no larger than maxMetadataBytes and whose inner counts fit
// them. When that differs from what the file's own header says, the reader is given a copy of
// the header that says only this, followed by the file's audio bytes (SplicedSampleStream):
// the sound loads with what the file holds, and nothing it claims beyond that is believed.
// Plain data, made and used on whichever thread opens the file.
class SampleFileLayout final
{
public:
    enum class Container { unknown, riff, rf64, aiff };

    // Larger metadata chunks are left out: no sampler, cue or text chunk a musician's file
    // carries comes near it, and JUCE reads each one into memory whole.
    static constexpr juce::int64 maxMetadataBytes = 1 << 20;
    // The walk ends after this many chunks, whatever the file claims.
    static constexpr int maxChunks = 4096;

    struct Chunk
    {
        juce::uint32 id = 0;             // the four characters as one big-endian number
        juce::int64 offset = 0;          // of the chunk's body, from where the walk started
        juce::int64 size = 0;            // bytes of the body to keep (present and sane)
    };

    Container container = Container::unknown;
    juce::uint32 formType = 0;           // "WAVE", "AIFF" or "AIFC"
    int numChannels = -1;                // from the format chunk; -1 without a readable one
    bool hasFormat = false;
    Chunk format;                        // "fmt " or "COMM", cut to the bytes the readers use
    std::vector<Chunk> metadata;         // the metadata chunks kept, in file order
    bool hasAudio = false;
    juce::int64 audioStart = 0;          // first byte of the samples, from where the walk started
    juce::int64 audioBytes = 0;          // sample bytes the file holds (never more than it claims)
    juce::int64 claimedAudioBytes = 0;   // sample bytes the header claims
    juce::int64 aiffFrames = -1;         // "COMM" frame count, clamped to the bytes present
    bool readsAsIs = true;               // JUCE's reader on the file itself sees exactly this
    bool audioUnreachable = false;       // a broken chunk hides the audio: refuse the file

    // [any] Walk a stream from its current position, which is restored afterwards. A stream
    // that is not of the container's kind gives Container::unknown and readsAsIs.
    static SampleFileLayout describeWav (juce::InputStream& stream);
    static SampleFileLayout describeAiff (juce::InputStream& stream);

    // [any] Opens a reader through `open` (called with a stream it must not delete when it
    // fails): on the stream itself when it reads as is, else on a repaired view of it that
    // then owns the stream. Ownership follows JUCE's createReaderFor: a reader owns what it
    // was given; on failure the stream is deleted only when deleteStreamIfOpeningFails.
    juce::AudioFormatReader* openReader (juce::InputStream* stream, bool deleteStreamIfOpeningFails,
                                         const std::function<juce::AudioFormatReader* (juce::InputStream*)>& open) const;

    // [any] The header of the repaired copy: container header, format chunk, kept metadata and
    // the audio chunk's header; the audio bytes follow it. `stream` is the described stream,
    // positioned where the walk started; its position is restored.
    juce::MemoryBlock makeRepairedHeader (juce::InputStream& stream) const;
};
