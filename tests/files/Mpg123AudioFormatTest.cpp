// MP3 files read through libmpg123: a real file decodes to its length and its tone, reads from
// any position, and a damaged file (the intensity-stereo frame that JUCE's own decoder wrote past
// its buffer on) either reads or is refused, within its frames.
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include "files/Mpg123AudioFormat.h"
#include "files/SampleFormats.h"

namespace
{
const juce::File fixtures (RIMBALTO_TEST_FIXTURES);

std::unique_ptr<juce::AudioFormatReader> openWithInstrumentFormats (const juce::File& file)
{
    juce::AudioFormatManager formats;
    SampleFormats::registerAll (formats);
    return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
}
}

TEST (Mpg123AudioFormat, DecodesARealFileToItsToneAndLength)
{
    auto reader = openWithInstrumentFormats (fixtures.getChildFile ("sine440-stereo-0.5s.mp3"));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), "MP3 file");
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->numChannels, 2u);
    // Half a second, give or take the encoder's padding that the scan does not remove.
    EXPECT_NEAR ((double) reader->lengthInSamples, 22050.0, 1200.0);

    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&audio, 0, audio.getNumSamples(), 0, true, true));
    const float peak = audio.getMagnitude (0, 2000, 10000);
    EXPECT_NEAR (peak, 0.5f, 0.05f);

    // 440 Hz: about 100 sign changes per 0.1 s in the steady part.
    int crossings = 0;
    for (int i = 4001; i < 8411; ++i)
        crossings += (audio.getSample (0, i - 1) < 0.0f) != (audio.getSample (0, i) < 0.0f);
    EXPECT_NEAR (crossings, 88, 3);

    // A read from the middle matches the same samples of the whole read.
    juce::AudioBuffer<float> part (2, 1000);
    ASSERT_TRUE (reader->read (&part, 0, 1000, 10000, true, true));
    for (int i = 0; i < 1000; i += 97)
        EXPECT_NEAR (part.getSample (1, i), audio.getSample (1, 10000 + i), 1e-6f) << i;
}

TEST (Mpg123AudioFormat, DamagedFramesStayInsideTheirBuffers)
{
    // The kept fuzz input carries the reader's selector byte first; the rest is the file.
    const auto input = juce::File (RIMBALTO_TEST_FIXTURES).getParentDirectory()
                           .getChildFile ("fuzz/regressions/AudioDecode/mp3-intensity-stereo-past-the-spectrum");
    ASSERT_TRUE (input.existsAsFile());
    juce::MemoryBlock bytes;
    input.loadFileAsData (bytes);
    ASSERT_GT (bytes.getSize(), 1u);

    Mpg123AudioFormat format;
    auto* stream = new juce::MemoryInputStream (static_cast<const char*> (bytes.getData()) + 1, bytes.getSize() - 1, false);
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream, true));
    if (reader != nullptr)
    {
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) juce::jmin<juce::int64> (reader->lengthInSamples, 1 << 20));
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (audio.getSample (ch, i)));
    }

    // Not an MP3 at all: refused, and the caller's stream stays the caller's.
    juce::MemoryInputStream notAudio ("just some text, no frames in here", 33, false);
    EXPECT_EQ (format.createReaderFor (&notAudio, false), nullptr);
    EXPECT_EQ (notAudio.getTotalLength(), 33);
}
