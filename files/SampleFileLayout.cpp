#include "SampleFileLayout.h"
#include "SplicedSampleStream.h"

namespace
{
constexpr juce::uint32 fourCC (const char (&text)[5]) noexcept
{
    return ((juce::uint32) (juce::uint8) text[0] << 24) | ((juce::uint32) (juce::uint8) text[1] << 16)
         | ((juce::uint32) (juce::uint8) text[2] << 8) | (juce::uint32) (juce::uint8) text[3];
}

// All the metadata a repaired copy carries: kept chunks beyond it are left out too.
constexpr juce::int64 maxMetadataTotal = 4 * SampleFileLayout::maxMetadataBytes;

// The largest format chunk the copy keeps: JUCE reads 40 bytes of "fmt " and 22 of "COMM".
constexpr juce::int64 maxFormatBytes = 64;

juce::uint32 readId (juce::InputStream& stream)
{
    juce::uint8 bytes[4] = {};
    stream.read (bytes, 4);
    return ((juce::uint32) bytes[0] << 24) | ((juce::uint32) bytes[1] << 16) | ((juce::uint32) bytes[2] << 8) | bytes[3];
}

void writeId (juce::OutputStream& out, juce::uint32 id)
{
    const char text[4] = { (char) (id >> 24), (char) (id >> 16), (char) (id >> 8), (char) id };
    out.write (text, 4);
}

// Restores a stream's position when the walk is over, however it ends.
struct PositionKeeper
{
    juce::InputStream& stream;
    juce::int64 position = stream.getPosition();
    ~PositionKeeper() { stream.setPosition (position); }
};

// The first position at or after `from` where one of two chunk ids starts, or -1: after a
// chunk whose size runs past the end, the walk looks for the next chunk it cannot do without.
juce::int64 findNextChunk (juce::InputStream& stream, juce::int64 base, juce::int64 from, juce::int64 total,
                           juce::uint32 first, juce::uint32 second)
{
    constexpr int blockSize = 1 << 16;
    juce::HeapBlock<juce::uint8> block (blockSize);

    for (auto blockStart = from; blockStart + 8 <= total; blockStart += blockSize - 3)
    {
        if (! stream.setPosition (base + blockStart))
            return -1;

        const auto got = stream.read (block, (int) juce::jmin ((juce::int64) blockSize, total - blockStart));

        for (int i = 0; i + 4 <= got; ++i)
        {
            const auto id = ((juce::uint32) block[i] << 24) | ((juce::uint32) block[i + 1] << 16)
                          | ((juce::uint32) block[i + 2] << 8) | block[i + 3];
            if (id == first || id == second)
                return blockStart + i;
        }

        if (got < blockSize)
            break;
    }

    return -1;
}

juce::MemoryBlock readBody (juce::InputStream& stream, juce::int64 base, juce::int64 offset, juce::int64 size)
{
    juce::MemoryBlock body ((size_t) size, true);
    stream.setPosition (base + offset);
    stream.read (body.getData(), (int) size);
    return body;
}

juce::uint32 bigEndian32 (const juce::uint8* p) noexcept  { return juce::ByteOrder::bigEndianInt (p); }
juce::uint32 littleEndian32 (const juce::uint8* p) noexcept { return juce::ByteOrder::littleEndianInt (p); }
juce::uint16 bigEndian16 (const juce::uint8* p) noexcept  { return juce::ByteOrder::bigEndianShort (p); }

// Metadata JUCE reads by counts or sizes inside the chunk: those must fit the chunk, or the
// reader runs on into the audio (or loops through 65535 empty markers past the file's end).
bool innerSizesFit (juce::InputStream& stream, juce::int64 base, juce::uint32 id, juce::int64 offset, juce::int64 size)
{
    if (id != fourCC ("LIST") && id != fourCC ("MARK") && id != fourCC ("COMT"))
        return true;

    if (id == fourCC ("LIST"))
    {
        stream.setPosition (base + offset);
        if (size < 4 || readId (stream) != fourCC ("adtl"))
            return true;   // "INFO" texts are read within the chunk's end
    }

    const auto body = readBody (stream, base, offset, size);
    const auto* p = static_cast<const juce::uint8*> (body.getData());

    if (id == fourCC ("LIST"))
    {
        for (juce::int64 at = 4; at < size;)
        {
            if (at + 8 > size)
                return false;
            const auto subId = bigEndian32 (p + at);
            const auto subSize = (juce::int64) littleEndian32 (p + at + 4);
            const auto minimum = subId == fourCC ("ltxt") ? 20 : (subId == fourCC ("labl") || subId == fourCC ("note") ? 4 : 0);
            if (subSize < minimum || at + 8 + subSize > size)
                return false;
            at += 8 + subSize + (subSize & 1);
        }
        return true;
    }

    if (size < 2)
        return false;

    const int count = bigEndian16 (p);
    juce::int64 at = 2;

    for (int i = 0; i < count; ++i)
    {
        if (id == fourCC ("MARK"))
        {
            // id, position, then a Pascal string padded to an even length with its count byte
            if (at + 7 > size)
                return false;
            const int textLength = p[at + 6];
            at += 6 + 1 + textLength + ((textLength & 1) == 0 ? 1 : 0);
        }
        else
        {
            // time stamp, marker id, text length, text padded to even
            if (at + 8 > size)
                return false;
            const int textLength = bigEndian16 (p + at + 6);
            at += 8 + textLength + (textLength & 1);
        }

        if (at > size)
            return false;
    }

    return true;
}

// Chunks JUCE's WAV reader handles by type; any other chunk of size 0 ends its walk.
bool juceReadsWavChunk (juce::uint32 id) noexcept
{
    constexpr juce::uint32 known[] = { fourCC ("fmt "), fourCC ("data"), fourCC ("bext"), fourCC ("smpl"),
                                       fourCC ("inst"), fourCC ("INST"), fourCC ("cue "), fourCC ("axml"),
                                       fourCC ("iXML"), fourCC ("LIST"), fourCC ("acid"), fourCC ("Trkn") };
    return std::find (std::begin (known), std::end (known), id) != std::end (known);
}

struct Walk
{
    juce::InputStream& stream;
    SampleFileLayout& layout;
    juce::int64 base, total;
    juce::int64 keptMetadata = 0;

    // A metadata chunk wholly inside the file: kept when it is sane, else left out of the copy.
    void addMetadata (juce::uint32 id, juce::int64 offset, juce::int64 size, bool droppedByRule)
    {
        if (droppedByRule || size > SampleFileLayout::maxMetadataBytes || keptMetadata + size > maxMetadataTotal
            || ! innerSizesFit (stream, base, id, offset, size))
        {
            layout.readsAsIs = false;
            return;
        }

        keptMetadata += size;
        layout.metadata.push_back ({ id, offset, size });
    }

    // After a chunk whose size runs past the end, where that chunk ends is unknown: the walk
    // goes on at the next chunk it cannot do without, when there is one (false if not).
    bool resumeAfterLyingChunk (juce::int64 body, juce::uint32 first, juce::uint32 second, juce::int64& position)
    {
        const auto next = findNextChunk (stream, base, body, total, first, second);
        position = juce::jmax (position, next);
        return next >= 0;
    }
};
} // namespace

SampleFileLayout SampleFileLayout::describeWav (juce::InputStream& stream)
{
    SampleFileLayout layout;
    PositionKeeper keeper { stream };
    const auto base = keeper.position;
    const auto total = stream.getTotalLength() - base;

    if (stream.getTotalLength() < 0 || total < 12)
        return layout;

    const auto head = readId (stream);
    const auto riffSize = (juce::int64) (juce::uint32) stream.readInt();
    if (readId (stream) != fourCC ("WAVE"))
        return layout;

    juce::int64 formEnd = 8 + riffSize, position = 12, rf64DataSize = -1;

    if (head == fourCC ("RF64"))
    {
        // The sizes that do not fit 32 bits sit in a "ds64" chunk that must come first.
        const auto id = readId (stream);
        const auto size = (juce::int64) (juce::uint32) stream.readInt();
        if (id != fourCC ("ds64") || size < 28 || 20 + size > total)
            return layout;
        formEnd = 8 + stream.readInt64();
        rf64DataSize = stream.readInt64();
        position = 20 + size + (size & 1);
        layout.container = Container::rf64;
    }
    else if (head == fourCC ("RIFF"))
    {
        layout.container = Container::riff;
    }
    else
    {
        return layout;   // BW64 and others: JUCE's reader refuses them by itself
    }

    layout.formType = fourCC ("WAVE");
    Walk walk { stream, layout, base, total };
    bool cutShort = false;
    int chunks = 0;

    for (; chunks < maxChunks && position + 8 <= total; ++chunks)
    {
        if (layout.hasAudio && position >= formEnd)
            break;   // JUCE's walk ends with the form: anything after it is not the file's

        stream.setPosition (base + position);
        const auto id = readId (stream);
        juce::int64 size = (juce::uint32) stream.readInt();
        const auto body = position + 8;

        if (id == fourCC ("data") && rf64DataSize > 0)
            size = rf64DataSize;

        const bool runsPastEnd = size > total - body;

        if (id == fourCC ("data"))
        {
            if (layout.hasAudio)
            {
                layout.readsAsIs = false;   // JUCE would take the last one; the first is kept
            }
            else
            {
                layout.hasAudio = true;
                layout.audioStart = body;
                layout.claimedAudioBytes = size;
                layout.audioBytes = juce::jmin (size, total - body);
                if (position >= formEnd || ! layout.hasFormat)
                    layout.readsAsIs = false;
            }

            if (runsPastEnd)
            {
                layout.readsAsIs = false;
                break;
            }
        }
        else if (id == fourCC ("fmt "))
        {
            if (layout.hasFormat)
            {
                layout.readsAsIs = false;
            }
            else if (runsPastEnd || size < 16)
            {
                layout.audioUnreachable = true;   // no readable format: nothing can be played
                break;
            }
            else
            {
                layout.hasFormat = true;
                layout.format = { id, body, juce::jmin (size, maxFormatBytes) };
                stream.setPosition (base + body + 2);
                layout.numChannels = (int) (juce::uint16) stream.readShort();
            }
        }
        else if (runsPastEnd)
        {
            layout.readsAsIs = false;

            if (layout.hasAudio)
                break;

            cutShort = ! walk.resumeAfterLyingChunk (body, fourCC ("data"), layout.hasFormat ? fourCC ("data") : fourCC ("fmt "), position);
            if (cutShort)
                break;
            continue;
        }
        else
        {
            walk.addMetadata (id, body, size, size == 0 && ! juceReadsWavChunk (id));
        }

        position = body + size + (size & 1);
    }

    if (! layout.hasAudio && (cutShort || chunks >= maxChunks))
        layout.audioUnreachable = true;

    return layout;
}

SampleFileLayout SampleFileLayout::describeAiff (juce::InputStream& stream)
{
    SampleFileLayout layout;
    PositionKeeper keeper { stream };
    const auto base = keeper.position;
    const auto total = stream.getTotalLength() - base;

    if (stream.getTotalLength() < 0 || total < 12 || readId (stream) != fourCC ("FORM"))
        return layout;

    const auto formEnd = 8 + (juce::int64) (juce::uint32) stream.readIntBigEndian();
    const auto formType = readId (stream);
    if (formType != fourCC ("AIFF") && formType != fourCC ("AIFC"))
        return layout;

    layout.container = Container::aiff;
    layout.formType = formType;
    Walk walk { stream, layout, base, total };
    juce::int64 position = 12, frames = 0, bytesPerFrame = 0;
    bool cutShort = false;
    int chunks = 0;

    for (; chunks < maxChunks && position + 8 <= total; ++chunks)
    {
        if (layout.hasAudio && layout.hasFormat && position >= formEnd)
            break;

        stream.setPosition (base + position);
        const auto id = readId (stream);
        const auto size = (juce::int64) (juce::uint32) stream.readIntBigEndian();
        const auto body = position + 8;
        const bool runsPastEnd = size > total - body;

        if (id == fourCC ("COMM"))
        {
            if (layout.hasFormat)
            {
                layout.readsAsIs = false;
            }
            else if (runsPastEnd || size < 18)
            {
                layout.audioUnreachable = true;
                break;
            }
            else
            {
                layout.hasFormat = true;
                layout.format = { id, body, juce::jmin (size, maxFormatBytes) };
                layout.numChannels = (int) (juce::uint16) stream.readShortBigEndian();
                frames = (juce::uint32) stream.readIntBigEndian();
                const auto bits = (int) (juce::uint16) stream.readShortBigEndian();
                bytesPerFrame = ((juce::int64) layout.numChannels * bits) >> 3;   // as JUCE's reader counts
            }
        }
        else if (id == fourCC ("SSND"))
        {
            if (layout.hasAudio)
            {
                layout.readsAsIs = false;
            }
            else
            {
                stream.setPosition (base + body);
                const auto offset = size >= 4 && total - body >= 4 ? (juce::int64) (juce::uint32) stream.readIntBigEndian() : 0;
                const auto start = body + 8 + offset;
                layout.hasAudio = true;
                layout.audioStart = start;
                layout.claimedAudioBytes = juce::jmax ((juce::int64) 0, body + size - start);
                layout.audioBytes = juce::jmax ((juce::int64) 0, juce::jmin (body + size, total) - start);
                if (position >= formEnd || ! layout.hasFormat)
                    layout.readsAsIs = false;
            }

            if (runsPastEnd)
            {
                layout.readsAsIs = false;
                break;
            }
        }
        else if (runsPastEnd)
        {
            layout.readsAsIs = false;

            if (layout.hasAudio && layout.hasFormat)
                break;

            cutShort = ! walk.resumeAfterLyingChunk (body, layout.hasFormat ? fourCC ("SSND") : fourCC ("COMM"),
                                                     layout.hasAudio ? fourCC ("COMM") : fourCC ("SSND"), position);
            if (cutShort)
                break;
            continue;
        }
        else
        {
            walk.addMetadata (id, body, size, false);
        }

        position = body + size + (size & 1);
    }

    if (! layout.hasAudio && (cutShort || chunks >= maxChunks))
        layout.audioUnreachable = true;

    // The frame count is believed only as far as the sound data holds those frames.
    if (layout.hasFormat && layout.hasAudio && bytesPerFrame > 0)
    {
        layout.aiffFrames = juce::jmin (frames, layout.audioBytes / bytesPerFrame);
        if (layout.aiffFrames < frames)
            layout.readsAsIs = false;
    }

    return layout;
}

juce::MemoryBlock SampleFileLayout::makeRepairedHeader (juce::InputStream& stream) const
{
    PositionKeeper keeper { stream };
    const auto base = keeper.position;
    const bool aiff = container == Container::aiff;
    juce::MemoryOutputStream out;

    const auto writeSize = [&out, aiff] (juce::int64 size)
    {
        if (aiff)
            out.writeIntBigEndian ((int) (juce::uint32) size);
        else
            out.writeInt ((int) (juce::uint32) size);
    };

    const auto copyChunk = [&] (const Chunk& chunk, juce::int64 framesAt, juce::int64 frameCount)
    {
        auto body = readBody (stream, base, chunk.offset, chunk.size);
        if (framesAt >= 0 && frameCount >= 0 && (juce::int64) body.getSize() >= framesAt + 4)
        {
            const auto be = juce::ByteOrder::swapIfLittleEndian ((juce::uint32) frameCount);
            body.copyFrom (&be, (size_t) framesAt, 4);
        }
        writeId (out, chunk.id);
        writeSize (chunk.size);
        out.write (body.getData(), body.getSize());
        if ((chunk.size & 1) != 0)
            out.writeByte (0);
    };

    // The form's size fields are written last, once the header's length is known.
    const bool rf64 = ! aiff && (container == Container::rf64 || audioBytes > 0xffff0000LL);
    writeId (out, aiff ? fourCC ("FORM") : (rf64 ? fourCC ("RF64") : fourCC ("RIFF")));
    writeSize (0);
    writeId (out, formType);

    juce::int64 ds64At = -1;
    if (rf64)
    {
        writeId (out, fourCC ("ds64"));
        out.writeInt (28);
        ds64At = (juce::int64) out.getPosition();
        out.writeInt64 (0);                    // form size
        out.writeInt64 (audioBytes);           // data size
        out.writeInt64 (0);                    // sample count (JUCE does not read it)
        out.writeInt (0);                      // no table
    }

    if (hasFormat)
        copyChunk (format, aiff ? 2 : -1, aiffFrames);

    for (const auto& chunk : metadata)
        copyChunk (chunk, -1, -1);

    if (hasAudio)
    {
        writeId (out, aiff ? fourCC ("SSND") : fourCC ("data"));
        if (aiff)
        {
            writeSize (8 + audioBytes);
            out.writeInt (0);   // offset
            out.writeInt (0);   // block size
        }
        else
        {
            writeSize (rf64 ? 0xffffffffLL : audioBytes);
        }
    }

    auto header = out.getMemoryBlock();
    const auto formSize = (juce::int64) header.getSize() - 8 + (hasAudio ? audioBytes : 0);

    const auto size32 = rf64 ? 0xffffffffu : (juce::uint32) formSize;
    const auto stored = aiff ? juce::ByteOrder::swapIfLittleEndian (size32) : juce::ByteOrder::swapIfBigEndian (size32);
    header.copyFrom (&stored, 4, 4);

    if (ds64At >= 0)
    {
        const auto stored64 = juce::ByteOrder::swapIfBigEndian ((juce::uint64) formSize);
        header.copyFrom (&stored64, (size_t) ds64At, 8);
    }

    return header;
}

juce::AudioFormatReader* SampleFileLayout::openReader (juce::InputStream* stream, bool deleteStreamIfOpeningFails,
                                                       const std::function<juce::AudioFormatReader* (juce::InputStream*)>& open) const
{
    if (stream == nullptr)
        return nullptr;

    if (audioUnreachable)
    {
        if (deleteStreamIfOpeningFails)
            delete stream;
        return nullptr;
    }

    if (readsAsIs)
    {
        auto* reader = open (stream);
        if (reader == nullptr && deleteStreamIfOpeningFails)
            delete stream;
        return reader;
    }

    const auto base = stream->getPosition();
    auto view = std::make_unique<SplicedSampleStream> (makeRepairedHeader (*stream), stream, true,
                                                       base + audioStart, hasAudio ? audioBytes : 0);
    if (auto* reader = open (view.get()))
    {
        view.release();
        return reader;
    }

    if (! deleteStreamIfOpeningFails)
        view->releaseSource();
    return nullptr;
}
