// CC maps: the group table, tree edits, ".midiCcMap" round trips, the value mapping, and learn,
// removal and CC control through the MIDI manager.
#include "MidiManagerTestHost.h"

namespace
{
    // JUCE counts MIDI channels from 1, so all controllers in these tests arrive on the first
    // channel.
    juce::MidiMessage cc (int number, int value) { return juce::MidiMessage::controllerEvent (1, number, value); }

    // Looks in the learn table instead of the map tree, so a test can see the two differ while a
    // change is on its way from one to the other. -99 means the key has no entry in that group,
    // which stays distinct from -1, an entry without a controller.
    int tableCc (MidiManager& m, const char* key, int group)
    {
        auto index = m.findLearnEntry (key, group);
        return index >= 0 ? m.getCcControl().getLearnTable().getEntry (group, index)->cc.load() : -99;
    }

    // Counts property changes by key. JUCE calls no listener when setProperty is given an equal
    // value, so a count that rises on a repeated value shows that the change was sent
    // deliberately.
    struct SignalCounter : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key) override { ++counts[key.toString()]; }
        std::map<juce::String, int> counts;
    };
}

TEST (CcMapTest, LearnTableHoldsEveryGroupInOrder)
{
    // No map is loaded: the entries exist from construction, and a map merely fills in their
    // controller numbers.
    CcLearnTable table;
    struct Case { int group; int size; const char* first; };
    int total = 0;

    // The first key of each group pins where its order begins; the findEntry checks further down
    // pin where it ends.
    for (auto c : { Case { 1, 51, "Mute" }, Case { 2, 20, "Mute" }, Case { 3, 20, "DistortionIsOn" },
                    Case { 4, 2, "Volume" }, Case { 8, 2, "Volume" }, Case { 9, 15, "SendIsOn" },
                    Case { 10, 15, "SendIsOn" }, Case { 11, 1, "GlobalVolume" }, Case { 16, 15, "PrevLayer" } })
    {
        SCOPED_TRACE (c.group);
        EXPECT_EQ (table.getNumEntries (c.group), c.size);
        EXPECT_EQ (table.getEntry (c.group, 0)->key.toString(), c.first);
    }

    // The sizes listed above add up to 141, so the groups left out of that list must bring the
    // other 6.
    for (int slot = 0; slot < CcGroups::numGroups; ++slot)
        total += table.getNumEntries (CcGroups::groupOfSlot (slot));
    EXPECT_EQ (total, 147);

    // Group numbers have a gap from 12 to 15. These, and numbers outside 1 to 16, must come back
    // as empty, -1 or an invalid Identifier instead of reaching into a neighbouring group, even
    // for a key such as "Volume" that exists elsewhere.
    for (int group : { 0, 12, 13, 14, 15, 17, -1 })
    {
        EXPECT_EQ (table.getNumEntries (group), 0);
        EXPECT_EQ (table.findEntry ("Volume", group), -1);
        EXPECT_FALSE (CcGroups::nameOfGroup (group).isValid());
    }

    // Index 50 is the last of the 51 entries in group 1, and 19 the last of the 20 in group 2.
    EXPECT_EQ (table.findEntry ("VelPlusMode", 1), 50);
    EXPECT_EQ (table.findEntry ("SampleEndMarker", 2), 19);
    EXPECT_EQ (CcGroups::groupOfName ("Bus3MixSlot"), 7);
    EXPECT_EQ (CcGroups::groupOfName ("Nothing"), -1);
}

TEST (CcMapTest, AssignmentsReplaceAndRemove)
{
    // The map starts without group children, so the first writeAssignment has to create "Pad"
    // itself.
    juce::ValueTree map ("MidiCcMap");
    CcMapTree::writeAssignment (map, "Pad", "Volume", 7);
    // Controller 7 may serve two keys at once: giving it to Pan does not take it away from Volume.
    CcMapTree::writeAssignment (map, "Pad", "Pan", 7);
    EXPECT_EQ (CcMapTree::getCc (map, "Volume", 1), 7);
    EXPECT_EQ (CcMapTree::getCc (map, "Pan", 1), 7);

    // Writing a key again changes its existing child. A count still at 2 shows that no second
    // "Volume" was appended.
    CcMapTree::writeAssignment (map, "Pad", "Volume", 10);
    EXPECT_EQ (CcMapTree::getCc (map, "Volume", 1), 10);
    EXPECT_EQ (map.getChildWithName ("Pad").getNumChildren(), 2);

    // Writing -1 removes the assignment. Reading gives the same -1 for a key without a controller
    // and for a number such as 13 that stands for no group.
    CcMapTree::writeAssignment (map, "Pad", "Volume", -1);
    EXPECT_EQ (CcMapTree::getCc (map, "Volume", 1), -1);
    EXPECT_EQ (CcMapTree::getCc (map, "Pan", 1), 7);
    EXPECT_EQ (CcMapTree::getCc (map, "Pan", 13), -1);

    CcMapTree::writeAssignment (map, "Pad", "Solo", 200); // not a controller number: nothing added
    EXPECT_FALSE (map.getChildWithName ("Pad").getChildWithName ("Solo").isValid());

    // "Pad" is there already, so reaching 12 and not 13 shows that only missing groups are added.
    // Clearing then takes out the assignments but keeps the group children.
    CcMapTree::ensureGroupChildren (map);
    EXPECT_EQ (map.getNumChildren(), 12);
    CcMapTree::clearAssignments (map);
    EXPECT_EQ (map.getNumChildren(), 12);
    EXPECT_EQ (CcMapTree::getCc (map, "Pan", 1), -1);
}

TEST (CcMapTest, RebuildTakesOnlyValidAssignments)
{
    juce::ValueTree map ("MidiCcMap");
    CcMapTree::writeAssignment (map, "Pad", "Volume", 7);
    CcMapTree::writeAssignment (map, "Special", "NextLayer", 20);
    // writeAssignment adds nothing for a number that is no controller, so these entries are
    // appended directly, as a file could contain them: a number above 127, text, a key the table
    // lacks and, below, a group it lacks.
    map.getChildWithName ("Pad").appendChild (juce::ValueTree ("Pan").setProperty ("CC", 300, nullptr), nullptr);
    map.getChildWithName ("Pad").appendChild (juce::ValueTree ("Pitch").setProperty ("CC", "abc", nullptr), nullptr);
    map.getChildWithName ("Pad").appendChild (juce::ValueTree ("NoSuchKey").setProperty ("CC", 5, nullptr), nullptr);
    juce::ValueTree unknownGroup ("NoSuchGroup");
    unknownGroup.appendChild (juce::ValueTree ("Volume").setProperty ("CC", 9, nullptr), nullptr);
    map.appendChild (unknownGroup, nullptr);

    CcLearnTable table;
    table.rebuildFrom (map);

    EXPECT_EQ (table.getEntry (1, table.findEntry ("Volume", 1))->cc.load(), 7);
    EXPECT_EQ (table.getEntry (16, table.findEntry ("NextLayer", 16))->cc.load(), 20);
    EXPECT_EQ (table.getEntry (1, table.findEntry ("Pan", 1))->cc.load(), -1);
    // JUCE converts the text "abc" to the integer 0, which is a valid controller number. Expecting
    // -1 makes sure the text is rejected before such a conversion can assign controller 0.
    EXPECT_EQ (table.getEntry (1, table.findEntry ("Pitch", 1))->cc.load(), -1);
}

TEST (CcMapTest, CcValuesMapOntoNormalisedValues)
{
    struct Case { float current; int value; int mode; bool applies; float expected; };
    const float step = 1.0f / 127.0f;
    // Absolute values are value / 127 except at the centre: 64 / 127 would be about 0.504, yet 64
    // must give exactly 0.5, while its neighbours 63 and 65 follow the plain division. In mode 1,
    // 1 and 65 step up by 1/127, 63 and 127 step down, and the other values tested do not apply.
    // Steps stop at 0 and 1.
    const Case cases[] = {
        { 0.3f, 64, 0, true, 0.5f },   { 0.3f, 127, 0, true, 1.0f }, { 0.3f, 0, 0, true, 0.0f },
        { 0.3f, 63, 0, true, 63.0f / 127.0f }, { 0.3f, 65, 0, true, 65.0f / 127.0f },
        { 0.3f, 64, 2, true, 0.5f },   // any mode but 1 is absolute
        { 0.5f, 1, 1, true, 0.5f + step },  { 0.5f, 65, 1, true, 0.5f + step },
        { 0.5f, 63, 1, true, 0.5f - step }, { 0.5f, 127, 1, true, 0.5f - step },
        { 0.5f, 2, 1, false, 0.5f },   { 0.5f, 64, 1, false, 0.5f }, { 0.5f, 0, 1, false, 0.5f },
        { 1.0f, 1, 1, true, 1.0f },    { 0.0f, 127, 1, true, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.value) + " mode " + juce::String (c.mode));
        float result = c.current;
        // The result goes in holding the current value and is compared only if the call reports
        // that the message applies.
        EXPECT_EQ (CcControl::computeCcValue (c.current, c.value, c.mode, result), c.applies);
        if (c.applies)
            EXPECT_FLOAT_EQ (result, c.expected);
    }
}

TEST (CcMapTest, FileRoundTripKeepsAssignmentsAndMode)
{
    MidiManagerRig rig;
    // This reference is kept through saving, clearing and loading, so it has to go on showing the
    // manager's current map after each of them.
    auto& map = rig.manager->getCcMapTree();
    EXPECT_EQ (map.getNumChildren(), 12);
    EXPECT_EQ (map.getProperty ("MapName").toString(), "Custom*");

    CcMapTree::writeAssignment (map, "Pad", "Volume", 7);
    CcMapTree::writeAssignment (map, "Send2", "ReverbSize", 30);
    // The mode is stored in the map as a property beside the groups, so it travels with the file
    // and must reach CcControl again on loading.
    map.setProperty ("CcMode", 1, nullptr);

    auto file = rig.manager->getCcMapsFolder().getChildFile ("Studio.midiCcMap");
    // Saving names the map after the file without its extension, and does so before writing, since
    // the XML already carries the new name.
    ASSERT_TRUE (rig.manager->saveCcMapToFile (file, false));
    EXPECT_EQ (map.getProperty ("MapName").toString(), "Studio");
    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("MapName"), "Studio");

    rig.manager->clearCcMap();
    EXPECT_EQ (CcMapTree::getCc (map, "Volume", 1), -1);

    EXPECT_TRUE (rig.manager->loadCcMapFile (file, true));
    EXPECT_EQ (CcMapTree::getCc (map, "Volume", 1), 7);
    EXPECT_EQ (CcMapTree::getCc (map, "ReverbSize", 10), 30);
    EXPECT_EQ ((int) map.getProperty ("CcMode"), 1);
    EXPECT_EQ (rig.manager->getCcControl().getCcMode(), 1);
    EXPECT_EQ (map.getProperty ("MapName").toString(), "Studio");
    EXPECT_EQ (map.getNumChildren(), 12);
    // No block has run since loading, so the load itself must have filled the learn table, not
    // just the tree.
    EXPECT_EQ (tableCc (*rig.manager, "ReverbSize", 10), 30);

    // Loading a map whose mode differs from the current one leaves it named "Custom*".
    map.setProperty ("CcMode", 0, nullptr);
    EXPECT_TRUE (rig.manager->loadCcMapFile (file, true));
    EXPECT_EQ (map.getProperty ("MapName").toString(), "Custom*");
}

TEST (CcMapTest, BadFilesAreRefusedWithAnAlert)
{
    MidiManagerRig rig;
    auto& map = rig.manager->getCcMapTree();
    CcMapTree::writeAssignment (map, "Pad", "Volume", 7);
    // A name other than "Custom*" is set first so that the first refused file visibly changes it.
    map.setProperty ("MapName", "Kept", nullptr);

    struct Case { const char* name; const char* text; };
    // The three texts fail at different points: no XML at all, well-formed XML with another root
    // element, and the right root cut off in the middle of a tag.
    for (auto c : { Case { "not xml", "nonsense" }, Case { "other root", "<TriggerMap MapName=\"x\"><Pad/></TriggerMap>" },
                    Case { "truncated", "<MidiCcMap MapName=\"x\"><Pad><Volume CC=\"3\"" } })
    {
        SCOPED_TRACE (c.name);
        auto file = rig.manager->getCcMapsFolder().getChildFile ("bad.midiCcMap");
        file.replaceWithText (c.text);
        // Alerts pile up over the loop, so each round compares with the count before it: one
        // refused file gives exactly one alert.
        const auto alertsBefore = rig.host.alerts.size();
        EXPECT_FALSE (rig.manager->loadCcMapFile (file, true));
        EXPECT_EQ (rig.host.alerts.size(), alertsBefore + 1);
        EXPECT_EQ (CcMapTree::getCc (map, "Volume", 1), 7);
        // A refused file leaves the assignments alone, but the map still loses its name.
        EXPECT_EQ (map.getProperty ("MapName").toString(), "Custom*");
    }

    // A map without children (kit or state) is refused and changes nothing.
    EXPECT_FALSE (rig.manager->setCcMapTree (juce::ValueTree ("MidiCcMap"), true));
    EXPECT_EQ (CcMapTree::getCc (map, "Volume", 1), 7);

    // On Linux no folder can be created under /proc, so this save fails whatever rights the test
    // runs with.
    EXPECT_FALSE (rig.manager->saveCcMapToFile (juce::File ("/proc/nowhere/x.midiCcMap"), false));
    EXPECT_TRUE (rig.host.alerts.contains ("Saving CC map failed!"));
}

TEST (CcMapTest, DefaultMapWorksFromTheFirstBlock)
{
    // The callback supplies the preference and the map file. The test itself never loads a map, so
    // the manager has to find this one on its own.
    MidiManagerRig rig ([] (juce::ValueTree& prefs, const juce::File& folder)
    {
        juce::ValueTree map ("MidiCcMap");
        CcMapTree::ensureGroupChildren (map);
        CcMapTree::writeAssignment (map, "Unique", "GlobalVolume", 11);
        auto mapsFolder = folder.getChildFile ("CCMaps");
        mapsFolder.createDirectory();
        CcMapTree::writeFile (map, mapsFolder.getChildFile ("Live.midiCcMap"));
        // The preference holds just the file name with its extension, which is looked up in the
        // CCMaps folder.
        prefs.setProperty ("DefaultMidiCcMap", "Live.midiCcMap", nullptr);
    });

    EXPECT_EQ (rig.manager->getCcMapTree().getProperty ("MapName").toString(), "Live");
    // This is the first block, and no publishPending comes before it: controller 11 must already
    // move its target.
    rig.runBlock ({ { cc (11, 127), 0 } });
    EXPECT_FLOAT_EQ (rig.host.targets.global->get(), 1.0f);
}

TEST (CcMapTest, SetAsDefaultSavesAMapWithoutFile)
{
    MidiManagerRig rig;
    auto folder = rig.manager->getCcMapsFolder();
    // The chosen file has no extension; the saved file and the preference must both have it added.
    rig.host.nextDialogResult = folder.getChildFile ("New");
    rig.manager->setCcMapAsDefault();
    EXPECT_TRUE (folder.getChildFile ("New.midiCcMap").existsAsFile());
    EXPECT_EQ (rig.prefTree.getProperty ("DefaultMidiCcMap").toString(), "New.midiCcMap");

    // The preference is overwritten so that the second call has to write it again; otherwise the
    // final check would pass on the value left by the first.
    rig.prefTree.setProperty ("DefaultMidiCcMap", "Empty", nullptr);
    rig.manager->setCcMapAsDefault();   // named "New" with a file: no dialog
    EXPECT_EQ (rig.host.dialogTitles.size(), 1);
    EXPECT_EQ (rig.prefTree.getProperty ("DefaultMidiCcMap").toString(), "New.midiCcMap");
}

//==============================================================================
TEST (CcMapTest, LearnStoresTheCcWithoutApplyingIt)
{
    MidiManagerRig rig;
    auto& m = *rig.manager;
    auto* volume0 = rig.host.targets.pad (0, "Volume");

    m.startCcLearn ("Volume", 1);
    // Two controllers arrive in one block while a single learn is armed. The first one, 7, is
    // taken and ends the learning, so the later 8 must not replace it.
    rig.runBlock ({ { cc (7, 100), 0 }, { cc (8, 5), 10 } });
    EXPECT_EQ (tableCc (m, "Volume", 1), 7);
    // 0.25 is the value the target started with; applying the message would have given 100/127,
    // about 0.79.
    EXPECT_FLOAT_EQ (volume0->get(), 0.25f); // learnt, not applied
    EXPECT_EQ (m.getCcForParameter ("Volume", 1), -1); // the tree follows on the timer
    m.publishPending();
    EXPECT_EQ (m.getCcForParameter ("Volume", 1), 7);
    EXPECT_EQ (m.getCcMapTree().getProperty ("MapName").toString(), "Custom*");

    // A second control on CC 7: both move.
    m.startCcLearn ("Pan", 1);
    // This message is used up by learning Pan; the check that both controls move uses the block
    // after it.
    rig.runBlock ({ { cc (7, 1), 0 } });
    m.publishPending();
    rig.runBlock ({ { cc (7, 127), 0 } });
    EXPECT_FLOAT_EQ (volume0->get(), 1.0f);
    EXPECT_FLOAT_EQ (rig.host.targets.pad (0, "Pan")->get(), 1.0f);

    // Learning Volume again on CC 10 replaces its 7.
    m.startCcLearn ("Volume", 1);
    rig.runBlock ({ { cc (10, 3), 0 } });
    m.publishPending();
    EXPECT_EQ (tableCc (m, "Volume", 1), 10);
    EXPECT_EQ (m.getCcForParameter ("Volume", 1), 10);
    // Still two children: Volume was changed in place, and Pan keeps controller 7.
    EXPECT_EQ (m.getCcMapTree().getChildWithName ("Pad").getNumChildren(), 2);

    // Unknown keys arm nothing; group numbers without a group learn nowhere.
    m.startCcLearn ("NoSuchKey", 1);
    EXPECT_FALSE (m.getCcControl().isCcLearnArmed());
    // Group 13 does not exist, so controller 20 must not land on the "Volume" of group 1, which
    // keeps its 10.
    m.startCcLearn ("Volume", 13);
    rig.runBlock ({ { cc (20, 3), 0 } });
    m.publishPending();
    EXPECT_EQ (tableCc (m, "Volume", 1), 10);
}

TEST (CcMapTest, RemovalAndClearReachTheTableAtTheNextBlock)
{
    MidiManagerRig rig;
    auto& m = *rig.manager;
    m.startCcLearn ("Volume", 1);
    rig.runBlock ({ { cc (7, 0), 0 } });
    m.publishPending();
    // Learning has just named the map "Custom*", so another name is set to make the renaming by
    // the removal visible.
    m.getCcMapTree().setProperty ("MapName", "Saved", nullptr);

    // Removal runs the opposite way to learning: the tree changes at once, while the table keeps 7
    // until a block has run.
    m.removeCcAssignment ("Volume", 1);
    EXPECT_EQ (m.getCcForParameter ("Volume", 1), -1);
    EXPECT_EQ (tableCc (m, "Volume", 1), 7);
    // An empty block is enough: the table is updated without any MIDI message arriving.
    rig.runBlock ({});
    EXPECT_EQ (tableCc (m, "Volume", 1), -1);
    m.publishPending();
    EXPECT_EQ (m.getCcMapTree().getProperty ("MapName").toString(), "Custom*");

    m.startCcLearn ("GlobalVolume", 11);
    rig.runBlock ({ { cc (9, 0), 0 } });
    m.publishPending();
    // Clearing keeps all 12 group children, and like a single removal it reaches the table with
    // the next block.
    m.clearCcMap();
    EXPECT_EQ (m.getCcMapTree().getNumChildren(), 12);
    EXPECT_EQ (m.getCcForParameter ("GlobalVolume", 11), -1);
    rig.runBlock ({});
    EXPECT_EQ (tableCc (m, "GlobalVolume", 11), -1);
}

TEST (CcMapTest, CcsMoveTheirTargetsAndAreAnnouncedOncePerPeriod)
{
    MidiManagerRig rig;
    auto& m = *rig.manager;
    auto& targets = rig.host.targets;
    juce::ValueTree map ("MidiCcMap");
    // One assignment for each kind of target, on controllers 1 to 6, so that a single block can
    // show that each message reaches its own parameter and no other.
    CcMapTree::writeAssignment (map, "Pad", "Volume", 1);
    CcMapTree::writeAssignment (map, "Layer", "Pitch", 2);
    CcMapTree::writeAssignment (map, "Bus", "FilterCut", 3);
    CcMapTree::writeAssignment (map, "Bus2MixSlot", "Volume", 4);
    CcMapTree::writeAssignment (map, "Send2", "DelayVolume", 5);
    CcMapTree::writeAssignment (map, "Unique", "GlobalVolume", 6);
    ASSERT_TRUE (m.setCcMapTree (map, true));

    // Layer controllers go to the active layer of the active pad, here layer 2 of pad 0.
    targets.activeLayers[0] = 2;
    rig.runBlock ({ { cc (1, 127), 0 }, { cc (2, 0), 1 }, { cc (3, 64), 2 }, { cc (4, 127), 3 }, { cc (5, 127), 4 }, { cc (6, 0), 5 } });
    EXPECT_FLOAT_EQ (targets.pad (0, "Volume")->get(), 1.0f);
    EXPECT_FLOAT_EQ (targets.layer (0, 2, "Pitch")->get(), 0.0f);
    EXPECT_FLOAT_EQ (targets.bus (0, "FilterCut")->get(), 0.5f);
    // "Bus2MixSlot" reaches bus index 2 as it stands, while the "Send2" below is send index 1,
    // counted from zero.
    EXPECT_FLOAT_EQ (targets.bus (2, "Volume")->get(), 1.0f);
    EXPECT_FLOAT_EQ (targets.send (1, "DelayVolume")->get(), 1.0f);
    EXPECT_FLOAT_EQ (targets.global->get(), 0.0f);
    EXPECT_TRUE (targets.counter.changes.empty()); // nobody has heard of it yet

    // The block has changed the values silently; publishPending now tells the host, as one
    // complete gesture of begin, change and end for each parameter.
    m.publishPending();
    for (auto* p : { targets.pad (0, "Volume"), targets.layer (0, 2, "Pitch"), targets.bus (0, "FilterCut"),
                     targets.bus (2, "Volume"), targets.send (1, "DelayVolume"), targets.global })
    {
        SCOPED_TRACE (p->paramID);
        const auto index = p->getParameterIndex();
        EXPECT_EQ (targets.counter.begins[index], 1);
        EXPECT_EQ (targets.counter.changes[index], 1);
        EXPECT_EQ (targets.counter.ends[index], 1);
    }

    // Twenty messages inside one period: one announcement with the final value.
    targets.counter.changes.clear();
    for (int i = 0; i < 20; ++i)
        rig.runBlock ({ { cc (1, i), 0 } });
    m.publishPending();
    // The second call has nothing left to announce, so the count must stay at 1 and the last value
    // at 19/127.
    m.publishPending();
    const auto volumeIndex = targets.pad (0, "Volume")->getParameterIndex();
    EXPECT_EQ (targets.counter.changes[volumeIndex], 1);
    EXPECT_FLOAT_EQ (targets.counter.lastValue[volumeIndex], 19.0f / 127.0f);

    // Pad CCs follow the active pad, bus CCs the active bus.
    rig.appState.setProperty ("guiActivePad", 9, nullptr);
    rig.appState.setProperty ("guiActiveBus", 3, nullptr);
    m.publishPending();
    rig.runBlock ({ { cc (1, 0), 0 }, { cc (3, 127), 0 } });
    EXPECT_FLOAT_EQ (targets.pad (9, "Volume")->get(), 0.0f);
    // Pad 0 keeps the 19/127 from the messages above, so controller 1 moved the newly active pad
    // instead of both.
    EXPECT_FLOAT_EQ (targets.pad (0, "Volume")->get(), 19.0f / 127.0f);
    EXPECT_FLOAT_EQ (targets.bus (3, "FilterCut")->get(), 1.0f);

    // A pad whose layers are being rebuilt takes no layer CCs.
    targets.activeLayers[9] = 1;
    // Layer 1 of pad 9 is active and would go to 1.0, but while the pad is busy the message is
    // dropped and the layer keeps its starting 0.25.
    targets.busyPads[9] = true;
    rig.runBlock ({ { cc (2, 127), 0 } });
    EXPECT_FLOAT_EQ (targets.layer (9, 1, "Pitch")->get(), 0.25f);
}

TEST (CcMapTest, RelativeModeStepsAndStops)
{
    MidiManagerRig rig;
    auto& m = *rig.manager;
    juce::ValueTree map ("MidiCcMap");
    // The mode comes in with the map: setCcMapTree has to pass this property on before the first
    // message is handled.
    map.setProperty ("CcMode", 1, nullptr);
    CcMapTree::writeAssignment (map, "Unique", "GlobalVolume", 6);
    ASSERT_TRUE (m.setCcMapTree (map, true));
    auto* global = rig.host.targets.global;
    global->setValueNotifyingHost (0.5f);

    // Both steps fall in one block, so the second has to build on the result of the first: 0.5 +
    // 1/127 + 1/127.
    rig.runBlock ({ { cc (6, 1), 0 }, { cc (6, 65), 1 } });
    EXPECT_NEAR (global->get(), 0.5f + 2.0f / 127.0f, 1.0e-5f);
    // 63 and 127 take the two steps back; 2 and 64 are no steps in this mode and leave the value
    // alone.
    rig.runBlock ({ { cc (6, 63), 0 }, { cc (6, 127), 1 }, { cc (6, 2), 2 }, { cc (6, 64), 3 } });
    EXPECT_NEAR (global->get(), 0.5f, 1.0e-5f);

    // One step from 0.995 would give about 1.003, so the value stops at 1 and the next step leaves
    // it there.
    global->setValueNotifyingHost (0.995f);
    rig.runBlock ({ { cc (6, 1), 0 }, { cc (6, 1), 1 } });
    EXPECT_FLOAT_EQ (global->get(), 1.0f);
}

TEST (CcMapTest, SpecialActionsRaiseSignalsAndSwitchPreferences)
{
    MidiManagerRig rig;
    auto& m = *rig.manager;
    juce::ValueTree map ("MidiCcMap");
    CcMapTree::writeAssignment (map, "Special", "NextLayer", 20);
    CcMapTree::writeAssignment (map, "Special", "MidiNoteSelectPad", 21);
    CcMapTree::writeAssignment (map, "Layer", "SampleStartMarker", 22);
    ASSERT_TRUE (m.setCcMapTree (map, true));
    SignalCounter signals;
    rig.appState.addListener (&signals);

    // Press and release inside one period: one signal.
    rig.runBlock ({ { cc (20, 127), 0 }, { cc (20, 0), 50 } });
    m.publishPending();
    EXPECT_EQ (signals.counts["NextLayer"], 1);
    // The same value as the press before must signal again, so a press is an event and not a
    // comparison with the last published state.
    rig.runBlock ({ { cc (20, 127), 0 } });
    m.publishPending();
    EXPECT_EQ (signals.counts["NextLayer"], 2);

    // The note-selection switch: on, off, and a repeated value changes nothing.
    rig.runBlock ({ { cc (21, 127), 0 } });
    m.publishPending();
    EXPECT_TRUE ((bool) rig.prefTree.getProperty ("MidiNoteSelectPad"));
    EXPECT_TRUE (m.isSelectPadByNoteOn());
    rig.runBlock ({ { cc (21, 0), 0 } });
    m.publishPending();
    EXPECT_FALSE ((bool) rig.prefTree.getProperty ("MidiNoteSelectPad"));
    rig.runBlock ({ { cc (21, 127), 0 } });
    m.publishPending();
    // The preference is switched off by other means while the controller's last value is 127.
    // Another 127 is no change of the controller, so it must not switch the preference back on.
    rig.prefTree.setProperty ("MidiNoteSelectPad", false, nullptr);
    rig.runBlock ({ { cc (21, 127), 0 } });
    m.publishPending();
    EXPECT_FALSE (m.isSelectPadByNoteOn());

    // A marker CC with the same value still signals the waveform editor.
    rig.runBlock ({ { cc (22, 40), 0 } });
    m.publishPending();
    rig.runBlock ({ { cc (22, 40), 0 } });
    m.publishPending();
    EXPECT_EQ ((int) rig.appState.getProperty ("startSliderMidiValue"), 40);
    // Both messages carry 40, yet two notifications are expected: storing an equal value would not
    // notify by itself, so the signal has to be forced.
    EXPECT_EQ (signals.counts["startSliderMidiValue"], 2);

    // The listener is a local declared after the rig and is destroyed first. It has to be removed
    // here, or the rig's tree would keep a pointer to a dead object.
    rig.appState.removeListener (&signals);
}

TEST (CcMapTest, RelativeSwitchTurnsOnOnlyWithOneOr65)
{
    MidiManagerRig rig;
    auto& m = *rig.manager;
    juce::ValueTree map ("MidiCcMap");
    map.setProperty ("CcMode", 1, nullptr);
    CcMapTree::writeAssignment (map, "Special", "PlayPadOnClick", 21);
    ASSERT_TRUE (m.setCcMapTree (map, true));

    struct Step { int value; bool on; };
    // The steps alternate between on and off, so each has to change the state. 127 switches off
    // here although it switches on in absolute mode, because in relative mode it is a step down.
    for (auto s : { Step { 65, true }, Step { 127, false }, Step { 1, true }, Step { 3, false } })
    {
        SCOPED_TRACE (s.value);
        rig.runBlock ({ { cc (21, s.value), 0 } });
        m.publishPending();
        // The manager's own flag and the stored preference are checked separately, since they must
        // agree after publishing.
        EXPECT_EQ (m.isPlayPadOnClickOn(), s.on);
        EXPECT_EQ ((bool) rig.prefTree.getProperty ("PlayPadOnClick"), s.on);
    }
}
