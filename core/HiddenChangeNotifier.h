// Tells the host that state outside the host parameters changed (pad and layer properties,
// internal parameter trees, patterns, maps ...), so that it marks the project as modified.
// Code that changes such state raises "stateHiddenParamChanged" in "AppState"; every 250 ms
// this notifier clears the flag and nudges the hidden host parameter "NotifyDAW" once, inside
// a change gesture, and marks the kit as changed. Flags raised while a kit or state loads or
// saves are cleared without a nudge: a load or save by itself does not modify the project.
// Threads: everything here runs on the message thread (the timer, on the shared tick, and
// "AppState" is only written there).
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/TickTimer.h"

class HiddenChangeNotifier final : private TickTimer
{
public:
    static constexpr int periodMs = 250;
    static constexpr float nudgeStep = 0.001f;

    HiddenChangeNotifier (juce::ValueTree appState, juce::AudioProcessorValueTreeState& parameters);
    ~HiddenChangeNotifier() override;

    void start();                         // [message] starts the 250 ms poll
    void stop();                          // [message]

    // [message] One poll: clears a raised flag and nudges unless a kit is loading or saving.
    void checkForHiddenChange();

    // [message] One nudge of "NotifyDAW" (v + 0.001, or back to 0 from 1), then "stateKitChanged"
    // unless a kit is loading. Nothing when the parameter tree has no "NotifyDAW".
    void notifyHostOfHiddenChange();

private:
    void timerCallback() override;

    juce::ValueTree appState;
    juce::AudioProcessorValueTreeState& parameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HiddenChangeNotifier)
};
