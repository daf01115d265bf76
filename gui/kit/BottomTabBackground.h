// The background of the bottom tab area of the pad page: the tab colour with a bar along the
// top (and, when asked, the bottom) edge, each closed by a dark line, and a shadow line at the
// very top. Drags on it are passed to the parent (the area's splitter).
// Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/kit/GradientLine.h"

class RimbaltoAudioProcessor;
class SkinManager;

class BottomTabBackground : public juce::Component
{
public:
    BottomTabBackground (RimbaltoAudioProcessor& processor, bool withBottomBar);
    ~BottomTabBackground() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDrag (const juce::MouseEvent& e) override;

private:
    SkinManager& skinManager;
    bool withBottomBar = false;
    GradientLine gradientLine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BottomTabBackground)
};
