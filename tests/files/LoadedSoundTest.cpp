// Decoding audio files into loaded-sound records.
#include <gtest/gtest.h>

#include <cstring>
#include <juce_audio_formats/juce_audio_formats.h>

#include "files/LoadedSound.h"
#include "files/SampleFormats.h"
#include "files/CheckedWavFormat.h"
#include "files/SampleFileLayout.h"
#include "files/SoundsLoadingDataBase.h"
#include "support/AllocationProbe.h"
#include "SampleFileTestSupport.h"

namespace
{
    struct TempFolder
    {
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("loaded-sound-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
        TempFolder()  { folder.createDirectory(); }
        ~TempFolder() { folder.deleteRecursively(); }
    };

    // Two channels: a 441 Hz sine at 0.5 and a DC of -0.25.
    juce::AudioBuffer<float> makeAudio (int channels, int length)
    {
        juce::AudioBuffer<float> buffer (channels, length);

        for (int i = 0; i < length; ++i)
        {
            buffer.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 441.0 * i / 44100.0));

            for (int ch = 1; ch < channels; ++ch)
                buffer.setSample (ch, i, -0.25f);
        }

        return buffer;
    }

    bool writeFile (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio,
                    int bits, int quality = 0)
    {
        file.deleteFile();
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 44100.0,
                                                                                 (unsigned) audio.getNumChannels(),
                                                                                 bits, {}, quality));
        if (writer == nullptr)
            return false;

        stream.release();
        return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
}

TEST (LoadedSound, DecodesEveryReadableFormat)
{
    TempFolder temp;
    juce::AudioFormatManager formats;
    SampleFormats::registerAll (formats);
    const auto audio = makeAudio (2, 4410);

    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    struct FormatCase { juce::AudioFormat* format; const char* name; int bits; bool lossy; };

    for (auto c : { FormatCase { &wav, "a.wav", 24, false }, FormatCase { &aiff, "b.aiff", 16, false },
                    FormatCase { &flac, "c.flac", 24, false }, FormatCase { &ogg, "d.ogg", 16, true } })
    {
        SCOPED_TRACE (c.name);
        const auto file = temp.folder.getChildFile (c.name);
        ASSERT_TRUE (writeFile (*c.format, file, audio, c.bits, c.lossy ? 5 : 0));

        const auto sound = LoadedSound::decodeFile (formats, file);
        ASSERT_NE (sound, nullptr);
        EXPECT_EQ (sound->sampleRate, 44100.0);
        EXPECT_EQ (sound->numChannels, 2);
        EXPECT_EQ (sound->fileName, juce::String (c.name));
        EXPECT_TRUE (sound->formatText.startsWith ("(44100 Hz, "));
        EXPECT_EQ (sound->checksum.length(), 32);
        EXPECT_EQ (sound->normaliseGain, -1.0f);
        ASSERT_NE (sound->processedAudio, nullptr);
        EXPECT_EQ (sound->processedAudio->getNumSamples(), 0);

        if (! c.lossy)
        {
            EXPECT_EQ (sound->lengthInSamples, 4410 + 4);
            EXPECT_NEAR (sound->lengthInSeconds, 4414 / 44100.0, 1.0e-12);
            EXPECT_EQ (sound->bitsPerSample, c.bits);
            EXPECT_NEAR (sound->peak, 0.5f, 1.0e-3f);
            EXPECT_NEAR (sound->audio->getSample (1, 100), -0.25f, 1.0e-3f);

            for (int i = 4410; i < 4414; ++i)
                EXPECT_EQ (sound->audio->getSample (0, i), 0.0f);
        }
        else
        {
            EXPECT_GE (sound->lengthInSamples, 4410);
            EXPECT_NEAR (sound->peak, 0.5f, 0.1f);
        }

        EXPECT_EQ (sound->audio->getNumSamples(), sound->lengthInSamples);
    }

    // The folder list holds the four files in case-blind order and finds each one.
    const auto sound = LoadedSound::decodeFile (formats, temp.folder.getChildFile ("c.flac"));
    EXPECT_EQ (sound->folderList.files, juce::StringArray ({ "a.wav", "b.aiff", "c.flac", "d.ogg" }));
    EXPECT_EQ (sound->folderList.currentIndex, 2);
}

TEST (LoadedSound, RangesChannelsAndUnreadableFiles)
{
    TempFolder temp;
    juce::AudioFormatManager formats;
    SampleFormats::registerAll (formats);
    juce::WavAudioFormat wav;

    const auto sixChannels = temp.folder.getChildFile ("six.wav");
    ASSERT_TRUE (writeFile (wav, sixChannels, makeAudio (6, 1000), 24));
    const auto mono = temp.folder.getChildFile ("mono.wav");
    ASSERT_TRUE (writeFile (wav, mono, makeAudio (1, 1000), 24));

    struct RangeCase { juce::File file; juce::Range<int> range; int channels, length; };

    for (auto c : { RangeCase { sixChannels, {}, 2, 1004 },
                    RangeCase { mono, {}, 1, 1004 },
                    RangeCase { mono, { 100, 300 }, 1, 200 },
                    RangeCase { mono, { 100, 50 }, 1, 0 },      // end before start: an empty sound
                    RangeCase { mono, { 900, 1900 }, 1, 1000 } }) // past the end: silence
    {
        SCOPED_TRACE (c.file.getFileName() + " " + juce::String (c.range.getStart()) + ".." + juce::String (c.range.getEnd()));
        const auto sound = LoadedSound::decodeFile (formats, c.file, c.range);
        ASSERT_NE (sound, nullptr);
        EXPECT_EQ (sound->numChannels, c.channels);
        EXPECT_EQ (sound->lengthInSamples, c.length);
        EXPECT_EQ (sound->audio->getNumSamples(), c.length);
        EXPECT_EQ (sound->audio->getNumChannels(), c.length > 0 ? c.channels : 0);
    }

    const auto slice = LoadedSound::decodeFile (formats, mono, { 100, 300 });
    EXPECT_NEAR (slice->audio->getSample (0, 0), 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 441.0 * 100 / 44100.0), 1.0e-4f);

    const auto garbage = temp.folder.getChildFile ("garbage.wav");
    garbage.replaceWithText ("RIFF not really audio");
    EXPECT_EQ (LoadedSound::decodeFile (formats, garbage), nullptr);
    EXPECT_EQ (LoadedSound::decodeFile (formats, temp.folder.getChildFile ("missing.wav")), nullptr);

    // A file that opens but holds no samples gives an empty record with its description.
    const auto empty = temp.folder.getChildFile ("empty.wav");
    ASSERT_TRUE (writeFile (wav, empty, juce::AudioBuffer<float> (1, 0), 16));
    const auto none = LoadedSound::decodeFile (formats, empty);
    ASSERT_NE (none, nullptr);
    EXPECT_EQ (none->lengthInSamples, 0);
    EXPECT_EQ (none->audio->getNumSamples(), 0);
    EXPECT_EQ (none->fileName, juce::String ("empty.wav"));
    EXPECT_EQ (none->checksum.length(), 32);
}

namespace
{
    struct Decoded
    {
        std::unique_ptr<LoadedSound> sound;
        std::size_t largestAllocation = 0;
    };

    Decoded decodeMeasured (juce::AudioFormatManager& formats, const juce::File& file, juce::Range<int> range = {})
    {
        AllocationProbe probe;
        auto sound = LoadedSound::decodeFile (formats, file, range, false, false);
        return { std::move (sound), probe.largest() };
    }

    // The sound holds the test signal's first `frames` samples, then silence.
    void expectSignal (const LoadedSound& sound, int frames, int firstFrame = 0)
    {
        ASSERT_EQ (sound.numChannels, 1);
        for (int i = 0; i < sound.lengthInSamples; ++i)
        {
            const float expected = firstFrame + i < frames ? pcm (firstFrame + i) / 32768.0f : 0.0f;
            if (std::abs (sound.audio->getSample (0, i) - expected) > 1.0e-6f)
            {
                ADD_FAILURE() << "sample " << i << " is " << sound.audio->getSample (0, i) << ", expected " << expected;
                return;
            }
        }
    }

    // No allocation this large happens for any file of the tests below: each decodes less
    // than 100 000 frames, and the metadata they carry is capped.
    constexpr std::size_t largeAllocation = (std::size_t) SampleFileLayout::maxMetadataBytes;
}

// A recording cut short keeps what it recorded: the frames the file really holds are loaded
// (whole or as a range), the rest of what the header claims is never allocated. A 112-byte
// file claiming 2 GB is the same case at its extreme.
TEST (LoadedSound, LoadsWhatATruncatedFileHolds)
{
    TempFolder temp;
    juce::AudioFormatManager formats;
    SampleFormats::registerAll (formats);

    // framesKept whole frames stay, then partialBytes of the next one.
    struct Case { const char* name; bool aiff; int framesWritten, framesKept, partialBytes; juce::int64 statedBytes; };
    const Case cases[] = {
        { "half.wav",   false, 48000, 24000, 0, -1 },           // cut to half its data
        { "half.aiff",  true,  48000, 24000, 0, -1 },
        { "2gb.wav",    false, 34,    34,    0, 0x7ffffff0 },   // 44 + 68 = 112 bytes, claims 2 GB
        { "2gb.aiff",   true,  34,    34,    0, 0x7ffffff0 },
        { "4gb.wav",    false, 1000,  1000,  0, 0xfffffff0 },
        { "odd.wav",    false, 1000,  999,   1, -1 },           // cut inside a frame
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto bytes = c.aiff ? buildFile (true, { aiffCommon (c.framesWritten), aiffSound (c.framesWritten, c.statedBytes) })
                            : buildFile (false, { wavFormat(), wavData (c.framesWritten, c.statedBytes) });
        bytes.setSize (bytes.getSize() - (size_t) ((c.framesWritten - c.framesKept) * 2 - c.partialBytes));
        if (std::string (c.name) == "2gb.wav")
            EXPECT_EQ (bytes.getSize(), 112u);
        const auto file = temp.folder.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        const auto whole = decodeMeasured (formats, file);
        ASSERT_NE (whole.sound, nullptr);
        EXPECT_EQ (whole.sound->lengthInSamples, c.framesKept + 4);
        expectSignal (*whole.sound, c.framesKept);
        EXPECT_LT (whole.largestAllocation, largeAllocation);

        // A range reaching past what the file holds reads silence there.
        const auto part = decodeMeasured (formats, file, { c.framesKept - 10, c.framesKept + 10 });
        ASSERT_NE (part.sound, nullptr);
        EXPECT_EQ (part.sound->lengthInSamples, 20);
        expectSignal (*part.sound, c.framesKept, c.framesKept - 10);
        EXPECT_LT (part.largestAllocation, largeAllocation);
    }

    // The loaders' own entry point gives the same.
    const auto viaLoader = SoundsLoadingDataBase::decodeCapped (formats, temp.folder.getChildFile ("half.wav"), {}, false);
    ASSERT_NE (viaLoader, nullptr);
    EXPECT_EQ (viaLoader->lengthInSamples, 24004);

    // A range larger than the decode cap is refused before anything is allocated.
    const auto beyondCap = decodeMeasured (formats, temp.folder.getChildFile ("half.wav"), { 0, (int) LoadedSound::maxDecodedSamples + 8 });
    EXPECT_EQ (beyondCap.sound, nullptr);
    EXPECT_LT (beyondCap.largestAllocation, largeAllocation);
}

// Metadata chunks whose sizes lie (JUCE's readers allocate what "cue ", "smpl", "inst" and
// "INST" claim) or that are absurdly large never reach the readers as they are: the audio
// loads, sane metadata stays, and nothing large is allocated. Before or after the audio, and
// however much past the end of the file they claim.
TEST (LoadedSound, LyingMetadataChunksAreLeftOut)
{
    TempFolder temp;
    juce::AudioFormatManager formats;
    SampleFormats::registerAll (formats);
    constexpr int frames = 1500;

    // The reported file: a 16-bit mono WAV with "fact", "LIST"/"INFO" and "PEAK", then a
    // "cue " chunk declaring 4 081 041 546 bytes and 3 590 583 397 cue points, with a little
    // of it present.
    juce::MemoryOutputStream fact, info, peak;
    fact.writeInt (frames);
    info.write ("INFOINAM", 8);
    info.writeInt (6);
    info.write ("Snare", 6);
    peak.writeInt (1);
    peak.writeInt (0x5f000000);
    peak.writeFloat (0.46f);
    peak.writeInt (123);
    const RawChunk factChunk { "fact", 4, sized (fact) }, infoChunk { "LIST", (juce::int64) info.getDataSize(), sized (info) },
                   peakChunk { "PEAK", 16, sized (peak) };
    const auto reportedCue = metadataChunk ("cue ", 4081041546LL, 60, 3590583397u, false);

    struct Case { const char* name; bool aiff, lyingChunkFirst; RawChunk lying; };
    const Case cases[] = {
        { "reported.wav",     false, false, reportedCue },
        { "reported-first.wav", false, true, reportedCue },
        { "smpl.wav",         false, false, metadataChunk ("smpl", 0xfffffff0u, 36, 7, false) },
        { "smpl-first.wav",   false, true,  metadataChunk ("smpl", 0xfffffff0u, 36, 7, false) },
        { "inst.wav",         false, true,  metadataChunk ("inst", 0x80000000u, 7, 0, false) },
        { "bext.wav",         false, true,  metadataChunk ("bext", 0xfffffff0u, 100, 0, false) },
        { "big-cue.wav",      false, true,  metadataChunk ("cue ", 3 << 20, 3 << 20, 131000, false) },   // all present, too large
        { "big-smpl.wav",     false, false, metadataChunk ("smpl", 2 << 20, 2 << 20, 0, false) },
        { "INST.aiff",        true,  false, metadataChunk ("INST", 0xfffffff0u, 20, 0, true) },
        { "INST-first.aiff",  true,  true,  metadataChunk ("INST", 0xfffffff0u, 20, 0, true) },
        { "MARK.aiff",        true,  true,  metadataChunk ("MARK", 0xfffffff0u, 30, 65535, true) },
        { "COMT.aiff",        true,  true,  metadataChunk ("COMT", 0xfffffff0u, 30, 65535, true) },
        { "APPL.aiff",        true,  false, metadataChunk ("APPL", 0xfffffff0u, 30, 0, true) },
        { "big-INST.aiff",    true,  true,  metadataChunk ("INST", 2 << 20, 2 << 20, 0, true) },
        { "MARK-count.aiff",  true,  true,  metadataChunk ("MARK", 8, 8, 65535, true) },   // 65535 markers in 8 bytes
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<RawChunk> chunks;
        if (c.aiff)
            chunks = { aiffCommon (frames), aiffSound (frames) };
        else
            chunks = { wavFormat(), factChunk, infoChunk, peakChunk, wavData (frames) };
        // Before the audio, a chunk claiming more than the file holds hides where the audio
        // starts: the audio follows the bytes of it that are there.
        chunks.insert (c.lyingChunkFirst ? chunks.begin() + (c.aiff ? 1 : 4) : chunks.end(), c.lying);

        const auto file = temp.folder.getChildFile (c.name);
        const auto bytes = buildFile (c.aiff, chunks);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        const auto decoded = decodeMeasured (formats, file);
        ASSERT_NE (decoded.sound, nullptr);
        EXPECT_EQ (decoded.sound->lengthInSamples, frames + 4);
        expectSignal (*decoded.sound, frames);
        EXPECT_LT (decoded.largestAllocation, largeAllocation);

        // The readers the loaders probe with see the same, and keep the metadata that is sane.
        AllocationProbe probe;
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, frames);
        EXPECT_LT (probe.largest(), largeAllocation);
        if (! c.aiff)
            EXPECT_EQ (reader->metadataValues["INAM"], "Snare");
        EXPECT_TRUE (reader->metadataValues["NumCuePoints"].isEmpty()) << reader->metadataValues["NumCuePoints"];
    }
}

// A broken chunk that hides where the audio is, with no audio after it, leaves nothing to
// play: the file is refused (the loaders then say "Unsupported audio!"), still without
// allocating what it claims. The readers also leave a stream they could not open with its
// caller, so the next format can try it.
TEST (LoadedSound, RefusesFilesWhoseAudioIsUnreachable)
{
    TempFolder temp;
    juce::AudioFormatManager formats;
    SampleFormats::registerAll (formats);

    struct Case { const char* name; juce::MemoryBlock bytes; };
    const Case cases[] = {
        { "cue-no-data.wav", buildFile (false, { wavFormat(), metadataChunk ("cue ", 4081041546LL, 60, 3590583397u, false) }) },
        { "fmt-cut.wav",     buildFile (false, { { "fmt ", 0xfffffff0u, wavFormat().body } }) },
        { "INST-no-data.aiff", buildFile (true, { aiffCommon (100), metadataChunk ("INST", 0xfffffff0u, 20, 0, true) }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = temp.folder.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        const auto decoded = decodeMeasured (formats, file);
        EXPECT_EQ (decoded.sound, nullptr);
        EXPECT_LT (decoded.largestAllocation, largeAllocation);
    }

    // Through a stream that every format tries in turn: a stream the WAV reader repaired but
    // could not open (MPEG audio inside a WAV cut short) goes back to its caller whole, so
    // every format can try it and the caller deletes it once.
    auto mpegInWav = buildFile (false, { wavFormat(), wavData (400) });
    static_cast<juce::uint8*> (mpegInWav.getData())[20] = 0x55;
    mpegInWav.setSize (mpegInWav.getSize() - 100);
    EXPECT_EQ (formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (mpegInWav, true)), nullptr);

    // A repaired AIFF opened by stream: the WAV reader passes, the AIFF reader opens it.
    const auto aiff = buildFile (true, { aiffCommon (500), metadataChunk ("INST", 0xfffffff0u, 20, 0, true), aiffSound (500) });
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (aiff, true)));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), juce::String ("AIFF file"));
    EXPECT_EQ (reader->lengthInSamples, 500);
    juce::AudioBuffer<float> audio (1, 500);
    reader->read (&audio, 0, 500, 0, true, false);
    EXPECT_NEAR (audio.getSample (0, 499), pcm (499) / 32768.0f, 1.0e-6f);
}

// A WAV header may claim any number of channels. Files of many channels still open (the first
// two are played); a claim beyond what any sample needs is refused before it is parsed, behind
// another chunk or not, and the reader that refuses it leaves the stream where it found it.
TEST (LoadedSound, RefusesAbsurdChannelCounts)
{
    TempFolder temp;
    juce::AudioFormatManager formats;
    SampleFormats::registerAll (formats);

    const auto writeWav = [&temp] (const juce::String& name, int channels, bool junkFirst)
    {
        juce::MemoryOutputStream out;
        const int frames = 4, bytesPerFrame = 2 * channels;
        out.write ("RIFF", 4);
        out.writeInt (4 + (junkFirst ? 8 + 6 : 0) + 8 + 40 + 8 + frames * bytesPerFrame);
        out.write ("WAVE", 4);
        if (junkFirst)
        {
            out.write ("JUNK", 4);
            out.writeInt (6);
            out.writeRepeatedByte (0, 6);
        }
        out.write ("fmt ", 4);
        out.writeInt (40);
        out.writeShort ((short) 0xfffe);            // extensible
        out.writeShort ((short) channels);
        out.writeInt (44100);
        // The byte rate of an absurd channel count wraps as the 32-bit field would.
        out.writeInt ((int) (44100u * (juce::uint32) bytesPerFrame));
        out.writeShort ((short) bytesPerFrame);
        out.writeShort (16);
        out.writeShort (22);
        out.writeShort (16);
        out.writeInt (0);                           // no speaker positions
        const juce::uint8 pcm[] = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
        out.write (pcm, sizeof (pcm));
        out.write ("data", 4);
        out.writeInt (frames * bytesPerFrame);
        for (int i = 0; i < frames * channels; ++i)
            out.writeShort (1000);
        const auto file = temp.folder.getChildFile (name);
        file.replaceWithData (out.getData(), out.getDataSize());
        return file;
    };

    struct Case { int channels; bool junkFirst, refused; };

    for (auto c : { Case { 2, false, false }, Case { 6, true, false }, Case { CheckedWavFormat::maxChannels, true, false },
                    Case { CheckedWavFormat::maxChannels + 1, false, true }, Case { 200, false, true },
                    Case { 300, true, true }, Case { 65535, false, true } })
    {
        SCOPED_TRACE (juce::String (c.channels) + (c.junkFirst ? " after a chunk" : ""));
        const auto file = writeWav ("ch" + juce::String (c.channels) + ".wav", c.channels, c.junkFirst);
        const auto sound = LoadedSound::decodeFile (formats, file, {}, false, false);
        EXPECT_EQ (sound == nullptr, c.refused);
        if (sound != nullptr)
        {
            EXPECT_EQ (sound->numChannels, 2);
            EXPECT_EQ (sound->lengthInSamples, 4 + 4);
        }
    }

    // The channel count comes from the stream's current position, which is kept.
    juce::MemoryBlock bytes;
    writeWav ("p.wav", 3, true).loadFileAsData (bytes);
    juce::MemoryInputStream stream (bytes, false);
    EXPECT_EQ (SampleFileLayout::describeWav (stream).numChannels, 3);
    EXPECT_EQ (stream.getPosition(), 0);
    juce::MemoryInputStream notWav ("OggS and more", 13, false);
    EXPECT_EQ (SampleFileLayout::describeWav (notWav).numChannels, -1);
}

// AIFF headers may claim any sample width. A width AIFF does not store is refused when the
// file is opened: JUCE's reader would otherwise never finish a frame wider than its buffer.
TEST (LoadedSound, RefusesAiffSampleWidthsItCannotRead)
{
    TempFolder temp;
    juce::AudioFormatManager formats;
    SampleFormats::registerAll (formats);

    const auto writeAiff = [&temp] (int bits, int channels)
    {
        juce::MemoryOutputStream out;
        const int frames = 8, dataBytes = 2 * channels * frames;
        out.write ("FORM", 4);
        out.writeIntBigEndian (4 + 8 + 18 + 8 + 8 + dataBytes);
        out.write ("AIFF", 4);
        out.write ("COMM", 4);
        out.writeIntBigEndian (18);
        out.writeShortBigEndian ((short) channels);
        out.writeIntBigEndian (frames);
        out.writeShortBigEndian ((short) bits);
        const juce::uint8 rate44100[] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
        out.write (rate44100, sizeof (rate44100));
        out.write ("SSND", 4);
        out.writeIntBigEndian (8 + dataBytes);
        out.writeIntBigEndian (0);
        out.writeIntBigEndian (0);
        for (int i = 0; i < channels * frames; ++i)
            out.writeShortBigEndian (1000);
        const auto file = temp.folder.getChildFile ("w" + juce::String (bits) + "c" + juce::String (channels) + ".aiff");
        file.replaceWithData (out.getData(), out.getDataSize());
        return file;
    };

    struct Case { int bits, channels; bool refused; };

    for (auto c : { Case { 16, 2, false }, Case { 8, 1, false }, Case { 12, 2, true }, Case { 25872, 2, true },
                    Case { 0, 2, true }, Case { 16, 65, true },
                    Case { 65535, 65535, true } })   // their product overflows an int
    {
        SCOPED_TRACE (juce::String (c.bits) + " bits, " + juce::String (c.channels) + " channels");
        const auto file = writeAiff (c.bits, c.channels);
        EXPECT_EQ (LoadedSound::decodeFile (formats, file, {}, false, false) == nullptr, c.refused);
        EXPECT_EQ (LoadedSound::decodeFile (formats, file, { 1, 5 }, false, false) == nullptr, c.refused);
    }
}

// An Ogg file may chain streams of different channel counts. JUCE's reader sizes its buffers
// for the first stream and copies that many channels from each later one: a later stream
// with fewer channels made it read past the end of that stream's channel list. Such a chain
// is refused; a chain of one channel count plays all its streams.
TEST (LoadedSound, OggChainsOfOneChannelCountOnly)
{
    TempFolder temp;
    juce::AudioFormatManager formats;
    SampleFormats::registerAll (formats);
    juce::OggVorbisAudioFormat ogg;

    const auto oggBytes = [&] (int channels, int length)
    {
        const auto file = temp.folder.getChildFile ("part.ogg");
        EXPECT_TRUE (writeFile (ogg, file, makeAudio (channels, length), 16, 5));
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    };

    struct Case { const char* name; int firstChannels, secondChannels; bool refused; };
    for (auto c : { Case { "stereo then mono", 2, 1, true }, Case { "mono then stereo", 1, 2, true },
                    Case { "stereo then stereo", 2, 2, false } })
    {
        SCOPED_TRACE (c.name);
        auto chain = oggBytes (c.firstChannels, 8000);
        const auto second = oggBytes (c.secondChannels, 6000);
        chain.append (second.getData(), second.getSize());
        const auto file = temp.folder.getChildFile ("chain.ogg");
        ASSERT_TRUE (file.replaceWithData (chain.getData(), chain.getSize()));

        const auto sound = LoadedSound::decodeFile (formats, file, {}, false, false);
        EXPECT_EQ (sound == nullptr, c.refused);
        if (sound != nullptr)
        {
            EXPECT_EQ (sound->lengthInSamples, 8000 + 6000 + 4);
            EXPECT_NEAR (sound->audio->getSample (1, 10000), -0.25f, 0.05f);
        }
    }
}

// A buffer counts as holding equal channels only when both channels match bit for bit, and only
// as measured: the audio and the stretched audio are judged apart, and a buffer installed after
// the measure is not taken for the one measured.
TEST (LoadedSound, FindsStereoBuffersWithEqualChannels)
{
    const auto buffer = [] (int channels, int length, float value)
    {
        auto b = std::make_unique<juce::AudioBuffer<float>> (channels, length);
        b->clear();

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < length; ++i)
                b->setSample (ch, i, value * (float) (i % 7));

        return b;
    };

    struct EqualCase { const char* name; int channels, length; int changedSample; float changedTo; bool equal; };

    for (auto c : { EqualCase { "equal", 2, 300, -1, 0.0f, true },
                    EqualCase { "last sample differs", 2, 300, 299, 0.9f, false },
                    EqualCase { "minus zero", 2, 300, 0, -0.0f, false },
                    EqualCase { "mono", 1, 300, -1, 0.0f, false },
                    EqualCase { "empty", 2, 0, -1, 0.0f, false } })
    {
        SCOPED_TRACE (c.name);
        LoadedSound sound;
        sound.audio = buffer (c.channels, c.length, 0.1f);
        sound.processedAudio = buffer (2, 64, 0.2f);

        if (c.changedSample >= 0)
            sound.audio->setSample (1, c.changedSample, c.changedTo);

        sound.findEqualChannels();
        EXPECT_EQ (sound.hasEqualChannels (sound.audio.get()), c.equal);
        EXPECT_TRUE (sound.hasEqualChannels (sound.processedAudio.get()));
        EXPECT_FALSE (sound.hasEqualChannels (nullptr));

        auto replacement = buffer (2, c.length, 0.1f);
        EXPECT_FALSE (sound.hasEqualChannels (replacement.get()));
    }
}
