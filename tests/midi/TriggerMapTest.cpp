// Trigger maps: the built-in maps, map-file validation and round trips, plain-name resolution,
// and the MIDI manager's apply, learn, load, save and default behaviour.
#include "MidiManagerTestHost.h"

namespace
{
    // Wraps the lines returned by child, called with 0 to numChildren - 1, in a TriggerMap root.
    // The callback writes raw text, so a test can spoil one pad or the XML itself.
    juce::String mapXml (int numChildren, std::function<juce::String (int)> child)
    {
        juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TriggerMap MapName=\"x\">\n");
        for (int i = 0; i < numChildren; ++i)
            text << child (i) << "\n";
        return text + "</TriggerMap>\n";
    }

    // Notes run from 60 to 99 and then start over, so pad 40 shares note 60 with pad 0. The
    // accepted file below thus also shows that pads may share a note.
    juce::String padChild (int i) { return "<Pad ID=\"" + juce::String (i) + "\" MidiNote=\"" + juce::String (60 + (i % 40)) + "\"/>"; }
}

TEST (TriggerMapTest, BuiltInMapsPlacePadsOnConsecutiveNotes)
{
    auto maps = TriggerMaps::createTree();
    // Two ready maps and, as the third child, the slot for a custom map. The slot is not valid
    // until a map has been put into it.
    ASSERT_EQ (maps.getNumChildren(), 3);
    auto chromatic = maps.getChild (0), gm = maps.getChild (1);

    EXPECT_EQ (chromatic.getProperty ("MapName").toString(), "Chromatic");
    EXPECT_EQ (gm.getProperty ("MapName").toString(), "GeneralMIDI");
    EXPECT_EQ (TriggerMaps::getNoteForPad (chromatic, 0), 36);
    // 64 pads on consecutive notes from 36 end at 99; the second map starts one note lower and
    // ends at 98.
    EXPECT_EQ (TriggerMaps::getNoteForPad (chromatic, 63), 99);
    EXPECT_EQ (TriggerMaps::getNoteForPad (gm, 0), 35);
    EXPECT_EQ (TriggerMaps::getNoteForPad (gm, 63), 98);
    EXPECT_TRUE (TriggerMaps::isValidMap (chromatic));
    EXPECT_FALSE (TriggerMaps::isValidMap (maps.getChild (2)));
}

TEST (TriggerMapTest, FilesAreValidatedBeforeTheyAreAccepted)
{
    // Each refused text departs from a good map in one respect. A single bad pad rejects the whole
    // file, and a right count of 64 is not enough: in the repeated-id case pad 7 appears twice and
    // pad 8 is missing. The text and huge-number cases demand that values are checked before
    // conversion, since "nine" would otherwise turn into 0 and 99999999999 does not fit a 32-bit
    // int. Dropping 40 characters cuts off the closing tag and most of the last pad.
    struct Case { const char* name; juce::String text; bool accepted; };
    const Case cases[] = {
        { "64 pads", mapXml (64, padChild), true },
        { "any child tag", mapXml (64, [] (int i) { return "<Thing ID=\"" + juce::String (i) + "\" MidiNote=\"40\"/>"; }), true },
        { "63 pads", mapXml (63, padChild), false },
        { "65 pads", mapXml (65, padChild), false },
        { "pad id 64", mapXml (64, [] (int i) { return "<Pad ID=\"" + juce::String (i + 1) + "\" MidiNote=\"40\"/>"; }), false },
        { "negative pad id", mapXml (64, [] (int i) { return "<Pad ID=\"" + juce::String (i - 1) + "\" MidiNote=\"40\"/>"; }), false },
        { "note 128", mapXml (64, [] (int i) { return "<Pad ID=\"" + juce::String (i) + "\" MidiNote=\"" + juce::String (i == 5 ? 128 : 40) + "\"/>"; }), false },
        { "negative note", mapXml (64, [] (int i) { return "<Pad ID=\"" + juce::String (i) + "\" MidiNote=\"" + juce::String (i == 5 ? -3 : 40) + "\"/>"; }), false },
        { "missing note", mapXml (64, [] (int i) { return "<Pad ID=\"" + juce::String (i) + "\"/>"; }), false },
        { "text id", mapXml (64, [] (int i) { return juce::String (i == 9 ? "<Pad ID=\"nine\" MidiNote=\"40\"/>" : padChild (i)); }), false },
        { "huge note", mapXml (64, [] (int i) { return "<Pad ID=\"" + juce::String (i) + "\" MidiNote=\"" + juce::String (i == 2 ? "99999999999" : "40") + "\"/>"; }), false },
        { "repeated pad id", mapXml (64, [] (int i) { return padChild (i == 8 ? 7 : i); }), false },
        { "unclosed processing instruction before text", mapXml (64, [] (int i) { return padChild (i) + (i == 10 ? "<?x text" : ""); }), false },
        { "no xml", "this is not a map", false },
        { "truncated", mapXml (64, padChild).dropLastCharacters (40), false },
    };

    // A fresh unique name keeps test runs that go on at the same time out of each other's files.
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tmaps-" + juce::Uuid().toString());
    folder.createDirectory();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto file = folder.getChildFile ("case.triggermap");
        // The same file is overwritten for each case; ASSERT is used because a failed write would
        // leave the previous case's text to be judged.
        ASSERT_TRUE (file.replaceWithText (c.text));
        // Refusal is reported as an invalid tree, and a file that does not exist gives the same
        // result.
        EXPECT_EQ (TriggerMaps::readFile (file).isValid(), c.accepted);
    }

    EXPECT_FALSE (TriggerMaps::readFile (folder.getChildFile ("missing.triggermap")).isValid());
    folder.deleteRecursively();
}

TEST (TriggerMapTest, WrittenMapReadsBackWithTheFilesBaseName)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tmaps-" + juce::Uuid().toString());
    folder.createDirectory();

    auto map = TriggerMaps::createBuiltInMap ("Chromatic", 36);
    // One pad leaves the consecutive pattern, so the loop below can tell a real round trip from a
    // freshly built Chromatic map.
    TriggerMaps::getOrCreatePadChild (map, 7).setProperty ("MidiNote", 12, nullptr);
    auto file = folder.getChildFile ("My Kit.triggermap");
    ASSERT_TRUE (TriggerMaps::writeFile (map, file));

    auto loaded = TriggerMaps::readFile (file);
    ASSERT_TRUE (loaded.isValid());
    // The name comes from the file, not from the map that was written, which was called Chromatic.
    EXPECT_EQ (loaded.getProperty ("MapName").toString(), "My Kit");
    for (int pad = 0; pad < 64; ++pad)
        EXPECT_EQ (TriggerMaps::getNoteForPad (loaded, pad), pad == 7 ? 12 : 36 + pad);

    // Linux does not let folders be created under /proc, so this write fails whatever rights the
    // test runs with.
    EXPECT_FALSE (TriggerMaps::writeFile (map, juce::File ("/proc/no-such-dir/map.triggermap")));
    folder.deleteRecursively();
}

TEST (TriggerMapTest, NamesFromKitsAndStatesStayInsideTheirFolder)
{
    // The folder need not exist: the names are judged by their form, and no file is written or
    // read.
    juce::File folder ("/tmp/maps");
    struct Case { const char* name; bool resolves; };
    // A name must be a single path component. Separators of either kind, parent references,
    // absolute paths, a leading home shortcut and the empty name are refused, while an extension
    // is not required.
    for (auto c : { Case { "Kit.triggermap", true }, Case { "GeneralMIDI", true }, Case { "", false },
                    Case { "../Kit.triggermap", false }, Case { "sub/Kit.triggermap", false },
                    Case { "/etc/passwd", false }, Case { "..", false }, Case { "~/x", false },
                    Case { "a\\b", false } })
    {
        SCOPED_TRACE (c.name);
        auto file = TriggerMaps::resolvePlainName (folder, c.name);
        // A default-constructed File is the sign for a refused name, so callers have to compare
        // against it before using the result.
        EXPECT_EQ (file != juce::File(), c.resolves);
        if (c.resolves)
            EXPECT_EQ (file.getParentDirectory(), folder);
    }
}

//==============================================================================
TEST (TriggerMapManagerTest, FreshStartAppliesChromaticWithoutReportingAChange)
{
    MidiManagerRig rig;
    auto& maps = rig.manager->getTriggerMapsTree();

    // The manager applies a map while it is being constructed: to the pads and to the sequencer's
    // row notes, which must agree so that a row plays its own pad.
    EXPECT_EQ ((int) maps.getProperty ("ActiveTriggerMap"), 0);
    EXPECT_EQ (rig.host.pads.pads[0].note, 36);
    EXPECT_EQ (rig.host.pads.pads[63].note, 99);
    EXPECT_EQ (rig.host.rowNotes[0], 36);
    EXPECT_EQ (rig.host.rowNotes[63], 99);
    EXPECT_GE (rig.host.commits, 1);
    // Applying the start map must not mark the state as changed, or a freshly opened project would
    // look edited.
    EXPECT_FALSE (rig.appState.hasProperty ("stateHiddenParamChanged"));
    EXPECT_TRUE (rig.folder.getChildFile ("TriggerMaps").isDirectory());

    // Writing the property is the whole request: the manager reacts to the tree change at once,
    // moves pads and rows to the new notes, and this time does report a change.
    maps.setProperty ("ActiveTriggerMap", 1, nullptr);
    EXPECT_EQ (rig.host.pads.pads[0].note, 35);
    EXPECT_EQ (rig.host.rowNotes[10], 45);
    EXPECT_TRUE ((bool) rig.appState.getProperty ("stateHiddenParamChanged"));
}

TEST (TriggerMapManagerTest, DefaultPreferencePicksTheStartMap)
{
    // The callback fills the preferences before the manager exists, because the default is looked
    // up during its construction.
    MidiManagerRig gm ([] (juce::ValueTree& prefs, const juce::File&) { prefs.setProperty ("DefaultTriggerMap", "GeneralMIDI", nullptr); });
    EXPECT_EQ ((int) gm.manager->getTriggerMapsTree().getProperty ("ActiveTriggerMap"), 1);
    EXPECT_EQ (gm.host.pads.pads[0].note, 35);

    // A name that leaves the folder is never followed.
    MidiManagerRig escaping ([] (juce::ValueTree& prefs, const juce::File& folder)
    {
        auto outside = folder.getChildFile ("outside.triggermap");
        TriggerMaps::writeFile (TriggerMaps::createBuiltInMap ("x", 10), outside);
        prefs.setProperty ("DefaultTriggerMap", "../" + folder.getFileName() + "/outside.triggermap", nullptr);
    });
    // The preference is dropped and Chromatic used instead. The outside map would have put pad 0
    // on note 10, so note 36 shows that it was not read.
    EXPECT_EQ ((int) escaping.manager->getTriggerMapsTree().getProperty ("ActiveTriggerMap"), 0);
    EXPECT_EQ (escaping.host.pads.pads[0].note, 36);
}

TEST (TriggerMapManagerTest, NoteLearnOnABuiltInMapEditsACopy)
{
    MidiManagerRig rig;
    auto& maps = rig.manager->getTriggerMapsTree();
    maps.setProperty ("ActiveTriggerMap", 1, nullptr);
    // Learning applies to the active pad, here 0, together with the selected pads 3 and 7.
    rig.host.selected.setBit (3);
    rig.host.selected.setBit (7);
    rig.appState.setProperty ("stateLearningMidiNote", true, nullptr);

    rig.manager->learnMidiNote (50);

    // Child 2 receives a full copy of the built-in map before the note is changed, and becomes the
    // active map. The star marks a map that has not been saved.
    auto custom = maps.getChild (2);
    EXPECT_EQ ((int) maps.getProperty ("ActiveTriggerMap"), 2);
    EXPECT_EQ (custom.getProperty ("MapName").toString(), "Custom*");
    EXPECT_EQ (custom.getNumChildren(), 64);
    for (int pad = 0; pad < 64; ++pad)
    {
        // Pad 15 already has note 50 in this map and keeps it: a learnt note is not taken away
        // from other pads.
        const int expected = (pad == 0 || pad == 3 || pad == 7) ? 50 : 35 + pad;
        EXPECT_EQ (TriggerMaps::getNoteForPad (custom, pad), expected) << pad;
        EXPECT_EQ (rig.host.pads.pads[(size_t) pad].note, expected) << pad;
        EXPECT_EQ (rig.host.rowNotes[(size_t) pad], expected) << pad;
    }
    // Learning is a one-shot: the mode ends and the note to learn goes back to -1 once a note has
    // been applied.
    EXPECT_FALSE ((bool) rig.appState.getProperty ("stateLearningMidiNote"));
    EXPECT_EQ ((int) maps.getProperty ("MidiNoteToLearn"), -1);
    EXPECT_TRUE ((bool) rig.appState.getProperty ("stateHiddenParamChanged"));
}

TEST (TriggerMapManagerTest, NoteLearnCatchesTheNextNoteFromMidi)
{
    MidiManagerRig rig;
    rig.appState.setProperty ("guiActivePad", 5, nullptr);
    // Publishes the new active pad before the block runs.
    rig.manager->publishPending();
    rig.appState.setProperty ("stateLearningMidiNote", true, nullptr);

    // The audio side just remembers the note it caught. The pad is changed by the publishPending
    // call after the block, so until then pad 5 keeps 36 + 5 = 41.
    rig.runBlock ({ { juce::MidiMessage::noteOn (1, 70, 0.5f), 0 }, { juce::MidiMessage::noteOn (1, 72, 0.5f), 20 } });
    EXPECT_EQ (rig.host.pads.pads[5].note, 41); // learning happens on the message thread
    rig.manager->publishPending();

    EXPECT_EQ (rig.host.pads.pads[5].note, 72); // the last note of the block wins
    EXPECT_EQ ((int) rig.manager->getActivePad(), 5);
    EXPECT_FALSE ((bool) rig.appState.getProperty ("stateLearningMidiNote"));

    // A learnt note out of MIDI range is never applied.
    rig.manager->learnMidiNote (200);
    EXPECT_EQ (rig.host.pads.pads[5].note, 72);
}

TEST (TriggerMapManagerTest, LoadingFilesAndKitMaps)
{
    MidiManagerRig rig;
    auto& maps = rig.manager->getTriggerMapsTree();
    auto file = rig.folder.getChildFile ("TriggerMaps/Low.triggermap");
    // Starts at note 0, so a pad's note equals its index and pad 10 is easy to tell from its
    // Chromatic note 46.
    ASSERT_TRUE (TriggerMaps::writeFile (TriggerMaps::createBuiltInMap ("Low", 0), file));

    EXPECT_TRUE (rig.manager->loadTriggerMapFile (file));
    EXPECT_EQ ((int) maps.getProperty ("ActiveTriggerMap"), 2);
    EXPECT_EQ (rig.host.pads.pads[10].note, 10);

    // Loading again while the custom map is active applies the new notes at once.
    ASSERT_TRUE (TriggerMaps::writeFile (TriggerMaps::createBuiltInMap ("High", 60), file));
    EXPECT_TRUE (rig.manager->loadTriggerMapFile (file));
    EXPECT_EQ (rig.host.pads.pads[10].note, 70);
    // The file name decides again, although the map inside was built as High.
    EXPECT_EQ (maps.getChild (2).getProperty ("MapName").toString(), "Low");

    // A broken file is refused with an alert and changes nothing.
    auto broken = rig.folder.getChildFile ("TriggerMaps/Broken.triggermap");
    broken.replaceWithText (mapXml (63, padChild));
    EXPECT_FALSE (rig.manager->loadTriggerMapFile (broken));
    EXPECT_EQ (rig.host.alerts.size(), 1);
    EXPECT_EQ (rig.host.pads.pads[10].note, 70);

    // A kit's map is checked the same way.
    EXPECT_FALSE (rig.manager->setCustomTriggerMap (juce::ValueTree ("TriggerMap")));
    EXPECT_TRUE (rig.manager->setCustomTriggerMap (TriggerMaps::createBuiltInMap ("Kit", 20)));
    EXPECT_EQ (rig.host.pads.pads[10].note, 30);
}

TEST (TriggerMapManagerTest, OutOfRangeNotesInARestoredMapAreSkipped)
{
    MidiManagerRig rig;
    auto& maps = rig.manager->getTriggerMapsTree();
    // The custom slot is filled directly, as a stored state might be, so the checks made on files
    // do not take place. The manager must cope with bad pads when it applies the map.
    auto custom = maps.getChild (2);
    custom.copyPropertiesAndChildrenFrom (TriggerMaps::createBuiltInMap ("State", 40), nullptr);
    TriggerMaps::getOrCreatePadChild (custom, 4).setProperty ("MidiNote", 300, nullptr);
    custom.removeChild (TriggerMaps::getOrCreatePadChild (custom, 9), nullptr);

    maps.setProperty ("ActiveTriggerMap", 2, nullptr);
    // Pad 3 shows that the map was applied, with 40 + 3. Pads 4 and 9 would have 44 and 49 if it
    // were complete, but keep 36 + 4 and 36 + 9.
    EXPECT_EQ (rig.host.pads.pads[3].note, 43);
    EXPECT_EQ (rig.host.pads.pads[4].note, 40); // kept its chromatic note
    EXPECT_EQ (rig.host.pads.pads[9].note, 45); // no child: kept
}

TEST (TriggerMapManagerTest, SavingAndMakingDefault)
{
    MidiManagerRig rig;
    auto& maps = rig.manager->getTriggerMapsTree();
    auto folder = rig.manager->getTriggerMapsFolder();

    // A built-in map keeps its name and stays active when saved.
    EXPECT_TRUE (rig.manager->saveTriggerMapToFile (folder.getChildFile ("Mine"), false));
    auto saved = TriggerMaps::readFile (folder.getChildFile ("Mine.triggermap"));
    ASSERT_TRUE (saved.isValid());
    EXPECT_EQ (saved.getProperty ("MapName").toString(), "Mine");
    EXPECT_EQ (TriggerMaps::getNoteForPad (saved, 0), 36);
    EXPECT_EQ ((int) maps.getProperty ("ActiveTriggerMap"), 0);

    maps.setProperty ("ActiveTriggerMap", 1, nullptr);
    // A built-in map is stored by its map name, a map from a file by its file name including the
    // extension, as seen further down.
    rig.manager->setTriggerMapAsDefault();
    EXPECT_EQ (rig.prefTree.getProperty ("DefaultTriggerMap").toString(), "GeneralMIDI");

    // A learnt map has no file yet: making it the default saves it first.
    rig.manager->learnMidiNote (80);
    // The test host answers the save dialog with this file, so no window is opened.
    rig.host.nextDialogResult = folder.getChildFile ("Learnt.triggermap");
    rig.manager->setTriggerMapAsDefault();
    EXPECT_EQ (rig.host.dialogTitles.size(), 1);
    EXPECT_TRUE (folder.getChildFile ("Learnt.triggermap").existsAsFile());
    // Saving gives the learnt map the file's name, which is also what lets the second call find
    // the file without asking.
    EXPECT_EQ (maps.getChild (2).getProperty ("MapName").toString(), "Learnt");
    EXPECT_EQ (rig.prefTree.getProperty ("DefaultTriggerMap").toString(), "Learnt.triggermap");

    // A custom map with a file behind it is made default without a dialog.
    rig.manager->setTriggerMapAsDefault();
    EXPECT_EQ (rig.host.dialogTitles.size(), 1);

    // A failed write is reported and changes nothing.
    EXPECT_FALSE (rig.manager->saveTriggerMapToFile (juce::File ("/proc/nowhere/x.triggermap"), true));
    EXPECT_TRUE (rig.host.alerts.contains ("Saving trigger map failed!"));
    // The preference must go on naming the last file that was really written, or the next start
    // would look for one that does not exist.
    EXPECT_EQ (rig.prefTree.getProperty ("DefaultTriggerMap").toString(), "Learnt.triggermap");
}

TEST (TriggerMapManagerTest, DefaultCustomMapIsLoadedAtTheNextStart)
{
    // The map file has to be in place before the manager is built, so the callback creates the
    // folder itself instead of relying on the manager to do it.
    MidiManagerRig rig ([] (juce::ValueTree& prefs, const juce::File& folder)
    {
        auto mapsFolder = folder.getChildFile ("TriggerMaps");
        mapsFolder.createDirectory();
        TriggerMaps::writeFile (TriggerMaps::createBuiltInMap ("x", 50), mapsFolder.getChildFile ("Start.triggermap"));
        prefs.setProperty ("DefaultTriggerMap", "Start.triggermap", nullptr);
    });

    // A default from a file goes into the custom slot, index 2, and like the built-in start map it
    // does not count as a change.
    EXPECT_EQ ((int) rig.manager->getTriggerMapsTree().getProperty ("ActiveTriggerMap"), 2);
    EXPECT_EQ (rig.host.pads.pads[0].note, 50);
    EXPECT_EQ (rig.host.rowNotes[0], 50);
    EXPECT_FALSE (rig.appState.hasProperty ("stateHiddenParamChanged"));
}

TEST (TriggerMapManagerTest, RestoredStatesAndHostNoteNames)
{
    MidiManagerRig rig;
    // The reverse lookup from note to pad. Notes without a pad and numbers beyond the MIDI range
    // both give -1.
    EXPECT_EQ (rig.manager->getPadForNote (36), 0);
    EXPECT_EQ (rig.manager->getPadForNote (99), 63);
    EXPECT_EQ (rig.manager->getPadForNote (35), -1);
    EXPECT_EQ (rig.manager->getPadForNote (200), -1);

    auto stored = TriggerMaps::createBuiltInMap ("FromState", 20);
    TriggerMaps::getOrCreatePadChild (stored, 1).setProperty ("MidiNote", 20, nullptr); // pads 0 and 1 share 20
    rig.manager->restoreTriggerMapState (stored, 2);
    EXPECT_EQ (rig.host.pads.pads[5].note, 25);
    // When pads share a note the lowest pad is returned. Note 21 belonged to pad 1 before it was
    // moved, so nothing answers to it now.
    EXPECT_EQ (rig.manager->getPadForNote (20), 0);
    EXPECT_EQ (rig.manager->getPadForNote (21), -1);
    EXPECT_EQ (rig.manager->getTriggerMapsTree().getChild (2).getProperty ("MapName").toString(), "FromState");

    // The same active map again is applied again; a damaged number falls back to Chromatic.
    rig.host.pads.pads[5].note = 0;
    // A tree of the wrong type is ignored and the custom map already held stays, so pad 5 returns
    // to 20 + 5.
    rig.manager->restoreTriggerMapState (juce::ValueTree ("Something"), 2);
    EXPECT_EQ (rig.host.pads.pads[5].note, 25);
    // There is no map 9, so index 0 is used: pad 5 gets 36 + 5, and the reverse lookup follows the
    // change.
    rig.manager->restoreTriggerMapState ({}, 9);
    EXPECT_EQ (rig.host.pads.pads[5].note, 41);
    EXPECT_EQ (rig.manager->getPadForNote (36), 0);
}
