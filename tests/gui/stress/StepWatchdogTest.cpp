// The stress run's hang limit: the floor while the run's steps are quick, else a multiple of its
// slowest step so far, so a machine that runs every step slower is not taken for a hung one.
#include "support/StepWatchdog.h"

#include <gtest/gtest.h>

TEST (StepWatchdog, AStepMayTakeTheFloorOrAMultipleOfTheSlowestStepBeforeIt)
{
    using std::chrono::milliseconds;
    using std::chrono::seconds;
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
}
