// Pad files, pattern and bank files, and audio files dropped onto pads.
#include "files/KitFileTestSupport.h"

namespace
{
    // Joins the attributes as name=value pairs in the order they are stored, so one string
    // comparison checks names, values and order together. An element without attributes gives an
    // empty string.
    juce::String attributeList (const juce::XmlElement& e)
    {
        juce::StringArray names;
        for (int i = 0; i < e.getNumAttributes(); ++i)
            names.add (e.getAttributeName (i) + "=" + e.getAttributeValue (i));
        return names.joinIntoString (",");
    }
}

// Saves pad 5, renames the folder that holds the pad file and its samples, then loads into pad 12.
// After the rename the absolute paths lead nowhere, so the samples can only be found relative to
// the pad file.
TEST_F (LoadSaveFixture, PadFileMovesOnePadWithSamplesBesideIt)
{
    const auto kick = writeSample (temp["pads/samples/kick.wav"], 100.0);
    const auto hat = writeSample (temp["pads/samples/hat.wav"], 900.0);
    // One layer is stored with a checksum and the next without, so the load has to resolve both
    // kinds.
    pads->addLayer (5, kick, KitFileWriter::md5Of (kick));
    pads->addLayer (5, hat);
    pads->pads[5].setProperty (StateIds::PadName, "Kick and hat", nullptr);
    pads->pads[5].setProperty ("Volume", -4.0, nullptr);
    // A marker value: loading a pad must not replace the loaded kit file, which is compared with
    // this path at the end.
    processor->settings.setLoadedKitFile (temp["elsewhere/Current.pulsekit"]);

    const auto padFile = temp["pads/Kick.pulsepad"];
    ASSERT_TRUE (manager->savePadFile (5, padFile));

    auto xml = juce::parseXML (padFile);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PulsPad2"));
    EXPECT_EQ (xml->getNumAttributes(), 0);
    ASSERT_EQ (xml->getNumChildElements(), 1);
    // The first child is the pad and its first child the first layer. The stored path is relative
    // to the pad file's own folder and uses the platform's separator, so pads/samples/kick.wav
    // becomes samples/kick.wav beside pads/Kick.pulsepad.
    EXPECT_EQ (xml->getChildElement (0)->getChildElement (0)->getStringAttribute ("SampleFile"),
               juce::String ("samples") + juce::File::getSeparatorString() + "kick.wav");

    // The pad file and its samples move together; the old places are gone.
    const auto moved = temp["moved"];
    ASSERT_TRUE (temp["pads"].moveFileTo (moved));

    // The target differs from the saved pad, which proves that the index comes from the argument
    // and not from the file.
    manager->loadPadFile (12, moved.getChildFile ("Kick.pulsepad"));
    // Read before waiting, while the load may still be running: a pad load does not raise the
    // kit-loading flag.
    EXPECT_FALSE ((bool) processor->settings.getAppState()[StateIds::stateKitLoading]);
    ASSERT_TRUE (waitUntilIdle());

    EXPECT_EQ (alert(), "");
    EXPECT_EQ (pads->pads[12]["PadName"].toString(), "Kick and hat");
    EXPECT_DOUBLE_EQ ((double) pads->pads[12]["Volume"], -4.0);
    ASSERT_EQ (pads->taken[12].size(), 2u);
    EXPECT_EQ (pads->taken[12][0]->file, moved.getChildFile ("samples/kick.wav"));
    EXPECT_EQ (pads->taken[12][1]->file, moved.getChildFile ("samples/hat.wav"));
    EXPECT_EQ (pads->pads[5]["PadName"].toString(), "Kick and hat");   // the source pad is as it was
    // Both layers arrive in a single apply, not one apply per layer.
    EXPECT_EQ (pads->applyCount, 1);
    EXPECT_EQ (processor->settings.getLoadedKitFile(), temp["elsewhere/Current.pulsekit"]);
    EXPECT_EQ (processor->settings.getWorkingDirectory(), moved.getFullPathName());
}

TEST_F (LoadSaveFixture, StoredChecksumChoosesBetweenSameNamedSamples)
{
    // Beside the pad file lies a different kick.wav; the absolute path holds the right one.
    const auto right = writeSample (temp["library/kick.wav"], 100.0);
    writeSample (temp["pad/kick.wav"], 123.0);

    juce::ValueTree root (StateIds::PulsPad2);
    auto pad = FakePadsEngine::makePad (0);
    auto layer = FakePadsEngine::makeLayer (right, KitFileWriter::md5Of (right));
    // The bare name points at the wrong kick.wav beside the pad file, while the layer keeps the
    // checksum of the right one. The loader has to reject the nearer file on its checksum and go
    // on to the other path.
    layer.setProperty (StateIds::SampleFile, "kick.wav", nullptr);
    pad.appendChild (layer, nullptr);
    root.appendChild (pad, nullptr);
    const auto padFile = temp["pad/P.pulsepad"];
    ASSERT_TRUE (KitFileWriter::writeXml (*root.createXml(), padFile));

    manager->loadPadFile (0, padFile);
    ASSERT_TRUE (waitUntilIdle());
    ASSERT_EQ (pads->taken[0].size(), 1u);
    EXPECT_EQ (pads->taken[0][0]->file, right);
}

// Runs each bad input through the same load and expects its own alert, an idle manager and an
// unchanged pads tree.
TEST_F (LoadSaveFixture, RefusedPadFilesChangeNothing)
{
    const auto kick = writeSample (temp["kick.wav"], 100.0);
    pads->addLayer (0, kick);
    const auto good = temp["Good.pulsepad"];
    ASSERT_TRUE (manager->savePadFile (0, good));

    pads->locked.setBit (9);

    struct Case { const char* name; int pad; juce::String content; const char* alert; };
    // The first case uses good content, so only the lock on pad 9 can refuse it. The others aim at
    // the unlocked pad 3, so only their content can. Cutting 40 characters from the good file
    // removes at least its closing root tag, which leaves XML that does not parse.
    const Case cases[] = {
        { "locked pad", 9, good.loadFileAsString(), "Pad is locked!" },
        { "first generation", 3, "<?xml version=\"1.0\"?><PulsePad><Pad/></PulsePad>", "Only Rimbalto2 .pulsepad is supported!" },
        { "no pad child", 3, "<?xml version=\"1.0\"?><PulsPad2><Layer/></PulsPad2>", "Not a valid PulsePad!" },
        { "another root", 3, "<?xml version=\"1.0\"?><Rimbalto2><Pad/></Rimbalto2>", "Not a valid PulsePad!" },
        { "not xml", 3, "PulsPad2", "Not a valid PulsePad!" },
        { "truncated", 3, good.loadFileAsString().dropLastCharacters (40), "Not a valid PulsePad!" },
    };

    // Taken after the layer and the lock are set up, so any later difference comes from a refused
    // load.
    const auto before = pads->createPadsTree ({}, true);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Several cases expect the same text, so an alert left over from the previous case would
        // let the next one pass.
        clearAlert();
        const auto file = temp["Bad.pulsepad"];
        ASSERT_TRUE (file.replaceWithText (c.content));
        manager->loadPadFile (c.pad, file);
        // Gives a load that was wrongly started the chance to show itself before the state is
        // checked.
        pumpMessages (20);
        EXPECT_EQ (alert(), c.alert);
        EXPECT_EQ (manager->getLoadingPhase(), LoadSaveManager::idle);
        // Compares properties and children by content, since the two trees are separate objects.
        EXPECT_TRUE (pads->createPadsTree ({}, true).isEquivalentTo (before));
    }

    EXPECT_EQ (pads->applyCount, 0);
}

TEST_F (LoadSaveFixture, PadFileWithMissingSampleWaitsAtTheMissingList)
{
    const auto kick = writeSample (temp["kick.wav"], 100.0);
    pads->addLayer (2, kick);
    const auto padFile = temp["P.pulsepad"];
    ASSERT_TRUE (manager->savePadFile (2, padFile));
    // Deleted only after saving, so the pad file still names a sample that is gone.
    ASSERT_TRUE (kick.deleteFile());

    manager->loadPadFile (4, padFile);
    // Nothing is pumped between the load call and this check: the missing list is reached before
    // loadPadFile returns.
    EXPECT_EQ (manager->getLoadingPhase(), LoadSaveManager::missingListed);
    EXPECT_TRUE ((bool) processor->settings.getAppState()[StateIds::guiLoadkitDialogToggle]);
    EXPECT_EQ (manager->getMissingFilesText(), "kick.wav");   // as the pad file stores it

    // A pad-file load is busy like a kit load.
    EXPECT_TRUE (manager->isActionInProgress (false));

    // Goes on without the missing sample. The layer is dropped, so pad 4 ends up empty, but the
    // pad is still applied once.
    manager->startLoadingAudio();
    ASSERT_TRUE (waitUntilIdle());
    EXPECT_EQ (pads->pads[4].getNumChildren(), 0);
    EXPECT_EQ (pads->applyCount, 1);
}

TEST_F (LoadSaveFixture, PadFileSaveIsRefusedForABusyPadAndKeepsOldFiles)
{
    const auto padFile = temp["P.pulsepad"];
    ASSERT_TRUE (padFile.replaceWithText ("old"));

    pads->busyPads.setBit (1);
    EXPECT_FALSE (manager->savePadFile (1, padFile));
    EXPECT_EQ (padFile.loadFileAsString(), "old");
    // Without this the next refusal could come from the busy pad instead of the failed write.
    pads->busyPads.clear();

    // Uses an existing plain file as if it were a folder, so the write cannot succeed.
    const auto blocked = temp["P.pulsepad"].getChildFile ("inside.pulsepad");
    EXPECT_FALSE (manager->savePadFile (1, blocked));
    EXPECT_EQ (alert(), "Couldn't write to the specified file!");
    EXPECT_EQ (padFile.loadFileAsString(), "old");
    // Pads run from 0 to 63, so 64 is the first index out of range; it must be refused before a
    // file is created.
    EXPECT_FALSE (manager->savePadFile (64, temp["x.pulsepad"]));
    EXPECT_FALSE (temp["x.pulsepad"].exists());
}

TEST_F (LoadSaveFixture, PatternAndBankFiles)
{
    auto& engine = manager->getEngine();
    auto pattern = engine.getPatternTree (3);
    pattern.setProperty (StateIds::NumSteps, 32, nullptr);
    pattern.setProperty (StateIds::PatName, "Groove", nullptr);
    engine.setPatternTree (3, pattern);
    processor->settings.getAppState().setProperty (StateIds::guiActivePattern, 3, nullptr);

    const auto patternFile = temp["Groove.pulsepat"];
    // An index of -1 means the active pattern, which was set to 3 just above.
    ASSERT_TRUE (manager->savePatternFile (-1, patternFile));
    auto xml = juce::parseXML (patternFile);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Pattern"));
    // Only the end is compared, because the pattern's own attributes come first and the version
    // and creator follow them.
    EXPECT_TRUE (attributeList (*xml).endsWith ("Version=1,creator=Rimbalto")) << attributeList (*xml);

    // Into slot 7, then through an out-of-range index into the active pattern.
    manager->loadPatternFile (7, patternFile);
    EXPECT_EQ (engine.getPatternTree (7)[StateIds::PatName].toString(), "Groove");
    EXPECT_EQ ((int) engine.getPatternTree (7)[StateIds::NumSteps], 32);

    processor->settings.getAppState().setProperty (StateIds::guiActivePattern, 9, nullptr);
    manager->loadPatternFile (20, patternFile);
    EXPECT_EQ (engine.getPatternTree (9)[StateIds::PatName].toString(), "Groove");

    // Bank: "PatternBank" with "creator"; another root is ignored.
    const auto bankFile = temp["All.pulsebank"];
    ASSERT_TRUE (manager->savePatternBankFile (bankFile));
    xml = juce::parseXML (bankFile);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PatternBank"));
    EXPECT_EQ (attributeList (*xml), "creator=Rimbalto");
    EXPECT_EQ (xml->getNumChildElements(), 16);

    // Clears the slots so that a "Groove" found afterwards can only have come from the bank file.
    engine.resetSequencer();
    manager->loadPatternBankFile (patternFile);     // root "Pattern": ignored
    EXPECT_NE (engine.getPatternTree (3)[StateIds::PatName].toString(), "Groove");
    manager->loadPatternBankFile (bankFile);
    EXPECT_EQ (engine.getPatternTree (3)[StateIds::PatName].toString(), "Groove");
    // The bank was saved after slot 7 had been loaded, so it carries the name there as well as in
    // slot 3.
    EXPECT_EQ (engine.getPatternTree (7)[StateIds::PatName].toString(), "Groove");

    // Broken files are ignored without an alert.
    ASSERT_TRUE (temp["bad.pulsepat"].replaceWithText ("<Pattern"));
    manager->loadPatternFile (0, temp["bad.pulsepat"]);
    EXPECT_EQ (alert(), "");

    // While a load runs, pattern loads are refused.
    processor->settings.getAppState().setProperty (StateIds::stateKitLoading, true, nullptr);
    manager->loadPatternFile (0, patternFile);
    EXPECT_EQ (alert(), "Another action already in progress");
    EXPECT_NE (engine.getPatternTree (0)[StateIds::PatName].toString(), "Groove");
    processor->settings.getAppState().setProperty (StateIds::stateKitLoading, false, nullptr);
}

// The fake engine notes each call as text: pad:file for an added layer, pad:layer:file for a
// replaced one, with :play at the end when it is also played.
TEST_F (LoadSaveFixture, DroppedFilesGoToLayersOrPads)
{
    const juce::Array<juce::File> files { temp["a.wav"], temp["b.wav"], temp["c.wav"] };

    // Spread from pad 62 over at most 2 pads: 62 and 63 only.
    manager->loadFilesOnPads (62, 2, {}, files);
    // Three files for two pads: c.wav is left out, and nothing wraps round to pad 0.
    EXPECT_EQ (pads->added.joinIntoString (","), "62:a.wav,63:b.wav");

    // Paths are used when no files are given; a pad with an active layer has layer 0 replaced.
    pads->added.clear();
    pads->pads[10].setProperty (StateIds::LayerIndex, 2, nullptr);
    manager->loadFilesOnPads (10, 2, { temp["x.wav"].getFullPathName(), temp["y.wav"].getFullPathName() }, {});
    EXPECT_EQ (pads->replaced.joinIntoString (","), "10:0:x.wav");
    EXPECT_EQ (pads->added.joinIntoString (","), "11:y.wav");

    // One file: the active layer is replaced (and played), else it becomes a new layer.
    pads->replaced.clear();
    pads->added.clear();
    // Pad 10 still has active layer 2, so a single file replaces that layer, whereas the spread
    // above replaced layer 0. Pad 20 has no active layer and gets a new one.
    manager->loadFileOnPad (10, temp["z.wav"], true);
    manager->loadFileOnPad (20, temp["w.wav"], true);
    EXPECT_EQ (pads->replaced.joinIntoString (","), "10:2:z.wav:play");
    EXPECT_EQ (pads->added.joinIntoString (","), "20:w.wav");

    // A full pad without an active layer takes nothing.
    for (int i = 0; i < 16; ++i)
        pads->addLayer (30, temp["l.wav"]);
    // Both lists still hold entries from the steps above, which would hide whether the full pad
    // took anything.
    pads->added.clear();
    pads->replaced.clear();
    // The three ways of dropping files are each tried on the full pad, and none may add or replace
    // a layer.
    manager->loadFileOnPad (30, temp["v.wav"], false);
    manager->addLayersToPad (30, juce::Array<juce::File> { temp["v.wav"] });
    manager->loadFilesOnPads (30, 1, {}, { temp["v.wav"] });
    EXPECT_TRUE (pads->added.isEmpty());
    EXPECT_TRUE (pads->replaced.isEmpty());

    // Stacks both files on the one pad in the order given, unlike loadFilesOnPads, which moves to
    // the next pad for each file.
    manager->addLayersToPad (31, juce::StringArray { temp["p.wav"].getFullPathName(), temp["q.wav"].getFullPathName() });
    EXPECT_EQ (pads->added.joinIntoString (","), "31:p.wav,31:q.wav");
}
