// A host restores a state whose kit takes a while to decode while its audio thread keeps
// rendering (real time first, then offline, with a new preparation from the audio thread in
// between, as Ardour does when an export starts): once the load has ended, every loaded pad
// sounds on its note.
#include <atomic>
#include <thread>
#include "pads/PadTestSupport.h"

// How long a restore may take to settle. Under ThreadSanitizer an iteration's load takes 1.5 to
// 3.5 s on an idle machine and up to 13 s with three times as many busy threads as cores; the
// sanitizer builds get more room still, and a wait that runs out says what it still waited for.
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
constexpr int restoreSettleMs = 180000;
#else
constexpr int restoreSettleMs = 60000;
#endif
// The host's first blocks: an offline one waits for a restore still loading, up to the
// processor's own bound of 10 s.
constexpr int firstBlocksMs = 30000;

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

    // Where the thread is, for the report of a wait that ran out.
    enum Stage { starting, preparing, rendering, betweenBlocks, stopped };
    static const char* stageName (int s)
    {
        const char* names[] { "starting", "preparing", "inside processBlock", "between blocks", "stopped" };
        return juce::isPositiveAndBelow (s, 5) ? names[s] : "?";
    }

    void run()
    {
        // A host that activates before it sets up its rate prepares at the plug-in's defaults first.
        stage.store (preparing);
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
                stage.store (preparing);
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
            stage.store (rendering);
            {
                const juce::ScopedLock wrapperLock (processor.getCallbackLock());
                if (! processor.isSuspended())
                    processor.processBlock (buffer, midi);
            }
            stage.store (betweenBlocks);
            if (note >= 0)
            {
                lastPeak.store (buffer.getMagnitude (0, 0, hostBlock));
                played.store (true);
            }
            playHead.advance (hostBlock, 48000.0);
            blocks.store (block + 1);
            lastBlockMs.store (juce::Time::getMillisecondCounter());
            if (! processor.isNonRealtime())
                std::this_thread::sleep_for (std::chrono::microseconds (10000));
        }
        stage.store (stopped);
    }

    static constexpr int blockSize = 512;
    RimbaltoAudioProcessor& processor;
    const int offlineAfter;
    juce::AudioBuffer<float> buffer;
    std::atomic<bool> stop { false }, played { false };
    std::atomic<int> noteToPlay { -1 }, blocks { 0 }, stage { starting };
    std::atomic<juce::uint32> lastBlockMs { juce::Time::getMillisecondCounter() };
    std::atomic<float> lastPeak { 0.0f };
    TestPlayHead playHead;
    std::thread thread;
};

// What a restore that has not settled is still waiting for: each condition the test waits for,
// the load's phase and the decoder's progress, and whether the host still renders (a stall
// stands still in these; a slow machine moves on).
static juce::String describeRestore (RimbaltoAudioProcessor& processor, const HostAudioThread& host, int blocksWanted,
                                     int numPads, juce::uint32 waitedMs)
{
    auto& loads = processor.loadSaveManager;
    juce::String text;
    text << "after " << (int) waitedMs << " ms: restore running " << (int) processor.isRestoreRunning()
         << ", kit loading " << (int) (bool) processor.getAppState()[StateIds::stateKitLoading]
         << ", suspended for load " << (int) processor.isSuspendedForLoad()
         << ", last pad's layers " << processor.padsManager.getPad (numPads - 1)->getNumLayers()
         << ", host blocks " << host.blocks.load() << " (waiting for more than " << blocksWanted << ")";

    juce::StringArray padsWithout, busyPads;
    for (int i = 0; i < numPads; ++i)
    {
        auto* pad = processor.padsManager.getPad (i);
        if (pad->getNumLayers() != 1)
            padsWithout.add (juce::String (i) + ":" + juce::String (pad->getNumLayers()));
        if (pad->isBusy (false))
            busyPads.add (juce::String (i));
    }
    text << "\npads without their one layer [" << padsWithout.joinIntoString (" ") << "], busy pads ["
         << busyPads.joinIntoString (" ") << "], awaiting preparation " << (int) processor.padsManager.isAwaitingPreparation();

    const char* phases[] { "idle", "started", "missing samples listed", "searching", "decoding", "applying" };
    const int phase = loads.getLoadingPhase();
    text << "\nload phase " << (juce::isPositiveAndBelow (phase, 6) ? phases[phase] : "?") << ", restoring " << (int) loads.isRestoringState()
         << ", restore pending " << (int) loads.hasPendingRestore();
    if (auto* loader = loads.getKitLoader())
        text << ", decoder started " << (int) loader->hasStarted() << ", running " << (int) loader->isDecoding()
             << ", finished " << (int) loader->hasFinished() << ", layers decoded " << loader->getLayersDecoded()
             << " of " << loader->getLayersQueued();
    else
        text << ", no decoder";

    text << "\nhost thread " << HostAudioThread::stageName (host.stage.load()) << ", "
         << (processor.isNonRealtime() ? "offline" : "real time") << ", last block "
         << (int) (juce::Time::getMillisecondCounter() - host.lastBlockMs.load()) << " ms ago";
    return text;
}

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
        int restores = 0;
        if (stateFirst)
        {
            restoreOnHostThread (state);
            ++restores;
        }
        HostAudioThread host (*processor, offlineAfter);
        auto waitStart = juce::Time::getMillisecondCounter();
        ASSERT_TRUE (waitFor ([&] { return host.blocks.load() > startAfter; }, firstBlocksMs))
            << restores << " restore(s), " << describeRestore (*processor, host, startAfter, numLoadedPads, juce::Time::getMillisecondCounter() - waitStart);
        if (! stateFirst || random.nextBool())
        {
            restoreOnHostThread (state);
            ++restores;
        }

        waitStart = juce::Time::getMillisecondCounter();
        ASSERT_TRUE (waitFor ([&]
        {
            // A restore handed over from the host's thread begins on the message thread later:
            // until then nothing is loading, yet the host's offline blocks wait for its load.
            return ! processor->isRestoreRunning()
                && ! (bool) processor->getAppState()[StateIds::stateKitLoading] && ! processor->isSuspendedForLoad()
                && pad (numLoadedPads - 1).getNumLayers() == 1 && host.blocks.load() > offlineAfter + 2;
        }, restoreSettleMs))
            << restores << " restore(s), " << describeRestore (*processor, host, offlineAfter + 2, numLoadedPads, juce::Time::getMillisecondCounter() - waitStart);

        for (int i = 0; i < numPlayedPads; ++i)
        {
            host.played.store (false);
            host.noteToPlay.store (pad (i).getMidiNote());
            waitStart = juce::Time::getMillisecondCounter();
            ASSERT_TRUE (waitFor ([&] { return host.played.load(); }, 5000))
                << "pad " << i << "'s note: " << describeRestore (*processor, host, host.blocks.load(), numLoadedPads,
                                                                   juce::Time::getMillisecondCounter() - waitStart);
            EXPECT_GT (host.lastPeak.load(), 0.05f)
                << "pad " << i << ": layers " << pad (i).getNumLayers() << ", busy " << pad (i).isBusy (false)
                << ", suspended for load " << processor->isSuspendedForLoad();
        }
    }
}
