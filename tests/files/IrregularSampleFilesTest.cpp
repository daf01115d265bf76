// Sample paths that name a pipe, a folder or a device (a hand-made or hostile state or kit):
// loads and searches end, the layers are listed as missing, and no thread waits for a writer
// or reads a device that never ends. Every wait here is bounded; a reader still stuck in a
// pipe is let go by opening the pipe's other end, so a failure cannot hang the suite.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "files/KitFileTestSupport.h"

namespace
{
    struct Fifo
    {
        explicit Fifo (const juce::File& f) : file (f) { made = ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0; }
        ~Fifo() { releaseReaders(); file.deleteFile(); }

        // A reader blocked in opening the pipe returns (and then reads its end) once a writer
        // has opened and closed it.
        void releaseReaders() const
        {
            const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close (fd);
        }

        juce::File file;
        bool made = false;
    };
}

class IrregularSampleFilesTest : public ProcessorFixture
{
protected:
    // Waits for the condition while the pipe's readers, if any, stay blocked; lets them go
    // afterwards whatever happened.
    bool endsOnItsOwn (const Fifo& fifo, std::function<bool()> condition, int timeoutMs = 8000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition() && juce::Time::getMillisecondCounter() < end)
            pumpMessages (5);
        const bool ended = condition();

        for (int i = 0; i < 200 && ! condition(); ++i)
        {
            fifo.releaseReaders();
            pumpMessages (20);
        }
        return ended;
    }

    static juce::ValueTree layerFor (const juce::File& sample)
    {
        juce::ValueTree layer (StateIds::Layer);
        layer.setProperty (StateIds::SampleFile, sample.getFullPathName(), nullptr);
        layer.setProperty (StateIds::SampleFileAbsolute, sample.getFullPathName(), nullptr);
        return layer;
    }
};

TEST_F (IrregularSampleFilesTest, AStateNamingAPipeAFolderAndADeviceLoadsWithoutThem)
{
    KitTestFolder temp;
    Fifo fifo (temp["pipe.wav"]);
    ASSERT_TRUE (fifo.made);
    const auto folder = temp["folder.wav"];
    ASSERT_TRUE (folder.createDirectory());
    const juce::File device ("/dev/zero");
    const auto real = writeSample (temp["real.wav"], 200.0, 2000);

    juce::MemoryBlock block;
    processor->getStateInformation (block);
    auto state = juce::ValueTree::readFromData (block.getData(), block.getSize());
    auto pads = state.getChildWithName (StateIds::Pads);
    const juce::File samples[] = { fifo.file, folder, device, real };
    for (int p = 0; p < 4; ++p)
        pads.getChild (p).appendChild (layerFor (samples[p]), nullptr);
    juce::MemoryOutputStream out;
    state.writeToStream (out);

    auto& manager = processor->loadSaveManager;
    manager.setMissingSamplesDialogAttached (true);   // keep the missing list for a look
    processor->setStateInformation (out.getData(), (int) out.getDataSize());

    ASSERT_TRUE (endsOnItsOwn (fifo, [&] { return manager.getLoadingPhase() == LoadSaveManager::missingListed; }));
    const auto missing = manager.getMissingFilesText();
    for (int p = 0; p < 3; ++p)
        EXPECT_TRUE (missing.contains (samples[p].getFullPathName())) << samples[p].getFullPathName();
    EXPECT_FALSE (missing.contains (real.getFullPathName()));

    manager.startLoadingAudio();
    ASSERT_TRUE (endsOnItsOwn (fifo, [&] { return ! (bool) processor->getAppState()[StateIds::stateKitLoading]; }));
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ (processor->padsManager.getPad (p)->getNumLayers(), 0) << p;
    EXPECT_EQ (processor->padsManager.getPad (3)->getNumLayers(), 1);
    manager.setMissingSamplesDialogAttached (false);
}

TEST_F (IrregularSampleFilesTest, ASearchPassesOverAPipeOfTheRightName)
{
    KitTestFolder temp;
    auto& manager = processor->loadSaveManager;
    const auto kick = writeSample (temp["kit/kick.wav"], 100.0);
    manager.addLayersToPad (0, juce::Array<juce::File> { kick });
    const auto waitUntil = [this] (std::function<bool()> condition)
    {
        const auto end = juce::Time::getMillisecondCounter() + 8000;
        while (! condition() && juce::Time::getMillisecondCounter() < end)
            pumpMessages (5);
        return condition();
    };
    ASSERT_TRUE (waitUntil ([&] { return processor->padsManager.getPad (0)->getNumLayers() == 1; }));
    const auto kitFile = temp["kit/Kit.pulsekit"];
    ASSERT_TRUE (manager.saveKit (kitFile, false, nullptr));
    ASSERT_TRUE (kick.deleteFile());

    ASSERT_TRUE (temp["search"].createDirectory());
    Fifo fifo (temp["search/kick.wav"]);
    ASSERT_TRUE (fifo.made);

    manager.loadDrumKit (kitFile);
    ASSERT_EQ (manager.getLoadingPhase(), LoadSaveManager::missingListed);
    manager.searchMissingInFolder (temp["search"]);
    EXPECT_TRUE (endsOnItsOwn (fifo, [&] { return manager.getLoadingPhase() == LoadSaveManager::missingListed; }));
    EXPECT_TRUE (manager.getMissingSounds()->anyMissing());

    manager.startLoadingAudio();
    EXPECT_TRUE (endsOnItsOwn (fifo, [&] { return manager.getLoadingPhase() == LoadSaveManager::idle; }));
    EXPECT_EQ (processor->padsManager.getPad (0)->getNumLayers(), 0);
}

TEST_F (IrregularSampleFilesTest, APipeDroppedOnAPadIsRefused)
{
    KitTestFolder temp;
    Fifo fifo (temp["dropped.wav"]);
    ASSERT_TRUE (fifo.made);
    auto* pad = processor->padsManager.getPad (5);

    processor->loadSaveManager.addLayersToPad (5, juce::Array<juce::File> { fifo.file, juce::File ("/dev/zero") });
    EXPECT_TRUE (endsOnItsOwn (fifo, [&] { return pad->getLoadStage() == 0 && ! pad->busy; }));
    EXPECT_EQ (pad->getNumLayers(), 0);
}
