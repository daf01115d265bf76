// A host restores a state whose kit takes a while to decode while its audio thread keeps
// rendering (real time first, then offline, with a new preparation from the audio thread in
// between, as Ardour does when an export starts): once the load has ended, every loaded pad
// sounds on its note.
#include <atomic>
#include <thread>
#include "pads/PadTestSupport.h"

class LargeKitRestoreTest : public PadRig
{
protected:
    static constexpr int numLoadedPads = 32, numPlayedPads = 8;

    void SetUp() override
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
        PadRig::SetUp();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    }

    // The state of a kit of long samples, one per pad.
    juce::MemoryBlock largeKitState()
    {
        for (int i = 0; i < numLoadedPads; ++i)
        {
            juce::Array<juce::File> files { i < numPlayedPads ? sample ("short" + juce::String (i) + ".wav", 100.0 + 10.0 * i, 9600) : longSample (i) };
            std::vector<std::unique_ptr<LoadedSound>> sounds;
            auto tree = padTreeWithLayers (files, sounds);
            audioStopped();
            EXPECT_TRUE (pad (i).applyLoadedPadTree (tree, false, sounds));
        }
        EXPECT_TRUE (waitFor ([&] { return ! processor->padsManager.isAnyPadBusy(); }, 20000));
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        return state;
    }

    juce::File longSample (int i)
    {
        auto sine = makeSine (100.0 + 10.0 * i, 48000.0, 48000 * 10);
        return writeTestWav (folder.getChildFile ("long" + juce::String (i) + ".wav"), { sine, sine }, 48000.0, 24);
    }

    // As a host without the plug-in's message thread restores a project.
    void restoreOnHostThread (const juce::MemoryBlock& state)
    {
        std::thread ([&] { processor->setStateInformation (state.getData(), (int) state.getSize()); }).join();
    }

    // A fresh instance, as a host makes it when it opens the project.
    void freshInstance()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
        ProcessorFixture::TearDown();
        processor.reset (dynamic_cast<RimbaltoAudioProcessor*> (createPluginFilter()));
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    }
};

// The host's audio thread: blocks of 512 samples under the callback lock, as the wrapper runs
// them, first prepared at the wrapper's defaults. After `offlineAfter` blocks it is released,
// switched to offline and prepared again at the session's rate, and renders blocks twice the
// prepared size. Once `noteToPlay` is set, it plays that note and reports the block's peak.
struct HostAudioThread
{
    HostAudioThread (RimbaltoAudioProcessor& p, int offlineAfterBlocks)
        : processor (p), offlineAfter (offlineAfterBlocks)
    {
        buffer.setSize (processor.getTotalNumOutputChannels(), 2 * blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~HostAudioThread()
    {
        stop.store (true);
        thread.join();
        processor.setPlayHead (nullptr);
    }

    void run()
    {
        // A host that activates before it sets up its rate prepares at the plug-in's defaults first.
        processor.setRateAndBufferSizeDetails (44100.0, 1024);
        processor.prepareToPlay (44100.0, 1024);
        playHead.setTempo (120.0);
        playHead.setPlaying (true);
        processor.setPlayHead (&playHead);
        juce::MidiBuffer midi;
        for (int block = 0; ! stop.load(); ++block)
        {
            if (block == offlineAfter)
            {
                processor.releaseResources();
                processor.setNonRealtime (true);
                processor.setRateAndBufferSizeDetails (48000.0, blockSize);
                processor.prepareToPlay (48000.0, blockSize);
            }

            midi.clear();
            const int note = noteToPlay.exchange (-1);
            if (note >= 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);

            const int hostBlock = processor.isNonRealtime() ? 2 * blockSize : blockSize;
            buffer.setSize (buffer.getNumChannels(), hostBlock, false, false, true);
            buffer.clear();
            {
                const juce::ScopedLock wrapperLock (processor.getCallbackLock());
                if (! processor.isSuspended())
                    processor.processBlock (buffer, midi);
            }
            if (note >= 0)
            {
                lastPeak.store (buffer.getMagnitude (0, 0, hostBlock));
                played.store (true);
            }
            playHead.advance (hostBlock, 48000.0);
            blocks.store (block + 1);
            if (! processor.isNonRealtime())
                std::this_thread::sleep_for (std::chrono::microseconds (10000));
        }
    }

    static constexpr int blockSize = 512;
    RimbaltoAudioProcessor& processor;
    const int offlineAfter;
    juce::AudioBuffer<float> buffer;
    std::atomic<bool> stop { false }, played { false };
    std::atomic<int> noteToPlay { -1 }, blocks { 0 };
    std::atomic<float> lastPeak { 0.0f };
    TestPlayHead playHead;
    std::thread thread;
};

TEST_F (LargeKitRestoreTest, EveryPadSoundsAfterARestoreThatLoadedWhileTheHostRendered)
{
    const auto state = largeKitState();
    juce::Random random (juce::SystemStats::getEnvironmentVariable ("SEED", "20261218").getLargeIntValue());

    for (int iteration = 0; iteration < 20; ++iteration)
    {
        freshInstance();
        const int offlineAfter = random.nextInt (100);
        SCOPED_TRACE ("iteration " + juce::String (iteration) + ", offline after " + juce::String (offlineAfter)
                      );

        const int startAfter = random.nextInt (5);
        const bool stateFirst = random.nextBool();
        if (stateFirst)
            restoreOnHostThread (state);
        HostAudioThread host (*processor, offlineAfter);
        ASSERT_TRUE (waitFor ([&] { return host.blocks.load() > startAfter; }, 5000));
        if (! stateFirst || random.nextBool())
            restoreOnHostThread (state);

        ASSERT_TRUE (waitFor ([&]
        {
            return ! (bool) processor->getAppState()[StateIds::stateKitLoading] && ! processor->isSuspendedForLoad()
                && pad (numLoadedPads - 1).getNumLayers() == 1 && host.blocks.load() > offlineAfter + 2;
        }, 60000));

        for (int i = 0; i < numPlayedPads; ++i)
        {
            host.played.store (false);
            host.noteToPlay.store (pad (i).getMidiNote());
            ASSERT_TRUE (waitFor ([&] { return host.played.load(); }, 5000));
            EXPECT_GT (host.lastPeak.load(), 0.05f)
                << "pad " << i << ": layers " << pad (i).getNumLayers() << ", busy " << pad (i).isBusy (false)
                << ", suspended for load " << processor->isSuspendedForLoad();
        }
    }
}
