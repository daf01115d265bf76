// A new instance is no edit of the project: building it (default trigger map, pattern rows,
// parameters) must not nudge the host, which would mark a project as modified just for
// holding the instrument and would run the nudge while the host is still wiring its
// controller up. A host thread that asks a new instance for its state gets all of it at once.
#include <thread>
#include "support/ProcessorFixture.h"
#include "core/StateIds.h"

namespace
{
    struct HostSide final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override  { changed.add (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { gestures.add (index); }

        juce::Array<int> changed, gestures;
    };
}

class FreshProcessorTest : public ProcessorFixture {};

TEST_F (FreshProcessorTest, ANewInstanceDoesNotNudgeTheHost)
{
    HostSide host;
    processor->addListener (&host);

    auto* notify = processor->getMainApvts().getParameter ("NotifyDAW");
    ASSERT_NE (notify, nullptr);
    const float notifyBefore = notify->getValue();

    pumpMessages (600);   // past the 250 ms poll for hidden changes
    processor->removeListener (&host);

    EXPECT_TRUE (host.gestures.isEmpty());
    EXPECT_TRUE (host.changed.isEmpty());
    EXPECT_EQ (notify->getValue(), notifyBefore);
    EXPECT_FALSE ((bool) processor->getAppState().getProperty (StateIds::stateKitChanged, false));
}

TEST_F (FreshProcessorTest, AnEditAfterwardsStillNudgesTheHost)
{
    HostSide host;
    pumpMessages (300);
    processor->addListener (&host);

    auto* notify = processor->getMainApvts().getParameter ("NotifyDAW");
    ASSERT_NE (notify, nullptr);
    const float notifyBefore = notify->getValue();

    processor->getAppState().setProperty (StateIds::stateHiddenParamChanged, true, nullptr);
    // The next poll nudges: however late it comes on a busy machine.
    for (int waited = 0; waited < 15000 && host.gestures.isEmpty(); waited += 10)
        pumpMessages (10);
    processor->removeListener (&host);

    EXPECT_FALSE (host.gestures.isEmpty());
    EXPECT_NE (notify->getValue(), notifyBefore);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

TEST_F (FreshProcessorTest, AHostThreadGetsTheWholeStateOfEachNewInstanceAtOnce)
{
    // Instances made while another one has an edited parameter still start at the defaults.
    setParameter ("Volume3", -6.0f);

    for (int instance = 0; instance < 2; ++instance)
    {
        SCOPED_TRACE (instance);
        std::unique_ptr<RimbaltoAudioProcessor> fresh (dynamic_cast<RimbaltoAudioProcessor*> (createPluginFilter()));
        ASSERT_NE (fresh, nullptr);

        juce::MemoryBlock fromHost, fromMessageThread;
        std::thread host ([&] { fresh->getStateInformation (fromHost); });
        host.join();
        fresh->getStateInformation (fromMessageThread);

        ASSERT_GT (fromHost.getSize(), 0u);
        EXPECT_EQ (fromHost, fromMessageThread);

        const auto state = juce::ValueTree::readFromData (fromHost.getData(), fromHost.getSize());
        const auto parameters = state.getChildWithName (StateIds::MainApvts);
        EXPECT_EQ (parameters.getNumChildren(), fresh->getParameters().size());
        EXPECT_EQ ((float) parameters.getChildWithProperty ("id", "Volume3")["value"], 0.0f);

        fresh.reset();
        pumpMessages (10);
    }
}
