// The hang limit of the long runs (the editor stress run, the hosted editor checks): the floor
// while the run's steps are quick, else a multiple of its slowest step so far, so a machine that
// runs every step slower is not taken for a hung one; and never past the test's own CTest limit,
// so a hang is always reported by the watchdog with its step instead of by CTest's silent kill.
#include "support/StepWatchdog.h"

#include <gtest/gtest.h>

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST (StepWatchdog, AStepMayTakeTheFloorOrAMultipleOfTheSlowestStepBeforeIt)
{
    struct LimitCase { const char* name; seconds floor; milliseconds slowest; milliseconds expected; };
    const LimitCase cases[] = {
        { "no step finished yet",                 seconds (600), milliseconds (0),      seconds (600) },
        { "quick steps",                          seconds (600), milliseconds (1500),   seconds (600) },
        { "just under the floor's pace",          seconds (60),  milliseconds (6000),   seconds (60) },
        { "a busy machine's slow steps",          seconds (600), milliseconds (101730), milliseconds (1017300) },
        { "slow steps under the short floor",     seconds (60),  seconds (40),          seconds (400) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (StepWatchdog::limitAfter (c.floor, c.slowest).count(), c.expected.count());
    }

    // Under CTest the steps end well before the test's limit: 300 s and 1500 s in the suite.
    const StepWatchdog::Clock::time_point start {};
    EXPECT_EQ (StepWatchdog::deadlineWithin (start, seconds (300)) - start, seconds (270));
    EXPECT_EQ (StepWatchdog::deadlineWithin (start, seconds (1500)) - start, seconds (1350));
    EXPECT_EQ (StepWatchdog::deadlineWithin (start, seconds (60)) - start, seconds (45));
}

// A step that never ends: the watchdog ends the process with its report, which names the step,
// what it did and the slowest step it had seen finish (the first one here, 300 ms).
TEST (StepWatchdogDeathTest, AHungStepIsReportedWithTheSlowestStepBeforeIt)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    const auto hangAfterTwoSteps = [] (std::optional<StepWatchdog::Clock::time_point> deadline)
    {
        StepWatchdog watchdog ("Test run", milliseconds (1000), deadline);
        watchdog.stepStarted (0, "a slow step");
        std::this_thread::sleep_for (milliseconds (300));
        watchdog.stepStarted (1, "a quick step");
        std::this_thread::sleep_for (milliseconds (20));
        watchdog.stepStarted (2, "the hung step");
        std::this_thread::sleep_for (seconds (30));   // the watchdog ends it long before
        std::_Exit (0);
    };

    // Ten times the slowest step, 3 s, is the limit.
    EXPECT_EXIT (hangAfterTwoSteps (std::nullopt), ::testing::ExitedWithCode (StepWatchdog::exitCode),
                 "Test run: step 2 \\(the hung step\\) still running after [3-9]\\.[0-9] s: a step's limit is [3-9]\\.[0-9] s "
                 "\\(the slowest step before it took 0\\.[3-9] s\\)");

    // The test's deadline comes first.
    EXPECT_EXIT (hangAfterTwoSteps (StepWatchdog::Clock::now() + milliseconds (1500)),
                 ::testing::ExitedWithCode (StepWatchdog::exitCode),
                 "Test run: step 2 \\(the hung step\\) still running after [0-9.]+ s: the test's own time limit is near "
                 "\\(the slowest step before it took 0\\.[3-9] s\\)");
}
