/*
 * Paints a disc whose size depends on whether the pointer is over it, and passes pointer moves on
 * to the parent. Paint builds the full disc from the local bounds and the centre remainder, then
 * derives the small one from it.
 */
#include "gui/pads/MSEGNode.h"

#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/SkinColours.h"

MSEGNode::MSEGNode (RimbaltoAudioProcessor& p, int index, Type markerType, InfoLabel& info,
                    Callback down, Callback drag, Callback up, Callback enter, Callback exit)
    : UniMarker (p, markerType, info, std::move (down), std::move (drag), std::move (up),
                 std::move (enter), std::move (exit)),
      nodeIndex (index)
{
}

// The hovered state is read in paint(), so a move must repaint. The parent gets the event in its
// own coordinates, so it can keep following the pointer across the node.
void MSEGNode::mouseMove (const juce::MouseEvent& e)
{
    repaint();
    if (auto* parent = getParentComponent())
        parent->mouseMove (e.getEventRelativeTo (parent));
}

void MSEGNode::resized()
{
    hitRectangle = getLocalBounds();
}

// Leaves one pixel at each side: at width 12 and remainder 0.4 the disc runs from 1.4 to 11.4.
juce::Rectangle<float> MSEGNode::fullDisc (juce::Rectangle<int> b, float fx, float fy)
{
    return { (float) b.getX() + 1.0f + fx, (float) b.getY() + 1.0f + fy,
             (float) juce::jmax (b.getWidth() - 2, 0), (float) juce::jmax (b.getHeight() - 2, 0) };
}

juce::Rectangle<float> MSEGNode::smallDisc (juce::Rectangle<float> full, int width)
{
    const float inset = 0.175f * (float) width;
    auto shrink = [&] (float k)
    {
        return juce::Rectangle<float> (full.getX() + k, full.getY() + k,
                                       juce::jmax (0.0f, full.getWidth() - 2.0f * k),
                                       juce::jmax (0.0f, full.getHeight() - 2.0f * k));
    };
    // Below 5 pixels the disc shrinks by one pixel a side instead: width 12 gives 10 - 4.2 = 5.8,
    // but width 10 would give 4.5, so it becomes 6.
    return full.getWidth() - 2.0f * inset < 5.0f ? shrink (1.0f) : shrink (inset);
}

void MSEGNode::paint (juce::Graphics& g)
{
    const auto& skin = skinManager.getCurrentSkin();
    const auto full = fullDisc (getLocalBounds(), centreRemainderX, centreRemainderY);
    const auto small = smallDisc (full, getWidth());
    const bool hovered = isMouseOver();
    const auto background = lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId);

    if (type == envelopeNode)
    {
        g.setColour (skin.soloColor);
        if (hovered)
        {
            g.fillEllipse (full);
            g.setColour (background);
            g.fillEllipse (full.reduced (3.0f).withSize (juce::jmax (0.0f, full.getWidth() - 6.0f),
                                                         juce::jmax (0.0f, full.getHeight() - 6.0f)));
        }
        else
        {
            g.fillEllipse (small);
        }
        return;
    }

    if (hovered)
    {
        g.setColour (background);
        g.fillEllipse (full);
        g.setColour (getContrastColour (skin));
        g.drawEllipse (full, 1.0f);
    }
    else
    {
        g.setColour (getContrastColour (skin));
        g.drawEllipse (small, 1.0f);
    }
}

void MSEGNode::formatValueText (juce::String& text, float value)
{
    // A negative value shows as empty text.
    text = value < 0.0f ? juce::String() : juce::String (value);
}
