// Pictures compared channel by channel, for tests that check what a view draws or a save writes
// against the picture it should be. Header only; any thread.
#pragma once

#include <cstdlib>
#include <juce_graphics/juce_graphics.h>

// The largest difference of any channel (red, green, blue, alpha) between two pictures of one
// size; 256 when either is invalid or their sizes differ.
inline int largestChannelDifference (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return 256;

    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            for (auto d : { p.getRed() - q.getRed(), p.getGreen() - q.getGreen(), p.getBlue() - q.getBlue(),
                            p.getAlpha() - q.getAlpha() })
                largest = juce::jmax (largest, std::abs (d));
        }
    return largest;
}
