// The column of the 64 pad rows left of the sequencer page's step rows, row 0 (pad 1) at the
// bottom. Shows the hover tint on the row under the mouse (grid or pad side) and polls the
// rows' meters. Message thread only; one 20 ms timer for the meters, run only while the page
// shows it (the page turns it on and off), which repaints only a meter whose source reports audio.
#pragma once

#include "core/TickTimer.h"
#include "gui/sequencer/SeqPadRow.h"

class SeqPadsComp final : public juce::Component,
                          private juce::ValueTree::Listener,
                          private TickTimer
{
public:
    SeqPadsComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~SeqPadsComp() override;

    void resized() override;
    // The page calls this when it is shown or hidden.
    void setMetersPolling (bool shouldPoll);
    bool isPollingMeters() const noexcept       { return isTimerRunning(); }
    SeqPadRow& getRow (int row) noexcept        { return *rows[row]; }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void timerCallback() override;

    RimbaltoAudioProcessor& processor;
    juce::ValueTree appState;
    juce::OwnedArray<SeqPadRow> rows;
    int rowUnderMouse = -1;
};
