// The sample loader of pads and the slicer: files decoded in order on "SampleLoader", unreadable
// files reported once and skipped, only regular files opened, absurd headers refused, ranges,
// folder lists, one call per listener, and a job destroyed while it runs.
#include <sys/stat.h>
#include "support/ProcessorFixture.h"
#include "files/SoundsLoadingData.h"

namespace
{
    struct CountingListener : SoundsLoadingDataBase::Listener
    {
        void soundsLoadedAndProcessed() override { ++calls; }
        int calls = 0;
    };
}

class SoundsLoadingDataTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("rimbalto-loader-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        folder.createDirectory();
    }
    void TearDown() override
    {
        ProcessorFixture::TearDown();
        folder.deleteRecursively();
    }

    juce::File wav (const juce::String& name, int numSamples = 1000, int channels = 1)
    {
        std::vector<std::vector<float>> data ((size_t) channels, makeSine (440.0, 44100.0, numSamples));
        return writeTestWav (folder.getChildFile (name), data);
    }

    // Runs a job to its end and returns it with its listener called.
    std::unique_ptr<SoundsLoadingData> load (const juce::StringArray& files, int count, double start = 0, double end = 0)
    {
        auto job = std::make_unique<SoundsLoadingData> (processor->settings, processor->formatManager, count, files, start, end);
        job->addListener (&listener);
        job->addListener (&listener);
        job->startLoading();
        const auto until = juce::Time::getMillisecondCounter() + 5000;
        while (listener.calls == 0 && juce::Time::getMillisecondCounter() < until)
            pumpMessages (5);
        return job;
    }

    juce::File folder;
    CountingListener listener;
};

TEST_F (SoundsLoadingDataTest, ReadableFilesBecomeRecordsInOrderAndTheRestIsReported)
{
    auto broken = folder.getChildFile ("b.wav");
    broken.replaceWithText ("definitely not audio");
    processor->settings.alertText.clear();

    auto job = load ({ wav ("a.wav").getFullPathName(), broken.getFullPathName(), wav ("c.wav", 500, 2).getFullPathName() }, 3);

    EXPECT_EQ (listener.calls, 1);   // registered twice, called once
    ASSERT_EQ (job->loadedSounds.size(), 2u);
    EXPECT_EQ (job->loadedSounds[0]->fileName, "a.wav");
    EXPECT_EQ (job->loadedSounds[0]->lengthInSamples, 1004);
    EXPECT_EQ (job->loadedSounds[0]->numChannels, 1);
    EXPECT_EQ (job->loadedSounds[1]->fileName, "c.wav");
    EXPECT_EQ (job->loadedSounds[1]->numChannels, 2);
    EXPECT_EQ (job->loadedSounds[1]->checksum.length(), 32);
    EXPECT_EQ (processor->settings.alertText, SoundsLoadingData::unsupportedAudioText);

    // One listing per folder: both records list the same files, each at its own place.
    EXPECT_EQ (job->loadedSounds[0]->folderList.files, job->loadedSounds[1]->folderList.files);
    EXPECT_EQ (job->loadedSounds[0]->folderList.files[job->loadedSounds[0]->folderList.currentIndex], "a.wav");
    EXPECT_EQ (job->loadedSounds[1]->folderList.files[job->loadedSounds[1]->folderList.currentIndex], "c.wav");
}

TEST_F (SoundsLoadingDataTest, OnlyTheCountedFilesAreRead)
{
    auto job = load ({ wav ("1.wav").getFullPathName(), wav ("2.wav").getFullPathName(), wav ("3.wav").getFullPathName() }, 2);
    EXPECT_EQ (job->loadedSounds.size(), 2u);
}

TEST_F (SoundsLoadingDataTest, ARangeReadsThosesFramesOnly)
{
    auto job = load ({ wav ("r.wav", 2000).getFullPathName() }, 1, 100.0, 600.0);
    ASSERT_EQ (job->loadedSounds.size(), 1u);
    EXPECT_EQ (job->loadedSounds[0]->lengthInSamples, 500);
    EXPECT_EQ (job->loadedSounds[0]->sampleRange, juce::Range<int> (100, 600));
}

TEST_F (SoundsLoadingDataTest, OnlyRegularFilesAreOpened)
{
    auto fifo = folder.getChildFile ("pipe.wav");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    auto directory = folder.getChildFile ("dir.wav");
    directory.createDirectory();

    // A FIFO opened for reading would block the loader until someone writes to it.
    auto job = load ({ fifo.getFullPathName(), directory.getFullPathName(), "/dev/zero",
                       folder.getChildFile ("missing.wav").getFullPathName() }, 4);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_TRUE (job->loadedSounds.empty());
    EXPECT_EQ (job->getNumUnreadableFiles(), 4);
}

TEST_F (SoundsLoadingDataTest, AnAbsurdHeaderLengthLoadsWhatTheFileHolds)
{
    auto file = wav ("liar.wav", 100);
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    auto* data = static_cast<char*> (bytes.getData());
    // Claim about four gigabytes in the "data" chunk of a file of a few hundred bytes.
    for (size_t i = 12; i + 8 <= bytes.getSize(); ++i)
        if (std::memcmp (data + i, "data", 4) == 0)
        {
            const juce::uint32 huge = 0xfffffff0u;
            std::memcpy (data + i + 4, &huge, 4);
            break;
        }
    file.replaceWithData (bytes.getData(), bytes.getSize());

    // Read as a file cut short: the 100 frames it holds, nothing of what it claims.
    const auto sound = SoundsLoadingDataBase::decodeCapped (processor->formatManager, file, {}, false);
    ASSERT_NE (sound, nullptr);
    EXPECT_EQ (sound->lengthInSamples, 100 + 4);
}

TEST_F (SoundsLoadingDataTest, AJobDestroyedWhileItRunsEndsCleanly)
{
    juce::StringArray files;
    for (int i = 0; i < 12; ++i)
        files.add (wav ("long" + juce::String (i) + ".wav", 200000).getFullPathName());

    for (int round = 0; round < 5; ++round)
    {
        auto job = std::make_unique<SoundsLoadingData> (processor->settings, processor->formatManager, files.size(), files, 0.0, 0.0);
        job->addListener (&listener);
        job->startLoading();
        juce::Thread::sleep (round);
        job.reset();   // stops between files; never killed
    }
    pumpMessages (50);
    EXPECT_EQ (listener.calls, 0);
}
