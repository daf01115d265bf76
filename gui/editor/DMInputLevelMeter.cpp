/*
 * The timer callback stores a polled input level and requests a repaint, and painting turns that
 * stored level into lit blocks through litBlocks.
 */
#include "gui/editor/DMInputLevelMeter.h"

DMInputLevelMeter::DMInputLevelMeter (juce::AudioDeviceManager& manager)
    : deviceManager (manager), levelReader (manager.getInputLevelGetter())
{
    startTimerHz (20);
}

DMInputLevelMeter::~DMInputLevelMeter()
{
    stopTimer();
}

// Negative input counts as zero and the result stays within 0 to 7. The cube root lifts quiet
// levels: 0.027 gives 7 * 0.3 = 2.1, so two blocks light.
int DMInputLevelMeter::litBlocks (float value) noexcept
{
    return juce::jlimit (0, 7, juce::roundToInt (7.0f * std::cbrt (juce::jmax (0.0f, value))));
}

void DMInputLevelMeter::timerCallback()
{
    if (! isShowing())
    {
        level = 0.0f;
        return;
    }
    const auto current = (float) levelReader->getCurrentLevel();
    // Compares with the last stored level, so a slow drift adds up until it passes 0.005 and is
    // drawn.
    if (std::abs (current - level) > 0.005f)
    {
        level = current;
        repaint();
    }
}

void DMInputLevelMeter::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);

    const auto onColour = findColour (juce::TextButton::buttonOnColourId);
    const float block = (w - 4.0f) / 7.0f;
    const int lit = litBlocks (level);
    for (int i = 0; i < 7; ++i)
    {
        if (i < lit)
            g.setColour (i < 6 ? onColour : juce::Colours::red);
        else
            g.setColour (onColour.withAlpha (0.1f));
        g.fillRoundedRectangle (2.0f + (float) i * block + 0.03f * block, 2.0f, 0.94f * block, h - 4.0f, 0.1f * block);
    }
}
