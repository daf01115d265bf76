// The image resampler: exact size, the source's format, alpha filtered with the colour, and an
// invalid image for what it cannot resize.
#include <gtest/gtest.h>
#include "files/ImageResampler.h"

namespace
{
juce::Image makeImage (juce::Image::PixelFormat format, int w, int h)
{
    juce::Image image (format, w, h, true);
    juce::Graphics g (image);
    // Left half opaque red, right half transparent; a white disc in the middle.
    g.setColour (juce::Colours::red);
    g.fillRect (0, 0, w / 2, h);
    g.setColour (juce::Colours::white);
    g.fillEllipse (juce::Rectangle<float> ((float) w, (float) h).reduced ((float) w * 0.3f, (float) h * 0.3f));
    return image;
}

bool isValidPremultiplied (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto& argb = *reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            const auto a = argb.getAlpha();
            if (argb.getRed() > a || argb.getGreen() > a || argb.getBlue() > a)
                return false;
        }
    return true;
}
}

TEST (ImageResamplerTest, ExactSizeAndSameFormatForEveryFormatAndSize)
{
    struct Case { juce::Image::PixelFormat format; int w, h, newW, newH; };
    const Case cases[] {
        { juce::Image::ARGB, 400, 400, 200, 200 },
        { juce::Image::ARGB, 1, 1, 1, 1 },
        { juce::Image::ARGB, 1, 1, 37, 5 },
        { juce::Image::ARGB, 2000, 1200, 3, 2 },     // large down-scale
        { juce::Image::ARGB, 64, 64, 257, 129 },     // up-scale, odd sizes
        { juce::Image::RGB, 301, 199, 200, 200 },
        { juce::Image::RGB, 1, 1, 1, 1 },
        { juce::Image::RGB, 1600, 1600, 7, 9 },
        { juce::Image::SingleChannel, 100, 50, 33, 17 },
        { juce::Image::SingleChannel, 1, 1, 1, 1 },
        { juce::Image::SingleChannel, 1024, 1024, 1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.format) + ": " + juce::String (c.w) + "x" + juce::String (c.h) + " -> "
                      + juce::String (c.newW) + "x" + juce::String (c.newH));
        const auto source = makeImage (c.format, c.w, c.h);
        const auto copy = source.createCopy();
        const auto result = ImageResampler (source, c.newW, c.newH);
        ASSERT_TRUE (result.isValid());
        EXPECT_EQ (result.getWidth(), c.newW);
        EXPECT_EQ (result.getHeight(), c.newH);
        EXPECT_EQ (result.getFormat(), c.format);
        if (c.format == juce::Image::ARGB)
            EXPECT_TRUE (isValidPremultiplied (result));

        // The source is untouched.
        EXPECT_EQ (source.getPixelAt (c.w / 2, c.h / 2), copy.getPixelAt (c.w / 2, c.h / 2));
    }
}

TEST (ImageResamplerTest, AlphaIsFilteredWithTheColour)
{
    const auto result = ImageResampler (makeImage (juce::Image::ARGB, 400, 400), 200, 200);

    // Opaque red stays opaque red, transparent stays transparent, the disc stays white.
    const auto left = result.getPixelAt (10, 100);
    EXPECT_EQ (left.getAlpha(), 255);
    EXPECT_EQ (left.getRed(), 255);
    EXPECT_EQ (left.getGreen(), 0);
    EXPECT_EQ (result.getPixelAt (190, 10).getAlpha(), 0);
    EXPECT_EQ (result.getPixelAt (100, 100), juce::Colours::white);

    // Across the edge between the red half and the transparent half alpha steps softly and
    // symmetrically, and where it is partly transparent the colour is still pure red.
    const auto inner = result.getPixelAt (99, 20);
    const auto outer = result.getPixelAt (100, 20);
    EXPECT_LT (inner.getAlpha(), 255);
    EXPECT_GT (outer.getAlpha(), 0);
    EXPECT_NEAR (inner.getAlpha() + outer.getAlpha(), 255, 6);
    for (auto edge : { inner, outer })
    {
        EXPECT_GE (edge.getRed(), 245);
        EXPECT_LE (edge.getGreen(), 10);
    }
}

TEST (ImageResamplerTest, SingleChannelAndRgbKeepTheirValues)
{
    juce::Image grey (juce::Image::SingleChannel, 100, 100, true);
    grey.clear (grey.getBounds(), juce::Colours::white.withAlpha ((juce::uint8) 128));
    const auto small = ImageResampler (grey, 10, 10);
    EXPECT_NEAR (small.getPixelAt (5, 5).getAlpha(), 128, 1);

    juce::Image rgb (juce::Image::RGB, 50, 50, true);
    rgb.clear (rgb.getBounds(), juce::Colour (0xff2080c0));
    const auto big = ImageResampler (rgb, 123, 77);
    EXPECT_EQ (big.getPixelAt (60, 40), juce::Colour (0xff2080c0));
}

TEST (ImageResamplerTest, WhatCannotBeResizedGivesAnInvalidImage)
{
    EXPECT_FALSE (ImageResampler (juce::Image(), 10, 10).isValid());   // no pixels, no format
    const auto source = makeImage (juce::Image::ARGB, 20, 20);
    EXPECT_FALSE (ImageResampler (source, 0, 10).isValid());
    EXPECT_FALSE (ImageResampler (source, 10, -1).isValid());
}
