// The slicer page's loop tempo: shows the tempo of the loop as it now plays (stretched or not);
// typing a tempo stretches the loop to it, a right-click stretches it to the host tempo.
// Message thread only; no timers.
#pragma once

#include "gui/pads/NumberEditorBase.h"

class SlicerProcessor;

class BpmNumber final : public NumberEditorBase
{
public:
    BpmNumber (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    SlicerProcessor& slicer;
};
