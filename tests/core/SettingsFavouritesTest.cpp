/*
 * Checks how Settings keeps the browser's favourites in an XML file: when it writes the file, what
 * it accepts when reading it, and how favourites choose the browser's start folder. A test gets a
 * temporary home folder, creates Settings in it and changes the favourites tree, then compares the
 * tree with the file on disk. Changes to an entry are written during the change itself, so the
 * file can be read straight afterwards. To test reading, the file has to be in place before
 * Settings is constructed.
 */
#include "SettingsTestSupport.h"

using namespace settings_test;

namespace
{
    // The temporary home is a fixture member, so it outlives any Settings created in a test body.
    class SettingsFavourites : public ::testing::Test
    {
    protected:
        // The folder is set before the entry joins the list, so the write caused by appending
        // already contains it. A juce::ValueTree is a handle to shared data: the returned entry is
        // the one in the list, and later changes to it reach the file as well.
        juce::ValueTree addFavourite (Settings& settings, const juce::Identifier& list, const juce::File& folder)
        {
            juce::ValueTree entry (StateIds::Fav);
            entry.setProperty (StateIds::Folder, folder.getFullPathName(), nullptr);
            settings.getFavouritesTree().getChildWithName (list).appendChild (entry, nullptr);
            return entry;
        }

        // Parses the file afresh on every call and returns null if it is missing or is not valid
        // XML, so callers test the pointer first.
        std::unique_ptr<juce::XmlElement> readFile() const   { return juce::parseXML (home.favouritesFile()); }

        TempHome home;
    };
}

TEST_F (SettingsFavourites, FirstStartCreatesAnEmptyFileAndTwoEmptyLists)
{
    Settings settings;
    const auto& tree = settings.getFavouritesTree();

    EXPECT_TRUE (tree.hasType (StateIds::BrowserFavorites));
    EXPECT_EQ (tree.getChildWithName (StateIds::BrowserFavKits).getNumChildren(), 0);
    EXPECT_EQ (tree.getChildWithName (StateIds::BrowserFavSamples).getNumChildren(), 0);
    EXPECT_TRUE (tree.getChildWithName (StateIds::BrowserFavKits).isValid());
    EXPECT_TRUE (tree.getChildWithName (StateIds::BrowserFavSamples).isValid());

    EXPECT_TRUE (home.favouritesFile().existsAsFile());
    // The first start leaves a file of zero bytes, not an XML document with two empty lists; those
    // exist in memory until a favourite changes.
    EXPECT_EQ (home.favouritesFile().getSize(), 0);
    EXPECT_EQ (settings.getFavouritesFile(), home.favouritesFile());
}

TEST_F (SettingsFavourites, EveryEntryChangeWritesTheFileAndListChangesDoNot)
{
    const auto drums = home.getFolder().getChildFile ("Drums");
    drums.createDirectory();

    Settings settings;
    auto entry = addFavourite (settings, StateIds::BrowserFavSamples, drums);

    auto xml = readFile();
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("BrowserFavorites"));
    ASSERT_NE (xml->getChildByName ("BrowserFavSamples"), nullptr);
    ASSERT_NE (xml->getChildByName ("BrowserFavSamples")->getChildByName ("Fav"), nullptr);
    EXPECT_EQ (xml->getChildByName ("BrowserFavSamples")->getChildByName ("Fav")->getStringAttribute ("Folder"),
               drums.getFullPathName());

    entry.setProperty (StateIds::Text, "My drums", nullptr);
    xml = readFile();
    EXPECT_EQ (xml->getChildByName ("BrowserFavSamples")->getChildByName ("Fav")->getStringAttribute ("Text"), "My drums");

    entry.setProperty (StateIds::Color, "ff7fe61a", nullptr);
    xml = readFile();
    EXPECT_EQ (xml->getChildByName ("BrowserFavSamples")->getChildByName ("Fav")->getStringAttribute ("Color"), "ff7fe61a");

    // The list elements themselves are not favourites: adding or removing one writes nothing.
    ASSERT_TRUE (home.favouritesFile().deleteFile());
    // The file was deleted just before, so finding none afterwards proves that nothing was
    // written.
    auto& tree = settings.getFavouritesTree();
    tree.appendChild (juce::ValueTree (StateIds::BrowserFavKits), nullptr);
    // The added list is a second one with the same name, so it is removed by its position at the
    // end; a lookup by name would find the original first.
    tree.removeChild (tree.getNumChildren() - 1, nullptr);
    EXPECT_FALSE (home.favouritesFile().exists());

    // Removing the last entry counts as a change too: the file is created again, with the list
    // element still there but empty.
    tree.getChildWithName (StateIds::BrowserFavSamples).removeChild (entry, nullptr);
    xml = readFile();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("BrowserFavSamples")->getNumChildElements(), 0);
}

TEST_F (SettingsFavourites, FavouritesComeBackAtTheNextStartAndLeadTheBrowser)
{
    const auto kits = home.getFolder().getChildFile ("Kits");
    const auto samples = home.getFolder().getChildFile ("Samples");
    kits.createDirectory();
    samples.createDirectory();

    {
        // This Settings is destroyed at the end of the block, so the next one can know the
        // favourites from the file alone.
        Settings settings;
        addFavourite (settings, StateIds::BrowserFavKits, kits);
        addFavourite (settings, StateIds::BrowserFavSamples, samples);
    }

    Settings settings;
    const auto& tree = settings.getFavouritesTree();
    EXPECT_EQ (tree.getChildWithName (StateIds::BrowserFavKits).getChild (0)[StateIds::Folder].toString(),
               kits.getFullPathName());
    // Index 0 starts at the kit favourite and index 1 at the sample favourite. Index 2 has no list
    // of its own here and gives the default folder.
    EXPECT_EQ (settings.getBrowserStartFolder (0), kits.getFullPathName());
    EXPECT_EQ (settings.getBrowserStartFolder (1), samples.getFullPathName());
    EXPECT_EQ (settings.getBrowserStartFolder (2), settings.defaultSampleKitDir);
    EXPECT_EQ (settings.getAppState()[StateIds::guiBrowserKitsCurrentFolder].toString(), kits.getFullPathName());

    // A favourite whose folder went away no longer leads the browser.
    samples.deleteRecursively();
    // The entry is still in the list; the folder is looked for on disk at the time of the call, so
    // the same Settings now gives the default.
    EXPECT_EQ (settings.getBrowserStartFolder (1), settings.defaultSampleKitDir);
}

TEST_F (SettingsFavourites, UnreadableOrForeignFilesGiveEmptyLists)
{
    struct Case { const char* what; const char* content; };
    // The foreign root and the entity case both contain a complete entry, yet neither may be taken
    // over: one stands under the wrong root element, the other comes with a document type
    // declaration.
    for (auto c : { Case { "not xml", "favourites: none" },
                    Case { "truncated", "<?xml version=\"1.0\"?>\n<BrowserFavorites><BrowserFavKits><Fav Fol" },
                    Case { "foreign root", "<Skins><BrowserFavKits><Fav Folder=\"/x\"/></BrowserFavKits></Skins>" },
                    Case { "processing instruction inside, then text",
                           "<?xml version=\"1.0\"?>\n<BrowserFavorites>\r8\"?>\r\n<BrowserFav<?x\n  text" },
                    Case { "entity declaration",
                           "<!DOCTYPE f [<!ENTITY a \"x\">]><BrowserFavorites><BrowserFavKits><Fav Folder=\"&a;\"/></BrowserFavKits></BrowserFavorites>" } })
    {
        SCOPED_TRACE (c.what);
        // No Settings has run yet in the first round, so the test makes the folder itself before
        // writing the file.
        home.favouritesFile().getParentDirectory().createDirectory();
        home.favouritesFile().replaceWithText (c.content);

        Settings settings;
        const auto& tree = settings.getFavouritesTree();
        EXPECT_TRUE (tree.hasType (StateIds::BrowserFavorites));
        // Exactly two children means that both lists are there and nothing from a half-read
        // document came along.
        EXPECT_EQ (tree.getNumChildren(), 2);
        EXPECT_EQ (tree.getChildWithName (StateIds::BrowserFavKits).getNumChildren(), 0);
        EXPECT_EQ (tree.getChildWithName (StateIds::BrowserFavSamples).getNumChildren(), 0);
    }
}

TEST_F (SettingsFavourites, EntriesWithoutAFolderAreDropped)
{
    home.favouritesFile().getParentDirectory().createDirectory();
    // Of the four children two survive: the second has no folder and the third has a different tag
    // name. Text and Color may be missing, as in the last entry.
    home.favouritesFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                           "<BrowserFavorites>\n"
                                           "  <BrowserFavKits>\n"
                                           "    <Fav Folder=\"/kits/a\" Text=\"A\" Color=\"ff3d8eff\"/>\n"
                                           "    <Fav Text=\"no folder\"/>\n"
                                           "    <Other Folder=\"/kits/b\"/>\n"
                                           "    <Fav Folder=\"/kits/c\"/>\n"
                                           "  </BrowserFavKits>\n"
                                           "</BrowserFavorites>\n");
    Settings settings;
    const auto kits = settings.getFavouritesTree().getChildWithName (StateIds::BrowserFavKits);

    ASSERT_EQ (kits.getNumChildren(), 2);
    EXPECT_EQ (kits.getChild (0)[StateIds::Folder].toString(), "/kits/a");
    EXPECT_EQ (kits.getChild (0)[StateIds::Text].toString(), "A");
    EXPECT_EQ (kits.getChild (0)[StateIds::Color].toString(), "ff3d8eff");
    EXPECT_EQ (kits.getChild (1)[StateIds::Folder].toString(), "/kits/c");
    // The file has no samples list at all, so reading must add the missing one; callers look lists
    // up by name and append to the result.
    EXPECT_TRUE (settings.getFavouritesTree().getChildWithName (StateIds::BrowserFavSamples).isValid());
}

TEST_F (SettingsFavourites, AFailedWriteKeepsThePreviousFile)
{
    const auto drums = home.getFolder().getChildFile ("Drums");
    drums.createDirectory();

    Settings settings;
    addFavourite (settings, StateIds::BrowserFavKits, drums);
    const auto before = home.favouritesFile().loadFileAsString();
    ASSERT_TRUE (before.contains ("Drums"));

    // The folder refuses new files (the write goes through a temporary file beside the target).
    const auto folder = home.userFolder();
    ASSERT_TRUE (folder.setReadOnly (true));
    // Read-only folders do not stop every user or system, so a trial file shows whether the
    // protection works here. Without it the write would succeed and the test would prove nothing.
    const auto writable = folder.getChildFile ("probe").create().wasOk();
    folder.getChildFile ("probe").deleteFile();

    if (writable)
    {
        // Write access is given back before the skip, because GTEST_SKIP returns from the test at
        // once and the temporary home still has to be removed.
        folder.setReadOnly (false);
        GTEST_SKIP() << "running with rights that ignore read-only folders";
    }

    EXPECT_FALSE (settings.saveFavourites());
    // This change causes a write of its own, which must fail like the direct call above and leave
    // the old content whole. The new entry stays in memory only.
    addFavourite (settings, StateIds::BrowserFavKits, home.getFolder());
    folder.setReadOnly (false);

    EXPECT_EQ (home.favouritesFile().loadFileAsString(), before);
}
