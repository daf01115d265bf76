/*
 * Fills its whole area with the window background and draws the current size percentage in the
 * middle, letting the mouse through.
 */
#include "gui/editor/ResizeOverlayComp.h"
#include "core/StateIds.h"
#include "gui/kit/TLookAndFeel.h"

ResizeOverlayComp::ResizeOverlayComp (juce::ValueTree state)
    : appState (std::move (state))
{
    // An opaque component must paint every pixel of its bounds; the fillAll in paint() keeps that
    // promise.
    setOpaque (true);
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (false, false);
}

void ResizeOverlayComp::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (findColour (juce::Label::textColourId));
    // Needed just for the fallback font below, where a missing or zero height still gives a font
    // of height 1.
    const float fontHeight = (float) appState.getProperty (StateIds::guiFontHight, 0.0);
    if (auto* lookAndFeel = dynamic_cast<TLookAndFeel*> (&getLookAndFeel()))
        g.setFont (lookAndFeel->getCustomFont (5.0f));
    else
        g.setFont (juce::jmax (1.0f, 5.0f * fontHeight));
    g.drawText (appState.getProperty (StateIds::guiSizePercent, 0).toString() + "%", getLocalBounds(),
                juce::Justification::centred, true);
}
