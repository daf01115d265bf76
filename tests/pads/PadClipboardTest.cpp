// The pad clipboard: copy, cut and paste of whole pads (layers, parameters, properties), with
// the target keeping its "Output", busy and locked pads refusing without losing anything, and
// a cut source cleared only after its entry has been pasted.
#include "pads/PadActionsRig.h"

// Pads 2, 3 and 5 differ in layer count, name and volume, so content that lands on the wrong pad,
// or is only half moved, fails a check. A copy takes the selected pads or, with none selected, the
// active one.
class PadClipboardTest : public PadActionsRig
{
protected:
    void SetUp() override
    {
        PadActionsRig::SetUp();
        makeRecognisable (2, 2, "Two", -2.0f);
        makeRecognisable (3, 3, "Three", -3.0f);
        makeRecognisable (5, 1, "Five", -5.0f);
        pad (2).getPadTree().setProperty (StateIds::PadColor, "ff00ff00", nullptr);
        // A value of its own on the source, so a paste that carried it over to the target would
        // show.
        pad (2).getPadTree().setProperty (StateIds::Output, 3, nullptr);
    }

    void select (std::initializer_list<int> padIndices)
    {
        manager().PadSelection.clear();
        for (int p : padIndices)
            manager().PadSelection.setBit (p);
    }
};

TEST_F (PadClipboardTest, CopyAndPasteTable)
{
    // One row per copy or cut followed by a paste. Entries go to consecutive pads from pasteOn
    // upwards, and the last pad filled becomes the active one.
    struct PasteCase
    {
        const char* name;
        std::vector<int> selected;
        int active;
        bool cut;
        int pasteOn;
        std::vector<std::pair<int, int>> copies;   // target <- source
        std::vector<int> clearedSources;
        int activeAfter;
    };

    // In the last row pad 2 goes to 3 and pad 3 to 4. Pad 3 is a cut source too, but it now holds
    // pad 2's content, so only pad 2 may be cleared. In the row before, three entries start at 63
    // and only the first has a pad to land on.
    const PasteCase cases[] = {
        { "copy of two selected pads", { 2, 5 }, 0, false, 10, { { 10, 2 }, { 11, 5 } }, {}, 11 },
        { "copy of the active pad", {}, 3, false, 20, { { 20, 3 } }, {}, 20 },
        { "cut moves the pad", {}, 3, true, 8, { { 8, 3 } }, { 3 }, 8 },
        { "entries beyond the last pad are dropped", { 2, 3, 5 }, 0, false, 63, { { 63, 2 } }, {}, 63 },
        { "cut of two pads pasted onto the second", { 2, 3 }, 0, true, 3, { { 3, 2 }, { 4, 3 } }, { 2 }, 4 },
    };

    // Layer count, name and volume by pad index; these must match what SetUp builds.
    const std::map<int, std::tuple<int, juce::String, float>> originals {
        { 2, { 2, "Two", -2.0f } }, { 3, { 3, "Three", -3.0f } }, { 5, { 1, "Five", -5.0f } }
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Rebuilds only the sources an earlier row cleared or overwrote. The name is enough to
        // tell, since either changes it: after the third row pad 3 has an empty name.
        for (auto& [padIndex, content] : originals)
            if (pad (padIndex).getPadName() != std::get<1> (content))
                makeRecognisable (padIndex, std::get<0> (content), std::get<1> (content), std::get<2> (content));
        select ({});
        for (int s : c.selected) manager().PadSelection.setBit (s);
        appState().setProperty (StateIds::guiActivePad, c.active, nullptr);

        ASSERT_TRUE (manager().copyPads (c.cut));
        // Counts what was copied, not what will fit: the row pasted at 63 still has three entries
        // here.
        EXPECT_EQ (manager().clipboard.size(), c.selected.empty() ? 1u : c.selected.size());
        // A cut source keeps everything until the paste.
        for (auto& [padIndex, content] : originals)
            expectContent (padIndex, std::get<0> (content), std::get<1> (content), std::get<2> (content));

        ASSERT_TRUE (manager().pastePads (c.pasteOn));
        for (auto [target, source] : c.copies)
        {
            auto& content = originals.at (source);
            expectContent (target, std::get<0> (content), std::get<1> (content), std::get<2> (content));
        }
        for (int padIndex : c.clearedSources)
            expectCleared (padIndex);
        EXPECT_EQ (activePad(), c.activeAfter);
        EXPECT_TRUE (manager().clipboard.empty());

        // Each snapshot pastes once.
        EXPECT_FALSE (manager().pastePads (30));
        EXPECT_TRUE (pad (30).isEmpty());

        // Empties the targets for the next row. A target that is also a source is left to the name
        // check above.
        for (auto [target, source] : c.copies)
            if (originals.count (target) == 0)
                pad (target).resetPad();
    }
}

TEST_F (PadClipboardTest, APasteTakesPropertiesAndEqualiserButKeepsTheTargetsOutput)
{
    pad (12).getPadTree().setProperty (StateIds::Output, 7, nullptr);
    appState().setProperty (StateIds::guiActivePad, 2, nullptr);
    ASSERT_TRUE (manager().copyPads (false));
    ASSERT_TRUE (manager().pastePads (12));

    EXPECT_EQ (pad (12).getColour(), juce::Colour (0xff00ff00));
    EXPECT_EQ ((int) pad (12).getPadTree()[StateIds::Output], 7);
    EXPECT_EQ (pad (12).getOutput(), 7);
    EXPECT_EQ ((int) pad (2).getPadTree()[StateIds::Output], 3);
    // The pasted layers play on the target's note.
    ASSERT_NE (pad (12).getLayerSound (0), nullptr);
    EXPECT_EQ (pad (12).getLayerSound (0)->getMidiNote(), pad (12).getMidiNote());
}

TEST_F (PadClipboardTest, RefusalsLoseNothing)
{
    // At most one flag is set in each row, so the alert checked below has a single cause.
    struct RefusalCase { const char* name; bool busyDuringCopy, busyDuringPaste, lockedTarget; };
    const RefusalCase cases[] = {
        { "copy while a pad is busy", true, false, false },
        { "paste while a pad is busy", false, true, false },
        { "paste onto a locked pad", false, false, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        manager().clipboard.clear();
        manager().PadLockSet.clear();
        select ({ 3 });
        clearAlert();

        // Pad 40 is neither source nor target: one busy pad anywhere is enough to refuse.
        pad (40).busy = c.busyDuringCopy;
        // A cut, because only a cut could lose the source if a refusal came too late.
        const bool copied = manager().copyPads (true);
        pad (40).busy = false;
        EXPECT_EQ (copied, ! c.busyDuringCopy);
        if (c.busyDuringCopy)
        {
            EXPECT_EQ (alert(), PadController::busyText);
            EXPECT_TRUE (manager().clipboard.empty());
            expectContent (3, 3, "Three", -3.0f);
            continue;
        }

        if (c.lockedTarget)
            manager().PadLockSet.setBit (20);
        pad (40).busy = c.busyDuringPaste;
        EXPECT_FALSE (manager().pastePads (20));
        pad (40).busy = false;

        EXPECT_EQ (alert(), c.lockedTarget ? juce::String (PadSelectionActions::lockedText)
                                          : juce::String (PadController::busyText));
        EXPECT_TRUE (pad (20).isEmpty());
        EXPECT_EQ (manager().clipboard.size(), 1u);   // the snapshot is still there ...
        expectContent (3, 3, "Three", -3.0f);        // ... and so is the cut source

        // ... until a paste succeeds.
        manager().PadLockSet.clear();
        // Another target than the refused one, filled from the same snapshot without copying
        // again.
        ASSERT_TRUE (manager().pastePads (21));
        expectContent (21, 3, "Three", -3.0f);
        expectCleared (3);
        makeRecognisable (3, 3, "Three", -3.0f);
        pad (21).resetPad();
    }
}

TEST_F (PadClipboardTest, ALockedOrChangedCutSourceKeepsItsContent)
{
    // Locked: the paste copies, the source stays with an alert.
    manager().PadLockSet.setBit (5);
    appState().setProperty (StateIds::guiActivePad, 5, nullptr);
    // The lock does not stop the cut itself; it counts when the paste would clear the source.
    ASSERT_TRUE (manager().copyPads (true));
    ASSERT_TRUE (manager().pastePads (30));
    expectContent (30, 1, "Five", -5.0f);
    expectContent (5, 1, "Five", -5.0f);
    EXPECT_EQ (alert(), PadSelectionActions::lockedText);
    manager().PadLockSet.clear();

    // Changed since the cut: new layers are not cleared by the later paste.
    appState().setProperty (StateIds::guiActivePad, 2, nullptr);
    ASSERT_TRUE (manager().copyPads (true));
    // The snapshot keeps the two layers of the cut, while the source now has four that were never
    // copied.
    giveLayers (2, 4);
    ASSERT_TRUE (manager().pastePads (31));
    EXPECT_EQ (pad (31).getNumLayers(), 2);
    EXPECT_EQ (pad (2).getNumLayers(), 4);
}

TEST_F (PadClipboardTest, CutAndPasteWhileTheAudioThreadPlays)
{
    startAudioThread();
    appState().setProperty (StateIds::guiActivePad, 3, nullptr);
    ASSERT_TRUE (manager().copyPads (true));
    ASSERT_TRUE (manager().pastePads (0));   // pad 0 is the one being played
    // Joins the thread before the pads are read, so the checks don't race with processBlock.
    // TearDown stops it as well if an assertion above returns early.
    stopAudioThread();

    expectContent (0, 3, "Three", -3.0f);
    expectCleared (3);
    // The paste must not leave the played pad suspended.
    EXPECT_FALSE (pad (0).suspended.load());
    EXPECT_TRUE (alert().isEmpty());
}
