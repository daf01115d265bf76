/*
 * Builds one row for each pattern row, stacks them in a flex box and reacts to two app-state keys:
 * the hovered row moves the tint, and a change of the active page deselects all pads. The meter
 * timer runs only between the calls of setMetersPolling that switch it on and off. Listening
 * starts after the rows exist, because the callback indexes them.
 */
#include "gui/sequencer/SeqPadsComp.h"
#include "gui/kit/FrameInterval.h"
#include "gui/kit/VisibleInWindow.h"
#include "core/RimbaltoAudioProcessor.h"
#include "midi/PatternStore.h"

SeqPadsComp::SeqPadsComp (RimbaltoAudioProcessor& p, InfoLabel& info)
    : processor (p), appState (p.getAppState())
{
    setName ("notePanel");
    for (int row = 0; row < PatternStore::numRows; ++row)
        addAndMakeVisible (rows.add (new SeqPadRow (row, p, info, p.padsManager.getPad (row))));
    appState.addListener (this);
}

SeqPadsComp::~SeqPadsComp()
{
    stopTimer();
    appState.removeListener (this);
}

void SeqPadsComp::resized()
{
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::columnReverse;
    for (auto* row : rows)
        box.items.add (juce::FlexItem (*row).withFlex (1.0f));
    box.performLayout (getLocalBounds().reduced (1));
}

void SeqPadsComp::setMetersPolling (bool shouldPoll)
{
    // Asking twice for polling leaves a running timer alone.
    if (! shouldPoll)
        stopTimer();
    else if (! isTimerRunning())
        startTimer (guiFrameIntervalMs);
}

void SeqPadsComp::timerCallback()
{
    if (! isVisibleInWindow (*this))
        return;
    for (auto* row : rows)
        if (row->getMeter().getSource() != nullptr)
            row->getMeter().pollRepaint();
}

void SeqPadsComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    // A ValueTree listener also hears changes in child trees; only the app state's own properties
    // count here.
    if (tree != appState)
        return;
    if (key == StateIds::guiSeqRowUnderMousePointer)
    {
        const int row = appState.getProperty (key, -1);
        if (row == rowUnderMouse)
            return;
        // OwnedArray returns null for an index out of range, so -1 means no row: going from 5 to
        // -1 hides row 5's tint and shows none.
        if (auto* old = rows[rowUnderMouse])
            old->getOverlay().setVisible (false);
        if (auto* now = rows[row])
            now->getOverlay().setVisible (true);
        rowUnderMouse = row;
    }
    else if (key == StateIds::guiActivePage)
    {
        processor.padsManager.deselectAllPads();
    }
}
