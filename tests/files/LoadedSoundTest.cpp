// Decoding audio files into loaded-sound records.
#include <gtest/gtest.h>

#include <cstring>
#include <juce_audio_formats/juce_audio_formats.h>

#include "files/LoadedSound.h"
#include "files/SampleFormats.h"
#include "files/CheckedWavFormat.h"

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

// A header may claim any length: decoding trusts it only as far as the file's bytes and the
// decode cap allow, so a tiny hostile file never allocates gigabytes.
TEST (LoadedSound, RefusesLengthsTheFileCannotHold)
{
    TempFolder temp;
    juce::AudioFormatManager formats;
    SampleFormats::registerAll (formats);
    juce::WavAudioFormat wav;

    const auto file = temp.folder.getChildFile ("claims.wav");
    ASSERT_TRUE (writeFile (wav, file, makeAudio (2, 16), 16));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto* data = static_cast<const char*> (bytes.getData());
    int dataChunk = -1;
    for (int i = 12; i + 8 <= (int) bytes.getSize(); ++i)
        if (std::memcmp (data + i, "data", 4) == 0)
            dataChunk = i;
    ASSERT_GE (dataChunk, 0);

    struct Case { juce::uint32 claimedBytes; bool refused; };
    const Case cases[] = {
        { 16 * 4, false },       // the truth
        { 0x7ffffff0u, true },   // about 2 GB in a file of a few dozen bytes
        { 0x0fffff00u, true },   // within the cap of samples, still far beyond the file
    };

    for (const auto& c : cases)
    {
        juce::MemoryBlock patched (bytes);
        const auto le = juce::ByteOrder::swapIfBigEndian (c.claimedBytes);
        patched.copyFrom (&le, dataChunk + 4, 4);
        ASSERT_TRUE (file.replaceWithData (patched.getData(), patched.getSize()));

        const auto sound = LoadedSound::decodeFile (formats, file, {}, false, false);
        EXPECT_EQ (sound == nullptr, c.refused) << c.claimedBytes;
        if (sound != nullptr)
            EXPECT_EQ (sound->lengthInSamples, 16 + 4);

        // A range read is held to the same rule.
        EXPECT_EQ (LoadedSound::decodeFile (formats, file, { 0, 8 }, false, false) == nullptr, c.refused);
    }

    // A range larger than the decode cap is refused before anything is allocated.
    juce::MemoryBlock honest (bytes);
    ASSERT_TRUE (file.replaceWithData (honest.getData(), honest.getSize()));
    EXPECT_EQ (LoadedSound::decodeFile (formats, file, { 0, (int) (LoadedSound::maxDecodedSamples / 2) + 8 }, false, false), nullptr);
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
    EXPECT_EQ (CheckedWavFormat::readChannelCount (stream), 3);
    EXPECT_EQ (stream.getPosition(), 0);
    juce::MemoryInputStream notWav ("OggS and more", 13, false);
    EXPECT_EQ (CheckedWavFormat::readChannelCount (notWav), -1);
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
                    Case { 0, 2, true }, Case { 16, 65, true } })
    {
        SCOPED_TRACE (juce::String (c.bits) + " bits, " + juce::String (c.channels) + " channels");
        const auto file = writeAiff (c.bits, c.channels);
        EXPECT_EQ (LoadedSound::decodeFile (formats, file, {}, false, false) == nullptr, c.refused);
        EXPECT_EQ (LoadedSound::decodeFile (formats, file, { 1, 5 }, false, false) == nullptr, c.refused);
    }
}
