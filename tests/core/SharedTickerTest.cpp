// The shared tick of the message-thread polls and displays: it slows down when the polls find
// nothing and no display runs, speeds up again as soon as a poll finds something, rides on a
// window's frames while they arrive, and survives timers that stop or delete each other. And the
// instrument after such an idle time: notes from the editor and from MIDI sound in the very next
// block (they never wait for a tick), and what the audio thread handed over meanwhile reaches
// "AppState" on the next slow tick.
#include <atomic>

#include "pads/PadTestSupport.h"
#include "core/SharedTicker.h"
#include "core/StateIds.h"
#include "core/TickTimer.h"
#include "midi/PatternStore.h"
#include "midi/SequencerProcessor.h"
#include "support/ManualTickerClock.h"

namespace
{
// A poll of a value another thread leaves in an atomic, as the engine's hand-overs are.
struct HandOverPoll final : TickTimer
{
    HandOverPoll() : TickTimer (Pace::idling) {}

    void timerCallback() override
    {
        ++calls;
        const int value = pending.exchange (-1);
        if (value >= 0)
        {
            received = value;
            foundWork();
        }
    }

    std::atomic<int> pending { -1 };
    int received = -1, calls = 0;
};

struct CountingTimer final : TickTimer
{
    void timerCallback() override   { ++calls; if (onCall) onCall(); }
    std::function<void()> onCall;
    int calls = 0;
};
} // namespace

TEST (SharedTickerTest, IdlePollsSlowTheTickAndAHandOverSpeedsItUpWithNothingLost)
{
    ManualTickerClock clock;
    HandOverPoll poll;
    poll.startTimer (20);
    ASSERT_EQ (clock.ticker->getOwnInterval(), SharedTicker::frameMs);

    clock.idleUntilSlow();
    EXPECT_EQ (clock.ticker->getOwnInterval(), SharedTicker::idleTickMs);
    const int callsWhenSlow = poll.calls;
    EXPECT_GT (callsWhenSlow, 0);

    // Two values handed over between slow ticks: the later one arrives on the next tick.
    poll.pending = 3;
    poll.pending = 7;
    clock.ownTimerAfter (SharedTicker::idleTickMs);
    EXPECT_EQ (poll.received, 7);
    EXPECT_EQ (poll.calls, callsWhenSlow + 1);
    EXPECT_EQ (clock.ticker->getOwnInterval(), SharedTicker::frameMs);
}

TEST (SharedTickerTest, ARunningDisplayKeepsTheFrameIntervalAndItsStopLetsTheTickSlow)
{
    ManualTickerClock clock;
    HandOverPoll poll;
    poll.startTimer (20);
    clock.idleUntilSlow();
    ASSERT_EQ (clock.ticker->getOwnInterval(), SharedTicker::idleTickMs);

    CountingTimer display;
    display.startTimer (20);
    EXPECT_EQ (clock.ticker->getOwnInterval(), SharedTicker::frameMs);
    for (int i = 0; i < 3 * SharedTicker::idleTicksBeforeSlowing; ++i)
        clock.ownTimerAfter (20);
    EXPECT_EQ (clock.ticker->getOwnInterval(), SharedTicker::frameMs);
    EXPECT_EQ (display.calls, 3 * SharedTicker::idleTicksBeforeSlowing);

    display.stopTimer();
    clock.ownTimerAfter (20);
    EXPECT_EQ (clock.ticker->getOwnInterval(), SharedTicker::idleTickMs);
}

TEST (SharedTickerTest, FramesDriveTheTimersAtTheirIntervalsAndTheOwnTimerTakesOverWhenTheyStop)
{
    ManualTickerClock clock;
    CountingTimer display, slowDisplay;
    display.startTimer (20);
    slowDisplay.startTimer (30);

    // 100 blanks a second for 300 ms: the 20 ms timer on every second one, the 30 ms on every third.
    for (int i = 0; i < 30; ++i)
        clock.frameAfter (10);
    EXPECT_EQ (display.calls, 15);
    EXPECT_EQ (slowDisplay.calls, 10);
    EXPECT_TRUE (clock.ticker->isRunningOnFrames());
    EXPECT_EQ (clock.ticker->getOwnInterval(), SharedTicker::frameStallMs);

    // While frames arrive the own timer only stands guard.
    clock.timeMs += 5;
    clock.ticker->ownTimerFired();
    EXPECT_EQ (display.calls, 15);

    // 60 blanks a second: the 20 ms timer on every one.
    for (int i = 0; i < 6; ++i)
        clock.frameAfter (1000.0 / 60.0);
    EXPECT_EQ (display.calls, 21);

    // The window went away: once the guard fires, the own timer ticks at the frame interval.
    clock.ownTimerAfter (SharedTicker::frameStallMs);
    EXPECT_FALSE (clock.ticker->isRunningOnFrames());
    EXPECT_EQ (display.calls, 22);
    EXPECT_EQ (clock.ticker->getOwnInterval(), SharedTicker::frameMs);
}

// A window whose frames outlast the blank period (a large editor, a slow or sanitized build): the
// displays are ticked only after a gap as long as the last frame took, so the message thread is
// free at least half the time and a host's drain of the plug-in's queue finds it empty between
// frames; quick frames bring the displays' own pace back.
TEST (SharedTickerTest, SlowFramesLeaveTheMessageThreadFreeAtLeastHalfTheTime)
{
    struct FrameCase { const char* name; double costMs; };
    for (const auto c : { FrameCase { "a frame of three blanks", 30.0 }, FrameCase { "a frame of twelve blanks", 120.0 },
                          FrameCase { "a frame longer than the stall guard", 400.0 } })
    {
        SCOPED_TRACE (c.name);
        ManualTickerClock clock;
        CountingTimer display;
        display.startTimer (20);

        // 100 blanks a second; every blank whose tick asked for a repaint paints it at once, on the
        // message thread, and the own timer fires as JUCE's timer thread would after a long frame.
        const auto runFor = [&] (double spanMs, double costMs)
        {
            const auto start = clock.timeMs, end = start + spanMs;
            double busyMs = 0.0;
            while (clock.timeMs < end)
            {
                const int callsBefore = display.calls;
                clock.frameAfter (10);
                if (display.calls == callsBefore)
                    continue;
                clock.timeMs += costMs;
                busyMs += costMs;
                clock.ticker->framePainted (costMs + 10);   // timed from its blank
                clock.ticker->ownTimerFired();
            }
            return busyMs / (clock.timeMs - start);
        };

        EXPECT_LE (runFor (5000, c.costMs), 0.55);
        EXPECT_GT (display.calls, 5000 / (4 * (c.costMs + 10)));   // slower, never stopped

        // Quick frames again: after a few of them the display runs at its 20 ms once more.
        runFor (500, 0.0);
        const int callsBefore = display.calls;
        runFor (1000, 0.0);
        EXPECT_NEAR (display.calls - callsBefore, 1000 / 20, 1);
    }
}

TEST (SharedTickerTest, ATimerStoppedOrDeletedByAnothersCallbackIsNotCalledAgain)
{
    ManualTickerClock clock;
    auto victim = std::make_unique<CountingTimer>();
    CountingTimer stopped, killer;
    killer.onCall = [&] { victim.reset(); stopped.stopTimer(); };
    killer.startTimer (20);
    victim->startTimer (20);
    stopped.startTimer (20);

    clock.ownTimerAfter (20);
    EXPECT_EQ (killer.calls, 1);
    EXPECT_EQ (victim, nullptr);
    EXPECT_EQ (stopped.calls, 0);

    // A timer started by a callback runs from the next tick on.
    CountingTimer late;
    killer.onCall = [&] { if (! late.isTimerRunning()) late.startTimer (20); };
    clock.ownTimerAfter (20);
    clock.ownTimerAfter (20);
    EXPECT_EQ (late.calls, 1);
    EXPECT_EQ (stopped.calls, 0);
}

//==============================================================================
class IdleInstrumentTest : public PadRig
{
protected:
    float peakOfNextBlock()
    {
        runBlock (blockSize);
        midi.clear();
        return output.getMagnitude (0, 0, output.getNumSamples());
    }
};

TEST_F (IdleInstrumentTest, AfterIdleNotesFromTheEditorAndMidiSoundInTheNextBlockAndHandOversArriveOnTheNextTick)
{
    dropFiles (0, { sample ("kick.wav", 100.0) });
    dropFiles (1, { sample ("snare.wav", 200.0) });
    ASSERT_EQ (pad (1).getNumLayers(), 1);
    processor->settings.getPrefTree().setProperty (StateIds::MidiNoteSelectPad, true, nullptr);
    auto& sequencer = *processor->midiManager.getSequencer();
    const int row = PatternStore::findRowForNote (sequencer.getPatternStore().getEditCopy(), pad (0).getMidiNote());
    ASSERT_GE (row, 0);

    processor->getAppState().setProperty (StateIds::guiActivePad, 0, nullptr);

    ManualTickerClock clock;
    clock.idleUntilSlow();   // the poll takes pad 0 to the audio side, then finds nothing more
    ASSERT_EQ (clock.ticker->getOwnInterval(), SharedTicker::idleTickMs);   // no editor: only the engine's polls
    EXPECT_EQ (peakOfNextBlock(), 0.0f);

    // A pad struck in the editor: no tick runs before the block.
    ASSERT_TRUE (sequencer.queueGuiNote (1, 127, row));
    EXPECT_GT (peakOfNextBlock(), 0.1f);
    ASSERT_TRUE (sequencer.queueGuiNote (2, 0, row));
    for (int i = 0; i < 20; ++i)
        peakOfNextBlock();

    // A host note: it sounds at once, and the pad it selects is published on the next slow tick.
    midi.addEvent (juce::MidiMessage::noteOn (1, pad (1).getMidiNote(), (juce::uint8) 127), 0);
    EXPECT_GT (peakOfNextBlock(), 0.1f);
    clock.ownTimerAfter (SharedTicker::idleTickMs);
    EXPECT_EQ ((int) processor->getAppState().getProperty (StateIds::guiActivePad, 0), 1);
    EXPECT_EQ (clock.ticker->getOwnInterval(), SharedTicker::frameMs);
}
