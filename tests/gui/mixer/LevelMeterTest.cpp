// The level meter against its worked examples: where the bars, peak lines, lamps and the
// gain-reduction bar fall, what a disabled meter or a meter without audio shows, which click clears
// the clip lamp, and when polling stops repainting.
#include <gtest/gtest.h>

#include "gui/mixer/LevelMeter.h"

namespace
{
using tavi::LevelMeter;
using tavi::LevelMeterSource;

const juce::Colour background { 0xff101010 }, bar { 0xff00ff00 }, lamp { 0xffff0000 }, reduction { 0xff0000ff };

void colourMeter (LevelMeter& meter)
{
    meter.setColour (LevelMeter::backgroundColourId, background);
    meter.setColour (LevelMeter::barColourId, bar);
    meter.setColour (LevelMeter::clipColourId, lamp);
    meter.setColour (LevelMeter::reductionColourId, reduction);
}

juce::Image render (LevelMeter& meter)
{
    juce::Image image (juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true);
    juce::Graphics g (image);
    meter.paintEntireComponent (g, true);
    return image;
}

// One measurement per channel with the given peak (held peak = the same value).
void feed (LevelMeterSource& source, std::initializer_list<float> peaks)
{
    const auto now = source.stampMeasurement();
    int channel = 0;
    for (float peak : peaks)
        source.getChannel (channel++).setLevels (now, peak, peak, LevelMeterSource::defaultPeakHoldMs,
                                                 LevelMeterSource::defaultLevelHoldMs);
    source.markRepaint();
}
}

TEST (LevelMeterTest, BarsFollowTheDecibelScale)
{
    const juce::Rectangle<float> channel { 0.0f, 0.0f, 10.0f, 102.0f };   // bar area 8 × 100 at (1, 1)
    struct Case { float level; float top; float height; };
    for (auto c : { Case { 1.0f, 1.0f, 100.0f }, Case { 0.5f, 1.0f + 8.6f, 100.0f - 8.6f }, Case { 0.0003f, 101.0f, 0.0f },
                    Case { 0.0f, 101.0f, 0.0f } })
    {
        SCOPED_TRACE (c.level);
        const auto r = LevelMeter::levelBarArea (channel, c.level);
        EXPECT_FLOAT_EQ (r.getX(), 1.0f);
        EXPECT_FLOAT_EQ (r.getWidth(), 8.0f);
        EXPECT_NEAR (r.getY(), c.top, 0.01f);
        EXPECT_NEAR (r.getHeight(), c.height, 0.01f);
    }

    // The peak line: drawn only above -69 dB, two pixels high on a whole pixel.
    EXPECT_TRUE (LevelMeter::peakLineArea (channel, juce::Decibels::decibelsToGain (-69.0f)).isEmpty());
    const auto peak = LevelMeter::peakLineArea (channel, 0.5f);
    EXPECT_FLOAT_EQ (peak.getY(), 10.0f);
    EXPECT_FLOAT_EQ (peak.getHeight(), 2.0f);

    // A stereo meter 20 px wide: lamps 9 × 4.5 at 0.5 px from each channel's corner.
    const juce::Rectangle<float> meter { 0.0f, 0.0f, 20.0f, 100.0f };
    EXPECT_EQ (LevelMeter::clipLampArea (meter, 0, 2), (juce::Rectangle<float> { 0.5f, 0.5f, 9.0f, 4.5f }));
    EXPECT_EQ (LevelMeter::clipLampArea (meter, 1, 2), (juce::Rectangle<float> { 10.5f, 0.5f, 9.0f, 4.5f }));
}

TEST (LevelMeterTest, GainReductionHangsFromTheTop)
{
    const juce::Rectangle<float> area { 0.0f, 0.0f, 12.0f, 102.0f };   // bar area 10 × 100 at (1, 1)
    struct Case { float factor; float height; };
    for (auto c : { Case { 1.0f, 0.0f }, Case { 0.5f, 60.2f }, Case { 0.3162f, 100.0f }, Case { 0.1f, 100.0f } })
    {
        SCOPED_TRACE (c.factor);
        const auto r = LevelMeter::reductionBarArea (area, c.factor);
        EXPECT_FLOAT_EQ (r.getY(), 1.0f);
        EXPECT_FLOAT_EQ (r.getWidth(), 10.0f);
        EXPECT_NEAR (r.getHeight(), c.height, 0.05f);
    }
}

TEST (LevelMeterTest, PaintShowsTheSourceOnlyWhenEnabled)
{
    LevelMeterSource source;
    source.resize (2, 1);
    LevelMeter meter;
    colourMeter (meter);
    meter.setBounds (0, 0, 20, 102);

    // No source: background only.
    EXPECT_EQ (render (meter).getPixelAt (5, 90), background);

    meter.setSource (&source);
    feed (source, { 1.5f, 0.0f });   // left clips at full scale, right is silent
    auto image = render (meter);
    EXPECT_EQ (image.getPixelAt (5, 50), bar);
    EXPECT_EQ (image.getPixelAt (5, 2), lamp);
    EXPECT_EQ (image.getPixelAt (15, 50), background);
    EXPECT_EQ (image.getPixelAt (15, 2), background);   // an unlit lamp is invisible

    meter.setEnabled (false);
    image = render (meter);
    EXPECT_EQ (image.getPixelAt (5, 50), background);
    EXPECT_EQ (image.getPixelAt (5, 2), background);

    // The source goes away with its owner: the meter is left with its background.
    meter.setEnabled (true);
    {
        LevelMeterSource shortLived;
        shortLived.resize (1, 1);
        meter.setSource (&shortLived);
        feed (shortLived, { 1.0f });
        EXPECT_EQ (render (meter).getPixelAt (5, 50), bar);
    }
    EXPECT_EQ (meter.getSource(), nullptr);
    EXPECT_EQ (render (meter).getPixelAt (5, 50), background);
    EXPECT_FALSE (meter.pollRepaint());
}

TEST (LevelMeterTest, GainReductionMeterWithoutAudioDrawsNothing)
{
    LevelMeter meter;
    meter.setStyle (LevelMeter::GainReduction);
    colourMeter (meter);
    meter.setBounds (0, 0, 12, 102);

    LevelMeterSource unprepared;   // no channel records yet
    meter.setSource (&unprepared);
    EXPECT_EQ (render (meter).getPixelAt (6, 3), background);

    LevelMeterSource compressor;
    compressor.resize (1, 1);
    meter.setSource (&compressor);
    EXPECT_EQ (render (meter).getPixelAt (6, 3), background);   // factor 1: no reduction

    compressor.setReductionLevel (0.5f);
    const auto image = render (meter);
    EXPECT_EQ (image.getPixelAt (6, 3), reduction);
    EXPECT_EQ (image.getPixelAt (6, 58), reduction);
    EXPECT_EQ (image.getPixelAt (6, 65), background);
}

TEST (LevelMeterTest, OnlyALeftClickClearsTheClipLamp)
{
    LevelMeterSource source;
    source.resize (2, 1);
    LevelMeter meter;
    meter.setBounds (0, 0, 20, 100);
    meter.setSource (&source);
    feed (source, { 2.0f, 2.0f });
    ASSERT_TRUE (source.getClip (0) && source.getClip (1));

    const auto clickWith = [&] (juce::ModifierKeys mods)
    {
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &meter, &meter, juce::Time::getCurrentTime(), { 5.0f, 5.0f }, juce::Time::getCurrentTime(), 1, false);
        meter.mouseDown (e);
    };
    clickWith (juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (source.getClip (0));
    clickWith (juce::ModifierKeys::leftButtonModifier);
    EXPECT_FALSE (source.getClip (0));
    EXPECT_FALSE (source.getClip (1));
}

TEST (LevelMeterTest, RepaintsOnlyWhileWhatItDrawsMoves)
{
    LevelMeterSource source;   // preparing asks for 100 repaint ticks, with nothing to show
    source.resize (1, 1);
    LevelMeter first, second;
    for (auto* meter : { &first, &second })
    {
        meter->setBounds (0, 0, 10, 102);
        meter->setSource (&source);
    }
    ASSERT_GT (source.getRepaintCounter(), 0);
    EXPECT_FALSE (first.pollRepaint());
    EXPECT_FALSE (second.pollRepaint());

    // A sound raises the bar and the peak line: both meters redraw once, then nothing moves.
    juce::int64 now = 1000;
    const auto measure = [&] (float peak)
    {
        source.stampMeasurement (now);
        source.getChannel (0).setLevels (now, peak, peak, LevelMeterSource::defaultPeakHoldMs,
                                         LevelMeterSource::defaultLevelHoldMs);
        if (peak > 0.0f)
            source.markRepaint();
        now += 11;   // one 512-sample block at 48 kHz
    };
    measure (0.5f);
    EXPECT_TRUE (first.pollRepaint());
    EXPECT_TRUE (second.pollRepaint());
    EXPECT_FALSE (first.pollRepaint());

    // Silence: the bar falls at every block until it is below the scale and the hold line drops
    // after its 500 ms; from then on the meter stays still though its source still counts down.
    int repaints = 0, lastRepaint = -1;
    for (int block = 0; block < 90; ++block)
    {
        measure (0.0f);
        if (first.pollRepaint())
        {
            ++repaints;
            lastRepaint = block;
        }
    }
    EXPECT_GE (repaints, 40);
    EXPECT_LE (lastRepaint, 60);
    EXPECT_GT (source.getRepaintCounter(), 0);
    EXPECT_FALSE (first.pollRepaint());
}

TEST (LevelMeterTest, AnOpaqueBackgroundMakesTheMeterOpaque)
{
    // Opaque, a meter's repaints leave the panel behind it alone.
    LevelMeter meter;
    colourMeter (meter);
    EXPECT_TRUE (meter.isOpaque());
    meter.setColour (LevelMeter::backgroundColourId, background.withAlpha (0.5f));
    EXPECT_FALSE (meter.isOpaque());
}
