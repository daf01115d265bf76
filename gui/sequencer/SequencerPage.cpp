/*
 * Lays out the page, feeds it from two value trees and a timer, and hands dropped files to the
 * loader. Property changes in the app state act as signals, which valueTreePropertyChanged() turns
 * into a rebuild, refresh, relayout or name update. The timer runs while the page is visible; its
 * ticks, like the visibility and stop signals, end in updatePlayPosition(). The scroll position
 * depends on the sizes, so resized() sets the bounds first and scrolls last.
 */
#include "gui/sequencer/SequencerPage.h"
#include "gui/kit/VisibleInWindow.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/sequencer/SeqFileDrop.h"
#include "midi/SequencerProcessor.h"

// The processor must already own a sequencer, since its pointer is dereferenced here. tempValues
// is declared ahead of the grid and the row editor, so the tree they share exists when they are
// built.
SequencerPage::SequencerPage (RimbaltoAudioProcessor& p, InfoLabel& info)
    : processor (p), infoLabel (info), sequencer (*p.midiManager.getSequencer()), sequencerTree (sequencer.getSequencerTree()),
      appState (p.getAppState()), tempValues (SeqLanes::makeTempValues()),
      header (p, info, true), footer (p, info, true),
      grid (p, info, tempValues), measureLine (p), padsColumn (p, info), rowEditor (p, info, tempValues, true),
      dropArea (p, "IMPORT MIDI", "LOAD PATTERN")
{
    setLookAndFeel (&processor.lookAndFeel);
    addAndMakeVisible (patternName);
    updatePatternName();
    addAndMakeVisible (header);
    addAndMakeVisible (rowEditor);
    addAndMakeVisible (footer);
    gridContainer.addAndMakeVisible (padsColumn);
    gridContainer.addAndMakeVisible (grid);
    // The false keeps ownership with the page: gridContainer is a member, so the viewport must not
    // delete it.
    viewport.setViewedComponent (&gridContainer, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
    addAndMakeVisible (measureLine);
    dropArea.setFontFactor (1.9f);
    addChildComponent (dropArea);
    sequencerTree.addListener (this);
    appState.addListener (this);
}

SequencerPage::~SequencerPage()
{
    // The timer and both listeners go first, so no callback reaches a page that is being torn
    // down.
    stopTimer();
    sequencerTree.removeListener (this);
    appState.removeListener (this);
    setLookAndFeel (nullptr);
}

void SequencerPage::handleArrowKey (const juce::KeyPress& key)
{
    const int pad = appState.getProperty (StateIds::guiActivePad, 0);

    // isKeyCode() ignores modifiers, so Shift+Up moves the pad as well.
    if (key.isKeyCode (juce::KeyPress::upKey) && pad <= 62)
        processor.settings.setActivePad (pad + 1);
    else if (key.isKeyCode (juce::KeyPress::downKey) && pad > 0)
        processor.settings.setActivePad (pad - 1);
}

void SequencerPage::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

void SequencerPage::resized()
{
    const int H = getHeight();
    const int m = 1;
    auto r = getLocalBounds();
    // A strip is a share of the full page height, cut to what is left. At H = 800 the header and
    // footer take 38 each, the row editor 100 and the label strip 16, which leaves 608 for the
    // viewport.
    const auto take = [&] (float fraction) { return juce::jmin (r.getHeight(), juce::roundToInt (fraction * (float) H)); };

    header.setBounds (r.removeFromTop (take (0.0475f)));
    footer.setBounds (r.removeFromBottom (take (0.0475f)));
    rowEditor.setBounds (r.removeFromBottom (take (0.125f)).reduced (0, m));
    auto labelStrip = r.removeFromTop (take (0.02f));

    const int t = juce::roundToInt (0.5f * (float) appState.getProperty (StateIds::guiFontHight, 0.0f));
    viewport.setScrollBarThickness (juce::jmax (1, t));
    const int viewportStripTop = r.getY();
    viewport.setBounds (r.reduced (0, m));

    const int layout = appState.getProperty (StateIds::guiActivePadsLayout, 0);
    const int containerWidth = juce::jmax (0, viewport.getWidth() - t);
    // With a viewport 606 high the container is 2424 high, or 1212 for layouts 4 and 5, so one
    // view shows a quarter or a half of the rows.
    const int containerHeight = juce::jmax (0, viewport.getHeight() * ((layout == 4 || layout == 5) ? 2 : 4));
    gridContainer.setBounds (0, 0, containerWidth, containerHeight);
    const int P = juce::roundToInt (0.18f * (float) containerWidth);
    padsColumn.setBounds (0, 0, juce::jmin (containerWidth, P), containerHeight);
    grid.setBounds (P, 0, containerWidth - P, containerHeight);

    patternName.setFont (processor.lookAndFeel.getCustomFont (1.0f));
    patternName.setBounds (labelStrip.getX(), labelStrip.getY() + m, juce::jmin (labelStrip.getWidth(), P),
                           juce::jmax (0, labelStrip.getHeight() - 2 * m));
    // The beat blocks line up with the cells: the strip ends where the rows' length numbers start.
    const int cellsWidth = grid.getWidth() - juce::jmin (grid.getWidth(), juce::roundToInt (0.03f * (float) grid.getWidth()));
    measureLine.setBounds (patternName.getRight(), patternName.getY(), juce::jmax (0, cellsWidth), patternName.getHeight());

    // The drop area covers the step grid and the row editor, not the pads column.
    const int dropLeft = juce::jmin (getWidth(), P), dropRight = juce::jmin (getWidth(), containerWidth);
    dropRectangle = { dropLeft, viewportStripTop, juce::jmax (0, dropRight - dropLeft), juce::jmax (0, rowEditor.getBottom() - viewportStripTop) };
    dropArea.setBounds (dropRectangle);

    scrollToPadsLayout();
}

bool SequencerPage::isInterestedInFileDrag (const juce::StringArray& files)
{
    return SeqFileDrop::accepts (files);
}

void SequencerPage::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    if (! dropRectangle.contains (x, y))
        return;
    dropArea.setShownText (SeqFileDrop::textIndexFor (files));
    dropArea.setVisible (true);
    dropArea.toFront (false);
}

void SequencerPage::fileDragMove (const juce::StringArray& files, int x, int y)
{
    if (dropRectangle.contains (x, y))
    {
        // Goes through fileDragEnter() because the drag may have entered the page over the pads
        // column, where nothing was shown.
        fileDragEnter (files, x, y);
        return;
    }
    dropArea.setShownText (0);
    dropArea.setVisible (false);
}

void SequencerPage::fileDragExit (const juce::StringArray&)
{
    dropArea.setShownText (0);
    dropArea.setVisible (false);
}

void SequencerPage::filesDropped (const juce::StringArray& files, int x, int y)
{
    // JUCE may not call fileDragExit() after a drop, so the overlay is hidden here too.
    dropArea.setShownText (0);
    dropArea.setVisible (false);
    if (dropRectangle.contains (x, y) && SeqFileDrop::accepts (files))
        SeqFileDrop::load (processor, infoLabel, juce::File (files[0]));
    repaint();
}

void SequencerPage::scrollToPadsLayout()
{
    // p counts from the bottom row up but the viewport counts from the top, hence 1.0 - p. With a
    // view of 606 over 2424 the travel is 1818: layout 1 scrolls to 1212 and layout 2 to 606, both
    // whole views. Layouts 3 and 5 show the top, 0 and 4 the bottom.
    double p;
    switch ((int) appState.getProperty (StateIds::guiActivePadsLayout, 0))
    {
        case 1:  p = 0.3335; break;
        case 2:  p = 0.6665; break;
        case 3:
        case 5:  p = 1.0; break;
        default: p = 0.0; break;
    }
    viewport.setViewPositionProportionately (0.0, 1.0 - p);
}

void SequencerPage::visibilityChanged()
{
    padsColumn.setMetersPolling (isVisible());
    if (isVisible())
    {
        startTimer (30);
        // Forced, because the step may equal the last one shown and would otherwise be skipped.
        updatePlayPosition (true);
    }
    else
    {
        stopTimer();
    }
}

void SequencerPage::timerCallback()
{
    pollPlayPosition();
}

void SequencerPage::pollPlayPosition()
{
    if (isVisibleInWindow (*this))
        updatePlayPosition (false);
}

void SequencerPage::updatePlayPosition (bool force)
{
    const auto recorded = sequencer.writeRecordedNotes();
    const int step = sequencer.isPlaying() ? juce::jmax (0, sequencer.getGuiStep()) : 0;
    // lastPlayingStep starts at -1, which no step equals, so the first call gets through even
    // unforced.
    if (! force && step == lastPlayingStep && recorded.isZero())
        return;
    lastPlayingStep = step;
    measureLine.setCurrentStep (step);
    grid.showPlayingSteps (recorded);
    if (! recorded.isZero())
    {
        rowEditor.getSliders().refreshAfterRecording();
        appState.sendPropertyChangeMessage (StateIds::guiUpdatePatternButtons);
    }
}

void SequencerPage::updatePatternName()
{
    const int pattern = appState.getProperty (StateIds::guiActivePattern, 0);
    // An index without a child gives an invalid tree and so an empty name; pattern 0 then reads
    // "Pattern 1".
    auto name = sequencerTree.getChild (pattern).getProperty (StateIds::PatName).toString();
    if (name.isEmpty())
        name = "Pattern " + juce::String (pattern + 1);
    patternName.setText (name, juce::dontSendNotification);
}

void SequencerPage::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    if (tree == appState)
    {
        if (key == StateIds::guiActivePattern)
            updatePatternName();
        else if (key == StateIds::guiActivePadsLayout)
            resized();
        else if (key == StateIds::guiRecreateSeqGrid)
        {
            grid.rebuildRows();
            measureLine.rebuildBeatBlocks();
            rowEditor.getSliders().rebuildSliders();
            updatePatternName();
        }
        else if (key == StateIds::guiRepaintSeqGrid)
        {
            grid.refreshRows();
            updatePatternName();
        }
        else if (key == StateIds::guiSeqInitTempValues)
            SeqLanes::clearTempValues (tempValues);
        else if (key == StateIds::guiSeqStoppingPlayback)
            updatePlayPosition (true);
    }
    else if (key == StateIds::PatName)
    {
        // The sequencer tree also reports changes in its children, so renaming another pattern
        // lands here and merely reads the active name again.
        updatePatternName();
    }
}
