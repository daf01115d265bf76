// The base of the small markers that sit on waveform views: start and end markers of a region
// and envelope nodes and curve handles. A marker never moves itself: it hands every mouse action
// to its owner through five callbacks, and reports itself to the info line (object and function
// from its component properties, the value from "markerTime"). Clicks count only inside its hit
// rectangle. Message thread only; no timers.
#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/kit/ControlInfo.h"

class RimbaltoAudioProcessor;
class SkinManager;
class TLookAndFeel;
class InfoLabel;

class UniMarker : public juce::Component,
                  public juce::SettableTooltipClient
{
public:
    // Compared as numbers: 0 start, 1 end (StartEndMarker), 2 envelope node, 3 curve handle (MSEGNode).
    enum Type { startMarker = 0, endMarker = 1, envelopeNode = 2, curveHandle = 3 };

    using Callback = std::function<void (UniMarker*, const juce::MouseEvent&)>;

    static const juce::Identifier markerTimeId;

    UniMarker (RimbaltoAudioProcessor& processor, Type type, InfoLabel& infoLabel,
               Callback onMouseDown, Callback onMouseDrag, Callback onMouseUp,
               Callback onMouseEnter, Callback onMouseExit);
    ~UniMarker() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;

    // The marker's texts for the info line; the marker keeps the record.
    ControlInfo& getControlInfo();
    virtual void formatValueText (juce::String& text, float value);

    Type getType() const noexcept                               { return type; }
    InfoLabel& getInfoLabel() noexcept                          { return infoLabel; }
    juce::Rectangle<int> getHitRectangle() const noexcept       { return hitRectangle; }
    juce::Rectangle<int> getLabelRectangle() const noexcept     { return labelRectangle; }

    Callback onMouseDown, onMouseDrag, onMouseUp, onMouseEnter, onMouseExit;

protected:
    const Type type;
    SkinManager& skinManager;
    TLookAndFeel& lookAndFeel;
    InfoLabel& infoLabel;
    ControlInfo controlInfo;
    juce::String labelText;
    juce::Path path;
    juce::Rectangle<int> labelRectangle, hitRectangle;
};
