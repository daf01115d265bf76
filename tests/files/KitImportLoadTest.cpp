// Imported kits through the load-save manager: converted kits load their samples like a kit
// file, and a failed import shows both alerts and changes nothing.
#include "KitFileTestSupport.h"

namespace
{
    // Every alert text shown, in order.
    struct AlertRecorder : private juce::ValueTree::Listener
    {
        // JUCE ties a listener to the one ValueTree object it was added to, not to the data behind
        // it. So the recorder keeps its own handle as a member and registers there; listening
        // through a temporary would end with it.
        explicit AlertRecorder (juce::ValueTree appStateToWatch) : appState (appStateToWatch)  { appState.addListener (this); }
        ~AlertRecorder() override                                                              { appState.removeListener (this); }

        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override
        {
            // The clearing done by clearAlert is a change too, so empty texts are skipped. JUCE
            // reports a property only when its value changes, so the same text set twice running
            // appears once.
            if (key == StateIds::guiAlertPopupText && tree[key].toString().isNotEmpty())
                texts.add (tree[key].toString());
        }

        juce::ValueTree appState;
        juce::StringArray texts;
    };
}

TEST_F (LoadSaveFixture, ImportedKitsLoadTheirSamples)
{
    // The three samples lie in a neighbouring folder, beside the kit and in a folder below it, and
    // each has its own frequency, so a wrongly resolved path cannot give the right file.
    const auto kick = writeSample (temp["samples/kick.wav"], 100.0);
    const auto snare = writeSample (temp["kits/snare.wav"], 200.0);
    const auto hat = writeSample (temp["kits/Samples/hat.wav"], 300.0);

    struct LoadCase { const char* name; juce::String text; };

    // Each format names the same three samples in the same order, in its own way. A [RELATIVE]
    // path counts from the kit file itself: from kits/Drums.geistkit the first ".." leads to kits,
    // so "../snare.wav" is kits/snare.wav. The third .dkt pad names a file that does not exist and
    // has to be found through its absolute path.
    for (const auto& c : { LoadCase { "kits/Drums.sfz", "<region> sample=..\\samples\\kick.wav\n<region> sample=./snare.wav\n"
                                                        "<region> sample=Samples/hat.wav\n" },
                           LoadCase { "kits/Drums.geistkit", "<G><Pad><Layer AudioFileName=\"[RELATIVE]../../samples/kick.wav\"/></Pad>"
                                                             "<Pad><Layer AudioFileName=\"[RELATIVE]../snare.wav\"/></Pad>"
                                                             "<Pad><Layer AudioFileName=\"" + hat.getFullPathName() + "\"/></Pad></G>" },
                           LoadCase { "kits/Drums.dkt", "<P FileType=\"Poise Drum Kit\"><Pad><L SampleFile=\"..\\samples\\kick.wav\"/></Pad>"
                                                        "<Pad><L SampleFile=\"snare.wav\"/></Pad>"
                                                        "<Pad><L SampleFile=\"nowhere.wav\" SampleFileAbsolute=\"" + hat.getFullPathName() + "\"/></Pad></P>" },
                           LoadCase { "kits/Drums.pulsek", "<Rimbalto FileType=\"DrumKit\" version=\"4\"><Pads>"
                                                           "<Pad><Layer SampleFile=\"../samples/kick.wav\" SampleStartMarker=\"0\" SampleEndMarker=\"0.01\"/></Pad>"
                                                           "<Pad><Layer SampleFile=\"snare.wav\"/></Pad>"
                                                           "<Pad><Layer SampleFile=\"Samples\\hat.wav\"/></Pad></Pads></Rimbalto>" } })
    {
        SCOPED_TRACE (c.name);

        // All cases share one fixture, so the pads of the case before are put back by hand.
        for (int i = 0; i < 64; ++i)
            pads->pads[(size_t) i] = FakePadsEngine::makePad (i);

        for (auto& taken : pads->taken)
            taken.clear();

        const auto kitFile = temp[c.name];
        kitFile.replaceWithText (c.text);
        clearAlert();

        manager->loadDrumKit (kitFile);
        ASSERT_TRUE (waitUntilIdle());
        EXPECT_EQ (alert(), "");
        // The file is remembered as the kit that was loaded, although its content was converted on
        // the way.
        EXPECT_EQ (processor->settings.getLoadedKitFile(), kitFile);

        const juce::File expected[] { kick, snare, hat };

        for (int p = 0; p < 3; ++p)
        {
            // An ASSERT, since the next line reads element 0 and must not be reached with an empty
            // list.
            ASSERT_EQ (pads->taken[(size_t) p].size(), 1u) << p;
            EXPECT_EQ (pads->taken[(size_t) p][0]->file, expected[p]) << p;
        }

        // The kit has three pads, so the fourth, index 3, must stay without layers.
        EXPECT_EQ (pads->pads[3].getNumChildren(), 0);
    }
}

TEST_F (LoadSaveFixture, FailedImportsShowBothAlertsAndChangeNothing)
{
    const auto kick = writeSample (temp["kick.wav"], 100.0);
    // A layer outside any imported pad, there to show whether a failed load resets or replaces
    // anything.
    pads->addLayer (5, kick);
    // A real copy: assigning the tree would only give a second handle, which would change along
    // with the pad and always compare equal.
    const auto before = pads->pads[5].createCopy();

    // The first entry spells out its type and the braces after it take theirs from it. The SFZ
    // region has no sample, the .geistkit is not XML, and the last three have a Pads element
    // without a single Pad.
    for (const auto& [name, text] : { std::pair<const char*, const char*> { "a.sfz", "<region> volume=3\n" },
                                      { "b.dkt", "<P FileType=\"poise drum kit\"/>" },
                                      { "c.geistkit", "not xml" },
                                      { "d.pulsek", "<Rimbalto FileType=\"DrumKit\" version=\"3\"><Pads/></Rimbalto>" },
                                      { "e.pulsekb", "<Rimbalto FileType=\"DrumKit\" version=\"4\"><Pads/></Rimbalto>" },
                                      { "f.pulsekit", "<Rimbalto FileType=\"DrumKit\" version=\"5\"><Pads/></Rimbalto>" } })
    {
        SCOPED_TRACE (name);
        // Needed because the state holds only the latest text: reading it after the load would
        // show the second alert and miss the first.
        AlertRecorder alerts (processor->settings.getAppState());
        clearAlert();

        const auto file = temp[name];
        file.replaceWithText (text);
        manager->loadDrumKit (file);
        ASSERT_TRUE (waitUntilIdle());

        // The order counts as well: first the text the importer sets, then the one that follows
        // for the failed load.
        EXPECT_EQ (alerts.texts, juce::StringArray ("Unsupported kit file!", "Invalid kit file!"));
        // Compares properties and children; == on two ValueTrees would only ask whether they are
        // the same object.
        EXPECT_TRUE (pads->pads[5].isEquivalentTo (before));
        // The loading flag has to be lowered on the failing path too, not only after a completed
        // load.
        EXPECT_FALSE ((bool) processor->settings.getAppState()[StateIds::stateKitLoading]);
    }
}

TEST_F (LoadSaveFixture, SamplesOfAnotherPlatformAreFoundByNameInTheSearch)
{
    const auto snare = writeSample (temp["moved/drums/snare.wav"], 200.0);
    const auto kitFile = temp["kits/Windows.sfz"];
    // No sample was written to this folder, so it has to be made before the kit can be.
    kitFile.getParentDirectory().createDirectory();
    // A path with a drive letter names no file here, so the sample counts as missing and only its
    // last part is of use.
    kitFile.replaceWithText ("<region> sample=D:\\kits\\snare.wav\n");

    manager->loadDrumKit (kitFile);
    // The load stops here with its list of missing samples and goes on only when a folder is given
    // to search.
    ASSERT_TRUE (waitForPhase (LoadSaveManager::missingListed));

    // The sample lies one folder further down, in moved/drums, so the search has to go into
    // subfolders.
    manager->searchMissingInFolder (temp["moved"]);
    ASSERT_TRUE (waitUntilIdle());
    ASSERT_EQ (pads->taken[0].size(), 1u);
    EXPECT_EQ (pads->taken[0][0]->file, snare);
}
