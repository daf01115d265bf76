#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/HostEditGate.h"
#include "support/ProcessorFixture.h"

namespace
{
    // Listens to the processor the way a plug-in wrapper does, and notes for every call whether
    // it came on the thread the test drives the host from and whether a kit load was running.
    struct RecordingHost final : public juce::AudioProcessorListener
    {
        struct Call
        {
            int index;
            float value;
            bool onHostThread;
            bool duringKitLoad;
        };

        RecordingHost (RimbaltoAudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~RecordingHost() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            const std::lock_guard<std::mutex> lock (mutex);
            calls.push_back ({ index, value, std::this_thread::get_id() == hostThread,
                               (bool) processor.getAppState().getProperty ("stateKitLoading", false) });
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override {}

        std::vector<Call> takeCalls()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return std::exchange (calls, {});
        }

        RimbaltoAudioProcessor& processor;
        const std::thread::id hostThread = std::this_thread::get_id();
        std::mutex mutex;
        std::vector<Call> calls;
        std::atomic<int> gestures { 0 };
    };

    struct CountingParameterListener final : public juce::AudioProcessorValueTreeState::Listener
    {
        void parameterChanged (const juce::String&, float newValue) override { ++calls; last = newValue; }
        std::atomic<int> calls { 0 };
        std::atomic<float> last { -1.0f };
    };

    class HostEditGateTest : public ProcessorFixture
    {
    protected:
        juce::RangedAudioParameter& parameter (const juce::String& id)
        {
            auto* found = processor->getMainApvts().getParameter (id);
            EXPECT_NE (found, nullptr) << id;
            return *found;
        }

        // A state with every host parameter at a value of its own, as a saved project holds.
        juce::MemoryBlock makeSavedState()
        {
            juce::Random random (29);
            for (auto* p : processor->getParameters())
                p->setValueNotifyingHost (random.nextFloat());
            pumpMessages (300);

            juce::MemoryBlock saved;
            processor->getStateInformation (saved);
            return saved;
        }

        void waitForRestore (RimbaltoAudioProcessor& target)
        {
            for (int i = 0; i < 200 && (target.loadSaveManager.isLoading() || target.loadSaveManager.hasPendingRestore()); ++i)
                pumpMessages (10);
            pumpMessages (400);   // past the poll for hidden changes
        }
    };

    // What a host shows of every parameter (a stored value keeps the parameter's own precision).
    std::vector<juce::String> valuesOf (juce::AudioProcessor& p)
    {
        std::vector<juce::String> values;
        for (auto* parameter : p.getParameters())
            values.push_back (parameter->getCurrentValueAsText());
        return values;
    }
}

TEST_F (HostEditGateTest, AnEditOnTheHostsThreadReachesTheHostInsideItsGesture)
{
    RecordingHost host (*processor);
    auto& volume = parameter ("GlobalVolume");

    beginEngineGesture (volume);
    setEngineParameter (volume, 0.25f);
    endEngineGesture (volume);

    const auto calls = host.takeCalls();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].index, volume.getParameterIndex());
    EXPECT_FLOAT_EQ (calls[0].value, 0.25f);
    EXPECT_TRUE (calls[0].onHostThread);
    EXPECT_EQ (host.gestures.load(), 1);
    EXPECT_FLOAT_EQ (volume.getValue(), 0.25f);
}

// Off the host's thread (a loader thread, or the plug-in's own message thread that JUCE runs on
// Linux until the host drives it) the value is set and the instrument's own listeners hear of
// it, but the host is never called.
TEST_F (HostEditGateTest, ASetOffTheHostsThreadChangesTheValueWithoutCallingTheHost)
{
    RecordingHost host (*processor);
    CountingParameterListener engineListener;
    processor->getMainApvts().addParameterListener ("GlobalVolume", &engineListener);
    auto& volume = parameter ("GlobalVolume");
    auto* rawVolume = processor->getMainApvts().getRawParameterValue ("GlobalVolume");

    struct Case { const char* name; bool becomesMessageThread; float value; };
    for (auto c : { Case { "loader thread", false, 0.3f }, Case { "plug-in message thread", true, 0.7f } })
    {
        SCOPED_TRACE (c.name);
        const int listenerCallsBefore = engineListener.calls.load();

        // One of the instrument's own threads (a JUCE thread, as its loaders are), joined before
        // anything is checked: the edit has ended, and the message thread is taken back.
        struct EditThread final : public juce::Thread
        {
            explicit EditThread (std::function<void()> edit) : juce::Thread ("edit"), body (std::move (edit)) {}
            void run() override { body(); }
            std::function<void()> body;
        };
        EditThread other ([&]
        {
            if (c.becomesMessageThread)
                juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
            beginEngineGesture (volume);
            setEngineParameter (volume, c.value);
            endEngineGesture (volume);
        });
        ASSERT_TRUE (other.startThread());
        ASSERT_TRUE (other.waitForThreadToExit (10000));
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

        EXPECT_FLOAT_EQ (volume.getValue(), c.value);
        EXPECT_FLOAT_EQ (rawVolume->load(), volume.convertFrom0to1 (c.value));
        EXPECT_EQ (engineListener.calls.load(), listenerCallsBefore + 1);
        EXPECT_TRUE (host.takeCalls().empty());
        EXPECT_EQ (host.gestures.load(), 0);
    }

    processor->getMainApvts().removeParameterListener ("GlobalVolume", &engineListener);
}

// A host restores a project from its own thread or from the message thread: nothing the
// restore sets, nor the kit load it starts, calls the host back, and what the host reads back
// (the values, and the state it saves again) is the restored state.
TEST_F (HostEditGateTest, ARestoreNeverCallsTheHostAndReadsBackTheRestoredValues)
{
    const auto saved = makeSavedState();
    const auto expected = valuesOf (*processor);

    for (bool fromHostThread : { false, true })
    {
        SCOPED_TRACE (fromHostThread ? "restored on a host thread" : "restored on the message thread");
        juce::AudioProcessor* createPluginFilter();
        std::unique_ptr<RimbaltoAudioProcessor> fresh (dynamic_cast<RimbaltoAudioProcessor*> (createPluginFilter()));
        ASSERT_NE (fresh, nullptr);
        RecordingHost host (*fresh);

        if (fromHostThread)
        {
            std::vector<juce::String> readBackOnHostThread;
            std::thread hostThread ([&]
            {
                fresh->setStateInformation (saved.getData(), (int) saved.getSize());
                readBackOnHostThread = valuesOf (*fresh);
            });
            hostThread.join();
            EXPECT_EQ (readBackOnHostThread, expected);   // set before setStateInformation returned
        }
        else
        {
            fresh->setStateInformation (saved.getData(), (int) saved.getSize());
            EXPECT_EQ (valuesOf (*fresh), expected);
        }

        waitForRestore (*fresh);

        EXPECT_EQ (valuesOf (*fresh), expected);
        const auto calls = host.takeCalls();
        EXPECT_TRUE (calls.empty()) << calls.size() << " host calls, the first for parameter " << calls.front().index;
        EXPECT_EQ (host.gestures.load(), 0);

        juce::MemoryBlock again;
        fresh->getStateInformation (again);
        EXPECT_TRUE (again == saved);
    }
}

// A kit load the user asks for (here a new kit) sets its parameters without calling the host
// while it runs; once it has ended, the host hears every changed value on its own thread, so
// that it takes the load as one edit of its project and shows the values the load left.
TEST_F (HostEditGateTest, AUserKitLoadTellsTheHostOnceItHasEndedOnTheHostsThread)
{
    makeSavedState();
    RecordingHost host (*processor);

    processor->loadSaveManager.newKit();
    pumpMessages (50);

    const auto calls = host.takeCalls();
    ASSERT_FALSE (calls.empty());
    std::set<int> told;
    for (const auto& call : calls)
    {
        EXPECT_TRUE (told.insert (call.index).second) << "told twice: " << call.index;
        EXPECT_TRUE (call.onHostThread) << call.index;
        EXPECT_FALSE (call.duringKitLoad) << call.index;
        EXPECT_FLOAT_EQ (call.value, processor->getParameters()[call.index]->getValue()) << call.index;
    }

    // The new kit's values are the defaults, and the host was told about those it changed.
    auto& volume = parameter ("VolumeBus1");
    EXPECT_FLOAT_EQ (volume.getValue(), volume.getDefaultValue());
    EXPECT_TRUE (std::any_of (calls.begin(), calls.end(), [&] (const auto& c) { return c.index == volume.getParameterIndex(); }));
}

// A load may set one parameter several times (a reset, then the kit's value): the host hears of
// each changed parameter once, with the last value, in the order they were first changed.
TEST_F (HostEditGateTest, ALoadThatSetsAParameterTwiceTellsTheHostItsLastValueOnce)
{
    RecordingHost host (*processor);
    auto& volume = parameter ("GlobalVolume");
    auto& pan = parameter ("Pan1");

    processor->beginKitLoad (false);
    setEngineParameter (volume, 0.25f);
    setEngineParameter (pan, 0.75f);
    setEngineParameter (volume, 0.5f);
    EXPECT_TRUE (host.takeCalls().empty());
    processor->endKitLoad();

    const auto calls = host.takeCalls();
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0].index, volume.getParameterIndex());
    EXPECT_FLOAT_EQ (calls[0].value, 0.5f);
    EXPECT_EQ (calls[1].index, pan.getParameterIndex());
    EXPECT_FLOAT_EQ (calls[1].value, 0.75f);
}
