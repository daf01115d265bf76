#include "gui/sequencer/PadSeqComp.h"
#include "core/RimbaltoAudioProcessor.h"
#include "midi/SequencerProcessor.h"

PadSeqComp::PadSeqComp (RimbaltoAudioProcessor& p, InfoLabel& info)
    : processor (p), sequencer (*p.midiManager.getSequencer()), appState (p.getAppState()),
      tempValues (SeqLanes::makeTempValues()), measureLine (p),
      row (p, info, tempValues, false, juce::jlimit (0, 63, (int) p.getAppState().getProperty (StateIds::guiActivePad, 0))),
      rowEditor (p, info, tempValues, false)
{
    setLookAndFeel (&processor.lookAndFeel);
    addAndMakeVisible (measureLine);
    addAndMakeVisible (row);
    addAndMakeVisible (rowEditor);
    appState.addListener (this);
}

PadSeqComp::~PadSeqComp()
{
    stopTimer();
    appState.removeListener (this);
    setLookAndFeel (nullptr);
}

void PadSeqComp::paint (juce::Graphics& g)
{
    g.fillAll (processor.lookAndFeel.getSkin().tabBackground);
}

void PadSeqComp::resized()
{
    auto r = getLocalBounds().reduced (2);
    const int H = r.getHeight();
    measureLine.setBounds (r.removeFromTop (juce::roundToInt (0.08f * (float) H)));
    const int cellsWidth = r.getWidth() - juce::jmin (r.getWidth(), juce::roundToInt (0.03f * (float) r.getWidth()));
    measureLine.setSize (cellsWidth, measureLine.getHeight());
    row.setBounds (r.removeFromTop (juce::roundToInt (0.22f * (float) H)));
    r.removeFromTop (2);
    rowEditor.setBounds (r);
}

void PadSeqComp::visibilityChanged()
{
    if (isVisible())
    {
        startTimer (30);
        updatePlayPosition (true);
    }
    else
    {
        stopTimer();
    }
}

void PadSeqComp::timerCallback()
{
    if (isShowing())
        updatePlayPosition (false);
}

void PadSeqComp::updatePlayPosition (bool force)
{
    const auto recorded = sequencer.writeRecordedNotes();
    const int step = sequencer.isPlaying() ? juce::jmax (0, sequencer.getGuiStep()) : 0;
    if (! force && step == lastPlayingStep && recorded.isZero())
        return;
    lastPlayingStep = step;
    measureLine.setCurrentStep (step);
    row.setPlayingStep (sequencer.isPlaying() ? juce::jmax (0, sequencer.getRowStep (row.getRow())) : 0);
    if (recorded[row.getRow()])
    {
        row.updateStepsSlider();
        row.repaint();
        rowEditor.getSliders().refreshAfterRecording();
    }
}

void PadSeqComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    if (tree != appState)
        return;
    if (key == StateIds::guiActivePad)
        row.setPadIndex (juce::jlimit (0, 63, (int) appState.getProperty (key, 0)));
    else if (key == StateIds::guiRecreateSeqGrid)
    {
        row.rebuildStepCells();
        measureLine.rebuildBeatBlocks();
        rowEditor.getSliders().rebuildSliders();
    }
    else if (key == StateIds::guiRepaintSeqGrid)
    {
        row.updateStepsSlider();
        row.repaint();
    }
    else if (key == StateIds::guiRepaintSeqGridRow && (int) appState.getProperty (key, -1) == row.getRow())
        row.repaint();
    else if (key == StateIds::guiSeqInitTempValues)
        SeqLanes::clearTempValues (tempValues);
}
