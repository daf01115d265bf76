/*
 * Checks the picture of minimum and maximum levels that tavi::Waveform keeps of a sound, one level
 * per 512 samples and channel. Sound goes in as a whole buffer, as a block or from a file; a saved
 * picture comes back from a stream or, under the same hash, from the shared cache. Loading may go
 * on after setBuffer or setSource returns, so the tests mostly pump the message loop through
 * waitUntilLoaded before they read levels or pixels. Each test builds its own bench, so no cached
 * picture passes from one test to another.
 */
#include "slicer/Waveform.h"
#include "SlicerTestSignals.h"

#include <gtest/gtest.h>
#include "files/SampleFormats.h"

namespace
{
    // Declared first in each test, so it is destroyed after the waveforms that were given its
    // formats and cache.
    struct WaveformBench
    {
        WaveformBench() { SampleFormats::registerAll (formats); }

        // Returns false once timeoutMs has passed, which the callers turn into a fatal ASSERT. It
        // assumes sound at 44100 Hz, the rate of the tests that call it.
        bool waitUntilLoaded (tavi::Waveform& waveform, int timeoutMs = 5000)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            // isFullyLoaded() turns true while the last level is still unread, so the sample count
            // is checked too. Seconds times rate may miss the whole number by rounding, hence the
            // half-sample slack: a 1000-sample sound passes at 1000 finished samples, not at 999.
            while (! waveform.isFullyLoaded() || waveform.getNumSamplesFinished() < waveform.getTotalLength() * 44100.0 - 0.5)
            {
                if (juce::Time::getMillisecondCounter() > end)
                    return false;

                // Dispatching for 5 ms instead of sleeping lets timers and async callbacks due on
                // this thread run during the wait.
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            }

            return true;
        }

        juce::AudioFormatManager formats;
        juce::AudioThumbnailCache cache { 8 };
    };

    // Counts a pixel with the faintest alpha too, so the image must start out transparent.
    int countPaintedPixels (const juce::Image& image)
    {
        int painted = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                painted += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return painted;
    }
}

TEST (Waveform, LevelsCoverEvery512Samples)
{
    WaveformBench bench;
    tavi::Waveform waveform (512, bench.formats, bench.cache);
    auto audio = slicertest::makeTone (2, 1000);
    waveform.setBuffer (audio, 44100.0, tavi::Waveform::makeBufferHash());
    ASSERT_TRUE (bench.waitUntilLoaded (waveform));

    EXPECT_EQ (waveform.getNumChannels(), 2);
    // 1000 samples need two levels: 512 samples in the first, the remaining 488 in the second.
    EXPECT_EQ (waveform.getNumLevels (0), 2);
    EXPECT_EQ (waveform.getNumLevels (1), 2);
    EXPECT_NEAR (waveform.getTotalLength(), 1000.0 / 44100.0, 1e-9);
    // Levels come in steps of 1/128, about 0.008, so the peak can only be matched roughly.
    EXPECT_NEAR (waveform.getApproximatePeak(), 0.5f, 0.02f);
}

TEST (Waveform, ConstantSignalStillHasABar)
{
    WaveformBench bench;
    tavi::Waveform waveform (512, bench.formats, bench.cache);

    // A constant signal has equal minimum and maximum, yet the stored pair must differ by one so
    // that a bar has some height. In steps of 1/128, 0.5 is 64 and gives (64, 65); 1.0 would be
    // 128, above the 127 a signed byte holds, so the pair ends at (126, 127); silence gives (0,
    // 1).
    for (auto [value, expected] : { std::pair<float, std::pair<int, int>> { 0.5f, { 64, 65 } },
                                    { 1.0f, { 126, 127 } }, { 0.0f, { 0, 1 } } })
    {
        SCOPED_TRACE (value);
        juce::AudioBuffer<float> constant (1, 2048);
        juce::FloatVectorOperations::fill (constant.getWritePointer (0), value, 2048);
        // A new hash on each pass keeps the shared cache from answering with the picture of the
        // previous value.
        waveform.setBuffer (constant, 44100.0, tavi::Waveform::makeBufferHash());
        ASSERT_TRUE (bench.waitUntilLoaded (waveform));
        EXPECT_EQ (waveform.getLevel (0, 1), expected);
    }
}

TEST (Waveform, FullyLoadedOnceAllButTheLastLevelIsRead)
{
    WaveformBench bench;
    tavi::Waveform waveform (512, bench.formats, bench.cache);
    // 4096 samples make eight levels, none of them read yet.
    waveform.reset (1, 44100.0, 4096);
    EXPECT_FALSE (waveform.isFullyLoaded());

    auto audio = slicertest::makeTone (1, 4096);
    // 3584 is 7 × 512: seven levels are filled and the last 512 samples stay unread.
    waveform.addBlock (0, audio, 0, 3584);
    EXPECT_EQ (waveform.getNumSamplesFinished(), 3584);
    EXPECT_TRUE (waveform.isFullyLoaded());
}

TEST (Waveform, PicturesRoundTripThroughTheCacheStream)
{
    WaveformBench bench;
    tavi::Waveform original (512, bench.formats, bench.cache);
    auto audio = slicertest::makeClicks (2, 20000, { 100, 9000 });
    original.setBuffer (audio, 44100.0, tavi::Waveform::makeBufferHash());
    ASSERT_TRUE (bench.waitUntilLoaded (original));

    juce::MemoryOutputStream out;
    original.saveTo (out);

    tavi::Waveform copy (512, bench.formats, bench.cache);
    // With false the stream reads the memory of out without copying it, so out must stay alive and
    // unchanged meanwhile.
    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
    ASSERT_TRUE (copy.loadFrom (in));
    EXPECT_EQ (copy.getNumChannels(), 2);
    EXPECT_EQ (copy.getNumSamplesFinished(), 20000);

    // 20000 samples make 40 levels, the last one from only 32 samples (39 × 512 = 19968).
    for (int i = 0; i < original.getNumLevels (0); ++i)
        ASSERT_EQ (copy.getLevel (1, i), original.getLevel (1, i)) << i;

    // Truncated, foreign or absurd streams are refused and change nothing.
    for (int cut : { 3, 20, (int) out.getDataSize() - 1 })
    {
        // The cuts end inside the 4-byte tag, inside the second 64-bit count (bytes 16 to 23) and
        // one byte short of the last level.
        juce::MemoryInputStream partial (out.getData(), (size_t) cut, false);
        EXPECT_FALSE (copy.loadFrom (partial)) << cut;
    }

    juce::MemoryOutputStream absurd;
    absurd.write ("jatm", 4);
    absurd.writeInt (512);
    absurd.writeInt64 (1000);
    absurd.writeInt64 (1000);
    // The level count; a negative one must be refused before it is used as a size.
    absurd.writeInt (-5);
    absurd.writeInt (2);
    juce::MemoryInputStream absurdIn (absurd.getData(), absurd.getDataSize(), false);
    EXPECT_FALSE (copy.loadFrom (absurdIn));
    EXPECT_EQ (copy.getNumChannels(), 2);
    EXPECT_EQ (copy.getLevel (1, 0), original.getLevel (1, 0));
}

TEST (Waveform, AFinishedPictureIsReusedByHash)
{
    WaveformBench bench;
    const auto hash = tavi::Waveform::makeBufferHash();
    auto audio = slicertest::makeTone (1, 50000);

    {
        // This waveform dies with the block, so afterwards only the bench's cache can supply its
        // picture.
        tavi::Waveform first (512, bench.formats, bench.cache);
        first.setBuffer (audio, 44100.0, hash);
        ASSERT_TRUE (bench.waitUntilLoaded (first));
    }

    juce::AudioBuffer<float> other (1, 10);   // different audio, same hash: the cache answers
    other.clear();
    tavi::Waveform second (512, bench.formats, bench.cache);
    second.setBuffer (other, 44100.0, hash);
    // No wait here: the cached picture is complete as soon as setBuffer returns, and 50000
    // finished samples cannot come from a buffer of 10.
    EXPECT_TRUE (second.isFullyLoaded());
    EXPECT_EQ (second.getNumSamplesFinished(), 50000);
    EXPECT_NE (tavi::Waveform::makeBufferHash(), tavi::Waveform::makeBufferHash());
}

TEST (Waveform, DrawsBarsOnlyForExistingChannels)
{
    WaveformBench bench;
    tavi::Waveform waveform (512, bench.formats, bench.cache);
    auto audio = slicertest::makeTone (1, 44100);
    waveform.setBuffer (audio, 44100.0, tavi::Waveform::makeBufferHash());
    ASSERT_TRUE (bench.waitUntilLoaded (waveform));

    for (auto [channel, expectPaint] : { std::pair<int, bool> { 0, true }, { 1, false }, { -1, false } })
    {
        SCOPED_TRACE (channel);
        juce::Image image (juce::Image::ARGB, 200, 60, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        waveform.drawChannel (g, { 0, 0, 200, 60 }, 0.0, 1.0, channel, 1.0f);
        // Channel 1 is one past the only channel and -1 lies below the first; both must leave the
        // image untouched.
        EXPECT_EQ (countPaintedPixels (image) > 0, expectPaint);
    }

    // Zoomed in (one pixel per few samples) the columns come straight from the audio.
    juce::Image image (juce::Image::ARGB, 200, 60, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    // 0.01 s is 441 samples over 200 pixels, about 2.2 a pixel and less than a single 512-sample
    // level, so levels alone could not show any shape.
    waveform.drawChannels (g, { 0, 0, 200, 60 }, 0.0, 0.01, 1.0f);
    EXPECT_GT (countPaintedPixels (image), 0);
}

TEST (Waveform, ReadsASampleFileThroughAnInputSource)
{
    WaveformBench bench;
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("waveform-" + juce::Uuid().toString() + ".wav");
    auto audio = slicertest::makeClicks (2, 30000, { 1000, 20000 });

    {
        // The writer owns the file stream; destroying it at the end of this block completes the
        // WAV file before the waveform opens it.
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            new juce::FileOutputStream (file), 44100.0, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    tavi::Waveform waveform (512, bench.formats, bench.cache);
    EXPECT_TRUE (waveform.setSource (new juce::FileInputSource (file)));
    ASSERT_TRUE (bench.waitUntilLoaded (waveform));
    EXPECT_EQ (waveform.getNumChannels(), 2);
    EXPECT_EQ (waveform.getNumSamplesFinished(), 30000);
    // The click at sample 1000 falls into level 1, which covers samples 512 to 1023.
    EXPECT_GT (waveform.getLevel (1, 1000 / 512).second, 60);

    tavi::Waveform missing (512, bench.formats, bench.cache);
    EXPECT_FALSE (missing.setSource (new juce::FileInputSource (file.getSiblingFile ("absent.wav"))));
    EXPECT_EQ (missing.getNumChannels(), 0);

    waveform.clear();
    file.deleteFile();
}

TEST (Waveform, ApproximateMinMaxOfARange)
{
    WaveformBench bench;
    tavi::Waveform waveform (512, bench.formats, bench.cache);
    auto audio = slicertest::makeClicks (1, 44100, { 22050 }, 44100.0, 0.8f);
    waveform.setBuffer (audio, 44100.0, tavi::Waveform::makeBufferHash());
    ASSERT_TRUE (bench.waitUntilLoaded (waveform));

    float lo = 0.0f, hi = 0.0f;
    // The click at sample 22050 sits at 0.5 s, in level 43 (0.499 to 0.511 s). This range ends
    // well before it, the next one encloses it.
    waveform.getApproximateMinMax (0.0, 0.4, 0, lo, hi);
    EXPECT_NEAR (hi, 1.0f / 128.0f, 1e-6);   // silence: the pulled-apart pair (0, 1)
    waveform.getApproximateMinMax (0.49, 0.52, 0, lo, hi);
    EXPECT_GT (hi, 0.5f);
    EXPECT_LT (lo, -0.5f);
    // Channel 5 does not exist. lo and hi still hold the click's values, so the zeros prove that
    // both are written.
    waveform.getApproximateMinMax (0.0, 1.0, 5, lo, hi);
    EXPECT_EQ (lo, 0.0f);
    EXPECT_EQ (hi, 0.0f);

    // A stored picture may claim a length whose level index is far past any int: the range is
    // clamped to the levels there are, whatever times are asked for.
    juce::MemoryOutputStream huge;
    huge.write ("jatm", 4);
    huge.writeInt (512);
    // About 2^62 samples at 512 a level would be 2^53 levels, while an int ends near 2^31.
    huge.writeInt64 (std::numeric_limits<juce::int64>::max() / 2);
    huge.writeInt64 (0);
    huge.writeInt (1);   // levels
    huge.writeInt (1);   // channels
    huge.writeInt (1);   // sample rate
    huge.writeRepeatedByte (0, 16);
    // The single level, minimum then maximum: -64/128 = -0.5 and 64/128 = 0.5.
    huge.writeByte ((char) -64);
    huge.writeByte (64);
    tavi::Waveform stored (512, bench.formats, bench.cache);
    juce::MemoryInputStream hugeIn (huge.getData(), huge.getDataSize(), false);
    ASSERT_TRUE (stored.loadFrom (hugeIn));

    struct Range { double start, end; float lo, hi; };
    // Converting a double that does not fit, or a NaN, to int is undefined in C++, so the times
    // must be limited before the conversion. The expected values are multiples of 1/128, exact in
    // a float, which allows EXPECT_EQ.
    const Range ranges[] = {
        { 0.0, stored.getTotalLength(), -0.5f, 0.5f },
        { -1.0e300, 1.0e300, -0.5f, 0.5f },
        { 1.0e300, 2.0e300, 1.0f / 128.0f, 0.0f },   // past the last level: the empty pair
        { std::nan (""), std::nan (""), 1.0f / 128.0f, 0.0f },
    };
    for (const auto& r : ranges)
    {
        stored.getApproximateMinMax (r.start, r.end, 0, lo, hi);
        EXPECT_EQ (lo, r.lo) << r.start;
        EXPECT_EQ (hi, r.hi) << r.start;
    }

    waveform.clear();
    EXPECT_EQ (waveform.getNumChannels(), 0);
    EXPECT_EQ (waveform.getTotalLength(), 0.0);
}
