#include "gui/sequencer/SeqPadsComp.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/sequencer/PadLabelText.h"
#include "gui/sequencer/SeqLanes.h"

SeqPadsComp::SeqPadsComp (RimbaltoAudioProcessor& p)
    : processor (p), appState (p.getAppState()), prefTree (p.getPrefTree())
{
    setName ("notePanel");
    appState.addListener (this);
}

SeqPadsComp::~SeqPadsComp()
{
    appState.removeListener (this);
}

int SeqPadsComp::rowAt (int y) const
{
    if (getHeight() <= 0 || y < 0 || y >= getHeight())
        return -1;
    return PatternStore::numRows - 1 - y * PatternStore::numRows / getHeight();
}

void SeqPadsComp::mouseDown (const juce::MouseEvent& e)
{
    const int row = rowAt (e.y);
    if (row >= 0)
        processor.settings.setActivePad (row);
}

void SeqPadsComp::paint (juce::Graphics& g)
{
    const auto& skin = processor.lookAndFeel.getSkin();
    const int n = PatternStore::numRows;
    const int active = appState.getProperty (StateIds::guiActivePad, 0);
    g.setFont (processor.lookAndFeel.getCustomFont (1.0f));
    for (int row = 0; row < n; ++row)
    {
        const int slot = n - 1 - row;
        const auto area = juce::Rectangle<int> (0, getHeight() * slot / n, getWidth(), getHeight() * (slot + 1) / n - getHeight() * slot / n);
        auto* pad = processor.padsManager.getPad (row);
        g.setColour (row == active ? skin.altBackground : skin.mainBackground.darker ((row / 4) % 2 == 1 ? 0.2f : 0.0f));
        g.fillRect (area.reduced (0, 1));
        const auto colour = pad != nullptr ? SeqLanes::readPadColour (pad->getPadTree()) : juce::Colour();
        g.setColour (colour);
        g.fillRect (area.withWidth (4).reduced (0, 1));
        auto text = area.withTrimmedLeft (8).reduced (2, 0);
        g.setColour (skin.mainText);
        g.drawText (getPadLabelText (prefTree, pad), text.removeFromLeft (text.getWidth() / 4), juce::Justification::centredLeft, true);
        g.drawText (pad != nullptr ? pad->getPadName() : juce::String(), text, juce::Justification::centredLeft, true);
    }
}

void SeqPadsComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    if (tree == appState && (key == StateIds::guiActivePad || key == StateIds::guiRepaintPads || key == StateIds::guiPadColorChanged))
        repaint();
}
