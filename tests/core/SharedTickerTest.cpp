// The shared tick of the message-thread polls and displays: it slows down when the polls find
// nothing and no display runs, speeds up again as soon as a poll finds something, rides on a
// window's frames while they arrive, and survives timers that stop or delete each other. And the
// instrument after such an idle time: notes from the editor and from MIDI sound in the very next
// block (they never wait for a tick), and what the audio thread handed over meanwhile reaches
// "AppState" on the next slow tick.
#include <atomic>
#include <memory>
#include <vector>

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

// Windows whose frames outlast the blank period (a large editor, a slow or sanitized build), one
// editor or several open at once: the displays are ticked only after a gap as long as the
// windows' latest frames took together, so the message thread is free at least half
// the time and a host's drain of the plug-in's queue finds it empty between frames; quick frames
// bring the displays' own pace back.
TEST (SharedTickerTest, SlowFramesLeaveTheMessageThreadFreeAtLeastHalfTheTime)
{
    struct FrameCase { const char* name; std::vector<double> costsMs; };   // a frame's cost in each open editor
    const FrameCase cases[] = {
        { "a frame of three blanks", { 30.0 } },
        { "a frame of twelve blanks", { 120.0 } },
        { "a frame longer than the stall guard", { 400.0 } },
        { "three blanks beside a quick editor", { 30.0, 1.0 } },
        { "ten blanks beside a quick editor", { 100.0, 1.0 } },
        { "a quick editor beside ten blanks", { 1.0, 100.0 } },
        { "two editors of ten blanks", { 100.0, 100.0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ManualTickerClock clock;
        const auto windows = c.costsMs.size();
        std::vector<std::unique_ptr<CountingTimer>> displays;   // each editor's, on the one shared tick
        std::vector<int> paintedUpTo (windows, 0);               // the display calls each window has painted
        for (size_t w = 0; w < windows; ++w)
        {
            displays.push_back (std::make_unique<CountingTimer>());
            displays.back()->startTimer (20);
        }

        // 100 blanks a second in every window, on the same beat, handled one after the other on the
        // message thread; a window whose display asked for a repaint since it last painted paints
        // at that blank (its cost timed from the blank), and the own timer fires as JUCE's timer
        // thread would after a long frame.
        const auto runFor = [&] (double spanMs, bool quick)
        {
            const auto start = clock.timeMs, end = start + spanMs;
            double busyMs = 0.0;
            while (clock.timeMs < end)
                for (size_t w = 0; w < windows; ++w)
                {
                    clock.frameAfter (w == 0 ? 10 : 0);
                    if (displays[w]->calls == paintedUpTo[w])
                        continue;
                    paintedUpTo[w] = displays[w]->calls;
                    const auto costMs = quick ? 0.0 : c.costsMs[w];
                    clock.timeMs += costMs;
                    busyMs += costMs;
                    clock.ticker->framePainted (displays[w].get(), costMs);
                    clock.ticker->ownTimerFired();
                }
            return busyMs / (clock.timeMs - start);
        };

        double allWindowsMs = 0.0;
        for (auto costMs : c.costsMs)
            allWindowsMs += costMs;
        std::vector<int> callsBefore;
        for (auto& display : displays)
            callsBefore.push_back (display->calls);
        EXPECT_LE (runFor (5000, false), 0.55) << "share of the time the message thread was busy";
        for (size_t w = 0; w < windows; ++w)
            EXPECT_GT (displays[w]->calls - callsBefore[w], 5000 / (4 * (allWindowsMs + 10))) << "window " << w << ": slower, never stopped";

        // Quick frames again: after a few of them the displays run at their 20 ms once more.
        runFor (500, true);
        callsBefore.clear();
        for (auto& display : displays)
            callsBefore.push_back (display->calls);
        runFor (1000, true);
        for (size_t w = 0; w < windows; ++w)
            EXPECT_NEAR (displays[w]->calls - callsBefore[w], 1000 / 20, 1) << "window " << w;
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
