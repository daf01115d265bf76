#include <gtest/gtest.h>
#include "gui/browser/PreviewPlayer.h"
#include "support/ProcessorFixture.h"
#include "support/RealtimeGuard.h"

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

TEST_F (PreviewPlayerTest, ANewSelectionDuringPlaybackStartsCleanlyAndAStopSilencesAtOnce)
{
    prepare (48000.0, 256);
    auto first = writeTestWav (folder.getChildFile ("a.wav"), { makeSine (300.0, 44100.0, 44100) });
    auto second = writeTestWav (folder.getChildFile ("b.wav"), { makeSine (500.0, 44100.0, 44100, 0.25f) });
    PreviewPlayer player (processor->formatManager);
    processor->setPreviewSource (&player);
    player.setGain (1.0f);
    ASSERT_TRUE (player.play (first));
    waitUntilPlaying (player);
    for (int i = 0; i < 10; ++i)
        runBlock (256);

    const auto before = player.getGeneration();
    ASSERT_TRUE (player.play (second));
    EXPECT_GT (player.getGeneration(), before);
    waitUntilPlaying (player);
    ASSERT_TRUE (player.isPlaying());
    // The second file from its start: a sine starting at 0, peak 0.25, every block sounding.
    juce::Thread::sleep (4);
    auto& out = runBlock (256);
    EXPECT_NEAR (out.getSample (0, 0), 0.0f, 0.01f);
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR (peakOf (pacedBlock (256), 0), 0.25f, 0.02f);

    player.stop();
    EXPECT_FALSE (player.isPlaying());
    EXPECT_LT (peakOf (runBlock (256), 0), 1.0e-6f);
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
