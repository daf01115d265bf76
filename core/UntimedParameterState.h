// A parameter state (juce::AudioProcessorValueTreeState) without JUCE's flush timer. JUCE's
// state copies changed parameter values into its tree from a timer of its own that never stops
// (every 50 to 500 ms, every 20 ms for a while after any change): a kit's hundreds of layers,
// and the instrument's main and sequencer states, each woke the message thread for it several
// times a second, also with nothing changing. Here the tree is brought up to date when it is read
// through copyState() (JUCE flushes every changed value there first), so read it only that way;
// the parameters themselves, their atomics, listeners and attachments are JUCE's as ever.
// Made, read and destroyed on the message thread; parameters change from any thread.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class UntimedParameterState final : public juce::AudioProcessorValueTreeState
{
public:
    UntimedParameterState (juce::AudioProcessor& owner, const juce::Identifier& treeType, ParameterLayout layout);
    ~UntimedParameterState();

    // Tests: whether JUCE's own flush timer runs.
    bool isFlushTimerRunning() const;

private:
    // Called only if the timer ever ran again: it stops it once more.
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (UntimedParameterState)
};
