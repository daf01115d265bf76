/*
 * Lays out a one-row view of the sequencer and keeps it in step with the active pad, the current
 * pattern and playback. User actions go to the sequencer with the pad index read at that moment,
 * and changes return as property messages that valueTreePropertyChanged sorts by tree and key. The
 * timer path runs from pollPlayPosition to updatePlayPosition, which also fetches recorded notes.
 * Row repaints are skipped while the row is out of view, and the showing watcher makes up for them
 * later. The row and the row editor share the tempValues tree.
 */
#include "gui/sequencer/PadSeqComp.h"
#include "gui/kit/VisibleInWindow.h"
#include "BinaryData.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/ControlType.h"
#include "gui/sequencer/SeqFileDrop.h"
#include "gui/sequencer/SeqRowPresetMenuItem.h"
#include "midi/SequencerProcessor.h"

namespace
{
    // The action field is the number handed to sequencer.applyRowAction. It is independent of the
    // position in the table, which sets the toolbar order: shift left stands fourth but is action
    // 5.
    struct RowAction { const char* svg; int size; const char* info; int action; };
    const RowAction rowActions[] = {
        { BinaryData::CopySeqRowIcon_svg, BinaryData::CopySeqRowIcon_svgSize, "Copy Sequence", 0 },
        { BinaryData::PasteSeqRowIcon_svg, BinaryData::PasteSeqRowIcon_svgSize, "Paste Sequence", 1 },
        { BinaryData::ClearSeqRowIcon_svg, BinaryData::ClearSeqRowIcon_svgSize, "Clear Sequence", 2 },
        { BinaryData::ShiftLeftSeqRowIcon_svg, BinaryData::ShiftLeftSeqRowIcon_svgSize, "Shift Sequence Left", 5 },
        { BinaryData::ShiftRightSeqRowIcon_svg, BinaryData::ShiftRightSeqRowIcon_svgSize, "Shift Sequence Right", 6 },
        { BinaryData::AlterSeqRowIcon_svg, BinaryData::AlterSeqRowIcon_svgSize, "Alter Sequence", 4 },
        { BinaryData::RandomSeqRowIcon_svg, BinaryData::RandomSeqRowIcon_svgSize, "Randomize Sequence", 3 },
    };
}

// The showing watcher is declared last in the class, so the members its callback touches exist
// before it and outlive it.
PadSeqComp::PadSeqComp (RimbaltoAudioProcessor& p, InfoLabel& info)
    : processor (p), infoLabel (info), sequencer (*p.midiManager.getSequencer()), appState (p.getAppState()),
      prefTree (p.getPrefTree()), tempValues (SeqLanes::makeTempValues()), sequencerTree (sequencer.getSequencerTree()),
      background (p, true), logo (p, 0.75f),
      header (p, info, false), footer (p, info, false),
      row (p, info, tempValues, false, 0),
      measureLine (p),
      rowEditor (p, info, tempValues, false),
      presetButton (p, &info, "", ControlType::Sequencer, BinaryData::PresetsButtonIcon_svg, BinaryData::PresetsButtonIcon_svgSize),
      randomModeBox (appState, &info),
      dropArea (p, "IMPORT MIDI", "LOAD PATTERN"),
      showingWatcher (*this, [this] (bool showing)
      {
          // What the sequencer page changed while the tab was out of view shows at once.
          if (showing)
          {
              refreshRow();
              updatePatternName();
              // Forced, because the step may equal the last one shown while the views are still
              // out of date.
              updatePlayPosition (true);
          }
      })
{
    activePad = juce::jlimit (0, 63, (int) appState.getProperty (StateIds::guiActivePad, 0));
    setLookAndFeel (&processor.lookAndFeel);
    addAndMakeVisible (background);
    addAndMakeVisible (patternName);
    patternName.setFont (processor.lookAndFeel.getCustomFont (1.0f));
    updatePatternName();
    addAndMakeVisible (filler);
    addAndMakeVisible (logo);
    for (auto* c : std::initializer_list<juce::Component*> { &header, &rowEditor, &footer, &row, &measureLine })
        addAndMakeVisible (c);

    for (const auto& a : rowActions)
    {
        auto* button = rowActionButtons.add (new SvgButton (processor, &infoLabel, "", ControlType::Sequencer, a.svg, a.size));
        button->getProperties().set ("hideBackground", false);
        setControlInfo (*button, "PAD", a.info);
        // The action is copied because the loop variable is gone by the time of a click. activePad
        // is read through this at click time, so the button follows later pad changes.
        button->onClick = [this, action = a.action] { sequencer.applyRowAction (action, activePad); };
        addAndMakeVisible (button);
    }
    presetButton.getProperties().set ("hideBackground", false);
    setControlInfo (presetButton, "PAD", "Sequence from Preset");
    presetButton.onClick = [this] { presetButtonClicked(); };
    addAndMakeVisible (presetButton);

    SeqHeaderComp::addRandomModeItems (randomModeBox);
    setControlInfo (randomModeBox, "SEQUENCER", "Random Mode");
    // Set without notification, so that showing the stored mode does not run onChange and write it
    // back.
    randomModeBox.setSelectedItemIndex (juce::jlimit (0, 17, (int) prefTree.getProperty (StateIds::guiSeqRandomMode, 0)), juce::dontSendNotification);
    randomModeBox.onChange = [this]
    {
        // The index is -1 when nothing is selected; that must not reach the preference.
        if (const int index = randomModeBox.getSelectedItemIndex(); index >= 0)
            prefTree.setProperty (StateIds::guiSeqRandomMode, index, nullptr);
    };
    addAndMakeVisible (randomModeBox);

    row.setPadIndex (activePad);
    dropArea.setFontFactor (1.9f);
    // Added without being made visible, as the drop area appears during a drag.
    addChildComponent (dropArea);
    sequencerTree.addListener (this);
    appState.addListener (this);
    prefTree.addListener (this);
    // setLookAndFeel ran before the buttons existed, so their icon colours are set by this
    // explicit call.
    lookAndFeelChanged();
}

PadSeqComp::~PadSeqComp()
{
    // The look and feel belongs to the processor; letting go of it here leaves no reference from
    // this component.
    setLookAndFeel (nullptr);
    stopTimer();
    sequencerTree.removeListener (this);
    appState.removeListener (this);
    prefTree.removeListener (this);
}

void PadSeqComp::lookAndFeelChanged()
{
    filler.setFillColour (findColour (juce::ResizableWindow::backgroundColourId));
    const auto accent = findColour (juce::TextButton::buttonOnColourId);
    for (auto* button : rowActionButtons)
        button->setIconColour (accent);
    presetButton.setIconColour (accent);
}

// Slices are cut from one shrinking rectangle, so the order of the remove calls decides the
// layout. At a height of 400 the header, footer and toolbar band take 50 each, a gap 10 and the
// editor slice 150, leaving 90 for the measure line and the row.
void PadSeqComp::resized()
{
    const int H = getHeight(), W = getWidth();
    const auto rounded = [] (float v) { return juce::roundToInt (v); };
    const int m = 1;
    auto area = getLocalBounds();
    background.setBounds (area);
    header.setBounds (area.removeFromTop (rounded (0.125f * (float) H)));
    footer.setBounds (area.removeFromBottom (rounded (0.125f * (float) H)));
    const auto band = area.removeFromTop (rounded (0.125f * (float) H));
    area.removeFromTop (rounded (0.025f * (float) H));
    area.removeFromRight (rounded (0.005f * (float) W));

    auto editorSlice = area.removeFromBottom (rounded (0.375f * (float) H));
    editorSlice.removeFromBottom (rounded (0.025f * (float) H));
    rowEditor.setBounds (editorSlice.reduced (0, m));

    const int b = band.getHeight();
    // With a band 40 high the inset is 7, so the toolbar starts 13 below the band's top and is 26
    // high: it sits slightly low in the band.
    const int inset = rounded (0.175f * (float) b);
    const auto toolbar = juce::Rectangle<int> (band.getX(), band.getY() + rounded (0.15f * (float) b) + inset, band.getWidth(),
                                               juce::jmax (0, b - 2 * inset));
    juce::FlexBox box;
    const auto spacer = [] (float grow) { return juce::FlexItem().withFlex (grow); };
    const auto item = [] (juce::Component& c, float grow) { return juce::FlexItem (c).withFlex (grow); };
    // One gap per entry of rowActions, indexed by button in the loop below, so a new action needs
    // a new gap here. The 0.1 values pull copy towards paste and shift left towards shift right;
    // the 0.2 brings the random button close to its mode box.
    const float gapsAfter[] = { 0.1f, 1.0f, 1.0f, 0.1f, 1.0f, 1.0f, 0.2f };
    box.items.add (item (patternName, 10.0f), spacer (0.6f));
    for (int i = 0; i < rowActionButtons.size(); ++i)
        box.items.add (item (*rowActionButtons[i], 1.5f), spacer (gapsAfter[i]));
    box.items.add (item (randomModeBox, 2.5f), spacer (5.0f), item (presetButton, 1.5f), spacer (31.5f));
    box.performLayout (toolbar);

    // Taken before the logo, measure line and row are cut out, so the filler spans the area behind
    // them.
    filler.setBounds (area);
    logo.setBounds (area.removeFromLeft (rounded (0.06f * (float) W)));
    auto measure = area.removeFromTop (rounded (0.065f * (float) H)).reduced (0, m);
    measure.removeFromRight (rounded (0.03f * (float) area.getWidth()));
    measureLine.setBounds (measure);
    area.removeFromBottom (rounded (0.05f * (float) H));
    row.setBounds (area.reduced (0, m));

    // Reaches from the top of the row to the bottom of the row editor, at the row's width. The
    // drag handlers test against this rectangle, and the drop area covers exactly the same space.
    dropRectangle = { row.getX(), row.getY(), row.getWidth(), juce::jmax (0, rowEditor.getBottom() - row.getY()) };
    dropArea.setBounds (dropRectangle);
}

void PadSeqComp::visibilityChanged()
{
    // The watcher is asked first, so a row that has just come into view is refreshed before the
    // timer starts.
    showingWatcher.check();
    if (isVisible())
    {
        startTimer (30);
        // Brings the position up to date at once instead of waiting for a step change.
        updatePlayPosition (true);
    }
    else
    {
        stopTimer();
    }
}

void PadSeqComp::timerCallback()
{
    pollPlayPosition();
}

void PadSeqComp::pollPlayPosition()
{
    // The component can be flagged visible while its window or a parent hides it, so the timer's
    // work is gated here as well.
    if (isVisibleInWindow (*this))
        updatePlayPosition (false);
}

void PadSeqComp::refreshRow()
{
    // The row's length is re-read before its cells are repainted.
    row.updateStepsSlider();
    for (int i = 0; i < row.getNumCells(); ++i)
        row.getCell (i)->repaint();
}

void PadSeqComp::updatePlayPosition (bool force)
{
    const bool playing = sequencer.isPlaying();
    // A stopped sequencer shows step 0, and a negative step is raised to 0.
    const int step = playing ? juce::jmax (0, sequencer.getGuiStep()) : 0;
    // Stopped and playing at step 0 look the same here, so a caller that must show that change
    // passes force, as the guiSeqStoppingPlayback branch does. lastStep starts at -1, so the first
    // call gets through.
    if (step == lastStep && ! force)
        return;
    measureLine.setCurrentStep (step);
    // Reached on a step change or a forced call, not on every tick, so recorded notes are fetched
    // at the pace of the steps.
    const auto recorded = sequencer.writeRecordedNotes();
    // The row is asked for its own step, since a row with a shorter length loops apart from the
    // measure line.
    if (row.isShowing())
        row.setPlayingStep (playing ? juce::jmax (0, sequencer.getRowStep (row.getRow())) : 0);
    if (! recorded.isZero())
    {
        if (row.isShowing())
            refreshRow();
        // The sliders and the pattern buttons are told even when the row itself is out of view.
        rowEditor.getSliders().refreshAfterRecording();
        appState.sendPropertyChangeMessage (StateIds::guiUpdatePatternButtons);
    }
    lastStep = step;
}

void PadSeqComp::updatePatternName()
{
    const int pattern = appState.getProperty (StateIds::guiActivePattern, 0);
    // An index with no child yields an invalid tree and so an empty name, which falls through to
    // the default: pattern 0 becomes "Pattern 1".
    auto name = sequencerTree.getChild (pattern).getProperty (StateIds::PatName).toString();
    if (name.isEmpty())
        name = "Pattern " + juce::String (pattern + 1);
    patternName.setText (name, juce::dontSendNotification);
}

//==============================================================================
juce::PopupMenu PadSeqComp::buildPresetMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    SeqRowPresetMenuItem::addPresetItems (menu, appState, processor.skinManager);
    return menu;
}

void PadSeqComp::handlePresetChoice (int preset)
{
    // Dismissing the menu reports 0, which this range test drops along with any number beyond the
    // presets.
    if (preset >= 1 && preset <= PatternStore::numRowPresets)
        sequencer.setRowFromPreset (preset, activePad);
}

void PadSeqComp::presetButtonClicked()
{
    auto options = juce::PopupMenu::Options().withTargetComponent (&presetButton);
    // With an editor open the menu is placed inside it instead of in a desktop window of its own.
    if (auto* editor = processor.getActiveEditor())
        options = options.withParentComponent (editor);
    // The menu returns at once and the choice arrives later, when this component may already be
    // deleted; the SafePointer turns null in that case.
    buildPresetMenu().showMenuAsync (options, [safe = juce::Component::SafePointer<PadSeqComp> (this)] (int chosen)
    {
        if (safe != nullptr)
            safe->handlePresetChoice (chosen);
    });
}

//==============================================================================
bool PadSeqComp::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Judges the files alone, as no position is known yet; the handlers below test the pointer
    // against dropRectangle.
    return SeqFileDrop::accepts (files);
}

void PadSeqComp::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    if (! dropRectangle.contains (x, y))
        return;
    // The text depends on the kind of file, so it is set before the area appears.
    dropArea.setShownText (SeqFileDrop::textIndexFor (files));
    dropArea.setVisible (true);
    // Raised above its siblings without taking the keyboard focus.
    dropArea.toFront (false);
}

void PadSeqComp::fileDragMove (const juce::StringArray& files, int x, int y)
{
    // A drag may enter the tab outside the rectangle and reach it later, so moving inside does the
    // same as entering.
    if (dropRectangle.contains (x, y))
        fileDragEnter (files, x, y);
    else
        dropArea.setVisible (false);
}

void PadSeqComp::fileDragExit (const juce::StringArray&)
{
    dropArea.setVisible (false);
}

void PadSeqComp::filesDropped (const juce::StringArray& files, int x, int y)
{
    // Hidden before the position test, so the area also goes away when the drop misses.
    dropArea.setVisible (false);
    // Of several dropped files the first one is loaded.
    if (dropRectangle.contains (x, y) && SeqFileDrop::accepts (files))
        SeqFileDrop::load (processor, infoLabel, juce::File (files[0]));
}

//==============================================================================
void PadSeqComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    // Checked before the tree is compared, because names are stored on the pattern children of
    // sequencerTree and would be turned away by the appState test below.
    if (key == StateIds::PatName)
    {
        updatePatternName();
        return;
    }
    if (tree == prefTree)
    {
        // Keeps the box in line when the preference is changed elsewhere; without notification, so
        // the change does not echo back through onChange.
        if (key == StateIds::guiSeqRandomMode)
            randomModeBox.setSelectedItemIndex (juce::jlimit (0, 17, (int) prefTree.getProperty (key, 0)), juce::dontSendNotification);
        return;
    }
    // The keys below are messages on appState; the same key on another tree is ignored.
    if (tree != appState)
        return;
    if (key == StateIds::guiActivePad || key == StateIds::guiReconnectToPadControllers)
    {
        // activePad is updated with the row, so that the row actions and presets apply to the pad
        // on display.
        activePad = juce::jlimit (0, 63, (int) appState.getProperty (StateIds::guiActivePad, 0));
        row.setPadIndex (activePad);
    }
    else if (key == StateIds::guiRecreateSeqGrid)
    {
        // The step cells, beat blocks and sliders are rebuilt together so that they agree on the
        // new grid.
        row.rebuildStepCells();
        measureLine.rebuildBeatBlocks();
        rowEditor.getSliders().rebuildSliders();
        updatePatternName();
    }
    else if (key == StateIds::guiRepaintSeqGrid || key == StateIds::guiRepaintSeqGridRow)
    {
        // Nothing is lost by skipping a hidden row: the showing watcher refreshes it when the tab
        // comes into view.
        if (row.isShowing())
            refreshRow();
        updatePatternName();
    }
    else if (key == StateIds::guiSeqInitTempValues)
        SeqLanes::clearTempValues (tempValues);
    else if (key == StateIds::guiSeqStoppingPlayback)
        updatePlayPosition (true);
    else if (key == StateIds::guiActivePattern)
        updatePatternName();
}
