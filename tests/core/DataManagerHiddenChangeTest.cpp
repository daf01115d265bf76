/*
 * Checks how a flag raised in the app state turns into a small step of the NotifyDAW parameter,
 * which is how the host learns of a change it cannot see. The fixture joins a notifier to a state
 * tree and to the data manager's parameters, while a listener on the processor records what the
 * host is told. Tests raise the flags by hand and call the poll or the nudge directly, so no
 * result waits for a timer.
 */
#include <gtest/gtest.h>

#include "core/DataManager.h"
#include "core/HiddenChangeNotifier.h"
#include "DataManagerTestProcessor.h"

namespace
{
    const juce::Identifier hiddenParamChanged { "stateHiddenParamChanged" };
    const juce::Identifier kitLoading { "stateKitLoading" };
    const juce::Identifier kitSaving { "stateKitSaving" };
    const juce::Identifier kitChanged { "stateKitChanged" };

    // Member order matters: the data manager is built on the processor and the tree, and the
    // notifier on the data manager's parameters. The listener is removed in the destructor body,
    // while both it and the processor still exist.
    struct HiddenChangeTest : public ::testing::Test
    {
        HiddenChangeTest()  { processor.addListener (&host); }
        ~HiddenChangeTest() override { processor.removeListener (&host); }

        DataManagerTestProcessor processor;
        juce::ValueTree appState { "AppState" };
        DataManager dataManager { processor, appState };
        HiddenChangeNotifier notifier { appState, dataManager.apvts };
        TestHostListener host;

        float notifyValue()  { return dataManager.apvts.getParameter ("NotifyDAW")->getValue(); }
        // This also goes through the host notification, so the listener records it like a nudge.
        void setNotifyValue (float v) { dataManager.apvts.getParameter ("NotifyDAW")->setValueNotifyingHost (v); }
        bool isSet (const juce::Identifier& key) { return (bool) appState.getProperty (key, false); }
    };
}

TEST_F (HiddenChangeTest, NoRaisedFlagNoNudge)
{
    notifier.checkForHiddenChange();

    EXPECT_EQ (notifyValue(), 0.0f);
    EXPECT_EQ (host.valueChanges, 0);
    EXPECT_FALSE (isSet (kitChanged));
}

TEST_F (HiddenChangeTest, ARaisedFlagGivesOneNudgeInsideAGesture)
{
    appState.setProperty (hiddenParamChanged, true, nullptr);
    notifier.checkForHiddenChange();

    EXPECT_NEAR (notifyValue(), 0.001f, 1.0e-7f);
    EXPECT_FALSE (isSet (hiddenParamChanged));
    EXPECT_TRUE (isSet (kitChanged));
    EXPECT_EQ (host.valueChanges, 1);
    EXPECT_EQ (host.lastIndex, DataManager::notifyDawIndex);
    EXPECT_EQ (host.gestureBegins, 1);
    EXPECT_EQ (host.gestureEnds, 1);

    // several raises before the next poll still give one nudge
    appState.setProperty (hiddenParamChanged, true, nullptr);
    // Lowering the flag makes the next raise a real property change again. The first poll then
    // clears the flag, so the second finds nothing and the value moves only from 0.001 to 0.002.
    appState.setProperty (hiddenParamChanged, false, nullptr);
    appState.setProperty (hiddenParamChanged, true, nullptr);
    notifier.checkForHiddenChange();
    notifier.checkForHiddenChange();

    EXPECT_NEAR (notifyValue(), 0.002f, 1.0e-7f);
    EXPECT_EQ (host.valueChanges, 2);
}

TEST_F (HiddenChangeTest, FlagsRaisedWhileAKitLoadsOrSavesAreClearedWithoutANudge)
{
    for (auto busyKey : { kitLoading, kitSaving })
    {
        SCOPED_TRACE (busyKey.toString());
        appState.setProperty (busyKey, true, nullptr);
        appState.setProperty (hiddenParamChanged, true, nullptr);

        notifier.checkForHiddenChange();

        // The flag must go even though no nudge follows; left raised, it would cause one at the
        // first poll after the load or save.
        EXPECT_FALSE (isSet (hiddenParamChanged));
        EXPECT_EQ (notifyValue(), 0.0f);
        EXPECT_EQ (host.valueChanges, 0);
        EXPECT_FALSE (isSet (kitChanged));

        appState.setProperty (busyKey, false, nullptr);
    }
}

TEST_F (HiddenChangeTest, TheNudgeWrapsToZeroAtTheTop)
{
    setNotifyValue (1.0f);
    notifier.notifyHostOfHiddenChange();
    EXPECT_EQ (notifyValue(), 0.0f);

    // 0.9995 plus the step of 0.001 would be 1.0005, so the value is held at 1. Only a nudge that
    // starts from 1 wraps to 0.
    setNotifyValue (0.9995f);
    notifier.notifyHostOfHiddenChange();
    EXPECT_EQ (notifyValue(), 1.0f);
    EXPECT_EQ (host.lastValue, 1.0f);   // the host is told the held value, not one past it

    notifier.notifyHostOfHiddenChange();
    EXPECT_EQ (notifyValue(), 0.0f);
}

TEST_F (HiddenChangeTest, ADirectNudgeDuringALoadDoesNotMarkTheKitChanged)
{
    appState.setProperty (kitLoading, true, nullptr);
    // No flag is raised here: a direct call nudges even during a load, and only the kit mark is
    // withheld.
    dataManager.notifyHostOfHiddenChange();

    EXPECT_NEAR (notifyValue(), 0.001f, 1.0e-7f);
    EXPECT_FALSE (isSet (kitChanged));
}

TEST (HiddenChangeNotifier, DoesNothingWithoutANotifyParameter)
{
    DataManagerTestProcessor processor;
    juce::AudioProcessorValueTreeState otherTree (processor, nullptr, "Other",
                                                  { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "Gain", 1 }, "Gain", 0.0f, 1.0f, 0.5f) });
    juce::ValueTree appState ("AppState");
    HiddenChangeNotifier notifier (appState, otherTree);

    appState.setProperty (hiddenParamChanged, true, nullptr);
    notifier.checkForHiddenChange();

    EXPECT_FALSE ((bool) appState.getProperty (hiddenParamChanged));
    EXPECT_FALSE ((bool) appState.getProperty (kitChanged, false));
    EXPECT_FLOAT_EQ (otherTree.getParameter ("Gain")->getValue(), 0.5f);
}
