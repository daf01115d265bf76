// The play head over a waveform view: a 2-pixel bar at the position its owner's getter returns
// (seconds of the shown sound, negative while nothing plays). Drawn only while the position
// advances; after playback stops it repaints on 8 more ticks (to wipe the bar) and then stays
// quiet. A tick redraws only the strips the bar leaves and enters. Takes no clicks.
// Timer: one frame interval (20 ms), running only while the overlay is showing. Message thread only.
#pragma once

#include "core/TickTimer.h"
#include <functional>
#include "gui/kit/FrameInterval.h"
#include "gui/kit/ShowingWatcher.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/pads/VisibleRangeDataModel.h"

class RimbaltoAudioProcessor;
class SkinManager;

class PlaybackPositionOverlay final : public juce::Component,
                                      public TickTimer,
                                      public tavi::VisibleRangeDataModel::Listener
{
public:
    static constexpr int intervalMs = guiFrameIntervalMs;
    using PositionGetter = std::function<float()>;

    PlaybackPositionOverlay (RimbaltoAudioProcessor& processor, juce::ValueTree groupTree, PositionGetter getPlayPosition);
    ~PlaybackPositionOverlay() override;

    void timerCallback() override;
    void paint (juce::Graphics&) override;
    void lookAndFeelChanged() override;
    void visibleRangeChanged (juce::Range<double>) override;

    // 0 draw, 1 hold (the position did not advance), 2 idle.
    int getDrawState() const noexcept           { return drawState; }
    int getIdleCountdown() const noexcept       { return idleCountdown; }

private:
    void updateTimer (bool showing);
    juce::Rectangle<float> barArea (float position) const;   // empty when no range shows
    void showBar (juce::Rectangle<float> bar);

    SkinManager& skinManager;
    tavi::VisibleRangeDataModel model;
    PositionGetter getPlayPosition;
    float lastPosition = -1.0f;
    int drawState = 2;
    juce::Colour playHeadColour;
    int idleCountdown = 0;
    juce::Rectangle<float> shownBar;   // the bar as painted (empty: none)
    std::unique_ptr<ShowingWatcher> showingWatcher;
};
