#include <gtest/gtest.h>
#include "gui/browser/PreviewPlayer.h"
#include "support/ProcessorFixture.h"
#include "support/RealtimeGuard.h"

#include <future>
#include <pthread.h>
#include <sys/stat.h>
#include <sched.h>
#include <thread>

// The player's test seam, kept out of its public face.
struct PreviewPlayerTestSeam
{
    static std::function<void()>& afterVoicePickedUp (PreviewPlayer& player) { return player.afterVoicePickedUp; }
};

namespace
{
    class PreviewPlayerTest : public ProcessorFixture
    {
    protected:
        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("preview", "", false) };
        void SetUp() override
        {
            ProcessorFixture::SetUp();
            folder.createDirectory();
            // The preferences file outlives a test: every test says where previews go.
            processor->getPrefTree().setProperty (StateIds::BrowserOutput, 0, nullptr);
            processor->readPreviewOutputBus();
        }
        void TearDown() override { folder.deleteRecursively(); ProcessorFixture::TearDown(); }

        // Renders blocks until the player has published its voice (the read-ahead thread
        // fills the first chunk), up to 2 s.
        void waitUntilPlaying (PreviewPlayer& player)
        {
            for (int i = 0; i < 400 && ! player.isPlaying(); ++i)
                juce::Thread::sleep (5);
        }
        juce::AudioBuffer<float>& pacedBlock (int n) { juce::Thread::sleep (4); return runBlock (n); }
        float peakOf (const juce::AudioBuffer<float>& b, int channel) { return b.getMagnitude (channel, 0, b.getNumSamples()); }
    };
}

TEST_F (PreviewPlayerTest, PlaysASelectedSineAtTheChosenVolumeOnTheChosenBusForItsLength)
{
  for (int bus : { 0, 2 })
  {
    SCOPED_TRACE (bus);
    auto* busObject = processor->getBus (false, bus);
    ASSERT_NE (busObject, nullptr);
    if (! busObject->isEnabled())
        ASSERT_TRUE (busObject->enable (true));
    prepare (44100.0, 512);
    processor->getPrefTree().setProperty (StateIds::BrowserOutput, bus, nullptr);
    processor->readPreviewOutputBus();
    const int channel = processor->getChannelIndexInProcessBlockBuffer (false, bus, 0);
    auto sine = writeTestWav (folder.getChildFile ("sine.wav"), { makeSine (441.0, 44100.0, 44100 / 2) });

    PreviewPlayer player (processor->formatManager);
    processor->setPreviewSource (&player);
    player.setGain (0.7f);
    ASSERT_TRUE (player.play (sine));
    waitUntilPlaying (player);
    ASSERT_TRUE (player.isPlaying());

    int soundingBlocks = 0;
    float peak = 0.0f;
    {
        RealtimeGuard guard;
        for (int block = 0; block < 60; ++block)
        {
            juce::Thread::sleep (4);   // paced like a device, so the read-ahead keeps up
        auto& out = runBlock (512);
            if (out.getMagnitude (channel, 0, 512) > 0.01f)
                ++soundingBlocks;
            if (block > 2 && block < 40)
                peak = juce::jmax (peak, out.getMagnitude (channel, 0, 512), out.getMagnitude (channel + 1, 0, 512));
            if (bus != 0)
                EXPECT_LT (peakOf (out, 0), 1.0e-6f);   // nothing on the main outputs
        }
        EXPECT_EQ (guard.allocations(), 0);
    }
    EXPECT_NEAR (peak, 0.7f * 0.5f, 0.02f);
    // 0.5 s at 512 samples a block is 43.07 blocks.
    EXPECT_NEAR (soundingBlocks, 44, 1);
    EXPECT_FALSE (player.isPlaying());
    processor->clearPreviewSource();
  }
}

// Loud material (about -5 dBFS) steps by up to half full scale where it is cut: a new file
// and a stop fade the old one out, so nothing in the output steps further than the material
// itself does from one sample to the next, and the new file still starts from its start.
TEST_F (PreviewPlayerTest, ANewSelectionFadesTheLastOneOutAndStartsCleanlyAndAStopFadesOut)
{
    prepare (48000.0, 256);
    const auto firstSine = makeSine (300.0, 44100.0, 44100, juce::Decibels::decibelsToGain (-5.0f));
    const auto secondSine = makeSine (500.0, 44100.0, 44100, 0.25f);
    auto first = writeTestWav (folder.getChildFile ("a.wav"), { firstSine });
    auto second = writeTestWav (folder.getChildFile ("b.wav"), { secondSine });
    float ownStep = 0.0f;   // each file starts from silence, so its first sample is a step too
    for (const auto* sine : { &firstSine, &secondSine })
        for (size_t i = 0; i < sine->size(); ++i)
            ownStep = juce::jmax (ownStep, std::abs ((*sine)[i] - (i > 0 ? (*sine)[i - 1] : 0.0f)));

    PreviewPlayer player (processor->formatManager);
    processor->setPreviewSource (&player);
    player.setGain (1.0f);
    std::vector<float> heard[2];
    auto listen = [&] (juce::AudioBuffer<float>& out) -> juce::AudioBuffer<float>&
    {
        for (int ch = 0; ch < 2; ++ch)
            heard[ch].insert (heard[ch].end(), out.getReadPointer (ch), out.getReadPointer (ch) + out.getNumSamples());
        return out;
    };
    auto renderGuarded = [&] (const char* what) -> juce::AudioBuffer<float>&
    {
        RealtimeGuard guard;
        auto& out = runBlock (256);
        EXPECT_EQ (guard.allocations(), 0) << what;
        return out;
    };
    auto expectNoStep = [&] (const char* around)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            float largest = 0.0f;
            size_t where = 0;
            for (size_t i = 1; i < heard[ch].size(); ++i)
                if (std::abs (heard[ch][i] - heard[ch][i - 1]) > largest)
                    largest = std::abs (heard[ch][i] - heard[ch][i - 1]), where = i;
            EXPECT_LE (largest, ownStep + 1.0e-3f) << around << ", channel " << ch << ": a step from "
                << heard[ch][where - 1] << " to " << heard[ch][where] << " at sample " << where << " of " << heard[ch].size();
            heard[ch].clear();
        }
    };

    ASSERT_TRUE (player.play (first));
    waitUntilPlaying (player);
    for (int i = 0; i < 11; ++i)   // ends near a crest of the sine, where a cut steps the most
        listen (pacedBlock (256));

    const auto before = player.getGeneration();
    ASSERT_TRUE (player.play (second));
    EXPECT_GT (player.getGeneration(), before);
    waitUntilPlaying (player);
    ASSERT_TRUE (player.isPlaying());
    // The first file fades out, then the second starts from its start (a sine from 0, peak
    // 0.25), every block sounding.
    const int fade = PreviewPlayer::fadeSamples (48000.0);
    ASSERT_LT (fade, 256);
    juce::Thread::sleep (4);
    auto& out = listen (renderGuarded ("the fade into the new file"));
    EXPECT_GT (out.getMagnitude (0, 0, fade), 0.3f) << "the first file fades out first";
    EXPECT_NEAR (out.getSample (0, fade), 0.0f, 0.01f) << "then the second starts from its start";
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR (peakOf (listen (pacedBlock (256)), 0), 0.25f, 0.02f);
    expectNoStep ("around the new file");

    listen (pacedBlock (256));
    player.stop();
    EXPECT_FALSE (player.isPlaying());
    auto& faded = listen (renderGuarded ("the fade after the stop"));
    EXPECT_GT (faded.getMagnitude (0, 0, fade), 0.0f) << "the stop fades out";
    EXPECT_LT (faded.getMagnitude (0, fade, 256 - fade), 1.0e-6f) << "silent once the fade ended";
    EXPECT_LT (peakOf (listen (runBlock (256)), 0), 1.0e-6f);
    expectNoStep ("around the stop");
    processor->clearPreviewSource();
}

// A suspend and resume, a device restart or a new rate prepares the processor again with no block
// between: what the last block would have played next belongs to the time before, maybe another
// rate, and a stopped file never sounds after the preparation, nor one the preparation stopped
// (at another rate). One that plays on at the same rate goes on from where it was.
TEST_F (PreviewPlayerTest, NothingOfAStoppedFileSoundsAfterTheHostPreparesAgain)
{
    auto dc = writeTestWav (folder.getChildFile ("dc.wav"), { std::vector<float> (44100, 0.5f) });
    struct Case { const char* what; bool stopFirst, releaseFirst, onHostThread; double rate; float heard; };
    for (auto c : { Case { "stopped, prepared at the same rate", true, false, false, 44100.0, 0.0f },
                    Case { "stopped, prepared at 96 kHz", true, false, false, 96000.0, 0.0f },
                    Case { "stopped, released, prepared", true, true, false, 44100.0, 0.0f },
                    Case { "stopped, prepared at 96 kHz on a host thread", true, false, true, 96000.0, 0.0f },
                    Case { "playing, prepared at 96 kHz (which stops it)", false, false, false, 96000.0, 0.0f },
                    Case { "playing, released, prepared at the same rate", false, true, false, 44100.0, 0.35f } })
    {
        SCOPED_TRACE (c.what);
        prepare (44100.0, 256);
        PreviewPlayer player (processor->formatManager);
        processor->setPreviewSource (&player);   // at the strip's first volume, 0.7: the file is 0.35
        ASSERT_TRUE (player.play (dc));
        waitUntilPlaying (player);
        ASSERT_TRUE (player.isPlaying());
        for (int i = 0; i < 4; ++i)
            ASSERT_NEAR (peakOf (pacedBlock (256), 0), 0.35f, 1.0e-3f) << "the file plays before";
        if (c.stopFirst)
            player.stop();

        if (c.releaseFirst)
            processor->releaseResources();
        if (c.onHostThread)
            std::thread ([&] { processor->prepareToPlay (c.rate, 256); }).join();
        else
            prepare (c.rate, 256);
        const auto expectHeard = [&] (juce::AudioBuffer<float>& out, const char* which)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto range = out.findMinMax (ch, 0, out.getNumSamples());
                EXPECT_NEAR (range.getStart(), c.heard, 1.0e-3f) << which << ", channel " << ch << ": starts at " << out.getSample (ch, 0);
                EXPECT_NEAR (range.getEnd(), c.heard, 1.0e-3f) << which << ", channel " << ch << ": starts at " << out.getSample (ch, 0);
            }
        };
        long allocations = 0;
        {
            RealtimeGuard guard;
            runBlock (256);
            allocations = guard.allocations();
        }
        EXPECT_EQ (allocations, 0);
        expectHeard (output, "the first block after the preparation");
        pumpMessages (10);   // a preparation on a host thread ends on the message thread
        if (c.heard == 0.0f)
            expectHeard (runBlock (256), "the next block");
        processor->clearPreviewSource();
    }
}

// The audio thread may be anywhere in its block when the user stops a preview or picks another
// file: held right after it picked the voice up, the stop or the new file must not free that
// voice before the render lets go, and the held block still plays the file.
TEST_F (PreviewPlayerTest, AStopOrANewFileWaitsForTheRenderThatPickedTheVoiceUp)
{
    prepare (44100.0, 64);
    auto dc = writeTestWav (folder.getChildFile ("dc.wav"), { std::vector<float> (44100, 0.5f) });
    PreviewPlayer player (processor->formatManager);
    processor->setPreviewSource (&player);   // at the strip's first volume, 0.7: the file is 0.35
    auto waitFor = [] (auto condition, int milliseconds)
    {
        for (auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
             ! condition() && juce::Time::getMillisecondCounter() < end;)
            juce::Thread::sleep (1);
        return condition();
    };
    std::atomic<bool> holdNext { false }, held { false }, release { false };
    PreviewPlayerTestSeam::afterVoicePickedUp (player) = [&]
    {
        if (! holdNext.exchange (false))
            return;
        held = true;
        waitFor ([&] { return release.load(); }, 10000);
    };

    for (bool replace : { false, true })
    {
        SCOPED_TRACE (replace ? "a new file" : "a stop");
        ASSERT_TRUE (player.play (dc));
        ASSERT_TRUE (waitFor ([&] { return player.isPlaying(); }, 2000)) << "waited 2 s for the file to be published";
        for (int i = 0; i <= PreviewPlayer::fadeSamples (44100.0) / 64; ++i)
            runBlock (64);   // the fade of the file stopped before ends, so the held block is all this one
        held = false;
        release = false;
        holdNext = true;
        auto render = std::async (std::launch::async, [&]
        {
            auto& out = runBlock (64);
            return juce::Range<float> (juce::jmin (out.findMinMax (0, 0, 64).getStart(), out.findMinMax (1, 0, 64).getStart()),
                                       juce::jmax (out.findMinMax (0, 0, 64).getEnd(), out.findMinMax (1, 0, 64).getEnd()));
        });
        const bool pickedUp = waitFor ([&] { return held.load(); }, 5000);
        EXPECT_TRUE (pickedUp) << "waited 5 s for the render to pick the voice up";
        auto stopping = std::async (std::launch::async, [&] { replace ? (void) player.play (dc) : player.stop(); });
        const bool returnedWhileHeld = pickedUp && stopping.wait_for (std::chrono::milliseconds (200)) == std::future_status::ready;
        EXPECT_FALSE (returnedWhileHeld) << "the voice was freed while the render held it";
        release = true;
        ASSERT_EQ (render.wait_for (std::chrono::seconds (5)), std::future_status::ready) << "waited 5 s for the released render";
        const auto range = render.get();
        EXPECT_NEAR (range.getStart(), 0.35f, 1.0e-3f) << "the held block plays the file";
        EXPECT_NEAR (range.getEnd(), 0.35f, 1.0e-3f) << "the held block plays the file";
        ASSERT_EQ (stopping.wait_for (std::chrono::seconds (5)), std::future_status::ready)
            << "waited 5 s for the stop to return once the render let go";
    }
    PreviewPlayerTestSeam::afterVoicePickedUp (player) = nullptr;
    processor->clearPreviewSource();
}

TEST_F (PreviewPlayerTest, ADamagedFileIsRefused)
{
    prepare (44100.0, 512);
    auto broken = folder.getChildFile ("broken.wav");
    broken.replaceWithText ("RIFF nonsense, not audio");
    PreviewPlayer player (processor->formatManager);
    juce::Array<juce::File> refused;
    player.onUnreadable = [&] (const juce::File& f) { refused.add (f); };
    EXPECT_FALSE (player.play (folder.getChildFile ("gone.wav")));
    for (bool playIt : { true, false })
    {
        EXPECT_TRUE (playIt ? player.play (broken) : player.check (broken));   // opened on the read-ahead thread
        for (int i = 0; i < 400 && refused.size() < (playIt ? 1 : 2); ++i)
            pumpMessages (5);
        EXPECT_EQ (refused.size(), playIt ? 1 : 2);
        EXPECT_EQ (refused.getLast(), broken);
        EXPECT_FALSE (player.isPlaying());
    }
}

// A named pipe (or another special file) that carries an audio file's name is refused like a
// damaged file: opening one waits for a writer that may never come, and the editor's close
// waits for the read-ahead thread. If the close hangs, the test writes to the pipe itself so
// the thread gets free again.
TEST_F (PreviewPlayerTest, APipeNamedLikeASampleIsRefusedAndTheCloseNeverWaitsForIt)
{
    prepare (44100.0, 512);
    auto pipe = folder.getChildFile ("pipe.wav");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    auto player = std::make_unique<PreviewPlayer> (processor->formatManager);
    juce::Array<juce::File> refused;
    player->onUnreadable = [&] (const juce::File& f) { refused.add (f); };
    EXPECT_TRUE (player->play (pipe));
    for (int i = 0; i < 400 && refused.isEmpty(); ++i)
        pumpMessages (5);
    EXPECT_EQ (refused.size(), 1) << "the pipe is reported as unreadable";
    EXPECT_FALSE (player->isPlaying());

    auto closed = std::async (std::launch::async, [&] { player.reset(); });
    const bool closedInTime = closed.wait_for (std::chrono::seconds (5)) == std::future_status::ready;
    // Frees a thread that waits in the pipe's open (once for every reader tried), so the test ends.
    while (closed.wait_for (std::chrono::milliseconds (20)) != std::future_status::ready)
        juce::FileOutputStream writer (pipe);
    EXPECT_TRUE (closedInTime) << "closing the player waited for the pipe";
}

// A host's thread renders blocks while the user starts, replaces and stops previews: the stop
// or the new file frees the voice the audio thread was just about to check. Every block holds,
// in this order, a fade of the last file (falling from a constant 0.5 at volume 0.7), the file
// for as long as the ring had it, and silence, nothing else.
TEST_F (PreviewPlayerTest, AHostThreadRendersOnlySilenceOrTheFileWhileTheUserStartsAndStopsPreviews)
{
    // All threads on one core, so the host's thread is preempted at any point of its block,
    // also between picking the voice up and using it.
    cpu_set_t original, one;
    ASSERT_EQ (pthread_getaffinity_np (pthread_self(), sizeof (original), &original), 0);
    int cpu = 0;
    while (! CPU_ISSET (cpu, &original))
        ++cpu;
    CPU_ZERO (&one);
    CPU_SET (cpu, &one);
    ASSERT_EQ (pthread_setaffinity_np (pthread_self(), sizeof (one), &one), 0);   // the player's thread takes it over

    prepare (44100.0, 64);
    auto dc = writeTestWav (folder.getChildFile ("dc.wav"), { std::vector<float> (44100, 0.5f) });
    auto other = writeTestWav (folder.getChildFile ("dc2.wav"), { std::vector<float> (44100, 0.5f) });
    PreviewPlayer player (processor->formatManager);
    processor->setPreviewSource (&player);   // at the strip's first volume, 0.7: the file is 0.35

    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 }, soundingBlocks { 0 }, wrongBlocks { 0 };
    juce::String firstWrong;
    std::thread host ([&]
    {
        while (! done.load())
        {
            auto& out = runBlock (64);
            bool sounding = false, wrong = false;
            for (int ch = 0; ch < 2; ++ch)
            {
                enum { fading, playing, silent } part = fading;
                float last = 0.35f;
                for (int i = 0; i < out.getNumSamples(); ++i)
                {
                    const float v = out.getSample (ch, i);
                    const bool isFile = std::abs (v - 0.35f) < 1.0e-3f, isSilence = std::abs (v) < 1.0e-6f;
                    if (part == fading && ! isSilence && v <= last + 1.0e-6f)
                        last = v;
                    else if (part != silent && isFile)
                        part = playing;
                    else if (isSilence)
                        part = silent;
                    else
                        wrong = true;
                    sounding = sounding || isFile;
                }
            }
            if (wrong && wrongBlocks++ == 0)
                firstWrong = juce::String (out.getSample (0, 0)) + " " + juce::String (out.getSample (0, 63));
            soundingBlocks += sounding ? 1 : 0;
            ++blocks;
        }
    });

    auto waitFor = [] (auto condition)
    {
        for (auto end = juce::Time::getMillisecondCounter() + 2000; ! condition() && juce::Time::getMillisecondCounter() < end;)
            juce::Thread::yield();
    };
    for (int i = 0; i < 2000; ++i)
    {
        EXPECT_TRUE (player.play (i % 3 == 1 ? other : dc));
        waitFor ([&] { return player.isPlaying(); });
        const int reached = blocks.load();
        waitFor ([&] { return blocks.load() >= reached + (i % 2); });
        if (i % 3 != 0)
            player.stop();
    }
    done = true;
    host.join();
    processor->clearPreviewSource();
    pthread_setaffinity_np (pthread_self(), sizeof (original), &original);

    EXPECT_EQ (wrongBlocks.load(), 0) << firstWrong;
    EXPECT_GT (soundingBlocks.load(), 1000);
}

// Once the file is all in the ring, or after a stop, the read-ahead thread sleeps until it is
// asked for a file: over a fifth of a second it is not woken, where a poll every 5 ms would
// have woken it some forty times. A new file still wakes it.
TEST_F (PreviewPlayerTest, AnIdlePlayerSleepsUntilTheNextFile)
{
    prepare (44100.0, 512);
    auto sine = writeTestWav (folder.getChildFile ("short.wav"), { makeSine (441.0, 44100.0, 4410) });
    // The context switches of the read-ahead thread, which is named after the player.
    auto wakes = []
    {
        juce::int64 total = 0;
        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
            if (task.getChildFile ("comm").loadFileAsString().trim() == "BrowserPreview")
                for (auto line : juce::StringArray::fromLines (task.getChildFile ("status").loadFileAsString()))
                    if (line.startsWith ("voluntary_ctxt_switches:"))
                        total += line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
        return total;
    };
    PreviewPlayer player (processor->formatManager);
    processor->setPreviewSource (&player);
    ASSERT_TRUE (player.play (sine));
    waitUntilPlaying (player);
    ASSERT_TRUE (player.isPlaying());
    for (int i = 0; i < 400 && player.isPlaying(); ++i)
        pacedBlock (512);
    ASSERT_FALSE (player.isPlaying());

    for (bool stopped : { false, true })
    {
        SCOPED_TRACE (stopped ? "stopped" : "played to its end");
        if (stopped)
            player.stop();
        juce::Thread::sleep (20);   // lets it reach its sleep
        const auto before = wakes();
        ASSERT_GT (before, 0);
        juce::Thread::sleep (200);
        EXPECT_LE (wakes() - before, 2);
    }

    ASSERT_TRUE (player.play (sine));
    waitUntilPlaying (player);
    EXPECT_TRUE (player.isPlaying());
    processor->clearPreviewSource();
}
