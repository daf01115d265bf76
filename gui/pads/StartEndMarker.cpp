/*
 * Draws a region handle and gives it its shape, while the base class passes the mouse actions on
 * to the owner. resized works out the hit area, label, bar and accent together, so paint only
 * fills a ready path and writes the letter. Colours are cached and read again when the look
 * changes.
 */
#include "gui/pads/StartEndMarker.h"

#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/SkinColours.h"

StartEndMarker::StartEndMarker (RimbaltoAudioProcessor& p, Type markerType, InfoLabel& info,
                                Callback down, Callback drag, Callback up, Callback enter, Callback exit)
    : UniMarker (p, markerType, info, std::move (down), std::move (drag), std::move (up),
                 std::move (enter), std::move (exit))
{
    addChildComponent (accent);
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    labelText = markerType == startMarker ? "S" : "E";
    // The base constructor's setLookAndFeel cannot reach this class's lookAndFeelChanged, so the
    // first colours are read here.
    readColours();
}

StartEndMarker::~StartEndMarker() = default;

void StartEndMarker::readColours()
{
    const auto& skin = skinManager.getCurrentSkin();
    labelColour = getBaseColour (skin);
    markerColour = skin.seMarkerColor;
    accent.colour = getContrastColour (skin).withAlpha (0.1f);
    accent.repaint();
}

void StartEndMarker::mouseEnter (const juce::MouseEvent& e)
{
    accent.setVisible (true);
    UniMarker::mouseEnter (e);
}

void StartEndMarker::mouseExit (const juce::MouseEvent& e)
{
    accent.setVisible (false);
    UniMarker::mouseExit (e);
}

void StartEndMarker::lookAndFeelChanged()
{
    readColours();
    repaint();
}

void StartEndMarker::resized()
{
    const int width = getWidth(), height = getHeight();
    const int inset = juce::roundToInt (0.01 * height);
    hitRectangle = { 0, inset, width, juce::jmax (0, height - 2 * inset) };
    const int hitHeight = hitRectangle.getHeight();

    const int labelHeight = juce::jmin (juce::roundToInt (0.08 * height), hitHeight);
    // At a height of 200 the inset is 2, the hit area 196 high and the label 16, so the label
    // starts at 182 and the bar fills 2 to 182 above it.
    labelRectangle = { 0, inset + hitHeight - labelHeight, width, labelHeight };

    const int barWidth = getBarWidth();
    const int barX = type == startMarker ? 0 : width - barWidth;
    path.clear();
    path.addRoundedRectangle (labelRectangle.toFloat(), 2.0f);
    path.addRectangle ((float) barX, (float) inset, (float) barWidth, (float) (hitHeight - labelHeight));

    const int accentX = type == startMarker ? barWidth : 0;
    accent.setBounds (accentX, inset, juce::jmax (0, width - barWidth), juce::jmax (0, hitHeight - labelHeight));
}

void StartEndMarker::paint (juce::Graphics& g)
{
    g.setColour (markerColour);
    g.fillPath (path);
    g.setColour (labelColour);
    g.setFont (lookAndFeel.getPopupMenuFont());
    g.drawText (labelText, labelRectangle, juce::Justification::centred, true);
}

void StartEndMarker::formatValueText (juce::String& text, float value)
{
    // A negative value means that no time has been set yet. Otherwise 0.25 reads "250.0 ms" and
    // 1.5 reads "1.50 s".
    if (value < 0.0f)
        text = {};
    else if (value < 1.0f)
        text = juce::String (value * 1000.0f, 1) + " ms";
    else
        text = juce::String (value, 2) + " s";
}
