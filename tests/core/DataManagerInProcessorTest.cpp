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

TEST_F (DataManagerInProcessorTest, HiddenChangesReachTheHostOncePerPoll)
{
    auto& appState = processor->getAppState();
    pumpMessages (300);   // let anything the construction raised settle first

    const auto before = notifyValue();
    appState.setProperty (StateIds::stateKitChanged, false, nullptr);

    for (int i = 0; i < 3; ++i)
        appState.setProperty (StateIds::stateHiddenParamChanged, true, nullptr);

    pumpMessages (400);

    EXPECT_NEAR (notifyValue(), before + 0.001f, 1.0e-6f);
    EXPECT_FALSE ((bool) appState.getProperty (StateIds::stateHiddenParamChanged));
    EXPECT_TRUE ((bool) appState.getProperty (StateIds::stateKitChanged));
}
