// Actions on selected pads: a change of the active pad copied to the other selected pads in one
// host gesture each, resets that respect locks, slices and layers dropped onto pads.
#include "pads/PadActionsRig.h"

namespace
{
    // Counts the host gestures per parameter index.
    struct GestureCounter : juce::AudioProcessorListener
    {
        // The keys are the processor's own parameter indices. A missing key starts at zero on its
        // first increment, and a key that is still absent proves that the parameter was never
        // reported.
        std::map<int, int> begins, ends, changes;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++changes[index]; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[index]; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[index]; }
    };
}

class PadSelectionActionsTest : public PadActionsRig {};

TEST_F (PadSelectionActionsTest, AChangeReachesEverySelectedPadInOneGestureEach)
{
    manager().PadSelection.setBit (3);
    manager().PadSelection.setBit (5);
    manager().PadSelection.setBit (9);
    manager().PadSelection.setBit (11);
    manager().skipPadOnce = 11;   // the mixer slot that has already set its own pad

    GestureCounter counter;
    processor->addListener (&counter);
    setPlain (3, ParamKeys::Volume, -12.0f);
    const float normalised = parameter (3, ParamKeys::Volume)->getValue();
    // setPlain above has already reported its own change, so the counts start afresh and cover
    // only the copy to the other pads.
    counter.begins.clear();
    counter.ends.clear();
    counter.changes.clear();

    // The value passed on is the normalised one, from 0 to 1, not decibels.
    manager().setParameterOnSelectedPads (3, ParamKeys::Volume, normalised);
    // The listener lives on the stack and has to be removed before it is destroyed.
    processor->removeListener (&counter);

    auto indexOf = [this] (int padIndex) { return parameter (padIndex, ParamKeys::Volume)->getParameterIndex(); };
    for (int padIndex : { 5, 9 })
    {
        SCOPED_TRACE (padIndex);
        EXPECT_NEAR (plain (padIndex, ParamKeys::Volume), -12.0f, 0.01f);
        EXPECT_EQ (counter.begins[indexOf (padIndex)], 1);
        EXPECT_EQ (counter.ends[indexOf (padIndex)], 1);
    }
    // count is used here because reading with [] would insert the key.
    EXPECT_EQ (counter.changes.count (indexOf (3)), 0u);       // the source is not written again
    EXPECT_EQ (counter.changes.count (indexOf (11)), 0u);      // skipped once
    EXPECT_NEAR (plain (11, ParamKeys::Volume), 0.0f, 0.01f);
    // The skip is used up by one call and returns to -1, so the next change reaches pad 11 again.
    EXPECT_EQ (manager().skipPadOnce, -1);
    EXPECT_NEAR (plain (4, ParamKeys::Volume), 0.0f, 0.01f);   // not selected

    // With nothing selected only the source changes (it already has).
    manager().PadSelection.clear();
    // Normalised 0 is the bottom of the volume range, so a wrong write to pad 5 would be plain to
    // see against its -12 dB.
    manager().setParameterOnSelectedPads (3, ParamKeys::Volume, 0.0f);
    EXPECT_NEAR (plain (5, ParamKeys::Volume), -12.0f, 0.01f);
}

TEST_F (PadSelectionActionsTest, PropertiesReachTheOtherSelectedPads)
{
    manager().PadSelection.setBit (1);
    manager().PadSelection.setBit (2);
    manager().setPropertyOnSelectedPads (1, StateIds::PadColor, "ff0000");
    EXPECT_EQ (pad (2).getColour(), juce::Colour (0xffff0000));
    // Only the other selected pads are written; the pad named as the source is expected to be set
    // by the caller.
    EXPECT_NE (pad (1).getPadTree()[StateIds::PadColor].toString(), "ff0000");
}

TEST_F (PadSelectionActionsTest, ResetsClearTheActingPadsAndRespectLocks)
{
    // In each case cleared and kept together name the four pads 2, 4, 6 and 7, so every filled pad
    // is checked one way or the other.
    struct ResetCase
    {
        const char* name;
        std::vector<int> selected, locked;
        int active;
        bool viaSelection;
        std::vector<int> cleared, kept;
        bool lockedAlert;
    };

    const ResetCase cases[] = {
        { "nothing selected: the active pad", {}, {}, 6, true, { 6 }, { 2, 4, 7 }, false },
        { "selected pads; the active pad stays active", { 2, 4 }, {}, 7, true, { 2, 4 }, { 6, 7 }, false },
        { "a locked pad refuses, the others are cleared", { 2, 4 }, { 4 }, 7, true, { 2 }, { 4, 6, 7 }, true },
        { "a locked active pad refuses a direct reset", {}, { 6 }, 6, false, {}, { 2, 4, 6, 7 }, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Filled again for every case, because the case before has cleared some of them.
        for (int padIndex : { 2, 4, 6, 7 })
            makeRecognisable (padIndex, 1, "P" + juce::String (padIndex), -6.0f);
        manager().PadSelection.clear();
        manager().PadLockSet.clear();
        for (int s : c.selected) manager().PadSelection.setBit (s);
        for (int l : c.locked)   manager().PadLockSet.setBit (l);
        appState().setProperty (StateIds::guiActivePad, c.active, nullptr);
        clearAlert();

        // The first call picks its pads from the selection and falls back to the active pad when
        // that is empty; the second acts on the given pad alone. Both have to respect the locks.
        if (c.viaSelection)
            manager().resetSelectedPads();
        else
            manager().resetPad (c.active);

        for (int padIndex : c.cleared) expectCleared (padIndex);
        for (int padIndex : c.kept)    expectContent (padIndex, 1, "P" + juce::String (padIndex), -6.0f);
        // Comparing two bools also fails when the lock message appears in a case without a locked
        // pad.
        EXPECT_EQ (alert() == PadSelectionActions::lockedText, c.lockedAlert);
        // A reset never moves the active pad: in the second case pads 2 and 4 are cleared and 7
        // stays active.
        EXPECT_EQ (activePad(), c.active);
    }
}

TEST_F (PadSelectionActionsTest, NewKitResetSkipsLockedPads)
{
    makeRecognisable (0, 1, "Kept", -3.0f);
    makeRecognisable (1, 2, "Gone", -3.0f);
    manager().PadLockSet.setBit (0);
    manager().resetUnlockedPads();
    expectContent (0, 1, "Kept", -3.0f);
    expectCleared (1);
    // Unlike a reset of selected pads, this one passes over locked pads without a message.
    EXPECT_TRUE (alert().isEmpty());
}

TEST_F (PadSelectionActionsTest, ResettingTheSoloedPadUnsilencesTheOthers)
{
    setPlain (5, ParamKeys::Solo, 1.0f);
    EXPECT_TRUE (pad (6).isSilenced());
    // The reset has to take the solo away and also refresh the silenced state of the other pads,
    // since pad 6 is read without running a block.
    manager().resetPad (5);
    EXPECT_FALSE (pad (6).isSilenced());
}

TEST_F (PadSelectionActionsTest, SlicesDroppedOnPadsFollowTheLayoutChoice)
{
    // Pad 40 is only the source of the slices and lies away from the pads they are dropped on.
    giveLayers (40, 8);
    const auto slices = recordsOf (40);
    ASSERT_EQ (slices.size(), 8u);

    // Default preference (false) with Alt: one slice per pad, up to the end of the group.
    manager().dropSlicesOnPads (slices, 12, 4, true);
    // Eight slices meet a limit of four pads. Pads 12 to 15 get one each, and the rest neither
    // spill onto pad 16 nor pile up on a pad.
    for (int padIndex = 12; padIndex < 16; ++padIndex)
        EXPECT_EQ (pad (padIndex).getNumLayers(), 1) << padIndex;
    EXPECT_TRUE (pad (16).isEmpty());
    EXPECT_EQ (activePad(), 12);

    // Without Alt: every slice a layer of the first pad.
    manager().dropSlicesOnPads (slices, 20, 4, false);
    // The limit of four counts pads, not layers, so all eight slices fit on pad 20.
    EXPECT_EQ (pad (20).getNumLayers(), 8);
    EXPECT_TRUE (pad (21).isEmpty());

    // The preference turns the choice round.
    processor->getPrefTree().setProperty (StateIds::DragAndDropDefault, true, nullptr);
    // Slices are spread when the preference and Alt differ: true without Alt acts like false with
    // Alt. The limit of two leaves pad 26 empty.
    manager().dropSlicesOnPads (slices, 24, 2, false);
    EXPECT_EQ (pad (24).getNumLayers(), 1);
    EXPECT_EQ (pad (25).getNumLayers(), 1);
    EXPECT_TRUE (pad (26).isEmpty());
}

TEST_F (PadSelectionActionsTest, ASliceOnAPadWithLayersReplacesOnlyTheFirstLayersSound)
{
    giveLayers (40, 1);
    const auto slices = recordsOf (40);
    giveLayers (2, 2);
    auto* volume = pad (2).getLayer (0)->getParameters().getParameter ("Volume");
    ASSERT_NE (volume, nullptr);
    volume->setValueNotifyingHost (volume->convertTo0to1 (-9.0f));
    // These pointers are kept to compare addresses. The first layer is replaced by the call below,
    // so its old pointer must not be used for access afterwards.
    auto* firstBefore = pad (2).getLayer (0);
    auto* secondBefore = pad (2).getLayer (1);

    manager().putSliceOnPad (2, slices[0]);

    ASSERT_EQ (pad (2).getNumLayers(), 2);
    EXPECT_NE (pad (2).getLayer (0), firstBefore);
    // The same address shows that the second layer was left alone and not rebuilt.
    EXPECT_EQ (pad (2).getLayer (1), secondBefore);
    // Fetched again because the earlier pointer belongs to the replaced layer. The new layer has
    // taken over its volume of -9 dB.
    auto* newVolume = pad (2).getLayer (0)->getParameters().getParameter ("Volume");
    EXPECT_NEAR (newVolume->convertFrom0to1 (newVolume->getValue()), -9.0f, 0.01f);

    manager().putSliceOnPad (3, slices[0]);   // an empty pad gets a new layer
    EXPECT_EQ (pad (3).getNumLayers(), 1);
}

TEST_F (PadSelectionActionsTest, TheFourFillWaysPlaceSlices)
{
    giveLayers (60, 3);
    const auto slices = recordsOf (60);

    // Each pad in expectedOneLayer must end with exactly one layer. activeLayers is compared only
    // for fill way 3.
    struct FillCase { int fillWay; int active; std::vector<int> selected, prefilled, expectedOneLayer; int activeLayers; };
    // There are three slices in every case. From pad 62 only two pads remain, so the third slice
    // has no place; with pads 0, 1 and 3 filled, the lowest empty ones are 2, 4 and 5.
    const FillCase cases[] = {
        { 0, 62, {}, {}, { 62, 63 }, 1 },                    // from the active pad up to the last pad
        { 1, 0, { 5, 9 }, {}, { 5, 9 }, 0 },                 // onto the selected pads, in order
        { 2, 0, {}, { 0, 1, 3 }, { 2, 4, 5 }, 1 },           // onto the empty pads
        { 3, 7, {}, {}, {}, 3 },                             // all as layers of the active pad
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.fillWay);
        // Stops before pad 60, which holds the layers the slices were taken from.
        for (int padIndex = 0; padIndex < 60; ++padIndex)
            if (! pad (padIndex).isEmpty())
                pad (padIndex).resetPad();
        for (int padIndex : { 62, 63 })
            pad (padIndex).resetPad();
        // Comes after the resets, which would otherwise empty these pads again.
        for (int padIndex : c.prefilled)
            giveLayers (padIndex, 2);
        manager().PadSelection.clear();
        for (int s : c.selected) manager().PadSelection.setBit (s);
        appState().setProperty (StateIds::guiActivePad, c.active, nullptr);

        manager().slicesToPads (slices, c.fillWay);

        for (int padIndex : c.expectedOneLayer)
            EXPECT_EQ (pad (padIndex).getNumLayers(), 1) << padIndex;
        if (c.fillWay == 3)
            EXPECT_EQ (pad (c.active).getNumLayers(), c.activeLayers);
        // This way uses the selection up, which is why each case sets its selection anew.
        if (c.fillWay == 1)
            EXPECT_TRUE (manager().PadSelection.isZero());
        if (c.fillWay == 2)
            EXPECT_TRUE (pad (6).isEmpty());   // three slices, three empty pads
    }

    // Fill way 1 with nothing selected places nothing (the slicer selects the active pad first).
    pad (5).resetPad();
    manager().PadSelection.clear();
    manager().slicesToPads (slices, 1);
    EXPECT_TRUE (pad (5).isEmpty());

    // With nothing selected this call selects pad 5, so fill way 1 now has one pad and places one
    // slice; the other two find no pad.
    manager().slicerTarget.countSelectedPadsSelectingActive (5);
    manager().slicerTarget.slicesToPads (slices, 1);
    EXPECT_EQ (pad (5).getNumLayers(), 1);
}

TEST_F (PadSelectionActionsTest, LayersDraggedToAnotherPadOnlyFillFreeSlots)
{
    // sourceAfter and targetAfter are the layer counts of pad 1 and pad 9 once the drop is over.
    struct DragCase { const char* name; bool move; bool targetBusy; int sourceAfter, targetAfter; };
    const DragCase cases[] = {
        { "copy", false, false, 3, 16 },
        { "move takes only the copied layer off the source", true, false, 2, 16 },
        { "move onto a busy pad leaves the layers on the source", true, true, 3, 15 },
    };

    // A pad holds at most 16 layers, so 15 leave a single free slot for the three dragged ones.
    giveLayers (9, 15);
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Removes what the previous case added, so that each case starts with one free slot.
        while (pad (9).getNumLayers() > 15)
        {
            pad (9).setActiveLayer (15, false);
            pad (9).removeActiveLayer();
        }
        // Puts three layers on pad 1 again, since a move in the previous case may have left two.
        giveLayers (1, 3);
        appState().setProperty (StateIds::guiActivePad, 1, nullptr);
        appState().setProperty (StateIds::isSwap, c.move, nullptr);
        pad (1).selectedLayers.clear();
        for (int n : { 0, 1, 2 })
            pad (1).selectedLayers.setBit (n);
        auto* lowest = pad (1).getLayer (0);
        // Has to come before the drop, which is given only the target pad and takes the layers
        // gathered here.
        pad (1).copyLayersToSliceInfos (true);

        // Set by hand to stand for a pad that is still loading, and taken back after the drop so
        // that the next case can work on it.
        pad (9).busy = c.targetBusy;
        manager().copySelectedLayersToPad (9);
        pad (9).busy = false;

        EXPECT_EQ (pad (1).getNumLayers(), c.sourceAfter);
        EXPECT_EQ (pad (9).getNumLayers(), c.targetAfter);
        // The free slot goes to the lowest selected layer, so after a move another layer is first
        // on the source. The two that did not fit stay there, so nothing is lost.
        if (c.move && ! c.targetBusy)
            EXPECT_NE (pad (1).getLayer (0), lowest);
        // The target becomes the active pad in all three cases, even when it was busy and took
        // nothing.
        EXPECT_EQ (activePad(), 9);
    }
}
