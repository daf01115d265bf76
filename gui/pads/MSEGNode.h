// A node of the layer envelope (type 2) or the curve handle of the segment that starts at a node
// (type 3): a small disc that grows while the pointer is over it. The owner places it and keeps
// the sub-pixel remainder of its centre here. Its value text is the plain number.
// Message thread only; no timers.
#pragma once

#include "gui/pads/UniMarker.h"

class MSEGNode final : public UniMarker
{
public:
    MSEGNode (RimbaltoAudioProcessor& processor, int nodeIndex, Type type, InfoLabel& infoLabel,
              Callback onMouseDown, Callback onMouseDrag, Callback onMouseUp,
              Callback onMouseEnter, Callback onMouseExit);

    void mouseMove (const juce::MouseEvent&) override;
    void resized() override;
    void paint (juce::Graphics&) override;
    void formatValueText (juce::String& text, float value) override;

    // The full disc and the small (idle) disc for a component of this size and remainder.
    static juce::Rectangle<float> fullDisc (juce::Rectangle<int> bounds, float fx, float fy);
    static juce::Rectangle<float> smallDisc (juce::Rectangle<float> full, int width);

    int nodeIndex = 0;
    float centreRemainderX = 0.0f, centreRemainderY = 0.0f;
};
