// The preferences window in the real editor: rows write their keys with their conversions, follow
// changes made elsewhere, the default pad colour, the MIDI tab's rows per host, the CC mode box,
// the CC list and its map menu, the folder choosers and the remembered tab.
#include "pads/PadController.h"
#include <gtest/gtest.h>

#include "gui/editor/PreferencesComp.h"
#include "gui/editor/PreferencesUITab.h"
#include "gui/editor/PreferencesAudioTab.h"
#include "gui/editor/PreferencesMidiTab.h"
#include "gui/editor/PreferencesMiscTab.h"
#include "gui/editor/RimbaltoAudioProcessorEditor.h"
#include "gui/kit/CallOutPopup.h"
#include "gui/kit/ColorSelector.h"
#include "support/GuiDriver.h"
#include "support/ProcessorFixture.h"

namespace
{
// Drives the preferences window inside a real editor, opened with a click on the header's button.
// SetUp keeps a pointer to the window, and tests reach its rows through the tabs. Most tests work
// in two directions: a control is operated and the tree read, then the tree is changed and the
// control read. The pointer in prefs belongs to the current editor, so after reopenEditor the
// window has to be looked up again.
class PreferencesTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        gui = std::make_unique<GuiDriver> (*processor);
        prefs = gui->findByClass<PreferencesComp>();
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use prefs
        // without checking it.
        ASSERT_NE (prefs, nullptr);
        // Shown the way the user shows it: the header's preferences button.
        auto* button = gui->findByInfoFunc ("Preferences");
        ASSERT_NE (button, nullptr);
        gui->click (*button);
        gui->pump();
        ASSERT_TRUE (prefs->isVisible());
        ASSERT_EQ (prefs->getBounds(), juce::Rectangle<int> (899, 45, 300, 704));
    }

    void TearDown() override
    {
        // The driver works on the fixture's processor and has to go before it.
        gui.reset();
        ProcessorFixture::TearDown();
    }

    juce::ValueTree& prefTree() { return processor->getPrefTree(); }
    // Pumped after the switch so that the tab's pending updates are done before a test reads its
    // rows.
    void showTab (int index) { prefs->tabs.setCurrentTabIndex (index); gui->pump(); }

    // Types a text into a number row's field, as a double-click and typing would.
    void typeInto (PrefPropertyTextSlider& row, const juce::String& text)
    {
        // The text goes through the slider's own parser, so the row's conversion is tested too.
        // The synchronous notification makes the row write its preference before this returns, and
        // callers need no pump.
        row.control.setValue (row.control.getValueFromText (text), juce::sendNotificationSync);
    }

    std::unique_ptr<GuiDriver> gui;
    PreferencesComp* prefs = nullptr;
};
}

TEST_F (PreferencesTest, MillisecondFieldsStoreSeconds)
{
    showTab (1);
    auto& audio = prefs->tabs.getAudioTab();

    struct Case { PrefPropertyTextSlider* row; const char* typed; double stored; const char* shown; };
    // The fields work in milliseconds and store seconds: 0.25 is stored as 0.25 / 1000 = 0.00025.
    // Input outside the range is limited, so 20 ends at the upper limit of 10 ms and is stored as
    // 0.01, and -3 ends at 0.
    for (auto c : { Case { &audio.layerStartSmoothing, "0.25", 0.00025, "0.25" },
                    Case { &audio.layerEndSmoothing, "20", 0.01, "10.00" },
                    Case { &audio.layerEndSmoothing, "-3", 0.0, "0.00" } })
    {
        SCOPED_TRACE (c.typed);
        typeInto (*c.row, c.typed);
        const auto key = c.row == &audio.layerStartSmoothing ? StateIds::LayerStartSmoothing : StateIds::LayerEndSmoothing;
        // Compared with a tiny tolerance, since the division by 1000 is done in floating point.
        EXPECT_NEAR ((double) prefTree()[key], c.stored, 1e-12);
        EXPECT_EQ (c.row->control.getTextFromValue (c.row->control.getValue()), c.shown);
    }

    // A text without a number changes nothing.
    typeInto (audio.layerEndSmoothing, "abc");
    EXPECT_NEAR ((double) prefTree()[StateIds::LayerEndSmoothing], 0.0, 1e-12);
}

TEST_F (PreferencesTest, RowsWriteOnUserEditsAndFollowTheTree)
{
    auto& ui = prefs->tabs.getUITab();
    // Set to false first, so that the click has to turn it on whatever the default is.
    prefTree().setProperty (StateIds::ShowTips, false, nullptr);
    gui->pump();
    gui->click (ui.showTips.control);
    gui->pump();
    EXPECT_TRUE ((bool) prefTree()[StateIds::ShowTips]);

    // The preference holds the zero-based index of the item, not its text.
    ui.showOnPad.control.setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ ((int) prefTree()[StateIds::ShowOnPad], 3);

    // Changes made elsewhere show in the open window.
    prefTree().setProperty (StateIds::ShowOnPad, 1, nullptr);
    prefTree().setProperty (StateIds::HideCursorOnKnobs, true, nullptr);
    gui->pump (50);
    EXPECT_EQ (ui.showOnPad.control.getSelectedItemIndex(), 1);
    EXPECT_TRUE (ui.hideCursorOnKnobs.control.getToggleState());

    // A stored index outside the items selects nothing and writes nothing.
    prefTree().setProperty (StateIds::ShowOnPad, 9, nullptr);
    gui->pump (50);
    EXPECT_EQ (ui.showOnPad.control.getSelectedItemIndex(), -1);
    EXPECT_EQ ((int) prefTree()[StateIds::ShowOnPad], 9);
}

TEST_F (PreferencesTest, DefaultPadColourReadsShortFormsAndStoresEightDigits)
{
    struct Case { juce::var stored; juce::uint32 shown; };
    // Six digits are read as RRGGBB and made opaque, so 3d8eff becomes ff3d8eff. Eight digits are
    // read as AARRGGBB and kept, so 0a0b0c0d stays almost transparent with an alpha of 0a. Texts
    // of five or ten digits give the default passed to the call.
    for (auto c : { Case { "3d8eff", 0xff3d8effu }, Case { "", 0x00000000u }, Case { "12345", 0x00000000u }, Case { "0a0b0c0d", 0x0a0b0c0du },
                    Case { "1234567890", 0x00000000u }, Case { "ff00ff00", 0xff00ff00u } })
    {
        SCOPED_TRACE (c.stored.toString());
        // A throwaway tree keeps these values away from the live preferences and the rows that
        // listen to them.
        juce::ValueTree tree ("T");
        tree.setProperty (StateIds::DefaultPadColor, c.stored, nullptr);
        EXPECT_EQ (readColourProperty (tree, StateIds::DefaultPadColor, "00000000").getARGB(), c.shown);
    }

    prefTree().setProperty (StateIds::DefaultPadColor, "3d8eff", nullptr);
    auto& ui = prefs->tabs.getUITab();
    EXPECT_EQ (ui.defaultPadColor.control.getColour().getARGB(), 0xff3d8effu);

    // Xvfb has no window manager to make the editor the foreground application.
    CallOutPopupCallback::setForegroundCheckForTesting ([] { return true; });
    gui->click (ui.defaultPadColor.control);
    gui->pump (50);
    EXPECT_NE (gui->findByClass<ColorSelector>(), nullptr);
    // Opening the selector is enough to rewrite the short form with its alpha: 3d8eff is now
    // stored as ff3d8eff, though no colour was picked.
    EXPECT_EQ (prefTree()[StateIds::DefaultPadColor].toString(), "ff3d8eff");
    // The popup is modal and closes through the message loop. It has to be gone before the
    // foreground check is taken away and the editor is destroyed.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    gui->pump (50);
    // The check is set through a static function and would otherwise stay in force for later
    // tests.
    CallOutPopupCallback::setForegroundCheckForTesting ({});
}

TEST_F (PreferencesTest, MidiTabOffersPatternNamesOnlyInVstHosts)
{
    auto& midi = prefs->tabs.getMidiTab();
    // The expected value comes from the processor's wrapper type, so the rule is checked for
    // whatever wrapper the tests run under.
    EXPECT_EQ (midi.showsPatternNamesRow(), processor->wrapperType == juce::AudioProcessor::wrapperType_VST
                                                || processor->wrapperType == juce::AudioProcessor::wrapperType_VST3);
    showTab (2);
    EXPECT_FALSE (midi.showPatternNamesInHost.isVisible());   // tests host the processor directly
    EXPECT_TRUE (midi.outputMidi.isVisible());
    // The list gets more height than a plain row.
    EXPECT_GT (midi.ccList.getHeight(), midi.outputMidi.getHeight());
}

TEST_F (PreferencesTest, CcModeBoxWritesTheMapAndFollowsIt)
{
    auto& midi = prefs->tabs.getMidiTab();
    auto& ccMap = processor->midiManager.getCcMapTree();
    midi.ccModeBox.setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ ((int) ccMap[StateIds::CcMode], 1);

    ccMap.setProperty (StateIds::CcMode, 0, nullptr);
    // The box follows the tree inside setProperty, so it can be read without a pump.
    EXPECT_EQ (midi.ccModeBox.getSelectedItemIndex(), 0);
}

TEST_F (PreferencesTest, CcListShowsAssignmentsAndTheCrossRemovesThem)
{
    auto& midi = prefs->tabs.getMidiTab();
    // A ValueTree is a handle on shared data, so this copy and padGroup are the live map.
    // Appending through them is the same as an assignment made by the processor.
    auto ccMap = processor->midiManager.getCcMapTree();
    auto padGroup = ccMap.getChildWithName ("Pad");
    ASSERT_TRUE (padGroup.isValid());
    juce::ValueTree volume ("Volume");
    volume.setProperty ("CC", 7, nullptr);
    padGroup.appendChild (volume, nullptr);
    gui->pump();

    auto& root = midi.ccList.getRoot();
    CcListItem* padRow = nullptr;
    // The row is found by its node's type, so the test does not depend on the order of the groups.
    for (int i = 0; i < root.getNumSubItems(); ++i)
        if (auto* item = dynamic_cast<CcListItem*> (root.getSubItem (i)); item->getNode().hasType ("Pad"))
            padRow = item;
    ASSERT_NE (padRow, nullptr);
    ASSERT_EQ (padRow->getNumSubItems(), 1);
    auto* volumeRow = dynamic_cast<CcListItem*> (padRow->getSubItem (0));
    EXPECT_EQ (volumeRow->getNode().getType().toString(), "Volume");

    padRow->removeAssignment();   // a group row has no cross
    EXPECT_EQ (padGroup.getNumChildren(), 1);

    // Removing the assignment also takes the row out of the list, so volumeRow must not be used
    // after this call. The tree and the rows are both up to date without a pump.
    volumeRow->removeAssignment();
    EXPECT_EQ (padGroup.getNumChildren(), 0);
    EXPECT_EQ (padRow->getNumSubItems(), 0);
}

TEST_F (PreferencesTest, CcMapMenuListsTheMapFilesAndClears)
{
    auto& midi = prefs->tabs.getMidiTab();
    auto folder = processor->midiManager.getCcMapsFolder();
    folder.createDirectory();
    // The menu shows the file's name without its extension.
    folder.getChildFile ("Studio.midiCcMap").replaceWithText ("<MidiCcMap/>");

    juce::StringArray texts;
    const auto menu = midi.buildMidiCcMapMenu();
    // The second argument makes the iterator descend into submenus, so an entry is found at any
    // depth.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        texts.add (it.getItem().text);
    EXPECT_TRUE (texts.contains ("Set as Default"));
    EXPECT_TRUE (texts.contains ("Clear Map"));
    EXPECT_TRUE (texts.contains ("Studio"));

    auto padGroup = processor->midiManager.getCcMapTree().getChildWithName ("Pad");
    // Puts one assignment into the group, so that the clearing has something to remove.
    padGroup.appendChild (juce::ValueTree ("Pan").setProperty ("CC", 10, nullptr), nullptr);
    midi.handleMidiCcMapChoice (PreferencesMidiTab::clearMapId);
    // The group is looked up again instead of reusing padGroup, so the check reads the live map
    // even if clearing replaced the node.
    EXPECT_EQ (processor->midiManager.getCcMapTree().getChildWithName ("Pad").getNumChildren(), 0);
}

TEST_F (PreferencesTest, FolderChooserStoresSlashPathsAndShowsTheName)
{
    auto& misc = prefs->tabs.getMiscTab();
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Kits");
    folder.createDirectory();
    // The answer has to be in place before setDirectory asks for a folder.
    gui->answerChoosersWith ({ folder });
    misc.setDirectory (misc.dragDropRenderDir);
    gui->pump (50);
    EXPECT_EQ (prefTree()[StateIds::DragDropRenderDir].toString(), folder.getFullPathName());
    EXPECT_EQ (misc.dragDropRenderDir.control.getButtonText(), "Kits");
    ASSERT_FALSE (gui->chooserRequests().empty());

    // A cancelled chooser changes nothing; a missing folder shows "-".
    gui->cancelChoosers();
    // This row's folder is kept in the app state, while the render folder above is kept in the
    // preferences.
    misc.setDirectory (misc.projectDir);
    gui->pump (50);
    EXPECT_EQ (processor->getAppState()[StateIds::ProjectDir].toString(), juce::String());
    misc.projectDir.showPath ("/no/such/folder");
    EXPECT_EQ (misc.projectDir.control.getButtonText(), "-");
}

// "\" is a file-name character here: a chosen folder or editor whose name holds one is stored as
// chosen and still shown by its name when the tab is built again from the stored value.
TEST_F (PreferencesTest, ChosenPathsWithABackslashAreStoredAsChosen)
{
    const auto base = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Back\\Slash");
    // The row is held as a pointer to member, because every case reopens the editor and so gets a
    // new tab. The same member pointer can be applied to the tab before and after.
    struct Case { PrefPropertyButton PreferencesMiscTab::* row; bool isFolder; juce::ValueTree tree; juce::Identifier key; };
    for (const auto& c : { Case { &PreferencesMiscTab::defaultSampleKitDir, true, prefTree(), StateIds::DefaultSampleKitDir },
                           Case { &PreferencesMiscTab::dragDropRenderDir, true, prefTree(), StateIds::DragDropRenderDir },
                           Case { &PreferencesMiscTab::projectDir, true, processor->getAppState(), StateIds::ProjectDir },
                           Case { &PreferencesMiscTab::externalEditor, false, prefTree(), StateIds::ExternalEditor } })
    {
        SCOPED_TRACE (c.key.toString());
        // Both the parent folder and the chosen name hold a backslash, so a conversion in either
        // part of the path would show.
        const auto chosen = base.getChildFile (c.isFolder ? "Kits\\Drums" : "edit\\or");
        ASSERT_TRUE (base.createDirectory());
        // The target has to exist on disk, a folder for the directory rows and a file for the
        // editor row, because the rows are expected to show its name and not "-".
        ASSERT_TRUE (c.isFolder ? chosen.createDirectory().wasOk() : chosen.create().wasOk());

        // Looked up on each pass, since the previous one destroyed the editor this tab belonged
        // to.
        auto* misc = &gui->findByClass<PreferencesComp>()->tabs.getMiscTab();
        gui->answerChoosersWith ({ chosen });
        if (c.isFolder)
            misc->setDirectory (misc->*c.row);
        else
            misc->setExternalEditor();
        // The chooser answers through the message loop, so nothing is read until it has closed.
        ASSERT_TRUE (gui->pumpUntil ([&] { return ! processor->settings.isFileChooserOpen(); }));
        EXPECT_EQ (c.tree[c.key].toString(), chosen.getFullPathName());
        EXPECT_EQ ((misc->*c.row).control.getButtonText(), chosen.getFileName());

        // The new tab knows only the stored value, so this shows that the path survives being
        // written and read back.
        gui->reopenEditor();
        misc = &gui->findByClass<PreferencesComp>()->tabs.getMiscTab();
        EXPECT_EQ ((misc->*c.row).control.getButtonText(), chosen.getFileName()) << "the stored path names the chosen one";
    }
    // Deleted only after the last case, because each rebuilt tab needs its target to be there.
    base.deleteRecursively();
}

TEST_F (PreferencesTest, TheWindowReopensOnTheLastTab)
{
    showTab (2);
    // The index is stored on switching tabs, not on closing the window, so it is there before the
    // editor goes.
    EXPECT_EQ ((int) processor->getAppState()[StateIds::guiActivePreferencesTab], 2);
    gui->reopenEditor();
    // prefs pointed into the editor that was just closed, so the new window has to be found again.
    auto* reopened = gui->findByClass<PreferencesComp>();
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (reopened->tabs.getCurrentTabIndex(), 2);
}

TEST_F (PreferencesTest, ToggleRowsInsetTheirButtonByTheRowHeight)
{
    auto& ui = prefs->tabs.getUITab();
    // Both pairs fit a whole-number division by 20: 80 / 20 = 4, and 19 / 20 = 0, so a low row
    // leaves no inset.
    for (auto [height, inset] : { std::pair { 80, 4 }, std::pair { 19, 0 } })
    {
        ui.showTips.setSize (200, height);
        EXPECT_EQ (ui.showTips.control.getY(), inset) << height;
    }
}
