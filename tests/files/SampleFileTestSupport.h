// Sample files built chunk by chunk for the reader tests: 16-bit mono WAV and AIFF whose
// chunks may state sizes they do not hold, and the test signal they carry.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <vector>

// A chunk as a file holds it: its id, the size its header states (which may lie) and the
// bytes that follow the header.
struct RawChunk
{
    const char* id;
    juce::int64 statedSize;
    juce::MemoryBlock body;
};

inline juce::MemoryBlock sized (const juce::MemoryOutputStream& out) { return out.getMemoryBlock(); }

// The form's own size is the true one: only the chunks lie.
inline juce::MemoryBlock buildFile (bool aiff, const std::vector<RawChunk>& chunks)
{
    juce::MemoryOutputStream out;
    out.write (aiff ? "FORM" : "RIFF", 4);
    out.writeInt (0);
    out.write (aiff ? "AIFF" : "WAVE", 4);

    for (const auto& chunk : chunks)
    {
        out.write (chunk.id, 4);
        if (aiff)
            out.writeIntBigEndian ((int) (juce::uint32) chunk.statedSize);
        else
            out.writeInt ((int) (juce::uint32) chunk.statedSize);
        out.write (chunk.body.getData(), chunk.body.getSize());
        if ((chunk.body.getSize() & 1) != 0 && &chunk != &chunks.back())
            out.writeByte (0);
    }

    auto file = out.getMemoryBlock();
    const auto formSize = (juce::uint32) file.getSize() - 8;
    const auto stored = aiff ? juce::ByteOrder::swapIfLittleEndian (formSize) : juce::ByteOrder::swapIfBigEndian (formSize);
    file.copyFrom (&stored, 4, 4);
    return file;
}

// The test signal: sample i of a 16-bit mono file.
inline juce::int16 pcm (int i) { return (juce::int16) ((i * 397) % 30000 - 15000); }

inline juce::MemoryBlock pcmBytes (int frames, bool bigEndian)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < frames; ++i)
        bigEndian ? out.writeShortBigEndian (pcm (i)) : out.writeShort (pcm (i));
    return out.getMemoryBlock();
}

inline RawChunk wavFormat()
{
    juce::MemoryOutputStream out;
    out.writeShort (1);          // PCM
    out.writeShort (1);          // mono
    out.writeInt (44100);
    out.writeInt (88200);
    out.writeShort (2);
    out.writeShort (16);
    return { "fmt ", 16, sized (out) };
}

inline RawChunk wavData (int frames, juce::int64 statedBytes = -1)
{
    return { "data", statedBytes >= 0 ? statedBytes : frames * 2, pcmBytes (frames, false) };
}

inline RawChunk aiffCommon (int frames)
{
    juce::MemoryOutputStream out;
    out.writeShortBigEndian (1);
    out.writeIntBigEndian (frames);
    out.writeShortBigEndian (16);
    const juce::uint8 rate44100[] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    out.write (rate44100, sizeof (rate44100));
    return { "COMM", 18, sized (out) };
}

inline RawChunk aiffSound (int frames, juce::int64 statedBytes = -1)
{
    juce::MemoryOutputStream out;
    out.writeIntBigEndian (0);   // offset
    out.writeIntBigEndian (0);   // block size
    const auto samples = pcmBytes (frames, true);
    out.write (samples.getData(), samples.getSize());
    return { "SSND", statedBytes >= 0 ? statedBytes : 8 + frames * 2, sized (out) };
}

// A metadata chunk claiming `statedSize` bytes, of which the file holds `bytesPresent`
// (starting with a count field of its own where the chunk has one).
inline RawChunk metadataChunk (const char* id, juce::int64 statedSize, int bytesPresent, juce::uint32 count, bool aiff)
{
    juce::MemoryOutputStream out;
    if (aiff)
        out.writeShortBigEndian ((short) count);
    else
        out.writeInt ((int) count);
    while ((int) out.getDataSize() < bytesPresent)
        out.writeByte ((char) (out.getDataSize() * 13));
    auto body = out.getMemoryBlock();
    body.setSize ((size_t) bytesPresent);
    return { id, statedSize, body };
}
