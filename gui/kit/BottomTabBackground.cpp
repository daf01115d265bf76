/*
 * Paints the tab area from back to front: the tab colour, then the bars, then their dark lines.
 * All thicknesses are fractions of the height, so they follow every resize. The shadow line is a
 * child component and is therefore drawn after, and over, this painting.
 */
#include "gui/kit/BottomTabBackground.h"
#include "core/RimbaltoAudioProcessor.h"

BottomTabBackground::BottomTabBackground (RimbaltoAudioProcessor& p, bool bottomBar)
    : skinManager (p.skinManager), withBottomBar (bottomBar)
{
    setLookAndFeel (&p.lookAndFeel);
    addAndMakeVisible (gradientLine);
}

BottomTabBackground::~BottomTabBackground()
{
    setLookAndFeel (nullptr);
}

void BottomTabBackground::resized()
{
    // A height of 250 gives 3 pixels; below 42 the result rounds to 0 and the line disappears.
    gradientLine.setBounds (0, 0, getWidth(), juce::roundToInt (0.012 * getHeight()));
}

void BottomTabBackground::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseDrag (e.getEventRelativeTo (parent));
}

void BottomTabBackground::paint (juce::Graphics& g)
{
    const auto& skin = skinManager.getCurrentSkin();
    g.fillAll (skin.tabBackground);

    // At a height of 400 the bar is 50: the top one fills rows 0 to 49 with its line on row 50,
    // and the bottom one starts at row 350 with its line on that same row.
    const int bar = juce::roundToInt (0.125 * getHeight());
    const auto lineColour = juce::Colours::black.withAlpha (0.4f);
    auto area = getLocalBounds();

    g.setColour (skin.barBackground);
    g.fillRect (area.removeFromTop (juce::jmin (area.getHeight(), bar)));
    g.setColour (lineColour);
    g.drawHorizontalLine (bar, 0.0f, (float) getWidth());

    if (withBottomBar)
    {
        g.setColour (skin.barBackground);
        g.fillRect (area.removeFromBottom (juce::jmin (area.getHeight(), bar)));
        g.setColour (lineColour);
        g.drawHorizontalLine (getHeight() - bar, 0.0f, (float) getWidth());
    }
}
