// The pad grid in the real editor: cell geometry per layout, clicks that play through the GUI
// note queue (one note-on with the click height's velocity, one note-off, audio out), selection,
// lasso, mute/solo/reset, the arrow keys, the pad menu's items and actions, and drops.
#include <gtest/gtest.h>
#include <map>

#include "gui/pads/MidiPadsComp.h"
#include "gui/browser/BrowserDragComp.h"
#include "midi/SequencerProcessor.h"
#include "support/GuiDriver.h"
#include "support/ProcessorFixture.h"

namespace
{
// Opens the editor on a test processor, finds the pad grid in it and drives the grid by mouse
// gestures or direct calls. What the grid did is read back from the processor: the app state for
// the active pad, the pads manager for layers, selection and locks, the parameters for mute, and a
// block's MIDI for notes. A click just queues its notes, so a test has to run a block before it
// can see them. Loading layers finishes later than the call that starts it, so tests pump the
// message loop until the pads report the result.
class MidiPadsTest : public ProcessorFixture
{
protected:
    // The editor is built after the base fixture has made the processor and after the preference
    // is set. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        processor->getPrefTree().setProperty (StateIds::OutputMidi, true, nullptr);
        gui = std::make_unique<GuiDriver> (*processor);
        grid = gui->findByClass<MidiPadsComp>();
        ASSERT_NE (grid, nullptr);
    }

    // The editor refers to the processor, so it goes first; the grid pointer belongs to the editor
    // and dangles from then on.
    void TearDown() override
    {
        gui.reset();
        ProcessorFixture::TearDown();
    }

    // Writes 4800 frames at 48 kHz, a tenth of a second at a constant 0.5. The name decides the
    // path in the shared temp folder, so files in use together need names of their own.
    juce::File sampleFile (const juce::String& name)
    {
        return writeTestWav (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name),
                             { std::vector<float> (4800, 0.5f) }, 48000.0, 24);
    }

    // Expects an empty pad, as it waits for a count of exactly one layer. The fatal assertion
    // leaves just this helper: on a timeout the calling test still goes on.
    void loadLayer (int pad)
    {
        processor->loadSaveManager.addLayersToPad (pad, juce::Array<juce::File> { sampleFile ("hit" + juce::String (pad) + ".wav") });
        ASSERT_TRUE (gui->pumpUntil ([&] { return processor->padsManager.getPad (pad)->getNumLayers() == 1
                                                  && ! processor->padsManager.getPad (pad)->isBusy (false); }, 5000));
    }

    // The notes a block turns the queued clicks into ("OutputMidi" passes them to the host).
    std::vector<juce::MidiMessage> notesOfNextBlock()
    {
        // Messages left over from an earlier block would otherwise be counted again.
        midi.clear();
        runBlock (blockSize);
        std::vector<juce::MidiMessage> notes;
        for (const auto metadata : midi)
            if (metadata.getMessage().isNoteOnOrOff())
                notes.push_back (metadata.getMessage());
        return notes;
    }

    // A heightShare of 0 is the pad's top edge and 1 its bottom, with y cut to a whole pixel. For
    // pad 2 at 0.25 in the 557 × 318 grid: top 241.68 plus a quarter of 73.14 is 259.97, so y is
    // 259, and x is 348.
    juce::Point<int> pointIn (int pad, float heightShare)
    {
        const auto bounds = grid->getPadBounds (pad);
        return { juce::roundToInt (bounds.getCentreX()), (int) (bounds.getY() + heightShare * bounds.getHeight()) };
    }

    int activePad() { return (int) processor->getAppState()[StateIds::guiActivePad]; }

    std::unique_ptr<GuiDriver> gui;
    MidiPadsComp* grid = nullptr;
};

using Box = juce::Rectangle<float>;
}

TEST_F (MidiPadsTest, CellsCountFromTheBottomInEveryLayout)
{
    // The page gives the grid 557 × 318 for a 16-pad group and 857 × 318 for 32 pads.
    const float m = 3.18f, rowH = 79.5f;
    // Columns count from the left of the pad's own group of cells, rows from the bottom; a
    // shiftShare above 0 puts the group in the right half of the grid.
    struct Case { int layout; bool alternate; int pad; float columns; float shiftShare; int row; };
    // Normally 16 pads fill a block four wide: pad 63 is number 15 of the group from 48, so column
    // 3, row 3. The alternate layout runs eight wide: pad 39 is number 7 of the 32 from pad 32, so
    // column 7, row 0, and pad 8 starts row 1.
    for (auto c : { Case { 0, false, 0, 0, 0, 0 }, Case { 0, false, 5, 1, 0, 1 }, Case { 0, false, 15, 3, 0, 3 },
                    Case { 3, false, 48, 0, 0, 0 }, Case { 4, false, 16, 0, 0.5f, 0 }, Case { 5, false, 48, 0, 0.5f, 0 },
                    Case { 5, false, 63, 3, 0.5f, 3 }, Case { 4, true, 8, 0, 0, 1 }, Case { 5, true, 39, 7, 0, 0 } })
    {
        SCOPED_TRACE (juce::String (c.layout) + " pad " + juce::String (c.pad) + (c.alternate ? " alternate" : ""));
        processor->getPrefTree().setProperty (StateIds::Alternate32PadLayout, c.alternate, nullptr);
        processor->getAppState().setProperty (StateIds::guiActivePadsLayout, c.layout, nullptr);
        const bool wide = c.layout >= 4;
        ASSERT_EQ (grid->getWidth(), wide ? 857 : 557);
        ASSERT_EQ (grid->getHeight(), 318);
        const float padW = (float) grid->getWidth() * (wide ? 0.125f : 0.25f);
        // The division is between integers: half of 857 is 428, not 428.5, and the half pixel
        // would exceed the 0.01 tolerance.
        const float shift = c.shiftShare > 0 ? (float) (grid->getWidth() / 2) : 0.0f;
        const auto bounds = grid->getPadBounds (c.pad);
        EXPECT_NEAR (bounds.getX(), c.columns * padW + m + shift, 0.01f);
        // 238.5 is 318 - 79.5, the top of the lowest row; row 3 comes out at 0 and its pad at the
        // margin of 3.18.
        EXPECT_NEAR (bounds.getY(), 238.5f - (float) c.row * rowH + m, 0.01f);
        EXPECT_NEAR (bounds.getWidth(), padW - 2 * m, 0.01f);
        EXPECT_NEAR (bounds.getHeight(), rowH - 2 * m, 0.01f);
    }
}

TEST_F (MidiPadsTest, ClickHeightGivesTheVelocityAndGapsHitNothing)
{
    // The points below are worked out for this height, so another one makes them meaningless.
    ASSERT_EQ (grid->getHeight(), 318);
    float velocity = 0.0f;
    // Velocity = |1 - (y mod 79) / 79.5|: 1 near the top of the row cell, near 0 at its bottom.
    EXPECT_EQ (grid->padAt ({ 70.0f, 170.0f }, velocity), 4);
    // 170 mod 79 is 12, which gives about 0.85.
    EXPECT_NEAR (velocity, 1.0f - 12.0f / 79.5f, 1e-4f);
    EXPECT_EQ (grid->padAt ({ 70.0f, 235.0f }, velocity), 4);
    // 235 mod 79 is 77, which gives about 0.03: the same pad, played almost silently.
    EXPECT_NEAR (velocity, 1.0f - 77.0f / 79.5f, 1e-4f);
    // The second row from the bottom starts at y = 159, but its pads start one margin lower, at
    // 162.18.
    EXPECT_EQ (grid->padAt ({ 70.0f, 160.0f }, velocity), -1);   // the gap between two rows
    // A miss also writes the velocity, so the value from the hit before it does not linger.
    EXPECT_EQ (velocity, 0.0f);
    EXPECT_EQ (grid->padAt ({ -5.0f, 10.0f }, velocity), -1);
}

TEST_F (MidiPadsTest, AClickPlaysThePadOnceAndReleasesIt)
{
    loadLayer (2);
    const int note = processor->padsManager.getPad (2)->getMidiNote();

    gui->mouseDown (*grid, pointIn (2, 0.25f));
    auto notes = notesOfNextBlock();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_TRUE (notes[0].isNoteOn());
    EXPECT_EQ (notes[0].getNoteNumber(), note);
    // The same formula as padAt, computed from the pixel really clicked. At height 318, y = 259
    // leaves 22 after mod 79, so 1 - 22 / 79.5 is 0.72 and the MIDI velocity is 92; the check
    // allows one step for rounding.
    const float expected = 1.0f - (float) (pointIn (2, 0.25f).y % (int) (grid->getHeight() * 0.25f)) / (grid->getHeight() * 0.25f);
    EXPECT_NEAR (notes[0].getVelocity(), juce::roundToInt (expected * 127.0f), 1);
    EXPECT_EQ (activePad(), 2);

    // The pad sounds on the main output.
    float peak = 0.0f;
    // The button is still held, so these blocks play the note; the loudest of the four counts,
    // wherever the sound begins.
    for (int block = 0; block < 4; ++block)
        peak = juce::jmax (peak, runBlock (blockSize).getMagnitude (0, 0, blockSize));
    EXPECT_GT (peak, 0.05f);

    gui->mouseUp (*grid, pointIn (2, 0.25f));
    notes = notesOfNextBlock();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_TRUE (notes[0].isNoteOff());
    // A further block shows that the release was queued once and not repeated.
    EXPECT_TRUE (notesOfNextBlock().empty());
}

TEST_F (MidiPadsTest, SlidingOntoAnotherPadReleasesWithoutPlayingIt)
{
    gui->mouseDown (*grid, pointIn (0, 0.5f));
    gui->mouseDragTo (*grid, pointIn (1, 0.5f));
    gui->mouseUp (*grid, pointIn (1, 0.5f));
    // Press, slide and release all happened before this block, so it carries both notes in their
    // order. Equal note numbers tie the note-off to the pad that was pressed.
    auto notes = notesOfNextBlock();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_TRUE (notes[0].isNoteOn());
    EXPECT_TRUE (notes[1].isNoteOff());
    EXPECT_EQ (notes[0].getNoteNumber(), notes[1].getNoteNumber());
}

TEST_F (MidiPadsTest, ShiftClickMutesWithoutPlaying)
{
    gui->click (*grid, juce::ModifierKeys::shiftModifier, pointIn (3, 0.5f));
    EXPECT_TRUE (notesOfNextBlock().empty());
    EXPECT_EQ (processor->getMainApvts().getParameter ("Mute3")->getValue(), 1.0f);
    // The same gesture again is a toggle back to unmuted.
    gui->click (*grid, juce::ModifierKeys::shiftModifier, pointIn (3, 0.5f));
    EXPECT_EQ (processor->getMainApvts().getParameter ("Mute3")->getValue(), 0.0f);
}

TEST_F (MidiPadsTest, CtrlClickLassoAndPlainClickSelection)
{
    auto& selection = processor->padsManager.PadSelection;
    gui->click (*grid, {}, pointIn (0, 0.5f));
    // The first CTRL-click takes the active pad into the selection along with the clicked one, and
    // leaves the active pad as it was.
    gui->click (*grid, juce::ModifierKeys::ctrlModifier, pointIn (5, 0.5f));
    EXPECT_TRUE (selection[0]);
    EXPECT_TRUE (selection[5]);
    EXPECT_EQ (activePad(), 0);

    // A plain click on a selected pad makes it active and clears the selection on release.
    gui->click (*grid, {}, pointIn (5, 0.5f));
    EXPECT_EQ (activePad(), 5);
    EXPECT_TRUE (selection.isZero());

    // A right-button lasso over pads 0, 1, 4 and 5 selects them; the lowest becomes active.
    gui->mouseDown (*grid, pointIn (0, 0.8f), juce::ModifierKeys::rightButtonModifier);
    // Pad 4 lies above pad 0 because rows count from the bottom, so dragging from low in pad 0 to
    // high in pad 5 spans a two by two square.
    gui->mouseDragTo (*grid, pointIn (5, 0.2f), juce::ModifierKeys::rightButtonModifier);
    gui->mouseUp (*grid, pointIn (5, 0.2f), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (selection.countNumberOfSetBits(), 4);
    for (int pad : { 0, 1, 4, 5 })
        EXPECT_TRUE (selection[pad]) << pad;
    EXPECT_TRUE (selection[activePad()]);
}

TEST_F (MidiPadsTest, MiddleClickResetsThePad)
{
    loadLayer (6);
    gui->middleClick (*grid, {}, pointIn (6, 0.5f));
    EXPECT_TRUE (gui->pumpUntil ([&] { return processor->padsManager.getPad (6)->getNumLayers() == 0; }));
}

TEST_F (MidiPadsTest, ArrowKeysMoveByRows)
{
    struct Case { int from; int key; int to; };
    // Up and down move by four. Moves off the grid stay put: 12 is in the top row, and 4 is the
    // first of its row, so left does not wrap round to 3.
    for (auto c : { Case { 0, juce::KeyPress::upKey, 4 }, Case { 5, juce::KeyPress::downKey, 1 },
                    Case { 5, juce::KeyPress::rightKey, 6 }, Case { 12, juce::KeyPress::upKey, 12 },
                    Case { 4, juce::KeyPress::leftKey, 4 } })
    {
        grid->setActivePad (c.from);
        grid->selectNeighbourPad (juce::KeyPress (c.key));
        EXPECT_EQ (grid->getActivePad(), c.to) << c.from << " key " << c.key;
    }
}

TEST_F (MidiPadsTest, MenuItemsFollowThePad)
{
    // Puts text and enablement into one string, so that a single lookup checks both: a disabled
    // item ends in " (off)".
    auto texts = [&] (int pad)
    {
        juce::StringArray items;
        // The iterator walks this menu's own items, so the menu needs a name that outlives the
        // loop.
        const auto menu = grid->buildContextMenu (pad);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator && it.getItem().text.isNotEmpty())
                items.add (it.getItem().text + (it.getItem().isEnabled ? "" : " (off)"));
        return items;
    };

    auto empty = texts (0);
    EXPECT_TRUE (empty.contains ("Export Render... (off)"));
    EXPECT_TRUE (empty.contains ("Export Render (Replace)... (off)"));
    EXPECT_TRUE (empty.contains ("Reset Pad"));
    EXPECT_TRUE (empty.contains ("Voice Mode: Retrigger"));
    EXPECT_TRUE (empty.contains ("Trigger: None"));

    loadLayer (0);
    auto withLayer = texts (0);
    EXPECT_TRUE (withLayer.contains ("Export Render..."));

    processor->padsManager.PadSelection.setBit (0);
    processor->padsManager.PadSelection.setBit (1);
    processor->padsManager.PadSelection.setBit (2);
    EXPECT_TRUE (texts (0).contains ("Reset 3 Pads"));

    // "Poly" reaches every selected pad.
    grid->setActivePad (0);
    grid->handleContextMenuChoice (0, MidiPadsComp::polyId);
    for (int pad = 0; pad < 3; ++pad)
        EXPECT_EQ ((int) processor->padsManager.getPad (pad)->getPadTree()[StateIds::VoiceMode], 1) << pad;

    // "Trigger C", item 5 is pad 37, labelled by its number.
    processor->getPrefTree().setProperty (StateIds::ShowOnPad, 3, nullptr);
    // The offset from triggerFirstId is the pad number itself: 32 pads in groups A and B, then 5
    // into C.
    grid->handleContextMenuChoice (0, MidiPadsComp::triggerFirstId + 37);
    EXPECT_EQ ((int) processor->padsManager.getPad (0)->getPadTree()[StateIds::Trigger], 37);
    EXPECT_TRUE (texts (0).contains ("Trigger: 37"));

    // "Lock" with an unlocked active pad locks every selected pad.
    processor->padsManager.PadLockSet.setBit (2);
    // Pad 2 is locked beforehand to tell setting from flipping: if each pad toggled its own lock,
    // pad 2 would come out unlocked.
    grid->handleContextMenuChoice (0, MidiPadsComp::lockId);
    for (int pad = 0; pad < 3; ++pad)
        EXPECT_TRUE (processor->padsManager.PadLockSet[pad]) << pad;
}

TEST_F (MidiPadsTest, PadFileExportAddsItsExtensionAndImportLoadsIt)
{
    loadLayer (0);
    processor->padsManager.getPad (0)->setPadName ("Kick");
    auto target = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("exported");
    // A file left by an earlier run would let the existence check pass without any export.
    target.withFileExtension (".pulsepad").deleteFile();
    // The answer has to be in place before the menu choice opens the chooser.
    gui->answerChoosersWith ({ target });
    grid->handleContextMenuChoice (0, MidiPadsComp::exportPadId);
    gui->pump (50);
    ASSERT_TRUE (target.withFileExtension (".pulsepad").existsAsFile());

    // The import goes to a different pad, so the layer and the name found there can come from
    // nowhere but the file.
    grid->setActivePad (9);
    gui->answerChoosersWith ({ target.withFileExtension (".pulsepad") });
    grid->handleContextMenuChoice (9, MidiPadsComp::importPadId);
    EXPECT_TRUE (gui->pumpUntil ([&] { return processor->padsManager.getPad (9)->getNumLayers() == 1; }, 5000));
    EXPECT_EQ (processor->padsManager.getPad (9)->getPadName(), "Kick");
}

TEST_F (MidiPadsTest, DroppedFilesBecomeLayersOrSpreadOverPads)
{
    juce::StringArray files;
    for (int i = 0; i < 3; ++i)
        files.add (sampleFile ("drop" + juce::String (i) + ".wav").getFullPathName());

    grid->dropFilesOnPad (4, files);   // default: all layers of one pad
    EXPECT_TRUE (gui->pumpUntil ([&] { return processor->padsManager.getPad (4)->getNumLayers() == 3; }, 5000));
    EXPECT_EQ (activePad(), 4);

    // The modifiers are global JUCE state that the drop reads. They are put back right after the
    // call, so the pumping below and later tests do not run with Alt held.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    grid->dropFilesOnPad (8, files);   // Alt: one file per pad
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    EXPECT_TRUE (gui->pumpUntil ([&] {
        auto& pads = processor->padsManager;
        return pads.getPad (8)->getNumLayers() == 1 && pads.getPad (9)->getNumLayers() == 1 && pads.getPad (10)->getNumLayers() == 1;
    }, 5000));
    // Three files starting at pad 8 end at pad 10.
    EXPECT_EQ (processor->padsManager.getPad (11)->getNumLayers(), 0);
}

TEST_F (MidiPadsTest, BrowserDragPreviewCountsItsFiles)
{
    // The drag details refer to this component, so it has to live through enter, move and exit.
    BrowserDragComp source;
    for (int i = 0; i < 40; ++i)
        source.files.add ("/tmp/file" + juce::String (i) + ".wav");
    const auto at = pointIn (0, 0.5f);
    grid->itemDragEnter ({ "Bro", &source, at });
    grid->itemDragMove ({ "Bro", &source, at });
    EXPECT_EQ (grid->getHoverPad(), 0);
    // 40 files are dragged, and the count stops at 32.
    EXPECT_EQ (grid->getDropCount(), 32);
    grid->itemDragExit ({ "Bro", &source, at });
    EXPECT_EQ (grid->getHoverPad(), -1);
}

TEST_F (MidiPadsTest, AFullNoteQueueDropsTheNoteOnNeverTheNoteOff)
{
    auto* sequencer = processor->midiManager.getSequencer();
    ASSERT_NE (sequencer, nullptr);

    // A held note keeps room for its release even when other notes fill the queue meanwhile.
    gui->mouseDown (*grid, pointIn (1, 0.5f));
    // Stops with one free slot, which the release of the held pad then takes. The loop ends
    // because the sequencer reports less space as notes are queued.
    while (sequencer->getGuiNoteFreeSpace() > 1)
        sequencer->queueGuiNote (1, 100, 30);
    gui->mouseUp (*grid, pointIn (1, 0.5f));
    // The notes that filled the queue come out in the same block, so just those with pad 1's
    // number are counted.
    int ons = 0, offs = 0;
    for (auto& note : notesOfNextBlock())
        if (note.getNoteNumber() == processor->padsManager.getPad (1)->getMidiNote())
            (note.isNoteOn() ? ons : offs)++;
    EXPECT_EQ (ons, 1);
    EXPECT_EQ (offs, 1);

    // With the queue full a click plays nothing, and its release queues nothing either.
    while (sequencer->getGuiNoteFreeSpace() > 0)
        sequencer->queueGuiNote (1, 100, 30);
    // Both halves of the click meet a full queue, as no block runs between them to empty it.
    gui->click (*grid, {}, pointIn (2, 0.5f));
    for (auto& note : notesOfNextBlock())
        EXPECT_NE (note.getNoteNumber(), processor->padsManager.getPad (2)->getMidiNote());
}

// A second finger presses pad 2 while the first holds pad 1 and the queue keeps room for nothing
// but pad 1's release: pad 2 is dropped, and whatever that finger does next (lift, or slide onto
// pad 3 and lift) queues nothing, so pad 1's release still reaches the engine. Linux has one
// mouse source, so the held finger is pointer 1, driven as the grid's poll of held pointers
// drives it (the grid's first touch plays); the second finger is the real mouse.
class MidiPadsTwoPointersTest : public MidiPadsTest, public testing::WithParamInterface<bool> {};

TEST_P (MidiPadsTwoPointersTest, ADroppedNoteOnNeverTakesTheHeldPadsNoteOff)
{
    const bool slides = GetParam();
    auto* sequencer = processor->midiManager.getSequencer();
    ASSERT_NE (sequencer, nullptr);
    const int heldFinger = 1;

    // The held pad is pressed before the queue is filled, while there is still room for its
    // note-on.
    grid->handlePadPointer (pointIn (1, 0.5f).toFloat(), true, heldFinger);
    while (sequencer->getGuiNoteFreeSpace() > 1)
        sequencer->queueGuiNote (1, 100, 30);

    gui->mouseDown (*grid, pointIn (2, 0.5f));
    if (slides)
        gui->mouseDragTo (*grid, pointIn (3, 0.5f));
    // The finger lifts where it ended up: on pad 3 after a slide, otherwise on pad 2.
    gui->mouseUp (*grid, pointIn (slides ? 3 : 2, 0.5f));
    // The held finger lifts last, so anything the second finger had wrongly queued would already
    // sit in the one slot this note-off needs.
    grid->handlePadPointer (pointIn (1, 0.5f).toFloat(), false, heldFinger);

    // Maps a note number to its note-ons and note-offs. Looking up a number that was not heard
    // creates the pair (0, 0), which is what a silent pad is compared with.
    std::map<int, std::pair<int, int>> onsAndOffs;
    for (auto& note : notesOfNextBlock())
        (note.isNoteOn() ? onsAndOffs[note.getNoteNumber()].first : onsAndOffs[note.getNoteNumber()].second)++;
    const auto played = [&] (int pad) { return onsAndOffs[processor->padsManager.getPad (pad)->getMidiNote()]; };
    EXPECT_EQ (played (1), std::make_pair (1, 1)) << "pad 1 is played and released";
    EXPECT_EQ (played (2), std::make_pair (0, 0)) << "the dropped pad sends nothing";
    EXPECT_EQ (played (3), std::make_pair (0, 0));
    EXPECT_EQ (sequencer->getGuiNoteFreeSpace(), SequencerProcessor::queueSize) << "the block took every queued note";
}

// Bool() runs the test for false and true, and the lambda names the runs after what the second
// finger does.
INSTANTIATE_TEST_SUITE_P (LiftOrSlide, MidiPadsTwoPointersTest, testing::Bool(),
                          [] (const testing::TestParamInfo<bool>& param) { return param.param ? "SlidesOntoPad3" : "Lifts"; });
