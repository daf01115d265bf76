#include "support/ManualTickerClock.h"
#include "support/ProcessorFixture.h"

namespace
{
    struct DataManagerInProcessorTest : public ProcessorFixture
    {
        float notifyValue() { return processor->getMainApvts().getParameter ("NotifyDAW")->getValue(); }
    };

    juce::String idAt (juce::AudioProcessor& processor, int index)
    {
        return dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index])->paramID;
    }
}

TEST_F (DataManagerInProcessorTest, TheHostSeesTheWholeParameterSet)
{
    auto& parameters = processor->getParameters();
    ASSERT_EQ (parameters.size(), 3406);

    EXPECT_EQ (idAt (*processor, 0), "Mute0");
    EXPECT_EQ (parameters[0]->getName (100), "Pad 1: Mute");
    EXPECT_EQ (idAt (*processor, 3404), "GlobalVolume");
    EXPECT_EQ (idAt (*processor, 3405), "NotifyDAW");
    EXPECT_EQ (parameters[3405]->getName (100), "======");
    EXPECT_EQ (processor->getMainApvts().state.getType(), StateIds::MainApvts);
    EXPECT_EQ (processor->padRecords, processor->dataManager.padStepValues.data());
}

// (The shared tick runs on a clock moved by hand: one poll runs, however slow the machine.)
TEST_F (DataManagerInProcessorTest, HiddenChangesReachTheHostOncePerPoll)
{
    auto& appState = processor->getAppState();
    ManualTickerClock clock;
    pumpMessages (20);
    clock.ownTimerAfter (HiddenChangeNotifier::periodMs);   // what the construction raised goes first

    const auto before = notifyValue();
    appState.setProperty (StateIds::stateKitChanged, false, nullptr);

    for (int i = 0; i < 3; ++i)
        appState.setProperty (StateIds::stateHiddenParamChanged, true, nullptr);

    pumpMessages (20);
    clock.ownTimerAfter (HiddenChangeNotifier::periodMs);

    EXPECT_NEAR (notifyValue(), before + 0.001f, 1.0e-6f);
    EXPECT_FALSE ((bool) appState.getProperty (StateIds::stateHiddenParamChanged));
    EXPECT_TRUE ((bool) appState.getProperty (StateIds::stateKitChanged));
}

// An edit of a host parameter (the host's automation or a control) is an edit of the kit; a
// value set again unchanged is none, and neither is a restored state's parameters. The shared
// tick runs on a clock moved by hand: each check comes after exactly one run of the poll that
// publishes kit changes, however slowly the machine runs (a late poll made a mark seem missing,
// a late one from the case before made a mark seem made).
TEST_F (DataManagerInProcessorTest, HostParameterEditsMarkTheKitUnlessNothingChanges)
{
    auto& appState = processor->getAppState();
    auto* pan = processor->getParameters()[processor->getMainApvts().getParameter ("Pan12")->getParameterIndex()];
    ManualTickerClock clock;
    const auto kitMarked = [&] { return (bool) appState.getProperty (StateIds::stateKitChanged); };
    // Messages the edit posted are delivered, then the publishing poll runs once.
    const auto publish = [&]
    {
        pumpMessages (20);
        clock.ownTimerAfter (Settings::timer0IntervalMs);
    };
    publish();   // whatever the construction raised is published before the first case

    struct Case { const char* what; float value; bool marks; };
    for (auto c : { Case { "new value", 0.75f, true }, Case { "same value again", 0.75f, false },
                    Case { "another value", 0.25f, true } })
    {
        SCOPED_TRACE (c.what);
        appState.setProperty (StateIds::stateKitChanged, false, nullptr);
        pan->setValueNotifyingHost (c.value);
        publish();
        EXPECT_EQ (kitMarked(), c.marks);
    }

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    pan->setValueNotifyingHost (0.5f);
    publish();
    appState.setProperty (StateIds::stateKitChanged, false, nullptr);
    processor->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FLOAT_EQ (pan->getValue(), 0.25f);
    // The restore's load runs on the engine's hand-over ticks: they go on until it has settled.
    for (int tick = 0; tick < 500 && processor->isRestoreRunning(); ++tick)
    {
        pumpMessages (10);
        clock.ownTimerAfter (SharedTicker::frameMs);
    }
    ASSERT_FALSE (processor->isRestoreRunning());
    publish();
    EXPECT_FALSE (kitMarked());
}
