// A host that prepares the instrument from a thread of its own (Ardour does it from its audio
// thread as an export starts) gets the call back while the plug-in's message thread is held
// elsewhere, and the instrument then plays the note of the host's next blocks: before the message
// thread has run, with the engine's last preparation (silent if it never had one), and after it,
// with the new one.
#include <atomic>
#include <thread>
#include "pads/PadTestSupport.h"

namespace
{
    struct PrepareCase
    {
        const char* name;
        bool preparedBefore;   // prepared on the message thread before the host's preparation
    };

    void PrintTo (const PrepareCase& c, std::ostream* os) { *os << c.name; }

    const PrepareCase prepareCases[] = { { "after a preparation on the message thread", true },
                                         { "as the instance's first preparation", false } };
}

class HostThreadPrepareTest : public PadRig, public ::testing::WithParamInterface<PrepareCase>
{
protected:
    static constexpr int hostBlockSize = 1024;   // twice what the message thread prepared for

    // As the host's audio thread renders: a block of the host's size under the callback lock,
    // a note at its start. Returns the block's peak on the main output, or -1 if a sample is not
    // a finite number.
    float hostBlockWithANote()
    {
        juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), hostBlockSize);
        buffer.clear();
        juce::MidiBuffer notes;
        notes.addEvent (juce::MidiMessage::noteOn (1, pad (0).getMidiNote(), (juce::uint8) 127), 0);
        {
            const juce::ScopedLock wrapperLock (processor->getCallbackLock());
            processor->processBlock (buffer, notes);
        }
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < hostBlockSize; ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return -1.0f;
        return buffer.getMagnitude (0, 0, hostBlockSize);
    }
};

TEST_P (HostThreadPrepareTest, AHostThreadPreparesWhileTheMessageThreadIsHeldAndThenPlays)
{
    if (! GetParam().preparedBefore)
        processor.reset (dynamic_cast<RimbaltoAudioProcessor*> (createPluginFilter()));
    dropFiles (0, { sample ("kick.wav", 100.0, 960) });   // over within one host block
    ASSERT_EQ (pad (0).getNumLayers(), 1);

    // The message thread waits on this latch, which only the host's thread releases, once its
    // preparation has returned: a preparation that waits for the message thread never returns,
    // and the generous watchdog fails the test (then lets the message thread run to end it).
    juce::WaitableEvent prepared;
    std::atomic<float> peakBefore { -2.0f };
    std::thread host ([&]
    {
        processor->setRateAndBufferSizeDetails (48000.0, hostBlockSize);
        processor->prepareToPlay (48000.0, hostBlockSize);
        prepared.signal();
        peakBefore.store (hostBlockWithANote());
    });

    const bool returned = prepared.wait (20000);
    EXPECT_TRUE (returned) << "the host's preparation waited for the message thread";
    if (! returned)
        waitFor ([&] { return prepared.wait (0); }, 60000);
    host.join();

    // Before the message thread ran: the note plays with the engine's last preparation (in
    // blocks of the size it was prepared for), or nothing plays in an engine never prepared.
    if (GetParam().preparedBefore)
        EXPECT_GT (peakBefore.load(), 0.2f);
    else
        EXPECT_EQ (peakBefore.load(), 0.0f);

    // Once the message thread has run, the engine is prepared for the host's blocks.
    pumpMessages (50);
    float peakAfter = -2.0f;
    std::thread ([&]
    {
        hostBlockWithANote();   // the note before still sounds: this one retriggers it
        peakAfter = hostBlockWithANote();
    }).join();
    EXPECT_GT (peakAfter, 0.2f);
    if (GetParam().preparedBefore)
        EXPECT_NEAR (peakAfter, peakBefore.load(), 0.05f);
}

INSTANTIATE_TEST_SUITE_P (Preparations, HostThreadPrepareTest, ::testing::ValuesIn (prepareCases),
                          [] (const auto& info)
                          {
                              return juce::String (info.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString();
                          });
