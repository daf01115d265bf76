/*
 * Shows a busy picture paced by elapsed clock time, not by the number of timer calls. Becoming
 * visible starts the timer, each callback turns the elapsed time into whole steps, and enough
 * steps lead to a repaint. The random choice is made inside paint, so a repaint from another cause
 * changes the picture too.
 */
#include "gui/pads/ProgressAnimation.h"

#include <cmath>

ProgressAnimation::ProgressAnimation (int animationStyle)
    : style (animationStyle)
{
    dotColour = getLookAndFeel().findColour (juce::ProgressBar::foregroundColourId);
    // Being opaque obliges paint to cover the full bounds, even for a style without dots.
    setOpaque (true);
}

void ProgressAnimation::visibilityChanged()
{
    if (isVisible())
    {
        // Hidden time does not count: the count goes on where it stopped.
        lastStepMs = getTicker().now();
        startTimer (intervalMs);
    }
    else
    {
        stopTimer();
    }
}

void ProgressAnimation::timerCallback()
{
    // With 47 ms elapsed this gives 9 steps, and the 2 ms left over count towards the next call.
    const int steps = (int) std::floor ((getTicker().now() - lastStepMs) / (double) intervalMs);
    if (steps <= 0)
        return;
    lastStepMs += (double) steps * intervalMs;

    tickCount += steps;
    if (tickCount < ticksPerPicture)
        return;
    // After a stall the picture changes once, keeping the phase of the count.
    tickCount %= ticksPerPicture;
    // From a count of 29, 9 more steps give 38, so 7 carry over.
    ++pictureCount;
    repaint();
}

std::array<juce::Rectangle<float>, 5> ProgressAnimation::dotRectangles (juce::Rectangle<int> b)
{
    const float side = (float) juce::jmin (b.getWidth(), b.getHeight());
    const float left = (float) (b.getX() + b.getWidth() / 2) - 0.5f * side;
    const float top = (float) (b.getY() + b.getHeight() / 2) - 0.5f * side;
    const float column = 0.2f * side;

    std::array<juce::Rectangle<float>, 5> dots;
    float widthLeft = side;
    for (int k = 0; k < 5; ++k)
    {
        // For a side of 100 a column is 20 wide, its dot 15 by 15.
        const float columnWidth = juce::jmin (widthLeft, column);
        widthLeft -= columnWidth;
        dots[(size_t) k] = { left + (float) k * column + 0.025f * side, top + 0.425f * side,
                             juce::jmax (columnWidth - 0.05f * side, 0.0f), juce::jmax (side - 0.85f * side, 0.0f) };
    }
    return dots;
}

void ProgressAnimation::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    if (style != 3)
        return;

    juce::Random random;   // seeded from the system: a new picture every time
    g.setColour (dotColour);
    for (const auto& dot : dotRectangles (getLocalBounds()))
    {
        if (random.nextBool())
            g.fillRect (dot);
        else
            g.drawRect (dot, 1.0f);
    }
}
