// The sequencer editor in the real editor: step clicks and drags on the page's rows set the
// cells of the edit copy and reach the play copy on release (mirror edit and row length too),
// the row editor's lane operations, step-value bars that store only what the user draws (and
// show the store after every grid edit, a mirrored reset or draw, while it is held too, and a
// change made underneath), the arrow keys and the scroll position per pad layout, the play
// position that follows a pattern started after any idle time, the row editor's info line while
// its knobs turn and the row buttons' faint outline.
#include <gtest/gtest.h>

#include "gui/editor/RimbaltoAudioProcessorEditor.h"
#include "gui/kit/InfoLabel.h"
#include "gui/sequencer/PadSeqComp.h"
#include "gui/sequencer/SeqEditorSlidersComp.h"
#include "gui/sequencer/SeqLanes.h"
#include "gui/sequencer/SequencerPage.h"
#include "midi/SequencerProcessor.h"
#include "support/GuiDriver.h"
#include "gui/kit/FrameInterval.h"
#include "support/ManualTickerClock.h"
#include "support/ProcessorFixture.h"

namespace
{
// Its members are public because the gesture lambdas in the case tables reach them through a
// SequencerEditorTest reference, which protected access would not allow from a derived test class.
class SequencerEditorTest : public ProcessorFixture
{
public:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        // The layout, mirror mode, lane, edit velocity and active pad are fixed before the editor
        // is built, so it opens with them. The page is switched once the driver exists and can
        // pump.
        app().setProperty (StateIds::guiActivePadsLayout, 0, nullptr);
        app().setProperty (StateIds::guiSeqMirrorEditMode, 0, nullptr);
        app().setProperty (StateIds::guiSeqEditorSlidersMode, 0, nullptr);
        app().setProperty (StateIds::SeqLastEditVelocity, 90, nullptr);
        app().setProperty (StateIds::guiActivePad, 0, nullptr);
        gui = std::make_unique<GuiDriver> (*processor);
        app().setProperty (StateIds::guiActivePage, 1, nullptr);
        gui->pump();
        // Borrowed from the editor that gui owns, and invalid after gui.reset().
        page = &gui->editorAs<RimbaltoAudioProcessorEditor>()->getSequencerPage();
        ASSERT_TRUE (page->isShowing());
    }

    void TearDown() override
    {
        // The editor works on the processor, so it is destroyed before the base takes the
        // processor away.
        gui.reset();
        ProcessorFixture::TearDown();
    }

    juce::ValueTree& app()              { return processor->getAppState(); }
    SequencerProcessor& sequencer()     { return *processor->midiManager.getSequencer(); }
    PatternStore& store()               { return sequencer().getPatternStore(); }
    // Reads the edit copy, which changes before a commit; playedVelocity() tells whether the
    // change was committed too.
    int velocity (int row, int step)    { return store().getVelocity (row, step, sequencer().getCurrentPattern()); }
    // What the audio thread plays: the committed copy.
    int playedVelocity (int row, int step)
    {
        // The reader must live as long as its copy is being read. The value is returned as a plain
        // int, so nothing refers to the copy after the reader ends.
        PatternStore::PlayCopyReader reader (store());
        return PatternStore::getVelocity (reader.get(), row, step, sequencer().getCurrentPattern());
    }
    SeqNoteComp& cell (int row, int step) { return *page->getGrid().getRow (row).getCell (step); }

    std::unique_ptr<GuiDriver> gui;
    SequencerPage* page = nullptr;
};
}

TEST_F (SequencerEditorTest, StepGesturesSetTheCells)
{
    // startVelocity is what step 3 of row 2 holds before the gesture, with 0 for no note. The
    // expected list names the steps worth checking, not the whole row.
    struct Case { const char* name; int mirror, startVelocity; std::function<void (SequencerEditorTest&)> gesture;
                  std::vector<std::pair<int, int>> expected; };   // (step, velocity)
    const Case cases[] = {
        { "left click on an empty step adds the last edit velocity", 0, 0,
          [] (SequencerEditorTest& t) { t.gui->click (t.cell (2, 3)); }, { { 3, 90 }, { 4, 0 } } },
        { "left click on a note keeps it", 0, 40,
          [] (SequencerEditorTest& t) { t.gui->click (t.cell (2, 3)); }, { { 3, 40 } } },
        { "right click erases", 0, 40,
          [] (SequencerEditorTest& t) { t.gui->rightClick (t.cell (2, 3)); }, { { 3, 0 } } },
        { "a drag 20 px up raises by 3", 0, 100,
          [] (SequencerEditorTest& t) { t.gui->drag (t.cell (2, 3), { 0, -20 }); }, { { 3, 103 } } },
        { "a drag far down removes the note", 0, 10,
          [] (SequencerEditorTest& t) { t.gui->drag (t.cell (2, 3), { 0, 200 }); }, { { 3, 0 } } },
        { "a sideways drag paints", 0, 0,
          [] (SequencerEditorTest& t) { auto& c = t.cell (2, 3);
                                        // Positions are relative to the pressed cell, so going two
                                        // cell widths to the right from its centre ends in the
                                        // centre of step 5, at the same height.
                                        t.gui->dragTo (c, { c.getWidth() / 2, c.getHeight() / 2 },
                                                       { c.getWidth() / 2 + 2 * c.getWidth(), c.getHeight() / 2 }); },
          { { 3, 90 }, { 5, 90 } } },
        { "mirror 4 edits every fourth step", 1, 0,
          [] (SequencerEditorTest& t) { t.gui->click (t.cell (2, 2)); }, { { 2, 90 }, { 6, 90 }, { 10, 90 }, { 14, 90 }, { 3, 0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Mind the argument order: clearRow() takes the pattern and then the row, while
        // setVelocity() takes row, step, value and then the pattern.
        store().clearRow (0, 2);
        store().setVelocity (2, 3, c.startVelocity, 0);
        // Commits the starting row, so the play copy begins equal to the edit copy and a played
        // value that differs afterwards comes from the gesture.
        sequencer().commitPatternEdit (false, 2);
        // Set again for each case, since an earlier gesture may have left another velocity here
        // and the click cases expect 90.
        app().setProperty (StateIds::SeqLastEditVelocity, 90, nullptr);
        app().setProperty (StateIds::guiSeqMirrorEditMode, c.mirror, nullptr);
        c.gesture (*this);
        gui->pump();
        for (auto [step, expected] : c.expected)
        {
            EXPECT_EQ (velocity (2, step), expected) << "step " << step;
            // Equal values in both copies show that the release committed the edit.
            EXPECT_EQ (playedVelocity (2, step), expected) << "played step " << step;
        }
        EXPECT_EQ ((int) app()[StateIds::guiActivePad], 2);
        // After a gesture every temporary value has to be back at -99; one left over would belong
        // to an edit that is no longer going on.
        for (auto child : page->getTempValues())
            EXPECT_EQ ((int) child[StateIds::value], -99);
    }
}

TEST_F (SequencerEditorTest, RowLengthSliderStoresTheRowLength)
{
    auto& row = page->getGrid().getRow (4);
    auto& slider = row.getStepsSlider();
    // The synchronous notification runs the slider's callback before setValue() returns, so the
    // store can be read without pumping.
    slider.setValue (5.0, juce::sendNotificationSync);
    EXPECT_EQ (store().getRowLength (0, 4), 5);
    EXPECT_EQ (row.getRowLength(), 5);
    slider.setValue (16.0, juce::sendNotificationSync);
    // The full 16 steps are stored as 0, so a reader of the store must take 0 as the whole row and
    // not as an empty one.
    EXPECT_EQ (store().getRowLength (0, 4), 0);
    // Only the digits of a typed text count.
    EXPECT_EQ (slider.getValueFromText ("7 steps"), 7.0);
}

TEST_F (SequencerEditorTest, LaneOperationsChangeTheNotesOfTheActiveRow)
{
    auto& sliders = page->getRowEditor().getSliders();
    // fieldBefore is the starting pan or pitch and has no effect in the velocity cases, whose
    // notes start at 125 on step 0 and at 100 on the others. check gets each note's step with its
    // value afterwards.
    struct Case { const char* name; int lane; int fieldBefore; std::function<void()> run;
                  std::function<void (int step, int value)> check; };
    juce::Random unused;
    // The ramp values match step * 127 / 15 rounded, with the 0 of the first step raised to 1
    // because velocity 0 would be no note: step 4 gives 33.9, so 34. Increasing adds 5, so 100
    // becomes 105 while 125 stops at 127 instead of reaching 130.
    const Case cases[] = {
        { "ramp velocity", 0, 0, [&] { sliders.rampValues(); },
          [] (int step, int value) { const int want[] = { 1, 34, 68, 102 }; EXPECT_EQ (value, want[step / 4]); } },
        { "invert pan", 4, 80, [&] { sliders.invertValues(); },
          [] (int, int value) { EXPECT_EQ (value, -80); } },
        { "random pitch within 30 %", 5, 10, [&] { processor->getPrefTree().setProperty (StateIds::SeqRowEditorRandom, 3, nullptr);
                                                  // From a start of 10 the check allows 3 to 12, seven
                                                  // down but two up, so the accepted range is not
                                                  // symmetric around the start.
                                                  sliders.randomiseValues(); },
          [] (int, int value) { EXPECT_GE (value, 3); EXPECT_LE (value, 12); } },
        { "increase velocity stops at 127", 0, 0, [&] { sliders.stepValues (true); },
          [] (int step, int value) { EXPECT_EQ (value, step == 0 ? 127 : 105); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        store().clearRow (0, 1);
        for (int step : { 0, 4, 8, 12 })
        {
            store().setVelocity (1, step, step == 0 ? 125 : 100, 0);
            // Just the field of the lane under test gets its starting value; the other one stays
            // 0.
            store().setPan (1, step, c.lane == 4 ? c.fieldBefore : 0, 0);
            store().setPitch (1, step, c.lane == 5 ? c.fieldBefore : 0, 0);
        }
        sequencer().commitPatternEdit (false, 1);
        // No pump follows, so the sliders must take on the new row and lane as soon as the
        // properties change; otherwise run() would work on the old ones.
        app().setProperty (StateIds::guiActivePad, 1, nullptr);
        app().setProperty (StateIds::guiSeqEditorSlidersMode, c.lane, nullptr);
        c.run();
        for (int step : { 0, 4, 8, 12 })
        {
            // Reading the play copy checks two things at once: the new value, and that the
            // operation committed it.
            PatternStore::PlayCopyReader reader (store());
            c.check (step, c.lane == 0 ? PatternStore::getVelocity (reader.get(), 1, step, 0)
                         : c.lane == 4 ? PatternStore::getPan (reader.get(), 1, step, 0)
                                       : PatternStore::getPitch (reader.get(), 1, step, 0));
        }
        // Step 1 stands for the steps without a note: an operation must not create notes there.
        EXPECT_EQ (velocity (1, 1), 0) << "empty steps stay empty";
    }
}

TEST_F (SequencerEditorTest, StepValueLanesStoreOnlyTheBarsTheUserDraws)
{
    auto& sliders = page->getRowEditor().getSliders();
    const int pattern = sequencer().getCurrentPattern();
    store().clearRow (pattern, 0);
    sequencer().commitPatternEdit (false, 0);
    app().setProperty (StateIds::guiActivePad, 0, nullptr);
    gui->pump();

    // Every bar shows what the store holds, in the lane's way (probability 1 without a note).
    const auto barsShowTheStore = [&]
    {
        // Returns at the first mismatch without reporting it, because it is used as a condition to
        // wait for and may fail several times before the bars catch up.
        for (int step = 0; step < sliders.getNumBars(); ++step)
        {
            const bool note = velocity (0, step) > 0;
            // Handles the two lanes this test opens, velocity as lane 0 and probability as lane 1;
            // any other lane would be compared with probabilities.
            const int stored = sliders.getLane() == 0 ? velocity (0, step)
                                                      : note ? store().getProbability (0, step, pattern) : 1;
            if ((int) sliders.getBar (step)->getValue() != stored)
                return false;
        }
        return true;
    };
    // Waits instead of checking once, as a bar may be refreshed on a later frame than the edit.
    const auto expectBarsShowTheStore = [&] (const char* when) { EXPECT_TRUE (gui->pumpUntil (barsShowTheStore)) << when; };
    const auto expectRow = [&] (std::map<int, int> notes)   // step → velocity; every other step empty
    {
        // Goes through all 16 steps in both copies, so a gesture that also touched a neighbouring
        // step fails here.
        for (int step = 0; step < 16; ++step)
        {
            const int expected = notes.count (step) != 0 ? notes[step] : 0;
            EXPECT_EQ (velocity (0, step), expected) << "step " << step;
            EXPECT_EQ (playedVelocity (0, step), expected) << "played step " << step;
        }
    };

    // Four notes from the grid; after each click the lane shows them all.
    for (int step : { 0, 4, 8, 12 })
    {
        gui->click (cell (0, step));
        expectBarsShowTheStore ("after a grid click");
    }
    expectRow ({ { 0, 90 }, { 4, 90 }, { 8, 90 }, { 12, 90 } });

    // The value a press at local height y of a bar draws in the velocity lane.
    const auto drawnVelocity = [&] (int y) { const int h = sliders.getHeight(); return (h - y) * 127 / h; };
    auto& bar0 = *sliders.getBar (0);
    // y counts from the top, so seven eighths of the height is a low value. At a height of 80,
    // middle is 40 and draws 40 * 127 / 80 = 63, while low is 70 and draws 10 * 127 / 80 = 15.
    const int middle = bar0.getHeight() / 2, low = bar0.getHeight() * 7 / 8;
    // Drawing 0 would clear the note, so on a very small bar the low clicks would test something
    // else.
    ASSERT_GT (drawnVelocity (low), 0);

    // Bars count from 0 and the names from 1, so bar 4 is step 5. row is the complete row after
    // the gesture, and it builds on the cases before: the cases cannot be reordered or run alone.
    struct Case { const char* name; int bar; std::function<void (juce::Component&)> gesture; std::map<int, int> row; };
    const Case cases[] = {
        { "a click at mid height on step 1 sets step 1 alone", 0,
          [&] (juce::Component& b) { gui->click (b, {}, juce::Point<int> (b.getWidth() / 2, middle)); },
          { { 0, drawnVelocity (middle) }, { 4, 90 }, { 8, 90 }, { 12, 90 } } },
        { "a low click on step 5 sets step 5 alone", 4,
          [&] (juce::Component& b) { gui->click (b, {}, juce::Point<int> (b.getWidth() / 2, low)); },
          { { 0, drawnVelocity (middle) }, { 4, drawnVelocity (low) }, { 8, 90 }, { 12, 90 } } },
        { "a bar drawn down to 0 clears its step", 8,
          [&] (juce::Component& b) { gui->dragTo (b, { b.getWidth() / 2, middle }, { b.getWidth() / 2, b.getHeight() + 20 }); },
          { { 0, drawnVelocity (middle) }, { 4, drawnVelocity (low) }, { 12, 90 } } },
        { "a Ctrl click resets step 13 alone", 12,
          [&] (juce::Component& b) { gui->click (b, juce::ModifierKeys::ctrlModifier, juce::Point<int> (b.getWidth() / 2, middle)); },
          { { 0, drawnVelocity (middle) }, { 4, drawnVelocity (low) }, { 12, 127 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.gesture (*sliders.getBar (c.bar));
        gui->pump();
        expectRow (c.row);
        expectBarsShowTheStore ("after the lane gesture");
        // The note is added and erased again, so the row is unchanged for the next case, but the
        // lane has had to follow two edits made outside it.
        gui->click (cell (0, 15));      // a grid edit between lane gestures
        gui->rightClick (cell (0, 15));
        expectBarsShowTheStore ("after two grid edits");
    }

    // The probability lane: a note added in the grid keeps its probability when another bar is drawn.
    app().setProperty (StateIds::guiSeqEditorSlidersMode, 1, nullptr);
    gui->pump();
    gui->click (cell (0, 2));
    expectBarsShowTheStore ("probability lane, after a grid click");
    // Kept for comparison: a lane that stored all its bars on a gesture could overwrite the new
    // note with whatever its bar showed.
    const int probabilityOfNewNote = store().getProbability (0, 2, pattern);
    auto& bar12 = *sliders.getBar (12);
    // Step 12 still holds the note left by the Ctrl click above, so there is a probability to
    // draw.
    gui->click (bar12, {}, juce::Point<int> (bar12.getWidth() / 2, low));
    gui->pump();
    EXPECT_EQ (store().getProbability (0, 2, pattern), probabilityOfNewNote);
    EXPECT_LT (store().getProbability (0, 12, pattern), probabilityOfNewNote) << "the drawn bar is stored";
    expectBarsShowTheStore ("probability lane, after drawing");

    // Places the notes by grid clicks and not through the store, so they get the values a user's
    // notes get and the lane is told of each one. With mirror mode on, a click would set more
    // steps than listed.
    const auto startRow = [&] (std::initializer_list<int> noteSteps)
    {
        store().clearRow (pattern, 0);
        sequencer().commitPatternEdit (false, 0);
        for (int step : noteSteps)
            gui->click (cell (0, step));
        gui->pump();
    };
    const auto playedProbability = [&] (int step)
    {
        PatternStore::PlayCopyReader reader (store());
        return PatternStore::getProbability (reader.get(), 0, step, pattern);
    };
    const auto ctrlClickBar0 = [&]
    {
        // The bar is looked up at each call and not captured, so the lambda does not depend on the
        // component staying the same.
        auto& b = *sliders.getBar (0);
        gui->click (b, juce::ModifierKeys::ctrlModifier, juce::Point<int> (b.getWidth() / 2, middle));
    };

    // Another writer changes step 5 underneath the lane without a refresh, so its bar still shows
    // the old value: a gesture on step 1 leaves step 5 as that writer left it, and afterwards its
    // bar shows it (also when the gesture itself stored nothing).
    struct UnderneathCase { const char* name; std::function<void()> gesture; };
    const UnderneathCase underneath[] = {
        { "a low click on step 1", [&] { auto& b = *sliders.getBar (0); gui->click (b, {}, juce::Point<int> (b.getWidth() / 2, low)); } },
        { "a Ctrl click on step 1 that changes nothing", ctrlClickBar0 },
    };
    for (const auto& c : underneath)
    {
        SCOPED_TRACE (c.name);
        startRow ({ 0, 4 });
        // This is what makes the second case a gesture that changes nothing: resetting a
        // probability of 100 to 100.
        ASSERT_EQ (store().getProbability (0, 0, pattern), 100) << "a grid note holds the reset value already";
        expectBarsShowTheStore ("before the other writer");
        const int shownOnStep5 = (int) sliders.getBar (4)->getValue();
        // Picks a value clearly away from the one shown: a bar at 100 gives 30. Equal values could
        // not tell a kept step from an overwritten one.
        const int byOtherWriter = shownOnStep5 > 50 ? 30 : 80;
        // Writes straight to the store and commits there, so the bars are not told about it.
        store().setProbability (0, 4, byOtherWriter, pattern);
        store().commit();
        ASSERT_EQ ((int) sliders.getBar (4)->getValue(), shownOnStep5) << "the bar was not refreshed";
        c.gesture();
        gui->pump();
        // If the lane wrote every bar back, the outdated value shown on step 5 would replace the
        // other writer's here.
        EXPECT_EQ (store().getProbability (0, 4, pattern), byOtherWriter);
        EXPECT_EQ (playedProbability (4), byOtherWriter);
        expectBarsShowTheStore ("after a gesture on another step");
    }

    // A Ctrl reset and a draw mirrored every four steps onto steps that hold no note: the gesture
    // sets nothing there, and their bars keep showing what a freshly opened editor shows for them
    // while the button is held as after the release.
    InfoLabel freshInfoLine (*processor, app());
    // The reference editor gets temporary values of its own, so it does not see those of the
    // gesture being held. They are declared out here because every fresh editor built below uses
    // them.
    auto freshTempValues = SeqLanes::makeTempValues();
    const auto expectBarsAsAFreshEditor = [&] (std::vector<int> steps, const char* when)   // none: every bar
    {
        // Built anew at each call from what the store holds at that moment, it has seen no gesture
        // and so shows what the bars ought to show.
        SeqEditorSlidersComp fresh (*processor, freshInfoLine, freshTempValues);
        ASSERT_EQ (fresh.getNumBars(), sliders.getNumBars());
        if (steps.empty())
            for (int step = 0; step < fresh.getNumBars(); ++step)
                steps.push_back (step);
        for (int step : steps)
            EXPECT_EQ (sliders.getBar (step)->getValue(), fresh.getBar (step)->getValue()) << "step " << step << ", " << when;
    };
    // Maps a height to 1 to 100, so even the lowest press gives at least 1. At a height of 80, y =
    // 70 gives 10 * 99 / 80 + 1 = 13, and y = 0 gives 100.
    const auto drawnProbability = [&] (int y) { const int h = sliders.getHeight(); return (h - y) * 99 / h + 1; };
    // stored is the probability expected on the pressed bar, and emptySteps are its mirror
    // partners: every fourth step, without the pressed one.
    struct MirroredCase { const char* name; juce::ModifierKeys mods; int bar, y, stored; std::vector<int> emptySteps; };
    const MirroredCase mirrored[] = {
        { "a mirrored Ctrl reset on step 1", juce::ModifierKeys::ctrlModifier, 0, middle, 100, { 4, 8, 12 } },
        { "a mirrored draw on step 9", {}, 8, low, drawnProbability (low), { 0, 4, 12 } },   // mirrored both ways
    };
    for (const auto& c : mirrored)
    {
        SCOPED_TRACE (c.name);
        // Mirror mode has to be off while the note is placed, or the grid click would fill the
        // partner steps that must stay empty.
        app().setProperty (StateIds::guiSeqMirrorEditMode, 0, nullptr);   // the one note alone
        startRow ({ c.bar });
        app().setProperty (StateIds::guiSeqMirrorEditMode, 1, nullptr);
        auto& b = *sliders.getBar (c.bar);
        const juce::Point<int> at (b.getWidth() / 2, c.y);
        gui->mouseDown (b, at, c.mods);
        // One pixel sideways makes it a real drag while the height, and with it the drawn value,
        // stays the same.
        gui->mouseDragTo (b, at.translated (1, 0), c.mods);
        gui->pump();
        // Checked before the release, since the bars could be wrong during the drag and be put
        // right by the refresh that follows it.
        expectBarsAsAFreshEditor (c.emptySteps, "while the button is held");
        gui->mouseUp (b, at.translated (1, 0), c.mods);
        gui->pump();
        EXPECT_EQ (store().getProbability (0, c.bar, pattern), c.stored);
        for (int step : c.emptySteps)
            EXPECT_EQ (velocity (0, step), 0) << "step " << step;
        expectBarsShowTheStore ("after the mirrored gesture");
        // An empty list compares every bar, so the pressed one is included now that its value is
        // stored.
        expectBarsAsAFreshEditor ({}, "after the release");
    }
}

TEST_F (SequencerEditorTest, ArrowKeysAndPadLayoutsMoveTheView)
{
    app().setProperty (StateIds::guiActivePad, 5, nullptr);
    // Calls the page directly, so the key lock of the editor, which the later arrow key test waits
    // for, plays no part. Up moves to the next higher pad: 5 becomes 6, and two presses down lead
    // to 4.
    page->handleArrowKey (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ ((int) app()[StateIds::guiActivePad], 6);
    page->handleArrowKey (juce::KeyPress (juce::KeyPress::downKey));
    page->handleArrowKey (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ ((int) app()[StateIds::guiActivePad], 4);

    auto& viewport = page->getViewport();
    // Layouts 0 to 3 show 16 rows each, starting at layout * 16, so layout 3 starts at row 48.
    // Layouts 4 and 5 show 32 rows each, starting at 0 and 32.
    struct Case { int layout; int lowestRowShown, highestRowShown; };
    for (auto c : { Case { 0, 0, 15 }, Case { 1, 16, 31 }, Case { 3, 48, 63 }, Case { 4, 0, 31 }, Case { 5, 32, 63 } })
    {
        SCOPED_TRACE (c.layout);
        app().setProperty (StateIds::guiActivePadsLayout, c.layout, nullptr);
        // Read right after the property is set, so the scrolling must happen within that change
        // and not on a later frame.
        const auto view = viewport.getViewArea();
        const auto low = page->getGrid().getRow (c.lowestRowShown).getBounds();
        const auto high = page->getGrid().getRow (c.highestRowShown).getBounds();
        // Tests the centres of the rows, so a border row that is cut off by a few pixels still
        // counts as shown.
        EXPECT_TRUE (view.contains (low.getCentre())) << c.lowestRowShown;
        EXPECT_TRUE (view.contains (high.getCentre())) << c.highestRowShown;
        // The neighbour below the range must be out of view, which also catches a view that shows
        // too much. Row 0 has no such neighbour.
        if (c.lowestRowShown > 0)
            EXPECT_FALSE (view.contains (page->getGrid().getRow (c.lowestRowShown - 1).getBounds().getCentre()));
    }
}

TEST_F (SequencerEditorTest, PadSeqTabFollowsTheActivePad)
{
    app().setProperty (StateIds::guiActivePage, 0, nullptr);
    app().setProperty (StateIds::guiActiveBottomTab, 1, nullptr);
    gui->pump();
    auto* tab = gui->findByClass<PadSeqComp>();
    ASSERT_NE (tab, nullptr);
    // There is no pump after this, so the tab has to change its row as soon as the property
    // changes.
    app().setProperty (StateIds::guiActivePad, 9, nullptr);
    EXPECT_EQ (tab->getRow().getRow(), 9);
    EXPECT_EQ (tab->getRow().getNumCells(), 16);
}

TEST_F (SequencerEditorTest, PadRowsPlaySelectAndEditTheirRow)
{
    auto& row = page->getPadsColumn().getRow (2);
    const int freeBefore = sequencer().getGuiNoteFreeSpace();
    processor->getPrefTree().setProperty (StateIds::PlayPadOnClick, true, nullptr);
    gui->click (row.getNameLabel());
    EXPECT_EQ ((int) app()[StateIds::guiActivePad], 2);
    // No audio block runs between the two readings, so both messages are still in the queue and
    // the free space is down by exactly two.
    EXPECT_EQ (sequencer().getGuiNoteFreeSpace(), freeBefore - 2) << "a note-on and its note-off are queued";

    store().clearRow (0, 2);
    store().setVelocity (2, 5, 90, 0);
    sequencer().commitPatternEdit (false, 2);
    // A middle click on the note label empties the row; the note set on step 5 is there so that
    // there is something to erase.
    gui->middleClick (row.getNoteLabel());
    EXPECT_FALSE (store().rowHasNotes (0, 2));

    // The menu's "Preset" pictures write the preset into this row, whatever the active pad.
    app().setProperty (StateIds::guiActivePad, 9, nullptr);
    app().setProperty (StateIds::SeqLastEditVelocity, 80, nullptr);
    row.handleContextMenuChoice (7);
    // The preset leaves out every fourth step, 3, 7, 11 and 15, and gives the others the last edit
    // velocity of 80. These checks read row 2 although pad 9 is active.
    for (int step = 0; step < 16; ++step)
        EXPECT_EQ (velocity (2, step), step % 4 == 3 ? 0 : 80) << step;

    processor->getPrefTree().setProperty (StateIds::ShowOnPad, 4, nullptr);
    // The letter is row / 16 and the number row % 16 + 1: row 63 gives 3 and 15, so D16.
    EXPECT_EQ (page->getPadsColumn().getRow (0).getNoteLabel().getText(), "A1");
    EXPECT_EQ (page->getPadsColumn().getRow (16).getNoteLabel().getText(), "B1");
    EXPECT_EQ (page->getPadsColumn().getRow (63).getNoteLabel().getText(), "D16");
}

TEST_F (SequencerEditorTest, ArrowKeysThroughTheEditorMoveTheActivePad)
{
    processor->getPrefTree().setProperty (StateIds::SelectPadWithArrowKeys, true, nullptr);
    auto* editor = gui->editorAs<RimbaltoAudioProcessorEditor>();
    // The editor swallows keys that follow within 100 ms: wait for it between presses.
    const auto press = [&] (int key)
    {
        // A failed assertion leaves this lambda alone; the test goes on, and the checks after the
        // press then fail as well.
        ASSERT_TRUE (gui->pumpUntil ([&] { return ! editor->isKeyLocked(); }));
        gui->pressKey (juce::KeyPress (key));
    };
    // 63 is the last pad, so up must stop there and not wrap around to 0. Left is expected to
    // leave the selection alone.
    app().setProperty (StateIds::guiActivePad, 63, nullptr);
    press (juce::KeyPress::upKey);
    EXPECT_EQ ((int) app()[StateIds::guiActivePad], 63);
    press (juce::KeyPress::downKey);
    EXPECT_EQ ((int) app()[StateIds::guiActivePad], 62);
    press (juce::KeyPress::leftKey);
    EXPECT_EQ ((int) app()[StateIds::guiActivePad], 62);
}

TEST_F (SequencerEditorTest, AfterIdleThePlayPositionFollowsAStartedPatternFrameByFrame)
{
    // From here on time advances by the frames given to this clock, so the test decides how many
    // ticks the page gets.
    ManualTickerClock clock;
    for (int i = 0; i < 4 * SharedTicker::idleTicksBeforeSlowing; ++i)   // two seconds of frames, stopped
        clock.frameAfter (guiFrameIntervalMs);
    EXPECT_EQ (page->getMeasureLine().getCurrentStep(), 0);

    auto& parameters = sequencer().getSequencerApvts();
    // Host sync goes off first, then the tempo is set and playback started by hand, so the pattern
    // does not depend on a host.
    for (auto [id, value] : { std::pair<const char*, float> { "SeqSync", 0.0f }, { "SeqBpmManual", 174.0f }, { "SeqPlayManual", 1.0f } })
    {
        auto* parameter = parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        // The call takes a value from 0 to 1, hence the conversion from real units such as 174
        // BPM.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    for (int moves = 0; moves < 3; ++moves)
    {
        const int step = sequencer().getGuiStep();
        // Runs blocks until the engine reports a new step. The limit of 64 turns a sequencer that
        // never moves into a failure of the assertions below instead of an endless loop.
        for (int block = 0; block < 64 && sequencer().getGuiStep() == step; ++block)
            runBlock (blockSize);
        ASSERT_TRUE (sequencer().isPlaying());
        ASSERT_NE (sequencer().getGuiStep(), step);

        clock.frameAfter (guiFrameIntervalMs);
        clock.frameAfter (guiFrameIntervalMs);   // the page ticks every 30 ms: within two frames
        // Repeated for three steps, because a page still ticking at its slow idle rate might catch
        // one move by chance.
        EXPECT_EQ (page->getMeasureLine().getCurrentStep(), sequencer().getGuiStep()) << "move " << moves;
    }
}

TEST_F (SequencerEditorTest, VolumeAndPanShowTheirValueOnTheInfoLineWhileTurned)
{
    // A row editor with an info line of its own, so no other view of the same parameters (the
    // pad strip, the mixer) can be what writes the line.
    processor->getPrefTree().setProperty (StateIds::HideCursorOnKnobs, false, nullptr);
    InfoLabel info (*processor, app());
    auto tempValues = SeqLanes::makeTempValues();
    // Declared after the info line and the temporary values it is given, so it is destroyed before
    // them.
    SeqRowEditorComp editor (*processor, info, tempValues, true);
    editor.setBounds (20, 20, 1000, 120);
    // Makes the editor a window of its own, since it has no parent through which mouse events
    // could reach it.
    editor.addToDesktop (0);
    editor.setVisible (true);
    gui->pump (40);

    for (auto* knob : { &editor.getVolumeKnob(), &editor.getPanKnob() })
    {
        auto& slider = knob->getKnob();
        // The text the info line must show is read from the knob's own property, so the check
        // follows a renamed control.
        SCOPED_TRACE (slider.getProperties()["controlInfoFunc"].toString());
        ASSERT_GT (slider.getWidth(), 0);
        gui->moveTo (slider);
        gui->mouseDown (slider, slider.getLocalBounds().getCentre());
        juce::StringArray shown;
        for (int dy : { -4, -8, -12 })
        {
            const double before = slider.getValue();
            // Each position is measured from the press point and lies 4 pixels further up, so the
            // knob should turn a little more each time. The check on the value afterwards rules
            // out a knob already at its limit.
            gui->mouseDragTo (slider, slider.getLocalBounds().getCentre() + juce::Point<int> (0, dy));
            ASSERT_NE (slider.getValue(), before);
            EXPECT_EQ (info.getFunctionText(), slider.getProperties()["controlInfoFunc"].toString());
            shown.add (info.getValueText());
        }
        // If all three texts differ, all three remain. A line written just at the start of the
        // drag would repeat itself and leave one.
        shown.removeDuplicates (false);
        EXPECT_EQ (shown.size(), 3) << "the value text follows every step: " << shown.joinIntoString (" | ");
        // Releases where the last drag ended, so that letting go does not add another movement.
        gui->mouseUp (slider, slider.getLocalBounds().getCentre() + juce::Point<int> (0, -12));
    }
    editor.removeFromDesktop();
}

TEST_F (SequencerEditorTest, MiniButtonsDrawAFaintOutline)
{
    auto& button = page->getPadsColumn().getRow (2).getButton (3);   // the row's mute
    ASSERT_GT (button.getWidth(), 2);
    const auto textOff = button.findColour (juce::TextButton::textColourOffId);
    // The expected colours are derived from the button's own, so a change of theme does not break
    // the test.
    const auto idleFill = button.findColour (juce::TextButton::buttonColourId).withAlpha (0.6f);
    // Idle, the outline at 0.2 lies over a fill at 0.6, which makes an alpha of 0.2 + 0.8 * 0.6 =
    // 0.68, about 173 of 255, enough to compare the colours too. Disabled, 0.1 makes about 26, so
    // there the alpha alone is checked.
    struct Case { const char* name; bool enabled; juce::Colour expected; };
    for (auto c : { Case { "idle", true, idleFill.overlaidWith (textOff.withAlpha (0.2f)) },
                    Case { "disabled", false, textOff.withAlpha (0.1f) } })
    {
        SCOPED_TRACE (c.name);
        button.setEnabled (c.enabled);
        // The middle of the top edge: the outline over the fill, away from the icon.
        const auto image = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
        // The snapshot is taken at a scale of 1, so row 0 of the image is exactly the top pixel
        // row of the button.
        const auto pixel = image.getPixelAt (image.getWidth() / 2, 0);
        EXPECT_NEAR (pixel.getAlpha(), c.expected.getAlpha(), 3);
        if (c.expected.getAlpha() < 128)
            continue;   // a faint pixel's colour is too coarse after premultiplying: its alpha says it
        // The tolerances allow for the rounding that comes from storing and blending colours in 8
        // bits.
        EXPECT_NEAR (pixel.getRed(), c.expected.getRed(), 4);
        EXPECT_NEAR (pixel.getGreen(), c.expected.getGreen(), 4);
        EXPECT_NEAR (pixel.getBlue(), c.expected.getBlue(), 4);
    }
}
