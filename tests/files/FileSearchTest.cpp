// Missing samples: grouping, the search thread over a generated folder tree (names, MD5,
// case, the sibling pass, link loops, cancel) and the loading phases around it.
#include "files/KitFileTestSupport.h"
#include "files/KitFileMissingSounds.h"
#include "files/SoundFileSearcher.h"
#include "files/SampleFormats.h"

namespace
{
    // Builds the pads tree from nested lists, one inner list per pad, so a layer is later reached
    // as getChild (pad).getChild (layer). A ValueTree is a handle to a shared node: what the
    // tested code writes into a layer shows up in the tree the test holds.
    juce::ValueTree padsWith (std::initializer_list<std::initializer_list<juce::ValueTree>> padLayers)
    {
        juce::ValueTree pads (StateIds::Pads);
        for (const auto& layers : padLayers)
        {
            juce::ValueTree pad (StateIds::Pad);
            for (const auto& layer : layers)
                pad.appendChild (layer, nullptr);
            pads.appendChild (pad, nullptr);
        }
        return pads;
    }

    // An empty string stands for a value the kit does not have; the property is still set, just
    // empty.
    juce::ValueTree layerFor (const juce::String& rel, const juce::String& abs, const juce::String& checksum)
    {
        juce::ValueTree layer (StateIds::Layer);
        layer.setProperty (StateIds::SampleFile, rel, nullptr);
        layer.setProperty (StateIds::SampleFileAbsolute, abs, nullptr);
        layer.setProperty (StateIds::Checksum, checksum, nullptr);
        return layer;
    }

    struct SearchListener : SoundFileSearcher::Listener
    {
        void soundFileSearchFinished (bool wasCancelled) override { finished = true; cancelled = wasCancelled; }
        bool finished = false, cancelled = false;
    };

    // Runs one search to its end and returns true if it finished without being cancelled, whether
    // or not it found everything. A timeout and a cancel both give false. The pads are passed by
    // value but share their nodes with the caller, so found paths can be read from the caller's
    // tree afterwards.
    bool runSearch (KitFileMissingSounds& groups, juce::ValueTree pads, const juce::File& folder, bool cancelAtOnce = false)
    {
        // Declared before the searcher so that it outlives it, since the searcher is given a
        // pointer to it.
        SearchListener listener;
        SoundFileSearcher searcher (groups, pads, folder);
        searcher.addListener (&listener);
        if (cancelAtOnce)
            searcher.requestCancel();
        const auto end = juce::Time::getMillisecondCounter() + 10000;
        // Runs the message loop instead of sleeping, so that messages posted to this thread are
        // delivered while it waits. The 10 second limit turns a search that never reports into a
        // failed test instead of a hang.
        while (! listener.finished && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        return listener.finished && ! listener.cancelled;
    }
}

TEST (KitFileMissingSounds, GroupsBySharedFileAndChecksum)
{
    KitTestFolder temp;
    const auto present = writeSample (temp["kit/here.wav"], 100.0);
    const auto onlyAbsolute = writeSample (temp["other/abs.wav"], 120.0);
    const auto kitFolder = temp["kit"];

    auto pads = padsWith ({
        { layerFor ("gone/kick.wav", "/nowhere/kick.wav", "aaa"), layerFor ("here.wav", "/nowhere/here.wav", "") },
        { layerFor ("gone/kick.wav", "/elsewhere/kick.wav", "aaa") },            // same rel, same checksum: same group
        { layerFor ("x/kick.wav", "/nowhere/kick.wav", "bbb") },                 // same abs, other checksum: new group
        { layerFor ("x/kick.wav", "/nowhere/kick.wav", "") },                    // no checksum: joins the first that matches a path
        { layerFor ("abs.wav", onlyAbsolute.getFullPathName(), "") },            // only the absolute path exists
        { layerFor ("", "", "") },                                               // no sample at all
    });

    KitFileMissingSounds missing;
    EXPECT_TRUE (missing.collect (pads, kitFolder));
    ASSERT_EQ (missing.groups.size(), 2u);
    // Pairs are pad and layer index. The layer at (3, 0) has no checksum and shares its paths with
    // the "bbb" group, yet it joins group 0, the earlier one, through the absolute path
    // /nowhere/kick.wav.
    EXPECT_EQ (missing.groups[0].layers, (std::vector<std::pair<int, int>> { { 0, 0 }, { 1, 0 }, { 3, 0 } }));
    EXPECT_EQ (missing.groups[1].layers, (std::vector<std::pair<int, int>> { { 2, 0 } }));
    EXPECT_EQ (missing.groups[1].checksum, "bbb");
    EXPECT_EQ (missing.groups[1].groupIndex, 1);

    // A sample found through one of its paths gets the other one corrected: here the relative path
    // was right and the absolute one is rewritten, below it is the other way round.
    EXPECT_EQ (pads.getChild (0).getChild (1)[StateIds::SampleFileAbsolute].toString(), present.getFullPathName());
    EXPECT_EQ (pads.getChild (4).getChild (0)[StateIds::SampleFile].toString(), onlyAbsolute.getRelativePathFrom (kitFolder));
}

TEST (SoundFileSearcher, FindsByNameAndChecksumInAGeneratedTree)
{
    KitTestFolder temp;
    const auto search = temp["search"];

    // The right kick and snare sit together deep down; a same-named kick with other audio and
    // a "Kick.WAV" come first; a link points back up the tree.
    const auto wrongKick = writeSample (search.getChildFile ("a/kick.wav"), 50.0);
    // Written with the same tone as the right kick, but the test expects b/deep/kick.wav, so a
    // name that differs in case must not win over the exact one.
    writeSample (search.getChildFile ("Kick.WAV"), 100.0);
    const auto kick = writeSample (search.getChildFile ("b/deep/kick.wav"), 100.0);
    const auto snare = writeSample (search.getChildFile ("b/deep/snare.wav"), 200.0);
    const auto hat = writeSample (search.getChildFile ("c/hat.wav"), 700.0);
    // createSymbolicLink makes its argument a link to the file it is called on: a/loop leads back
    // to the search folder and b/deep/up to b. A search that followed them without a check would
    // go round through a/loop/a/loop without end.
    ASSERT_TRUE (search.createSymbolicLink (search.getChildFile ("a/loop"), true));
    ASSERT_TRUE (search.getChildFile ("b").createSymbolicLink (search.getChildFile ("b/deep/up"), true));

    const auto kickSum = KitFileWriter::md5Of (kick);
    auto pads = padsWith ({
        { layerFor ("kick.wav", "/old/kick.wav", kickSum) },
        { layerFor ("kick.wav", "/old/kick.wav", kickSum), layerFor ("snare.wav", "/old/snare.wav", KitFileWriter::md5Of (snare)) },
        { layerFor ("hat.wav", "/old/hat.wav", "") },                   // no checksum: first of its name
        { layerFor ("ride.wav", "/old/ride.wav", "") },                 // not anywhere
    });

    KitFileMissingSounds missing;
    ASSERT_TRUE (missing.collect (pads, temp["kit"]));
    // Five layers make four groups, as the two kick layers share paths and checksum.
    ASSERT_EQ (missing.groups.size(), 4u);

    EXPECT_TRUE (runSearch (missing, pads, search));

    // A found group stays in the list with its layers emptied, so the indices of the others do not
    // move; a group that still has layers is still missing.
    EXPECT_TRUE (missing.groups[0].layers.empty());
    EXPECT_TRUE (missing.groups[1].layers.empty());
    EXPECT_TRUE (missing.groups[2].layers.empty());
    EXPECT_FALSE (missing.groups[3].layers.empty());
    EXPECT_TRUE (missing.anyMissing());
    EXPECT_EQ (missing.describe(), "ride.wav");   // as the kit stores it

    auto pathOf = [&] (int p, int l) { return juce::File (pads.getChild (p).getChild (l)[StateIds::SampleFileAbsolute].toString()); };
    EXPECT_EQ (pathOf (0, 0), kick);
    EXPECT_EQ (pathOf (1, 0), kick);
    EXPECT_EQ (pathOf (1, 1), snare);
    EXPECT_EQ (pathOf (2, 0), hat);
    EXPECT_NE (pathOf (0, 0), wrongKick);
    // The relative path property also receives the full path after a search, unlike in collect,
    // which writes a path relative to the kit folder.
    EXPECT_EQ (pads.getChild (0).getChild (0)[StateIds::SampleFile].toString(), kick.getFullPathName());
}

TEST (SoundFileSearcher, CancelStopsAndReportsCancelled)
{
    KitTestFolder temp;
    writeSample (temp["search/kick.wav"], 100.0);
    auto pads = padsWith ({ { layerFor ("kick.wav", "/old/kick.wav", "") } });
    KitFileMissingSounds missing;
    ASSERT_TRUE (missing.collect (pads, temp["kit"]));
    // A file that is not found would still give true, as ride.wav does in the test above, so false
    // does not come from an unsuccessful search.
    EXPECT_FALSE (runSearch (missing, pads, temp["search"], true));
}

TEST_F (LoadSaveFixture, MissingSamplesFoundAgainThroughTheLoadingPhases)
{
    const auto kick = writeSample (temp["kit/samples/kick.wav"], 100.0);
    const auto snare = writeSample (temp["kit/samples/snare.wav"], 200.0);
    // The checksums are saved with the kit and are what later tells the real kick from the decoy
    // of the same name.
    pads->addLayer (0, kick, KitFileWriter::md5Of (kick));
    pads->addLayer (1, snare, KitFileWriter::md5Of (snare));
    const auto kitFile = temp["kit/Kit.pulsekit"];
    // The kit has to be saved before the samples move, so that it stores paths that no longer
    // exist when it is loaded.
    ASSERT_TRUE (manager->saveKit (kitFile, false, nullptr));

    // The samples move away; a decoy with the kick's name but other audio lies in the way.
    ASSERT_TRUE (temp["library"].createDirectory());
    ASSERT_TRUE (temp["kit/samples"].moveFileTo (temp["library/drums"]));
    writeSample (temp["library/aaa/kick.wav"], 999.0);

    manager->loadDrumKit (kitFile);
    // Checked without waiting: loadDrumKit has already listed the missing samples when it returns.
    ASSERT_EQ (manager->getLoadingPhase(), LoadSaveManager::missingListed);
    ASSERT_NE (manager->getMissingSounds(), nullptr);
    EXPECT_EQ (manager->getMissingSounds()->groups.size(), 2u);

    // Cancel at once: back to the list; nothing applied yet.
    manager->searchMissingInFolder (temp["library"]);
    EXPECT_EQ (manager->getLoadingPhase(), LoadSaveManager::searching);
    manager->cancelSearch();
    ASSERT_TRUE (waitForPhase (LoadSaveManager::missingListed));
    EXPECT_EQ (pads->applyCount, 0);

    // Search again: both found (the snare beside the kick), decoding follows, the kit applies.
    manager->searchMissingInFolder (temp["library"]);
    // This wait spans the rest of the search, the decoding and the handing of the sounds to the
    // pads.
    ASSERT_TRUE (waitUntilIdle());
    ASSERT_EQ (pads->taken[0].size(), 1u);
    EXPECT_EQ (pads->taken[0][0]->file, temp["library/drums/kick.wav"]);
    ASSERT_EQ (pads->taken[1].size(), 1u);
    EXPECT_EQ (pads->taken[1][0]->file, temp["library/drums/snare.wav"]);
}

// Loads one pad with six layers: a whole sample, a missing file, a file that is not audio, a
// reversed slice, a slice far out of range and a layer with odd processing values. A bad layer
// must be marked or limited without stopping the others.
TEST (KitFileSoundsLoader, MarksEveryLayerAndLimitsStoredValues)
{
    KitTestFolder temp;
    juce::AudioFormatManager formats;
    SampleFormats::registerAll (formats);

    const auto tone = writeSample (temp["tone.wav"], 441.0, 1000);
    ASSERT_TRUE (temp["text.wav"].replaceWithText ("not audio"));

    auto slice = layerFor ("tone.wav", "", "");
    slice.setProperty (StateIds::IsSlice, true, nullptr);
    slice.setProperty (StateIds::SliceStart, 100, nullptr);
    slice.setProperty (StateIds::SliceEnd, 50, nullptr);
    auto absurd = layerFor ("tone.wav", "", "");
    absurd.setProperty (StateIds::IsSlice, true, nullptr);
    absurd.setProperty (StateIds::SliceStart, -5, nullptr);
    // Far beyond the range of int, so it has to be limited before it is converted; the sample's
    // end, 1000, is expected.
    absurd.setProperty (StateIds::SliceEnd, 1.0e15, nullptr);
    auto normalised = layerFor ("tone.wav", "", "stored");
    normalised.setProperty (StateIds::NormalizeType, 7, nullptr);
    normalised.setProperty ("StretchRatio", std::numeric_limits<double>::quiet_NaN(), nullptr);

    auto pads = padsWith ({ { layerFor ("tone.wav", "", ""), layerFor ("gone.wav", "", ""), layerFor ("text.wav", "", ""),
                              slice, absurd, normalised } });

    KitFileSoundsLoader loader (formats, pads, temp.folder);
    bool done = false;
    loader.startLoading ([&] { done = true; });
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    while (! done && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    ASSERT_TRUE (done);

    // For a layer that loaded, sampleLoadIndex is its position in loadedSounds; otherwise it holds
    // one of the loader's marker values, which must not be used as an index.
    auto indexOf = [&] (int l) { return (int) pads.getChild (0).getChild (l)["sampleLoadIndex"]; };
    EXPECT_EQ (indexOf (0), 0);
    EXPECT_EQ (indexOf (1), KitFileSoundsLoader::missingSample);
    EXPECT_EQ (indexOf (2), KitFileSoundsLoader::unreadableSample);
    // Six layers less the missing and the unreadable one.
    ASSERT_EQ (loader.loadedSounds.size(), 4u);

    const auto& whole = *loader.loadedSounds[0];
    EXPECT_EQ (whole.lengthInSamples, 1004);
    // This layer came without a checksum, so the loader supplies the file's MD5, and the absolute
    // path it lacked as well.
    EXPECT_EQ (whole.checksum, KitFileWriter::md5Of (tone));
    EXPECT_EQ (pads.getChild (0).getChild (0)[StateIds::SampleFileAbsolute].toString(), tone.getFullPathName());

    const auto& emptySlice = *loader.loadedSounds[(size_t) indexOf (3)];
    // The end, 50, lies before the start, 100, and is raised to it, which leaves an empty range
    // rather than a negative length.
    EXPECT_EQ (emptySlice.sampleRange, juce::Range<int> (100, 100));
    EXPECT_EQ (emptySlice.lengthInSamples, 0);

    const auto& clamped = *loader.loadedSounds[(size_t) indexOf (4)];
    EXPECT_EQ (clamped.sampleRange, juce::Range<int> (0, 1000));
    EXPECT_EQ (clamped.lengthInSamples, 1000);

    const auto& norm = *loader.loadedSounds[(size_t) indexOf (5)];
    EXPECT_TRUE (norm.checksum.isEmpty());                    // the layer already has one
    EXPECT_NEAR (LoadedSound::bufferPeak (*norm.audio), 0.501187f, 0.01f);   // type 7 acts as 3
    // A stretch ratio of NaN must not make the sound count as processed.
    EXPECT_FALSE (norm.isProcessed);
}
