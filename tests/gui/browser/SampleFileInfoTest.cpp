#include <gtest/gtest.h>
#include "gui/browser/SampleFileInfo.h"
#include "support/ProcessorFixture.h"

namespace
{
    // The strip reads on a scanner thread that is never started: the test runs the scanner's
    // slices itself, as the thread's loop does, so it decides where the message thread's
    // selections fall between them.
    class SampleFileInfoTest : public ProcessorFixture
    {
    protected:
        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("info", "", false) };
        juce::TimeSliceThread scanner { "test scanner" };

        void SetUp() override { ProcessorFixture::SetUp(); folder.createDirectory(); }
        void TearDown() override { folder.deleteRecursively(); ProcessorFixture::TearDown(); }

        // One call of the strip's slice; the thread drops a client whose slice returns below 0.
        int slice()
        {
            auto* client = scanner.getClient (0);
            return client != nullptr ? client->useTimeSlice() : -1;
        }
        void applyToScanner (int next)
        {
            if (next < 0 && scanner.getNumClients() > 0)
                scanner.removeTimeSliceClient (scanner.getClient (0));
        }
        // Runs the strip's slices while the scanner still calls it and has something to do.
        void runScanner()
        {
            for (int i = 0; i < 10 && scanner.getNumClients() > 0; ++i)
            {
                const int next = slice();
                applyToScanner (next);
                if (next != 0)
                    break;
            }
        }
        static bool pumpUntil (std::function<bool()> condition)
        {
            for (int i = 0; i < 400 && ! condition(); ++i)
                pumpMessages (5);
            return condition();
        }
    };
}

TEST_F (SampleFileInfoTest, TheStripShowsOnlyTheValuesOfTheFileNowSelected)
{
    auto stereo = writeTestWav (folder.getChildFile ("stereo.wav"), { makeSine (100.0, 44100.0, 4410), makeSine (100.0, 44100.0, 4410) });
    auto mono = writeTestWav (folder.getChildFile ("mono.wav"), { makeSine (100.0, 48000.0, 9600) }, 48000.0, 16);
    const juce::String stereoFormat = "44100 Hz\nstereo\n24 bits\n", monoFormat = "48000 Hz\nmono\n16 bits\n";
    SampleFileInfo info (*processor);
    info.setReaderThread (&scanner);

    info.showFileInfo (stereo);
    runScanner();
    ASSERT_TRUE (pumpUntil ([&] { return info.areValuesShown(); }));
    EXPECT_EQ (info.getFormatValues(), stereoFormat);

    // While the next file is read, the strip shows nothing of the one before.
    info.showFileInfo (mono);
    EXPECT_FALSE (info.areValuesShown() && info.getFormatValues() == stereoFormat);
    runScanner();
    ASSERT_TRUE (pumpUntil ([&] { return info.areValuesShown() && info.getFormatValues() == monoFormat; }));
    EXPECT_TRUE (info.getLengthValues().startsWith ("0:0.200\n9600\n"));

    // The scanner finds nothing more to read; before it acts on that, the user selects the
    // stereo file again. That file is still read and shown.
    const int next = slice();
    info.showFileInfo (stereo);
    applyToScanner (next);
    // The thread then sets the strip's next call to this answer, over the one the selection
    // asked for: the selection waits that long.
    EXPECT_GE (next, 0);
    EXPECT_LE (next, 500);
    EXPECT_FALSE (info.areValuesShown() && info.getFormatValues() == monoFormat);
    runScanner();
    EXPECT_TRUE (pumpUntil ([&] { return info.areValuesShown() && info.getFormatValues() == stereoFormat; }))
        << info.areValuesShown() << " " << info.getFormatValues();
    EXPECT_TRUE (info.getLengthValues().startsWith ("0:0.100\n4410\n"));

    info.stopReading();
}
