// The load-save manager inside the running processor: a kit saved and loaded back restores
// pad parameters, pad properties and the mixer through the real pads and mixer.
#include "files/KitFileTestSupport.h"
#include "midi/TriggerMaps.h"

class LoadSaveProcessorTest : public ProcessorFixture
{
protected:
    // Runs the message thread until the condition holds (false if it still does not after 10 s).
    static bool waitFor (const std::function<bool()>& condition)
    {
        const auto end = juce::Time::getMillisecondCounter() + 10000;
        while (! condition() && juce::Time::getMillisecondCounter() < end)
            pumpMessages (5);
        return condition();
    }
};

TEST_F (LoadSaveProcessorTest, KitRoundTripThroughTheRealPads)
{
    KitTestFolder temp;
    auto& manager = processor->loadSaveManager;
    auto& apvts = processor->getMainApvts();

    auto plain = [&] (const juce::String& id)
    {
        auto* p = apvts.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    };

    setParameter ("Volume3", -7.0f);
    setParameter ("VolumeBus4", -15.0f);
    processor->padsManager.getPad (3)->getPadTree().setProperty (StateIds::Output, 2, nullptr);

    const auto kitFile = temp["Real.pulsekit"];
    ASSERT_TRUE (manager.saveKit (kitFile, false, nullptr));

    setParameter ("Volume3", 0.0f);
    setParameter ("VolumeBus4", 0.0f);
    processor->padsManager.getPad (3)->getPadTree().setProperty (StateIds::Output, 0, nullptr);

    manager.loadDrumKit (kitFile);
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    while (manager.getLoadingPhase() != LoadSaveManager::idle && juce::Time::getMillisecondCounter() < end)
        pumpMessages (5);

    ASSERT_EQ (manager.getLoadingPhase(), LoadSaveManager::idle);
    EXPECT_NEAR (plain ("Volume3"), -7.0f, 0.05f);
    EXPECT_NEAR (plain ("VolumeBus4"), -15.0f, 0.05f);
    EXPECT_EQ ((int) processor->padsManager.getPad (3)->getPadTree()[StateIds::Output], 2);
    EXPECT_FALSE ((bool) processor->getAppState()[StateIds::stateKitLoading]);
    EXPECT_FALSE (processor->isSuspendedForLoad());
}

TEST_F (LoadSaveProcessorTest, LayersSurviveAKitWithCopiedSamples)
{
    KitTestFolder temp;
    auto& manager = processor->loadSaveManager;
    auto* pad = processor->padsManager.getPad (2);
    const auto sample = writeSample (temp["source/clap.wav"], 500.0, 2000);

    manager.addLayersToPad (2, juce::Array<juce::File> { sample });
    ASSERT_TRUE (waitFor ([&] { return pad->getNumLayers() == 1; }));

    const auto kitFile = temp["out/Claps.pulsekit"];
    ASSERT_TRUE (kitFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (manager.saveKit (kitFile, true, nullptr));
    const auto copy = temp["out/Claps samples/clap.wav"];
    EXPECT_EQ (KitFileWriter::md5Of (copy), KitFileWriter::md5Of (sample));
    EXPECT_EQ (juce::File (pad->getLayer (0)->getStateTree (false)[StateIds::SampleFileAbsolute].toString()), copy);

    // A quick save afterwards keeps naming the copy, relative to the kit.
    ASSERT_TRUE (manager.saveKit (kitFile, false, nullptr));
    EXPECT_TRUE (kitFile.loadFileAsString().contains ("SampleFile=\"Claps samples/clap.wav\""));

    manager.newKit();
    ASSERT_TRUE (waitFor ([&] { return pad->getNumLayers() == 0; }));

    manager.loadDrumKit (kitFile);
    ASSERT_TRUE (waitFor ([&] { return manager.getLoadingPhase() == LoadSaveManager::idle; }));
    ASSERT_EQ (pad->getNumLayers(), 1);
    ASSERT_NE (pad->getLayer (0), nullptr);
    EXPECT_EQ (juce::File (pad->getLayer (0)->getStateTree (false)[StateIds::SampleFileAbsolute].toString()), copy);
}

// "\" is a file-name character here: a sample whose folder and name hold one is written into the
// kit as it is named and found again when the kit is loaded.
TEST_F (LoadSaveProcessorTest, ASampleNamedWithABackslashIsFoundAgain)
{
    KitTestFolder temp;
    auto& manager = processor->loadSaveManager;
    auto* pad = processor->padsManager.getPad (2);
    const auto sample = writeSample (temp["Back\\Slash/snare\\1.wav"], 500.0, 2000);
    ASSERT_TRUE (sample.existsAsFile());

    manager.addLayersToPad (2, juce::Array<juce::File> { sample });
    ASSERT_TRUE (waitFor ([&] { return pad->getNumLayers() == 1; }));

    const auto kitFile = temp["out/Kit.pulsekit"];
    ASSERT_TRUE (kitFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (manager.saveKit (kitFile, false, nullptr));
    auto xml = juce::parseXML (kitFile);
    ASSERT_NE (xml, nullptr);
    auto* layer = xml->getChildByName ("Pads")->getChildElement (2)->getChildByName ("Layer");
    ASSERT_NE (layer, nullptr);
    EXPECT_EQ (layer->getStringAttribute ("SampleFile"), "../Back\\Slash/snare\\1.wav");
    EXPECT_EQ (layer->getStringAttribute ("SampleFileAbsolute"), sample.getFullPathName());
    EXPECT_EQ (juce::File (pad->getLayer (0)->getStateTree (false)[StateIds::SampleFileAbsolute].toString()), sample);

    manager.newKit();
    ASSERT_TRUE (waitFor ([&] { return pad->getNumLayers() == 0; }));
    manager.loadDrumKit (kitFile);
    ASSERT_TRUE (waitFor ([&] { return manager.getLoadingPhase() == LoadSaveManager::idle; }));
    ASSERT_EQ (pad->getNumLayers(), 1);
    EXPECT_EQ (juce::File (pad->getLayer (0)->getStateTree (false)[StateIds::SampleFileAbsolute].toString()), sample);
}

TEST_F (LoadSaveProcessorTest, HostStateBlockBringsLayersAndParametersBack)
{
    KitTestFolder temp;
    auto& manager = processor->loadSaveManager;
    auto* pad = processor->padsManager.getPad (9);
    const auto sample = writeSample (temp["state/tom.wav"], 220.0, 3000);

    manager.addLayersToPad (9, juce::Array<juce::File> { sample });
    ASSERT_TRUE (waitFor ([&] { return pad->getNumLayers() == 1; }));
    setParameter ("Volume9", -11.0f);

    juce::MemoryBlock block;
    processor->getStateInformation (block);

    manager.newKit();
    setParameter ("Volume9", 0.0f);
    ASSERT_TRUE (waitFor ([&] { return pad->getNumLayers() == 0; }));

    processor->setStateInformation (block.getData(), (int) block.getSize());
    ASSERT_TRUE (waitFor ([&] { return manager.getLoadingPhase() == LoadSaveManager::idle && pad->getNumLayers() == 1; }));

    auto* volume = processor->getMainApvts().getParameter ("Volume9");
    EXPECT_NEAR (volume->convertFrom0to1 (volume->getValue()), -11.0f, 0.05f);
    EXPECT_EQ (juce::File (pad->getLayer (0)->getStateTree (false)[StateIds::SampleFileAbsolute].toString()), sample);
    EXPECT_FALSE ((bool) processor->getAppState()[StateIds::missingSamplesOnLoadState]);
    EXPECT_FALSE (processor->isSuspendedForLoad());
}

// A host state handed over while a kit of the user's still loads waits for that load; the
// kit then writes its own pad and mixer values over the ones the host set, and the restore
// that follows sets the host's values again.
TEST_F (LoadSaveProcessorTest, AHostStateArrivingDuringAKitLoadWinsOverTheKit)
{
    KitTestFolder temp;
    auto& manager = processor->loadSaveManager;
    auto* pad = processor->padsManager.getPad (9);
    const auto sample = writeSample (temp["kit/tom.wav"], 220.0, 3000);

    auto plain = [&] (const juce::String& id)
    {
        auto* p = processor->getMainApvts().getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    };

    manager.addLayersToPad (9, juce::Array<juce::File> { sample });
    ASSERT_TRUE (waitFor ([&] { return pad->getNumLayers() == 1; }));
    setParameter ("Volume9", -11.0f);
    setParameter ("VolumeBus4", -15.0f);
    juce::MemoryBlock block;
    processor->getStateInformation (block);

    setParameter ("Volume9", -3.0f);
    setParameter ("VolumeBus4", -5.0f);
    const auto kitFile = temp["kit/Toms.pulsekit"];
    ASSERT_TRUE (manager.saveKit (kitFile, false, nullptr));

    manager.loadDrumKit (kitFile);
    ASSERT_NE (manager.getLoadingPhase(), LoadSaveManager::idle);
    processor->setStateInformation (block.getData(), (int) block.getSize());
    ASSERT_TRUE (manager.hasPendingRestore());

    ASSERT_TRUE (waitFor ([&] { return manager.getLoadingPhase() == LoadSaveManager::idle && ! manager.hasPendingRestore()
                                       && ! processor->isRestoreRunning(); }));
    EXPECT_NEAR (plain ("Volume9"), -11.0f, 0.05f);
    EXPECT_NEAR (plain ("VolumeBus4"), -15.0f, 0.05f);
    EXPECT_EQ (pad->getNumLayers(), 1);
}

// "Load the kit's trigger map" is for the user's own kit loads: a host state brings back the
// map that was active when it was saved, whichever preference is set.
TEST_F (LoadSaveProcessorTest, AHostStateKeepsItsActiveTriggerMapWhateverTheKitLoadPreference)
{
    auto& manager = processor->loadSaveManager;
    auto& maps = processor->midiManager.getTriggerMapsTree();
    processor->settings.getPrefTree().setProperty (StateIds::KitLoadTriggerMap, true, nullptr);

    // A custom map learnt earlier is kept in the state beside the active one.
    ASSERT_TRUE (processor->midiManager.setCustomTriggerMap (TriggerMaps::createBuiltInMap ("Mine", 24)));
    maps.setProperty (TriggerMaps::activeMapId, 1, nullptr);
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    maps.setProperty (TriggerMaps::activeMapId, 0, nullptr);

    processor->setStateInformation (block.getData(), (int) block.getSize());
    ASSERT_TRUE (waitFor ([&] { return manager.getLoadingPhase() == LoadSaveManager::idle && ! processor->isRestoreRunning(); }));
    EXPECT_EQ ((int) maps.getProperty (TriggerMaps::activeMapId), 1);
}
