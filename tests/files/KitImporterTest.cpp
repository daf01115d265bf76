// The import entry point: kinds by extension, dispatch, the alert and the import tree on
// success and failure, the SFZ preference, and cross-platform sample references.
#include "KitImportTestSupport.h"

#include "core/Settings.h"
#include "files/ImportedSamplePath.h"

using namespace kit_import_test;

TEST (KitImporter, KindsByExtensionAreCaseSensitive)
{
    struct KindCase { const char* name; int kind; };

    // The last entry is a name without a dot: "sfz" alone is no extension. -1 stands for a file
    // that is no kit.
    for (const auto& c : { KindCase { "a.pulsekit", 0 }, KindCase { "a.pulsek", 1 }, KindCase { "a.pulsekb", 2 },
                           KindCase { "a.dkt", 3 }, KindCase { "a.geistkit", 4 }, KindCase { "a.sfz", 5 },
                           KindCase { "A.SFZ", -1 }, KindCase { "a.PULSEKIT", -1 }, KindCase { "a.wav", -1 },
                           KindCase { "sfz", -1 } })
    {
        SCOPED_TRACE (c.name);
        // Only the name is looked at, so the file need not exist.
        EXPECT_EQ (KitImporter::kindForFile (juce::File ("/kits").getChildFile (c.name)), c.kind);
    }
}

TEST (KitImporter, FailureShowsTheAlertAndLeavesTheImportTreeAlone)
{
    KitFolder folder;
    Settings settings;
    KitImporter importer (settings, folder.formats);

    juce::ValueTree importTree (KitImporter::convertedKitType);
    // A child to recognise the tree by: if a failed import emptied or filled it, the count below
    // would no longer be 1.
    importTree.appendChild (juce::ValueTree ("Previous"), nullptr);
    // A second handle on the same tree, not a copy. == on ValueTrees compares identity, so the
    // checks below can tell a tree that was replaced from one that was kept.
    const auto before = importTree;

    const auto sfz = folder.write ("kit.sfz", "<region> sample=a.wav\n");
    const auto notAKit = folder.write ("kit.dkt", "<PoiseKit FileType=\"Other\"/>");

    // -1 is what kindForFile gives for an unknown extension and 6 is the first number after the
    // last kind. The SFZ file itself is valid, so only the kind can be the reason to refuse.
    for (int kind : { -1, 6, 100 })
        EXPECT_FALSE (importer.importKit (kind, importTree, sfz)) << kind;

    EXPECT_FALSE (importer.importKit (KitImporter::poiseKit, importTree, notAKit));
    EXPECT_FALSE (importer.importKit (KitImporter::sfzFile, importTree, folder.folder.getChildFile ("missing.sfz")));
    EXPECT_EQ (settings.alertText, "Unsupported kit file!");
    EXPECT_TRUE (settings.alertAutoHide);
    EXPECT_EQ (settings.alertKind, 0);
    EXPECT_EQ (importTree, before);
    EXPECT_EQ (importTree.getNumChildren(), 1);

    // Emptied so that the check after the successful import shows that no alert was set.
    settings.alertText = {};
    ASSERT_TRUE (importer.importKit (KitImporter::sfzFile, importTree, sfz));
    EXPECT_TRUE (settings.alertText.isEmpty());
    // Success puts a new tree in the caller's variable and does not fill the old one, so anyone
    // still holding the old handle keeps the former content.
    EXPECT_NE (importTree, before);
    EXPECT_EQ (before.getNumChildren(), 1);      // the previous tree is not touched
    EXPECT_TRUE (importTree.hasType (KitImporter::convertedKitType));
    EXPECT_EQ (importTree.getChildWithName (StateIds::Pads).getNumChildren(), 1);
}

TEST (KitImporter, SfzGroupAsLayersComesFromThePreferences)
{
    KitFolder folder;
    Settings settings;
    KitImporter importer (settings, folder.formats);
    // One group with two regions, the smallest text for which the two settings give different
    // numbers of pads.
    const auto sfz = folder.write ("kit.sfz", "<group>\n<region> sample=a.wav\n<region> sample=b.wav\n");
    juce::ValueTree importTree (KitImporter::convertedKitType);

    settings.getPrefTree().setProperty (StateIds::SfzGroupAsLayers, false, nullptr);
    ASSERT_TRUE (importer.importKit (KitImporter::sfzFile, importTree, sfz));
    EXPECT_EQ (importTree.getChildWithName (StateIds::Pads).getNumChildren(), 2);

    // Changed on the same importer between two imports: the preference has to be read at each
    // import, not once at construction.
    settings.getPrefTree().setProperty (StateIds::SfzGroupAsLayers, true, nullptr);
    ASSERT_TRUE (importer.importKit (KitImporter::sfzFile, importTree, sfz));
    // Both regions are now layers of one pad. The count is 1 and not 3 because the tree is
    // replaced, not added to.
    EXPECT_EQ (importTree.getChildWithName (StateIds::Pads).getNumChildren(), 1);
}

TEST (KitImporter, StaticEntryGivesTheAlertText)
{
    KitFolder folder;
    const auto bad = KitImporter::importFile (KitImporter::geistKit, folder.write ("x.geistkit", "<<<"), folder.formats, {});
    EXPECT_FALSE (bad.succeeded());
    EXPECT_EQ (bad.alertText, KitImporter::unsupportedKitText);

    // A well-formed document without any pads is enough for this kind to succeed, whatever its
    // root is called.
    const auto good = KitImporter::importFile (KitImporter::geistKit, folder.write ("y.geistkit", "<Kit/>"), folder.formats, {});
    EXPECT_TRUE (good.succeeded());
    EXPECT_TRUE (good.alertText.isEmpty());
}

TEST (ImportedSamplePath, ResolvesOnlyWhatNamesAFileHere)
{
    const juce::File folder ("/kits/rock");
    struct ResolveCase { const char* stored; juce::String expected; };

    // Works on the text alone, so none of these paths has to exist: "../kick.wav" from /kits/rock
    // gives /kits/kick.wav. A leading "~" is an ordinary folder name and not the home folder,
    // which juce::File would make of it. Drive letters and empty references give an empty File,
    // whose path is "".
    for (const auto& c : { ResolveCase { "kick.wav", "/kits/rock/kick.wav" },
                           ResolveCase { "./kick.wav", "/kits/rock/kick.wav" },
                           ResolveCase { "../kick.wav", "/kits/kick.wav" },
                           ResolveCase { "..\\samples\\kick.wav", "/kits/samples/kick.wav" },
                           ResolveCase { "/abs/kick.wav", "/abs/kick.wav" },
                           ResolveCase { "~/kick.wav", "/kits/rock/~/kick.wav" },
                           ResolveCase { "C:\\kick.wav", "" },
                           ResolveCase { "c:/kick.wav", "" },
                           ResolveCase { "", "" } })
    {
        SCOPED_TRACE (c.stored);
        EXPECT_EQ (ImportedSamplePath::resolve (c.stored, folder).getFullPathName(), c.expected);
    }

    // The backslash has to count as a separator on this platform too, since the name is all that a
    // search can use of such a path.
    EXPECT_EQ (ImportedSamplePath::fileNameOf ("C:\\Samples\\snare.wav"), "snare.wav");
    EXPECT_EQ (ImportedSamplePath::fileNameOf ("snare.wav"), "snare.wav");
    // One letter and a colon are enough. "CD:/x" has its colon one place too late and "1:/x"
    // begins with a digit.
    EXPECT_TRUE (ImportedSamplePath::hasDriveLetter ("C:"));
    EXPECT_FALSE (ImportedSamplePath::hasDriveLetter ("CD:/x"));
    EXPECT_FALSE (ImportedSamplePath::hasDriveLetter ("1:/x"));
}

TEST (ImportedSamplePath, BothKeysNameTheSameFile)
{
    const juce::File folder ("/kits/rock");
    struct KeysCase { const char* relative; const char* absolute; juce::String expectedRelative, expectedAbsolute; };

    // An empty key is filled from the other: "a.wav" alone also gives /kits/rock/a.wav, and an
    // absolute path alone is used for both. The relative key keeps its form with forward slashes,
    // while "..\a.wav" in the absolute key is resolved against the folder to /kits/a.wav. A drive
    // path cannot be resolved, so it is kept as text with its slash turned. Two empty keys stay
    // empty.
    for (const auto& c : { KeysCase { "a.wav", "", "a.wav", "/kits/rock/a.wav" },
                           KeysCase { "", "/x/a.wav", "/x/a.wav", "/x/a.wav" },
                           KeysCase { "s\\a.wav", "..\\a.wav", "s/a.wav", "/kits/a.wav" },
                           KeysCase { "a.wav", "D:\\a.wav", "a.wav", "D:/a.wav" },
                           KeysCase { "", "", "", "" } })
    {
        SCOPED_TRACE (juce::String (c.relative) + " | " + c.absolute);
        juce::ValueTree layer (StateIds::Layer);
        layer.setProperty (StateIds::SampleFile, c.relative, nullptr);
        layer.setProperty (StateIds::SampleFileAbsolute, c.absolute, nullptr);
        // Rewrites both properties of the given layer in place, which is why they are read back
        // from the same tree.
        ImportedSamplePath::normaliseLayerReferences (layer, folder);
        EXPECT_EQ (layer.getProperty (StateIds::SampleFile).toString(), c.expectedRelative);
        EXPECT_EQ (layer.getProperty (StateIds::SampleFileAbsolute).toString(), c.expectedAbsolute);
    }
}
