#include "gui/sequencer/SeqGridComp.h"
#include "core/RimbaltoAudioProcessor.h"
#include "midi/SequencerProcessor.h"

SeqGridComp::SeqGridComp (RimbaltoAudioProcessor& p, InfoLabel& info, juce::ValueTree& temp)
    : sequencer (*p.midiManager.getSequencer()), appState (p.getAppState())
{
    for (int row = 0; row < PatternStore::numRows; ++row)
        addAndMakeVisible (rows.add (new SeqGridRowComp (p, info, temp, true, row)));
    setOpaque (true);
    appState.addListener (this);
}

SeqGridComp::~SeqGridComp()
{
    appState.removeListener (this);
}

void SeqGridComp::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

void SeqGridComp::resized()
{
    const int n = rows.size();
    for (int row = 0; row < n; ++row)
    {
        // Row 0 at the bottom: row r takes the slot counted from the top as n − 1 − r.
        const int slot = n - 1 - row;
        const int top = getHeight() * slot / n, bottom = getHeight() * (slot + 1) / n;
        rows[row]->setBounds (0, top, getWidth(), bottom - top);
    }
}

void SeqGridComp::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Rows hand their wheel up here; the viewport around the grid scrolls.
    juce::Component::mouseWheelMove (e, wheel);
}

void SeqGridComp::rebuildRows()
{
    for (auto* row : rows)
        row->rebuildStepCells();
}

void SeqGridComp::refreshRows()
{
    for (auto* row : rows)
    {
        row->updateStepsSlider();
        row->repaint();
    }
}

void SeqGridComp::showPlayingSteps (const juce::BigInteger& recordedRows)
{
    const bool playing = sequencer.isPlaying();
    for (auto* row : rows)
    {
        const int step = playing ? juce::jmax (0, sequencer.getRowStep (row->getRow())) : 0;
        row->setPlayingStep (step);
        if (recordedRows[row->getRow()])
        {
            row->updateStepsSlider();
            row->repaint();
        }
    }
}

void SeqGridComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    if (tree != appState)
        return;
    if (key == StateIds::guiRepaintSeqGridRow)
    {
        const int row = appState.getProperty (key, -1);
        if (auto* r = rows[row])
        {
            r->updateStepsSlider();
            r->repaint();
        }
    }
    else if (key == StateIds::guiReconnectToPadControllers)
    {
        // Moved pads: each row takes the pad that has its number now.
        for (auto* r : rows)
            r->setPadIndex (r->getRow());
    }
}
