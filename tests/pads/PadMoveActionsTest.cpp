// Pad moves: dragged pads take new numbers with their sounds, parameters, properties and locks,
// while notes stay with the numbers; the new order reaches the audio thread at its next block.
#include "pads/PadActionsRig.h"

class PadMoveActionsTest : public PadActionsRig
{
protected:
    void SetUp() override
    {
        PadActionsRig::SetUp();
        appState().setProperty (StateIds::isSwap, true, nullptr);
    }

    static juce::BigInteger padsOf (std::initializer_list<int> padIndices)
    {
        juce::BigInteger result;
        for (int p : padIndices)
            result.setBit (p);
        return result;
    }

    void expectConsistentOrder()
    {
        for (int i = 0; i < PadsManager::numPads; ++i)
        {
            ASSERT_EQ (pad (i).getIndex(), i);
            EXPECT_EQ (pad (i).getParamId (ParamKeys::Volume), "Volume" + juce::String (i));
            EXPECT_EQ (pad (i).getMidiNote(), 36 + i);
        }
    }
};

TEST_F (PadMoveActionsTest, MovesTable)
{
    struct MoveCase
    {
        const char* name;
        std::vector<int> dragged;
        int targetStart, limit;
        std::vector<std::pair<int, int>> contentMoves;   // new number <- old number
        int activeAfter;
    };

    const MoveCase cases[] = {
        { "one pad onto another swaps them", { 0 }, 3, 16, { { 3, 0 }, { 0, 3 } }, 3 },
        { "four pads near the end of the group move two", { 12, 13, 14, 15 }, 14, 16,
          { { 14, 12 }, { 15, 13 }, { 12, 14 }, { 13, 15 } }, 14 },
        { "overlapping move by one", { 4, 5 }, 5, 64, { { 5, 4 }, { 6, 5 }, { 4, 6 } }, 5 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::map<int, int> layersOf;
        for (auto [to, from] : c.contentMoves)
        {
            makeRecognisable (from, from % 3 + 1, "Pad" + juce::String (from), (float) -from);
            layersOf[from] = from % 3 + 1;
        }
        juce::BigInteger dragged;
        for (int d : c.dragged) dragged.setBit (d);
        auto* movedObject = &pad (c.contentMoves.front().second);

        ASSERT_TRUE (manager().swapPads (dragged, c.targetStart, c.limit));

        expectConsistentOrder();
        for (auto [to, from] : c.contentMoves)
            expectContent (to, layersOf[from], "Pad" + juce::String (from), (float) -from);
        EXPECT_EQ (&pad (c.contentMoves.front().first), movedObject);
        EXPECT_EQ (activePad(), c.activeAfter);

        // The moved layers play on the note of their new number.
        auto& moved = pad (c.contentMoves.front().first);
        ASSERT_NE (moved.getLayerSound (0), nullptr);
        EXPECT_EQ (moved.getLayerSound (0)->getMidiNote(), moved.getMidiNote());
        EXPECT_FALSE (moved.getLayer (0)->getSynth().blocked.load());

        for (auto [to, from] : c.contentMoves)
            pad (to).resetPad();
    }
}

TEST_F (PadMoveActionsTest, LocksAndSelectionFollowThePads)
{
    makeRecognisable (1, 1, "Locked", -1.0f);
    manager().PadLockSet.setBit (1);
    ASSERT_TRUE (manager().swapPads (padsOf ({ 1, 2 }), 6, 16));
    EXPECT_TRUE (manager().PadLockSet[6]);
    EXPECT_FALSE (manager().PadLockSet[1]);
    EXPECT_EQ (manager().PadSelection, padsOf ({ 6, 7 }));
    manager().resetPad (6);
    expectContent (6, 1, "Locked", -1.0f);
}

TEST_F (PadMoveActionsTest, RefusedMovesChangeNothing)
{
    makeRecognisable (0, 1, "Zero", -1.0f);

    appState().setProperty (StateIds::isSwap, false, nullptr);
    EXPECT_FALSE (manager().swapPads (padsOf ({ 0 }), 3, 16));
    appState().setProperty (StateIds::isSwap, true, nullptr);

    EXPECT_FALSE (manager().swapPads (padsOf ({ 0 }), 16, 16));   // no room before the limit

    pad (9).busy = true;
    EXPECT_FALSE (manager().swapPads (padsOf ({ 0 }), 3, 16));
    pad (9).busy = false;
    EXPECT_EQ (alert(), PadController::busyText);

    expectConsistentOrder();
    expectContent (0, 1, "Zero", -1.0f);
}

TEST_F (PadMoveActionsTest, WithAudioRunningTheMoveCompletesAfterTheNextBlock)
{
    makeRecognisable (0, 2, "Zero", -4.0f);
    auto* moved = &pad (0);
    processor->settings.audioWasRunning.store (1);

    ASSERT_TRUE (manager().swapPads (padsOf ({ 0 }), 5, 16));
    // The message thread has not touched the order: the audio thread sorts first.
    EXPECT_TRUE (manager().reorderPending.load());
    EXPECT_EQ (manager().pads[0].get(), moved);
    EXPECT_EQ (moved->getIndex(), 5);
    pumpMessages (30);
    EXPECT_EQ (manager().pads[0].get(), moved);
    EXPECT_TRUE (manager().padMoves.isMovePending());
    EXPECT_TRUE (manager().isAnyPadBusy());
    EXPECT_FALSE (manager().copyPads (false));   // pad numbers and places differ until it completes
    EXPECT_EQ (alert(), PadController::busyText);

    runBlock (blockSize);
    EXPECT_FALSE (manager().reorderPending.load());
    EXPECT_EQ (manager().pads[5].get(), moved);

    ASSERT_TRUE (waitFor ([this] { return ! manager().padMoves.isMovePending(); }, 2000));
    expectConsistentOrder();
    expectContent (5, 2, "Zero", -4.0f);
    EXPECT_EQ (activePad(), 5);

    // A second move can start once the first has completed.
    audioStopped();
    EXPECT_TRUE (manager().swapPads (padsOf ({ 5 }), 0, 16));
    expectContent (0, 2, "Zero", -4.0f);
}

// The host's state is written from the pads in their places. Once the audio thread has taken a
// move's new order, and until the move completes, the moved pad sits in its new place while its
// values are still under its old number: a state saved then is the kit before the move, and the
// kit after it once the move has completed, never a mix of both.
TEST_F (PadMoveActionsTest, AStateSavedWhileAMoveCompletesHoldsTheKitBeforeOrAfterIt)
{
    makeRecognisable (0, 2, "Zero", -4.0f);
    processor->settings.audioWasRunning.store (1);
    const auto saved = [this] (int padIndex)
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        const auto state = juce::ValueTree::readFromData (block.getData(), block.getSize());
        const auto padTree = state.getChildWithName (StateIds::Pads).getChild (padIndex);
        int layers = 0;
        for (const auto& child : padTree)
            layers += child.hasType ("Layer") ? 1 : 0;
        const auto volume = state.getChildWithName ("MainApvts").getChildWithProperty ("id", "Volume" + juce::String (padIndex));
        return padTree[StateIds::PadName].toString() + ", " + juce::String (layers) + " layers, "
               + juce::String ((double) volume["value"], 2) + " dB";
    };
    const auto zeroBefore = saved (0), fiveBefore = saved (5);
    EXPECT_EQ (zeroBefore, "Zero, 2 layers, -4.00 dB");

    ASSERT_TRUE (manager().swapPads (padsOf ({ 0 }), 5, 16));
    runBlock (blockSize);   // the audio thread takes the new order ...
    ASSERT_FALSE (manager().reorderPending.load());
    ASSERT_TRUE (manager().isMoveInFlight());   // ... and the move completes on the message thread's next tick
    EXPECT_EQ (saved (0), zeroBefore);
    EXPECT_EQ (saved (5), fiveBefore);

    ASSERT_TRUE (waitFor ([this] { return ! manager().isMoveInFlight(); }, 2000));
    EXPECT_EQ (saved (5), zeroBefore);
    EXPECT_EQ (saved (0), fiveBefore);
}

TEST_F (PadMoveActionsTest, MovesWhileTheAudioThreadPlays)
{
    makeRecognisable (0, 2, "Zero", -4.0f);
    makeRecognisable (7, 1, "Seven", -7.0f);
    startAudioThread();

    for (int round = 0; round < 6; ++round)
    {
        const int from = round % 2 == 0 ? 0 : 7;
        ASSERT_TRUE (manager().swapPads (padsOf ({ from }), from == 0 ? 7 : 0, 16));
        ASSERT_TRUE (waitFor ([this] { return ! manager().padMoves.isMovePending(); }, 2000));
    }
    stopAudioThread();

    expectConsistentOrder();
    expectContent (0, 2, "Zero", -4.0f);
    expectContent (7, 1, "Seven", -7.0f);
    EXPECT_FALSE (pad (0).getLayer (0)->getSynth().blocked.load());
}
