/*
 * Draws a moving play-head bar over a component whose visible range can zoom and scroll. While
 * showing, a timer polls the position getter, a negative value meaning nothing is playing. Each
 * position is mapped through the model's visible range to a bar, and painting only fills the bar
 * stored last.
 */
#include "gui/pads/PlaybackPositionOverlay.h"

#include "core/RimbaltoAudioProcessor.h"

PlaybackPositionOverlay::PlaybackPositionOverlay (RimbaltoAudioProcessor& p, juce::ValueTree groupTree,
                                                  PositionGetter getter)
    : skinManager (p.skinManager), model (std::move (groupTree)), getPlayPosition (std::move (getter))
{
    jassert (getPlayPosition != nullptr);
    // Clicks fall through to whatever lies beneath the overlay.
    setInterceptsMouseClicks (false, false);
    setLookAndFeel (&p.lookAndFeel);
    playHeadColour = skinManager.getCurrentSkin().playHeadColor;
    model.addListener (this);
    // The timer runs only while the play head can be seen (the watcher asks once right away).
    showingWatcher = std::make_unique<ShowingWatcher> (*this, [this] (bool showing) { updateTimer (showing); });
}

PlaybackPositionOverlay::~PlaybackPositionOverlay()
{
    stopTimer();
    showingWatcher.reset();
    model.removeListener (this);
    setLookAndFeel (nullptr);
}

void PlaybackPositionOverlay::updateTimer (bool showing)
{
    if (showing)
    {
        if (! isTimerRunning())
            startTimer (intervalMs);
    }
    else
    {
        stopTimer();
    }
}

void PlaybackPositionOverlay::timerCallback()
{
    const float position = getPlayPosition != nullptr ? getPlayPosition() : -1.0f;

    if (position >= 0.0f)
    {
        // The bar shows only while the position advances. On a jump from 0.98 to 0.02 it hides for
        // one tick and lastPosition becomes -1, so the next tick draws it again.
        drawState = position > lastPosition ? 0 : 1;
        lastPosition = position > lastPosition ? position : -1.0f;
        idleCountdown = 9;
        showBar (drawState == 0 ? barArea (position) : juce::Rectangle<float>());
        return;
    }

    lastPosition = -1.0f;
    drawState = 2;
    // After playback, eight ticks ask for an empty bar (9 counts down to 1), then idle ticks do
    // nothing.
    if (idleCountdown > 0)
    {
        --idleCountdown;
        if (idleCountdown > 0)
            showBar ({});
    }
}

juce::Rectangle<float> PlaybackPositionOverlay::barArea (float position) const
{
    const auto visible = model.getVisibleRange();
    if (! tavi::VisibleRangeDataModel::isUsable (visible))
        return {};

    // With 0.25 to 0.75 visible and a width of 400, position 0.5 lands at x = 200.
    const float x = (float) ((position - (float) visible.getStart()) * (float) getWidth() / (float) visible.getLength());
    return { x, 0.0f, 2.0f, (float) getHeight() };
}

// Only the strips the bar leaves and enters are redrawn: the waveform and envelope under the
// rest of the overlay stay as they are.
void PlaybackPositionOverlay::showBar (juce::Rectangle<float> bar)
{
    if (bar == shownBar)
        return;
    repaint (shownBar.getSmallestIntegerContainer());
    repaint (bar.getSmallestIntegerContainer());
    shownBar = bar;
}

void PlaybackPositionOverlay::paint (juce::Graphics& g)
{
    if (shownBar.isEmpty())
        return;

    g.setColour (playHeadColour);
    g.fillRect (shownBar);
}

void PlaybackPositionOverlay::lookAndFeelChanged()
{
    playHeadColour = skinManager.getCurrentSkin().playHeadColor;
}

void PlaybackPositionOverlay::visibleRangeChanged (juce::Range<double>)
{
    // Zooming or scrolling moves the bar without waiting for a tick; drawState 0 means
    // lastPosition holds a real position, not -1.
    if (getPlayPosition != nullptr && getPlayPosition() >= 0.0f && drawState == 0)
        showBar (barArea (lastPosition));
}
