/*
 * Checks how a Settings object fills its preference tree from the preferences file, corrects what
 * it finds there and writes the result back. The file in the temporary home is the link between
 * the steps: a test writes it before constructing Settings, reads values from the tree, and reads
 * the file again once the object is gone, because destruction saves. That is why many Settings
 * live in an inner scope. The later tests change the tree of a live object and follow the change
 * to the delayed save, the reset, and the values and signals derived from preferences.
 */
#include "SettingsTestSupport.h"

using namespace settings_test;

namespace
{
    // Colours are kept as hex text, so this is compared as a string, both in the tree and in the
    // file.
    const juce::String defaultPadColourText { "ff3d8eff" };

    // Holds only the home folder, so each test can put a preferences file in place before it
    // constructs its Settings.
    class SettingsPreferences : public ::testing::Test
    {
    protected:
        TempHome home;
    };
}

TEST_F (SettingsPreferences, FirstStartGivesEveryKeyItsDefaultAndCreatesTheFolders)
{
    const auto documents = home.getFolder().getChildFile ("Documents/Rimbalto");

    {
        Settings settings;
        auto& prefs = settings.getPrefTree();

        // The table below names only some of the keys; the count covers the rest, so a key without
        // a default would be noticed here.
        EXPECT_EQ (prefs.getNumProperties(), Settings::numPreferences);

        struct Case { const juce::Identifier& key; juce::var expected; };
        for (const auto& c : { Case { StateIds::ShowTips, true },
                               Case { StateIds::DragAndDropDefault, 0 },
                               Case { StateIds::ShowOnPad, 3 },
                               Case { StateIds::OctaveForMiddleC, 2 },
                               Case { StateIds::DefaultPadColor, defaultPadColourText },
                               Case { StateIds::PlayheadVisibility, 2 },
                               Case { StateIds::DefaultLayerMode, 4 },
                               Case { StateIds::SeqDefaultNoteVelocity, 127 },
                               Case { StateIds::ShowPatternNamesInHost, true },
                               Case { StateIds::VelocityCurve, 0.0 },
                               Case { StateIds::SeqRowEditorRandom, 1 },
                               Case { StateIds::SlicerAutoplay, true },
                               Case { StateIds::SlicerVolume, 1.0 },
                               Case { StateIds::BrowserAutoplayVolume, 0.7 },
                               Case { StateIds::KitLoadSeqState, true },
                               Case { StateIds::DefaultHeight, 750 },
                               Case { StateIds::DefaultTriggerMap, "Chromatic" },
                               Case { StateIds::DefaultMidiCcMap, "Empty" },
                               Case { StateIds::DefaultSkin, "Dark" },
                               Case { StateIds::UpdateAutoCheck, false },
                               Case { StateIds::UpdateCheckDate, 0 },
                               Case { StateIds::ExternalEditor, "" } })
        {
            SCOPED_TRACE (c.key.toString());
            // A missing key reads as an empty var, so presence is checked before the value is
            // compared.
            ASSERT_TRUE (prefs.hasProperty (c.key));
            EXPECT_EQ (prefs[c.key], c.expected);
        }

        EXPECT_EQ (prefs[StateIds::DefaultSampleKitDir].toString(), documents.getFullPathName());
        EXPECT_EQ (prefs[StateIds::DragDropRenderDir].toString(), documents.getChildFile ("Renders").getFullPathName());
        // Nothing in the test creates these folders, so constructing Settings must have done it.
        EXPECT_TRUE (documents.isDirectory());
        EXPECT_TRUE (documents.getChildFile ("Renders").isDirectory());
        EXPECT_EQ (settings.getPreferencesFile(), home.preferencesFile());
        EXPECT_EQ (getMakerDataFile ("rb2.settings"), home.preferencesFile());
    }

    // Closing writes the file with all 60 keys.
    const auto stored = readPreferencesFile (home.preferencesFile());
    EXPECT_EQ ((int) stored.size(), Settings::numPreferences);
    EXPECT_EQ (stored.at ("DefaultPadColor"), defaultPadColourText);
    // Booleans are stored as 1 or 0, not as words.
    EXPECT_EQ (stored.at ("ShowPatternNamesInHost"), "1");
}

TEST_F (SettingsPreferences, StoredValuesAreReadAndOutOfRangeValuesClamped)
{
    struct Case { const char* key; const char* stored; juce::var expected; };
    // Each row gives the text in the file and the value expected in the tree. Numbers are clamped
    // to the range of their key: for DefaultHeight 2000 becomes 1500, 100 becomes 375, and 900
    // stays. The limit for LayerEndSmoothing is the float 0.01f widened to double, which differs
    // from the double 0.01 by more than the comparison allows. Colours are kept as written with
    // six or eight hex digits, while a colour name gives the default.
    const Case cases[] {
        { "DefaultHeight", "2000", 1500 },
        { "DefaultHeight", "100", 375 },
        { "DefaultHeight", "900", 900 },
        { "SeqDefaultNoteVelocity", "0", 1 },
        { "SeqRowEditorRandom", "0", 1 },
        { "SeqRowEditorRandom", "9", 5 },
        { "DragAndDropDefault", "7", 1 },
        { "DragAndDropDefault", "-3", 0 },
        { "DefaultPadsView", "1", 1 },
        { "LayerEndSmoothing", "1.0", (double) 0.01f },
        { "LayerStartSmoothing", "-1", 0.0 },
        { "LayerStartSmoothing", "0.0002", 0.0002 },
        { "SlicerFillPadsWay", "4", 3 },
        { "ShowOnPad", "9", 4 },
        { "OctaveForMiddleC", "-2", 0 },
        { "BrowserOutput", "99", 15 },
        { "SlicerOutput", "-1", 0 },
        { "guiSeqRandomMode", "18", 17 },
        { "guiSeqActiveAction", "6", 5 },
        { "BrowserAutoplayVolume", "5", 1.0 },
        { "SlicerVolume", "1e9", 1.0 },
        { "VelocityCurve", "0.25", 0.25 },
        { "VelocityCurve", "-4", -1.0 },
        { "VelocityCurve", "abc", 0.0 },           // not a number: read as 0
        { "VelocityCurve", "nan", 0.0 },
        { "SeqDefaultNoteVelocity", "abc", 1 },    // 0, then the range
        { "ShowTips", "0", false },
        { "ShowPatternNamesInHost", "0", false },
        { "DefaultPadColor", "ff112233", "ff112233" },
        { "DefaultPadColor", "112233", "112233" },
        { "DefaultPadColor", "blue", defaultPadColourText },
        { "DefaultSkin", "Light", "Light" },
        { "UpdateCheckDate", "20000", 20000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.key << " = " << c.stored);
        // Rewritten for every case with a single key, so the value saved by the previous case
        // cannot leak into this one. It has to happen before Settings is constructed, which is
        // when the file is read.
        writePreferencesFile (home.preferencesFile(), { { c.key, c.stored } });

        {
            Settings settings;
            const auto value = settings.getPrefTree()[juce::Identifier (c.key)];

            // Doubles have been through text, so they are compared with a tolerance of a few units
            // in the last place. Everything else must match exactly.
            if (c.expected.isDouble())
                EXPECT_DOUBLE_EQ ((double) value, (double) c.expected);
            else
                EXPECT_EQ (value, c.expected);
        }

        // The corrected value is what the file holds afterwards.
        const auto stored = readPreferencesFile (home.preferencesFile());
        EXPECT_EQ ((int) stored.size(), Settings::numPreferences);
        // The expected var is turned into text the way the file stores it, so false is looked for
        // as 0 and the clamped height as 1500.
        EXPECT_EQ (stored.at (c.key), c.expected.toString());
    }
}

TEST_F (SettingsPreferences, FolderPreferencesMustBeFullPaths)
{
    // This folder is deliberately not created here, so that the isDirectory check below shows that
    // Settings makes a custom folder too.
    const auto custom = home.getFolder().getChildFile ("MyKits");
    writePreferencesFile (home.preferencesFile(), { { "DefaultSampleKitDir", custom.getFullPathName() },
                                                    { "DragDropRenderDir", "relative/renders" } });
    Settings settings;

    EXPECT_EQ (settings.getPrefTree()[StateIds::DefaultSampleKitDir].toString(), custom.getFullPathName());
    EXPECT_TRUE (custom.isDirectory());
    // The relative path is not resolved against some base folder; the whole value gives way to the
    // default.
    EXPECT_EQ (settings.getPrefTree()[StateIds::DragDropRenderDir].toString(), settings.defaultRenderDir);
    EXPECT_EQ (settings.getDefaultSampleKitDirectory(), custom);
}

TEST_F (SettingsPreferences, UnreadableFileGivesDefaultsAndIsRewritten)
{
    struct Case { const char* what; juce::MemoryBlock content; };
    // The length leaves out the terminating zero, so the file holds just the text.
    auto text = [] (const juce::String& s) { return juce::MemoryBlock (s.toRawUTF8(), s.getNumBytesAsUTF8()); };
    // The array contains a zero byte, so its length has to come from sizeof; a string length would
    // stop too early.
    const char garbage[] { '\x01', '\xff', '\x00', 'x', '<', '>', '\x7f' };

    // Several of these contain a readable DefaultHeight of 900. The tests below expect 750, so
    // nothing may be salvaged from a file that does not parse as a whole or has another root
    // element.
    const Case cases[] {
        { "empty", {} },
        { "garbage", juce::MemoryBlock (garbage, sizeof (garbage)) },
        { "truncated xml", text ("<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"DefaultHeight\" val=\"900\"/>\n  <VAL") },
        { "foreign root", text ("<SOMETHING><VALUE name=\"DefaultHeight\" val=\"900\"/></SOMETHING>") },
        { "instruction before text", text ("<PROPERTIES><VALUE name=\"DefaultHeight\" val=\"900\"/><?x y?>text</PROPERTIES>") },
        { "not utf-8", juce::MemoryBlock ("<PROPERTIES><VALUE name=\"\xc3\" val=\"900\"/></PROPERTIES>", 45) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The raw bytes are written without the helper, so the folder is made here. In the first
        // round no Settings has run yet that could have made it.
        home.preferencesFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (home.preferencesFile().replaceWithData (c.content.getData(), c.content.getSize()));

        {
            Settings settings;
            // 750 is the default; 900 would mean that part of the broken file had been used.
            EXPECT_EQ ((int) settings.getPrefTree()[StateIds::DefaultHeight], 750);
            EXPECT_EQ (settings.getPrefTree().getNumProperties(), Settings::numPreferences);
        }

        const auto stored = readPreferencesFile (home.preferencesFile());
        EXPECT_EQ ((int) stored.size(), Settings::numPreferences);
        EXPECT_EQ (stored.at ("DefaultHeight"), "750");
    }
}

TEST_F (SettingsPreferences, AChangeIsWrittenAfterTheSaveDelay)
{
    Settings settings;
    // Puts a complete file on disk at once, as the next line reads it without pumping. Without it
    // there would be no DefaultHeight entry to compare with during the wait.
    settings.savePreferences (false);
    ASSERT_EQ (readPreferencesFile (home.preferencesFile()).at ("DefaultHeight"), "750");

    settings.getPrefTree().setProperty (StateIds::DefaultHeight, 900, nullptr);
    pump (800);
    settings.getPrefTree().setProperty (StateIds::DefaultHeight, 901, nullptr);
    pump (2000);
    // This is about 2800 ms after the first change and 2000 ms after the second, and neither may
    // be on disk yet.
    EXPECT_EQ (readPreferencesFile (home.preferencesFile()).at ("DefaultHeight"), "750");   // still waiting

    // The write then has to come within another 3 seconds and carry the latest value, 901.
    EXPECT_TRUE (pumpUntil ([&] { return readPreferencesFile (home.preferencesFile()).at ("DefaultHeight") == "901"; },
                            3000));
}

TEST_F (SettingsPreferences, ClosingWritesAPendingChangeAtOnce)
{
    {
        // The scope ends without pumping, so the delayed save gets no chance to run and only the
        // destructor can write these changes.
        Settings settings;
        settings.getPrefTree().setProperty (StateIds::DefaultSkin, "Light", nullptr);
        settings.getPrefTree().setProperty (StateIds::LayerStartSmoothing, 0.0003, nullptr);
    }

    const auto stored = readPreferencesFile (home.preferencesFile());
    EXPECT_EQ (stored.at ("DefaultSkin"), "Light");

    Settings reopened;
    EXPECT_EQ (reopened.getPrefTree()[StateIds::DefaultSkin].toString(), "Light");
    // A small fraction shows that the text in the file keeps enough digits to give the same double
    // back.
    EXPECT_DOUBLE_EQ ((double) reopened.getPrefTree()[StateIds::LayerStartSmoothing], 0.0003);
}

TEST_F (SettingsPreferences, ResetGivesEveryKeyItsDefaultAndWritesAtOnce)
{
    Settings settings;
    auto& prefs = settings.getPrefTree();
    prefs.setProperty (StateIds::DefaultHeight, 1000, nullptr);
    prefs.setProperty (StateIds::ShowTips, false, nullptr);
    prefs.setProperty (StateIds::DefaultPadColor, "ff00ff00", nullptr);
    prefs.setProperty (StateIds::VelocityCurve, 0.5, nullptr);
    // Setting the curve to 0.5 left a pending table. Taking it into use here means that the reset
    // has to supply a new one for the lookup further down to succeed.
    settings.velocityTable.trySwapPendingTable();

    // Attached after the changes above, so it counts only the signals of the reset.
    SignalCounter counter (prefs);
    settings.resetAllSettings();

    EXPECT_EQ ((int) prefs[StateIds::DefaultHeight], 750);
    EXPECT_TRUE ((bool) prefs[StateIds::ShowTips]);
    EXPECT_EQ (prefs[StateIds::DefaultPadColor].toString(), defaultPadColourText);
    EXPECT_EQ (counter.count (StateIds::DefaultHeight), 1);
    EXPECT_EQ (counter.count (StateIds::ShowTips), 1);
    EXPECT_EQ (counter.count (StateIds::ExpOpenGL), 0);      // unchanged keys stay quiet

    // The velocity curve follows the reset too.
    settings.velocityTable.trySwapPendingTable();
    // With the default curve of 0 the table is a straight line, so 0.3 comes out as 0.3.
    EXPECT_NEAR (settings.velocityTable.lookup (0.3f), 0.3f, 1.0e-4f);

    // The object is still alive and no messages have been pumped since the reset, so neither the
    // destructor nor the delayed save can have written this.
    const auto stored = readPreferencesFile (home.preferencesFile());
    EXPECT_EQ ((int) stored.size(), Settings::numPreferences);
    EXPECT_EQ (stored.at ("DefaultHeight"), "750");
    EXPECT_EQ (stored.at ("ShowTips"), "1");
    EXPECT_EQ (stored.at ("DefaultPadColor"), defaultPadColourText);
}

TEST_F (SettingsPreferences, PreferenceChangesReachTheirMirrors)
{
    Settings settings;
    auto& prefs = settings.getPrefTree();
    // The preferences are changed in one tree and the signals are counted in the other, the app
    // state.
    SignalCounter signals (settings.getAppState());

    EXPECT_FALSE (settings.outputMidi.load());
    prefs.setProperty (StateIds::OutputMidi, true, nullptr);
    // The mirror follows inside setProperty; no message loop runs in between.
    EXPECT_TRUE (settings.outputMidi.load());

    prefs.setProperty (StateIds::VelocityCurve, 1.0, nullptr);
    // A new curve only prepares a table. It has to be swapped in before lookup can show it.
    EXPECT_TRUE (settings.velocityTable.hasPendingTable());
    settings.velocityTable.trySwapPendingTable();
    EXPECT_NEAR (settings.velocityTable.lookup (0.5f), 0.982f, 1.0e-3f);

    // A tree notifies only when a value really changes, so 1 must differ from the current value of
    // each key. ShowOnPad starts at 3 and OctaveForMiddleC at 2, for instance.
    for (const auto& key : { StateIds::ShowOnPad, StateIds::OctaveForMiddleC, StateIds::Alternate32PadLayout,
                             StateIds::ShowOutputOnPad })
        prefs.setProperty (key, 1, nullptr);

    // One signal for each changed key: these are sent directly and not merged.
    EXPECT_EQ (signals.count (StateIds::guiRepaintPads), 4);

    prefs.setProperty (StateIds::ApplyPadColorToControls, true, nullptr);
    EXPECT_EQ (signals.count (StateIds::guiPadColorChanged), 1);
}

TEST_F (SettingsPreferences, VelocityCurveFromTheFileIsActiveFromTheStart)
{
    writePreferencesFile (home.preferencesFile(), { { "VelocityCurve", "-1" }, { "OutputMidi", "1" } });
    Settings settings;

    // The constructor has already put the stored curve into use, so the first lookup is right
    // without a swap.
    EXPECT_FALSE (settings.velocityTable.hasPendingTable());
    // Curve -1 mirrors curve 1: at the middle they give 0.018 and 0.982, which add up to 1.
    EXPECT_NEAR (settings.velocityTable.lookup (0.5f), 0.018f, 1.0e-3f);
    EXPECT_TRUE (settings.outputMidi.load());
}
