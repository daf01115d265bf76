// The main and maker-logo menus read as item lists and chosen by id: their lines in a plug-in and
// in the standalone application, the busy rules (the main menu greyed, the maker-logo menu
// working), sizes, skins, the confirmations that protect unsaved work, and the save button.
#include "gui/editor/EditorTestSupport.h"
#include "gui/editor/SaveAsDialogComp.h"
#include "gui/editor/AboutDialogComp.h"
#include "gui/editor/ConfirmationBox.h"
#include "gui/editor/SettingsComponent.h"
#include "core/StandaloneShell.h"

// Drives the menus without opening them where it can: a build method returns the menu, linesOf
// turns it into rows to compare, and a choice goes by id straight to the handler. Effects are then
// read from the state tree, the preferences, the parameters, the files or the dialogs.
// Confirmations are answered in advance through a static answer in ConfirmationBox, which has to
// be set before the choice that asks. The standalone tests put PretendStandalone, and where needed
// a fake shell, in place before the editor opens.
class EditorMenusTest : public EditorFixture
{
protected:
    // The prepared answer is static and would otherwise carry over into the next test. It is
    // withdrawn here because TearDown also runs when an ASSERT has ended the test early.
    void TearDown() override
    {
        ConfirmationBox::setAnswerForTesting (std::nullopt);
        EditorFixture::TearDown();
    }

    // Separators become "---", so one comparison of the list checks the grouping and the order
    // along with the texts.
    static juce::StringArray textsOf (const std::vector<MenuLine>& lines)
    {
        juce::StringArray texts;
        for (auto& line : lines)
            texts.add (line.separator ? "---" : line.text);
        return texts;
    }
};

TEST_F (EditorMenusTest, MainMenuLinesAndTheBusyRule)
{
    auto& e = openEditor (750);

    // The argument is the busy state: false leaves the items enabled, true disables them, as the
    // end of this test shows.
    auto lines = linesOf (e.buildMainMenu (false));
    EXPECT_EQ (textsOf (lines), juce::StringArray ({ "DrumKit", "New DrumKit", "Load/Import DrumKit...", "Save DrumKit As..." }));
    EXPECT_TRUE (lines[0].header);
    // Starts at 1 because row 0 is the "DrumKit" header, not an item to choose.
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_TRUE (lines[i].enabled) << lines[i].text;

    // While a kit loads the menu still opens, with every item disabled and the alert shown.
    appState().setProperty (StateIds::stateKitLoading, true, nullptr);
    e.menuButtonClicked();
    // The click opened a real popup, which would stay on screen for the rest of the test.
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (e.getAlertPopup().isVisible());
    EXPECT_EQ (e.getAlertPopup().getText(), "Another action already in progress");
    for (auto& line : linesOf (e.buildMainMenu (true)))
        if (! line.header)
            EXPECT_FALSE (line.enabled) << line.text;
    appState().setProperty (StateIds::stateKitLoading, false, nullptr);
}

TEST_F (EditorMenusTest, TheStandaloneAddsStateFilesAndDevices)
{
    PretendStandalone standalone;
    auto& e = openEditor (750);

    EXPECT_EQ (textsOf (linesOf (e.buildMainMenu (false))),
               juce::StringArray ({ "DrumKit", "New DrumKit", "Load/Import DrumKit...", "Save DrumKit As...", "---", "App",
                                    "Save current State...", "Load a saved State...", "Reset to Default State" }));
    // Checks for the added line alone; the complete list in a plug-in is compared in
    // MakerLogoMenuLines.
    EXPECT_TRUE (textsOf (linesOf (e.buildMakerLogoMenu())).contains ("Audio/MIDI Devices"));
}

TEST_F (EditorMenusTest, MakerLogoMenuLines)
{
    auto& e = openEditor (750);
    const auto menu = e.buildMakerLogoMenu();
    const auto lines = linesOf (menu);

    EXPECT_EQ (textsOf (lines), juce::StringArray ({ "GUI", "Size: 100%", "Skin", "---", "Misc", "Reset All Settings",
                                                    "User Guide (web)", "Content (web)", "Check for Updates", "About" }));
    EXPECT_TRUE (lines[1].hasSubMenu && lines[2].hasSubMenu);

    // This build names no web pages and no update server: those items are greyed out.
    for (auto& line : lines)
    {
        // One comparison covers both directions: "User Guide (web)" has to be disabled, "About"
        // has to be enabled.
        const bool offInThisBuild = line.text.endsWith ("(web)") || line.text == "Check for Updates";
        if (! line.header && ! line.separator)
            EXPECT_EQ (line.enabled, ! offInThisBuild) << line.text;
    }

    // The line itself reads "Size: 100%", with the current size in it, so the submenu is looked up
    // by the part that stays the same.
    const auto* sizeMenu = subMenuOf (menu, "Size");
    ASSERT_NE (sizeMenu, nullptr);
    EXPECT_EQ (textsOf (linesOf (*sizeMenu)), juce::StringArray ({ "Set as Default", "---", "50%", "75%", "100%", "150%", "200%" }));

    // The same id opens and closes the box, so a second choice has to leave no dialog behind.
    e.handleMakerLogoMenuChoice (RimbaltoAudioProcessorEditor::aboutId);
    EXPECT_NE (e.getAboutDialog(), nullptr);
    e.handleMakerLogoMenuChoice (RimbaltoAudioProcessorEditor::aboutId);
    EXPECT_EQ (e.getAboutDialog(), nullptr);
}

TEST_F (EditorMenusTest, SkinMenuTicksAndChoosesSkins)
{
    auto& e = openEditor (750);
    // The skin lies in a subfolder on purpose: the menu shows the bare name "Blue", while the
    // active skin is kept as the path below the skins folder, "My/Blue.pulseskin".
    auto folder = processor->skinManager.getSkinsFolder().getChildFile ("My");
    ASSERT_TRUE (folder.createDirectory());
    const auto blue = folder.getChildFile ("Blue.pulseskin");
    ASSERT_TRUE (blue.replaceWithText ("<RimbaltoSkin LightTheme=\"0\" mainColor=\"FF2040FF\"/>"));

    // Builds the menu anew on each call, because the ticks are those of the moment of building; an
    // older list would still show the previous skin.
    auto skinLines = [&] { return linesOf (*subMenuOf (e.buildMakerLogoMenu(), "Skin")); };
    // A name that is not in the list yields a default-made line. The comparison of the whole list
    // below is what reports a missing entry.
    auto lineNamed = [] (const std::vector<MenuLine>& lines, const juce::String& text)
    {
        for (auto& line : lines)
            if (line.text == text)
                return line;
        return MenuLine {};
    };

    // Selects the dark built-in skin, so the ticks start from a known state whatever was active
    // before.
    processor->skinManager.setBuiltInSkin (false);
    auto lines = skinLines();
    EXPECT_EQ (textsOf (lines), juce::StringArray ({ "Set as Default", "Show Skins Folder", "---", "Dark", "Light", "---", "Blue" }));
    EXPECT_TRUE (lineNamed (lines, "Dark").ticked);
    EXPECT_FALSE (lineNamed (lines, "Light").ticked);
    EXPECT_FALSE (lineNamed (lines, "Blue").ticked);

    // The id is taken from the line just built, since a skin found on disk has no constant in the
    // editor class to name it by.
    e.handleMakerLogoMenuChoice (lineNamed (lines, "Blue").id);
    EXPECT_EQ (processor->skinManager.getActiveSkinName(), "My/Blue.pulseskin");
    lines = skinLines();
    EXPECT_TRUE (lineNamed (lines, "Blue").ticked);
    EXPECT_FALSE (lineNamed (lines, "Dark").ticked);

    e.handleMakerLogoMenuChoice (lineNamed (lines, "Light").id);
    EXPECT_EQ (appState()[StateIds::guiActiveSkin].toString(), "Light");
    // These lines were built while "Blue" was active, yet "Light" is stored: the default is the
    // skin active when the choice is made, not the one ticked when the menu was built.
    e.handleMakerLogoMenuChoice (lineNamed (lines, "Set as Default").id);
    EXPECT_EQ (prefTree()[StateIds::DefaultSkin].toString(), "Light");
}

TEST_F (EditorMenusTest, UnsavedWorkIsOnlyDiscardedAfterConfirmation)
{
    auto& e = openEditor (750);
    setParameter ("Volume0", -9.0f);
    auto* volume0 = processor->getMainApvts().getParameter ("Volume0");
    // getValue is normalised to 0..1, so it is converted back to the parameter's own range before
    // comparing with -9.
    const auto volume = [&] { return volume0->convertFrom0to1 (volume0->getValue()); };

    appState().setProperty (StateIds::stateKitChanged, true, nullptr);
    ConfirmationBox::setAnswerForTesting (false);
    e.handleMainMenuChoice (RimbaltoAudioProcessorEditor::newKitId);
    // Gives a new kit that was wrongly started time to take effect, so the unchanged volume below
    // means something.
    pumpMessages (50);
    EXPECT_EQ (ConfirmationBox::getQuestionsAskedForTesting().size(), 1);
    EXPECT_NEAR (volume(), -9.0f, 0.01f);

    ConfirmationBox::setAnswerForTesting (true);
    e.handleMainMenuChoice (RimbaltoAudioProcessorEditor::newKitId);
    // The new kit arrives through the message loop, so the volume is waited for; 0 is its value in
    // a fresh kit.
    EXPECT_TRUE (waitFor ([&] { return std::abs (volume()) < 0.01f; }));

    // Without unsaved changes a new kit needs no confirmation; resetting the settings always asks.
    appState().setProperty (StateIds::stateKitChanged, false, nullptr);
    // The list of questions starts over with a new answer: one was counted above, and none is
    // expected below. The answer is "no", so an unexpected question would also be declined.
    ConfirmationBox::setAnswerForTesting (false);
    e.handleMainMenuChoice (RimbaltoAudioProcessorEditor::newKitId);
    EXPECT_EQ (ConfirmationBox::getQuestionsAskedForTesting().size(), 0);

    // ShowTips serves as the marker: set away from its default, it stays false if the reset is
    // declined and turns true if it runs.
    prefTree().setProperty (StateIds::ShowTips, false, nullptr);
    e.handleMakerLogoMenuChoice (RimbaltoAudioProcessorEditor::resetSettingsId);
    EXPECT_EQ (ConfirmationBox::getQuestionsAskedForTesting().size(), 1);
    EXPECT_FALSE ((bool) prefTree()[StateIds::ShowTips]);
    ConfirmationBox::setAnswerForTesting (true);
    e.handleMakerLogoMenuChoice (RimbaltoAudioProcessorEditor::resetSettingsId);
    EXPECT_TRUE ((bool) prefTree()[StateIds::ShowTips]);     // its default
}

TEST_F (EditorMenusTest, SaveButtonSavesInPlaceOrAsksForAName)
{
    KitTestFolderForEditor temp;
    auto& e = openEditor (750);
    const auto kit = temp.folder.getChildFile ("Mine.pulsekit");
    // Saving also makes this the loaded kit file, which is why the button can write to it below
    // without asking for a name.
    ASSERT_TRUE (processor->loadSaveManager.saveKit (kit, false, nullptr));
    const auto firstWrite = kit.loadFileAsString();

    // Without an edit the second save could write the same text, and the comparison with
    // firstWrite would prove nothing.
    setParameter ("Volume1", -6.0f);
    e.saveKitButtonClicked();
    EXPECT_EQ (e.getSaveAsDialog(), nullptr);
    EXPECT_NE (kit.loadFileAsString(), firstWrite);

    // Another choice of the preference, a kit file of another format, or a deleted file: the dialog.
    prefTree().setProperty (StateIds::SaveKitButtonAction, 1, nullptr);
    e.saveKitButtonClicked();
    EXPECT_NE (e.getSaveAsDialog(), nullptr);
    // The dialog is closed between the cases; one left open would satisfy the next check by
    // itself.
    e.showSaveAsDialog (false);

    // Back to saving in place, so that the file format alone is the reason for the next dialog.
    prefTree().setProperty (StateIds::SaveKitButtonAction, 0, nullptr);
    const auto sfz = temp.folder.getChildFile ("Imported.sfz");
    ASSERT_TRUE (sfz.replaceWithText ("<region> sample=x.wav"));
    processor->settings.setLoadedKitFile (sfz);
    e.saveKitButtonClicked();
    EXPECT_NE (e.getSaveAsDialog(), nullptr);
    e.showSaveAsDialog (false);

    processor->settings.setLoadedKitFile (kit);
    ASSERT_TRUE (kit.deleteFile());
    e.saveKitButtonClicked();
    EXPECT_NE (e.getSaveAsDialog(), nullptr);
    // The button must not quietly recreate the deleted kit under its old path; the dialog leaves
    // that decision to the user.
    EXPECT_FALSE (kit.exists());
}

TEST_F (EditorMenusTest, AboutTextNamesTheFormatAndTheSystem)
{
    const auto text = AboutDialogComp::composeText (juce::AudioProcessor::wrapperType_VST3, false, "Ardour");
    const auto lines = juce::StringArray::fromLines (text.replace ("\r\n", "\n"));
    // Fixes the line count, so index 13 below is known to be the last line.
    ASSERT_EQ (lines.size(), 14);
    EXPECT_EQ (lines[0], "Rimbalto2 VST3 64bit - v2.2.0");
    EXPECT_EQ (lines[1], "Host: Ardour");
    EXPECT_TRUE (lines[5].endsWith (" 64bit"));
    EXPECT_TRUE (lines[7].endsWith ("Mb of memory"));
    EXPECT_EQ (lines[13], "Thanks to all beta testers!");
    EXPECT_TRUE (text.contains ("\r\n"));

    // AAX gets no format name between the product and "64bit", which leaves two spaces in a row.
    EXPECT_TRUE (AboutDialogComp::composeText (juce::AudioProcessor::wrapperType_AAX, false, "Pro Tools").startsWith ("Rimbalto2  64bit"));
    EXPECT_TRUE (AboutDialogComp::composeText (juce::AudioProcessor::wrapperType_Standalone, true, {}).contains ("Rimbalto2 App 64bit - v2.2.0\r\nStandalone App"));

    // At 100 % the about box is 719 × 564 with a title bar of 35.
    auto& e = openEditor (750);
    e.showAboutDialog (true);
    auto* about = e.getAboutDialog();
    ASSERT_NE (about, nullptr);
    // The component spans the whole dialog area, 1200 - 2 = 1198, and the visible box of 719 is
    // laid out inside it. Its height is 35 for the title plus 529 for the body, 564 together.
    EXPECT_EQ (about->getBounds().getWidth(), 1198);
    EXPECT_EQ (about->getBodyArea().getWidth(), 719);
    EXPECT_EQ (about->getTitleArea().getHeight() + about->getBodyArea().getHeight(), 564);
    EXPECT_EQ (about->getTitleArea().getHeight(), 35);
}

namespace
{
    // The standalone shell as the editor sees it: a last state file and a reset that is counted.
    struct FakeShell final : public StandaloneShell
    {
        // Registers itself as the global shell, so one has to exist before the code that asks for
        // it, and two at a time would replace each other.
        FakeShell()  { StandaloneShell::set (this); }
        // The fixture still holds the editor when a test's locals are destroyed; taking the
        // pointer back keeps it from referring to a dead object.
        ~FakeShell() override { StandaloneShell::set (nullptr); }
        juce::AudioDeviceManager& getDeviceManager() override  { return devices; }
        juce::File getLastFile() const override                { return lastFile; }
        void setLastFile (const juce::File& chosen) override   { lastFile = chosen; }
        void resetToDefaultState() override                    { ++resets; }
        int getMaxInputChannels() const override               { return 0; }
        int getMaxOutputChannels() const override              { return 2; }

        juce::AudioDeviceManager devices;
        juce::File lastFile;
        int resets = 0;
    };
}

TEST_F (EditorMenusTest, StateFilesOfTheStandalone)
{
    PretendStandalone standalone;
    FakeShell shell;
    KitTestFolderForEditor temp;
    auto& e = openEditor (750);

    setParameter ("Volume5", -11.0f);
    const auto stateFile = temp.folder.getChildFile ("Session.pulsestate");
    // Calls what follows the file chooser directly, so no chooser has to be answered.
    e.stateFileChosenForSave (stateFile);
    EXPECT_EQ (shell.lastFile, stateFile);
    ASSERT_TRUE (stateFile.existsAsFile());

    // Moved away from the saved value, so that -11 can come back only through the load.
    setParameter ("Volume5", 0.0f);
    e.stateFileChosenForLoad (stateFile);
    auto* volume5 = processor->getMainApvts().getParameter ("Volume5");
    EXPECT_TRUE (waitFor ([&] { return std::abs (volume5->convertFrom0to1 (volume5->getValue()) + 11.0f) < 0.05f; }));

    // A file over 256 MB is not read at all.
    const auto huge = temp.folder.getChildFile ("Huge.pulsestate");
    {
        juce::FileOutputStream out (huge);
        // Seeks past the end and writes one byte, which makes the file 256 * 1024 * 1024 + 2 =
        // 268435458 bytes long without writing its content. The enclosing block closes the stream
        // before the file is loaded.
        ASSERT_TRUE (out.setPosition (256 * 1024 * 1024 + 1));
        out.writeByte (0);
    }
    e.stateFileChosenForLoad (huge);
    EXPECT_EQ (e.getAlertPopup().getText(), "Couldn't read from the specified file!");

    // Reset asks first while the kit has unsaved changes.
    appState().setProperty (StateIds::stateKitChanged, true, nullptr);
    ConfirmationBox::setAnswerForTesting (false);
    e.handleMainMenuChoice (RimbaltoAudioProcessorEditor::resetStateId);
    EXPECT_EQ (shell.resets, 0);
    ConfirmationBox::setAnswerForTesting (true);
    e.handleMainMenuChoice (RimbaltoAudioProcessorEditor::resetStateId);
    EXPECT_EQ (shell.resets, 1);

    // The devices dialog opens in the standalone and toggles like the others.
    e.handleMakerLogoMenuChoice (RimbaltoAudioProcessorEditor::devicesId);
    ASSERT_NE (e.getDevicesDialog(), nullptr);
    EXPECT_EQ (e.getDevicesDialog()->getBounds(), e.getDialogArea());
    // The property acts as a request rather than a state: setting it to true toggles the dialog,
    // and it is back to false at once, ready for the next request.
    appState().setProperty (StateIds::guiDevicesDialogToggle, true, nullptr);
    EXPECT_EQ (e.getDevicesDialog(), nullptr);
    EXPECT_FALSE ((bool) appState()[StateIds::guiDevicesDialogToggle]);
}

TEST_F (EditorMenusTest, WhileBusyTheMakerLogoMenuWorksAndOnlyTheSettingsResetIsRefused)
{
    PretendStandalone standalone;
    FakeShell shell;
    auto& e = openEditor (750);
    // Taken before a flag is set, as the reference for the busy rounds. Comparing with it allows
    // for the items that are disabled even when idle.
    const auto idle = linesOf (e.buildMakerLogoMenu());

    struct BusyCase { const char* name; juce::Identifier flag; };
    for (const auto& c : { BusyCase { "kit loading", StateIds::stateKitLoading }, BusyCase { "kit saving", StateIds::stateKitSaving },
                           BusyCase { "rendering", StateIds::stateRendering } })
    {
        SCOPED_TRACE (c.name);
        appState().setProperty (c.flag, true, nullptr);
        // The previous round ended with the alert showing. The text is emptied as well, because a
        // ValueTree reports no change when a property is set to the value it already has, and the
        // same message is expected again.
        appState().setProperty (StateIds::guiAlertPopupText, juce::String(), nullptr);
        e.getAlertPopup().setVisible (false);

        // Opening it says nothing, and every line is as enabled as when idle.
        e.tavimoraLogoButtonClicked();
        juce::PopupMenu::dismissAllActiveMenus();
        // Leaves time for an alert that would come late through the message loop.
        pumpMessages (20);
        EXPECT_FALSE (e.getAlertPopup().isVisible());
        const auto busy = linesOf (e.buildMakerLogoMenu());
        // Has to be an ASSERT: the loop below indexes both vectors, and different lengths would
        // read past the end of one.
        ASSERT_EQ (busy.size(), idle.size());
        for (size_t i = 0; i < busy.size(); ++i)
            EXPECT_EQ (busy[i].enabled, idle[i].enabled) << busy[i].text;
        // linesOf lists one level of a menu, so the submenus are fetched and checked separately.
        for (auto* name : { "Size", "Skin" })
            for (auto& line : linesOf (*subMenuOf (e.buildMakerLogoMenu(), name)))
                if (! line.separator)
                    EXPECT_TRUE (line.enabled) << line.text;

        // Size, skin, about and devices work.
        e.handleMakerLogoMenuChoice (RimbaltoAudioProcessorEditor::size150Id);
        EXPECT_EQ (e.getWidth(), 1800);
        // Back to 100 %, so that the next round again starts with a real change to 150 %.
        e.handleMakerLogoMenuChoice (RimbaltoAudioProcessorEditor::size100Id);
        EXPECT_EQ (e.getWidth(), 1200);
        e.handleMakerLogoMenuChoice (RimbaltoAudioProcessorEditor::lightSkinId);
        EXPECT_EQ (appState()[StateIds::guiActiveSkin].toString(), "Light");
        e.handleMakerLogoMenuChoice (RimbaltoAudioProcessorEditor::darkSkinId);
        EXPECT_EQ (appState()[StateIds::guiActiveSkin].toString(), "Dark");
        e.handleMakerLogoMenuChoice (RimbaltoAudioProcessorEditor::aboutId);
        EXPECT_NE (e.getAboutDialog(), nullptr);
        // The about choice is a toggle; a dialog left open would be closed by the same choice in
        // the next round.
        e.closeDialogs();
        e.handleMakerLogoMenuChoice (RimbaltoAudioProcessorEditor::devicesId);
        EXPECT_NE (e.getDevicesDialog(), nullptr);
        e.closeDialogs();

        // Resetting the settings under a running load is refused with the alert, unasked.
        ConfirmationBox::setAnswerForTesting (true);
        prefTree().setProperty (StateIds::ShowTips, false, nullptr);
        e.handleMakerLogoMenuChoice (RimbaltoAudioProcessorEditor::resetSettingsId);
        EXPECT_EQ (ConfirmationBox::getQuestionsAskedForTesting().size(), 0);
        EXPECT_FALSE ((bool) prefTree()[StateIds::ShowTips]);
        EXPECT_TRUE (e.getAlertPopup().isVisible());
        EXPECT_EQ (e.getAlertPopup().getText(), "Another action already in progress");
        ConfirmationBox::setAnswerForTesting (std::nullopt);

        // Cleared before the next round, so that each flag is tested alone.
        appState().setProperty (c.flag, false, nullptr);
    }
}
