// A host that prepares the instrument from a thread of its own (Ardour does it from its real-time
// thread as it sets the plug-in active or changes its buses) gets the call back while the
// plug-in's message thread is held elsewhere, and the blocks it renders next, still before the
// message thread has run, sound exactly as after a preparation on the message thread: at the new
// rate and block size, through a pad's layer, its equaliser and a bus's compressor, also as the
// instance's first preparation. Once the message thread has run, they still do.
#include <atomic>
#include <thread>
#include "pads/PadTestSupport.h"

namespace
{
    struct PrepareCase
    {
        const char* name;
        bool preparedBefore;   // prepared on the message thread (48 kHz, 512) before the host's preparation
        double sampleRate;
        int blockSize;
    };

    void PrintTo (const PrepareCase& c, std::ostream* os) { *os << c.name; }

    const PrepareCase prepareCases[] = { { "AtANewRateAndALargerBlock", true, 44100.0, 1024 },
                                         { "AtANewRateAndASmallerBlock", true, 96000.0, 128 },
                                         { "AsTheInstancesFirstPreparation", false, 44100.0, 1024 } };

    constexpr int numBlocksPerNote = 12;
}

class HostThreadPrepareTest : public PadRig, public ::testing::WithParamInterface<PrepareCase>
{
protected:
    // Pad 0 plays a sample through a band of its equaliser into bus 1, whose compressor is on.
    void setUpKit()
    {
        dropFiles (0, { sample ("kick.wav", 100.0, 9600) });
        ASSERT_EQ (pad (0).getNumLayers(), 1);
        pad (0).getPadTree().setProperty (StateIds::Output, 1, nullptr);
        auto& equaliser = pad (0).getEqualiser();
        for (auto [key, value] : { std::pair<const char*, float> { ParamKeys::EqActive, 1.0f },
                                   { ParamKeys::EqFreq, 200.0f }, { ParamKeys::EqGain, 3.981f } })
        {
            auto* parameter = equaliser.getBandParameter (juce::String (key) + "1");
            ASSERT_NE (parameter, nullptr) << key;
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
        setParameter ("CompIsOnBus1", 1.0f);
        setParameter ("CompThresholdBus1", -30.0f);
        pumpMessages (20);
    }

    // As the host's audio thread renders: blocks of the host's size under the callback lock, a
    // note at the start of the first. Returns the main output's left channel.
    std::vector<float> renderNote (int hostBlockSize)
    {
        std::vector<float> rendered;
        juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), hostBlockSize);
        for (int b = 0; b < numBlocksPerNote; ++b)
        {
            buffer.clear();
            juce::MidiBuffer notes;
            if (b == 0)
                notes.addEvent (juce::MidiMessage::noteOn (1, pad (0).getMidiNote(), (juce::uint8) 127), 0);
            {
                const juce::ScopedLock wrapperLock (processor->getCallbackLock());
                processor->processBlock (buffer, notes);
            }
            rendered.insert (rendered.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + hostBlockSize);
        }
        return rendered;
    }

    static float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
    {
        if (a.size() != b.size())
            return 1.0e9f;
        float worst = 0.0f;
        for (size_t i = 0; i < a.size(); ++i)
            worst = juce::jmax (worst, std::abs (a[i] - b[i]));
        return worst;
    }
};

TEST_P (HostThreadPrepareTest, AHostThreadPreparesWhileTheMessageThreadIsHeldAndTheNextBlocksPlayAsAfterAMessageThreadPreparation)
{
    const auto& c = GetParam();

    // What the same instrument plays once the message thread prepared it: two notes, the
    // message thread run between.
    processor.reset (dynamic_cast<RimbaltoAudioProcessor*> (createPluginFilter()));
    if (c.preparedBefore)
        prepare (48000.0, 512);
    setUpKit();
    prepare (c.sampleRate, c.blockSize);
    pumpMessages (50);
    const auto expectedFirst = renderNote (c.blockSize);
    pumpMessages (50);
    const auto expectedSecond = renderNote (c.blockSize);
    ASSERT_GT (*std::max_element (expectedFirst.begin(), expectedFirst.end()), 0.2f);
    processor->releaseResources();

    processor.reset (dynamic_cast<RimbaltoAudioProcessor*> (createPluginFilter()));
    if (c.preparedBefore)
        prepare (48000.0, 512);
    setUpKit();

    // The message thread waits on this latch, which only the host's thread releases once its
    // preparation has returned and its blocks are rendered: a preparation that waits for the
    // message thread never returns, and the generous watchdog fails the test (then lets the
    // message thread run to end it).
    juce::WaitableEvent rendered;
    std::vector<float> first;
    std::thread host ([&]
    {
        processor->setRateAndBufferSizeDetails (c.sampleRate, c.blockSize);
        processor->prepareToPlay (c.sampleRate, c.blockSize);
        first = renderNote (c.blockSize);
        rendered.signal();
    });

    const bool returned = rendered.wait (20000);
    EXPECT_TRUE (returned) << "the host's preparation waited for the message thread";
    if (! returned)
        waitFor ([&] { return rendered.wait (0); }, 60000);
    host.join();

    EXPECT_LT (largestDifference (first, expectedFirst), 1.0e-5f) << "before the message thread ran";

    pumpMessages (50);
    std::vector<float> second;
    std::thread ([&] { second = renderNote (c.blockSize); }).join();
    EXPECT_LT (largestDifference (second, expectedSecond), 1.0e-5f) << "after the message thread ran";
}

// A pad that the message thread holds right then (here its layer's synthesiser) is left to the
// message thread: silent meanwhile, also once the message thread has let the synthesiser go but
// not yet run (never played with the old preparation), and prepared for the host's figures once
// the message thread runs.
TEST_F (HostThreadPrepareTest, APadTheMessageThreadHoldsIsSilentUntilTheMessageThreadHasPreparedIt)
{
    setUpKit();
    auto& layer = *pad (0).getLayer (0);

    juce::WaitableEvent prepared;
    bool awaitedWhileHeld = false;
    {
        const juce::ScopedLock messageThreadHolds (layer.getSynth().getSynthLock());
        std::thread host ([&]
        {
            processor->setRateAndBufferSizeDetails (44100.0, 1024);
            processor->prepareToPlay (44100.0, 1024);
            awaitedWhileHeld = pad (0).isAwaitingPreparation();
            prepared.signal();
        });
        EXPECT_TRUE (prepared.wait (20000)) << "the host's preparation waited for the message thread";
        host.join();
    }
    EXPECT_TRUE (awaitedWhileHeld);

    // The synthesiser is free again, but no message has run: the pad still waits.
    ASSERT_TRUE (pad (0).isAwaitingPreparation());
    float peakBeforeTheMessageThreadRan = -1.0f;
    std::thread ([&]
    {
        peakBeforeTheMessageThreadRan = 0.0f;
        for (auto sample : renderNote (1024))
            peakBeforeTheMessageThreadRan = std::isfinite (sample) ? juce::jmax (peakBeforeTheMessageThreadRan, std::abs (sample)) : 1.0e9f;
    }).join();
    EXPECT_EQ (peakBeforeTheMessageThreadRan, 0.0f);

    ASSERT_TRUE (waitFor ([&] { return ! pad (0).isAwaitingPreparation(); }));
    EXPECT_TRUE (layer.isPreparedFor (44100.0, 1024));
    std::vector<float> after;
    std::thread ([&] { after = renderNote (1024); }).join();
    EXPECT_GT (*std::max_element (after.begin(), after.end()), 0.2f);
}

INSTANTIATE_TEST_SUITE_P (Preparations, HostThreadPrepareTest, ::testing::ValuesIn (prepareCases),
                          [] (const auto& info) { return std::string (info.param.name); });
