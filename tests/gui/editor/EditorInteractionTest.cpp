// The editor frame driven as a musician drives it: clicks on the header, keys, the corner drag,
// and file dialogs answered through the chooser seam; programs through the launcher seam.
#include <gtest/gtest.h>
#include "support/GuiDriver.h"
#include "support/ProcessorFixture.h"
#include "gui/editor/RimbaltoAudioProcessorEditor.h"
#include "gui/editor/AboutDialogComp.h"
#include "gui/editor/SaveAsDialogComp.h"
#include "gui/editor/LoadKitDialogComp.h"
#include "gui/editor/ResizeOverlayComp.h"
#include "gui/editor/ConfirmationBox.h"

class EditorInteractionTest : public ProcessorFixture
{
protected:
    // The driver sizes the editor as a host does; its children follow once the size holds.
    static RimbaltoAudioProcessorEditor* laidOut (GuiDriver& gui)
    {
        auto* editor = gui.editorAs<RimbaltoAudioProcessorEditor>();
        EXPECT_TRUE (gui.pumpUntil ([&] { return editor->getResizeOverlay() == nullptr; }));
        return editor;
    }

    juce::ValueTree& appState() { return processor->getAppState(); }

    juce::File makeFolder()
    {
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("editor-ui-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        folder.createDirectory();
        return folder;
    }
};

TEST_F (EditorInteractionTest, HeaderClicks)
{
    GuiDriver gui (*processor);
    auto* editor = laidOut (gui);
    ASSERT_NE (editor, nullptr);

    gui.click (*gui.findByInfoFunc ("Sequencer Page"));
    gui.pump();
    EXPECT_EQ ((int) appState()[StateIds::guiActivePage], 1);
    EXPECT_TRUE (editor->getSequencerPage().isVisible());
    gui.click (*gui.findByInfoFunc ("Pads Page"));
    gui.pump();
    EXPECT_EQ ((int) appState()[StateIds::guiActivePage], 0);

    gui.click (*gui.findByInfoFunc ("Sample/drumkit Browser"));
    gui.pump();
    EXPECT_TRUE (editor->getBrowser().isVisible());
    gui.click (*gui.findByInfoFunc ("Preferences"));
    gui.pump();
    EXPECT_TRUE (editor->getPreferences().isVisible());
    EXPECT_FALSE (editor->getBrowser().isVisible());

    // The product logo toggles the about box; its own close button closes it too.
    auto* logo = gui.findByClass<RimbaltoLogoButton>();
    ASSERT_NE (logo, nullptr);
    gui.click (*logo);
    gui.pump();
    ASSERT_NE (editor->getAboutDialog(), nullptr);
    EXPECT_FALSE (editor->getPreferences().isVisible());
    gui.click (*logo);
    gui.pump();
    EXPECT_EQ (editor->getAboutDialog(), nullptr);
    gui.click (*logo);
    gui.pump();
    ASSERT_NE (editor->getAboutDialog(), nullptr);
    gui.click (*editor->getAboutDialog()->getCloseButton());
    gui.pump();
    EXPECT_EQ (editor->getAboutDialog(), nullptr);

    // Hovering the volume knob names it on the info line.
    gui.moveTo (*gui.findByInfoFunc ("Global Volume"));
    EXPECT_EQ (editor->getInfoLabel().getFunctionText(), "Global Volume");
}

TEST_F (EditorInteractionTest, DraggingTheCornerResizesThroughTheOverlay)
{
    GuiDriver gui (*processor);
    auto* editor = laidOut (gui);
    auto* corner = gui.findByClass<juce::ResizableCornerComponent>();
    ASSERT_NE (corner, nullptr);

    gui.mouseDown (*corner, corner->getLocalBounds().getCentre());
    gui.mouseDragTo (*corner, corner->getLocalBounds().getCentre() + juce::Point<int> (-300, -300));
    EXPECT_LT (editor->getWidth(), 1200);
    EXPECT_NEAR (editor->getWidth(), editor->getHeight() * 1.6, 1.6);
    EXPECT_NE (editor->getResizeOverlay(), nullptr);
    gui.mouseUp (*corner, corner->getLocalBounds().getCentre());
    EXPECT_TRUE (gui.pumpUntil ([&] { return editor->getResizeOverlay() == nullptr; }));
    EXPECT_EQ (editor->getDialogArea().getWidth(), editor->getWidth() - 2);
}

TEST_F (EditorInteractionTest, KeysThroughTheWindow)
{
    GuiDriver gui (*processor);
    processor->getPrefTree().setProperty (StateIds::SelectPadWithArrowKeys, true, nullptr);
    appState().setProperty (StateIds::guiActivePage, 1, nullptr);
    processor->settings.setActivePad (10);
    auto* editor = gui.editorAs<RimbaltoAudioProcessorEditor>();
    ASSERT_NE (editor, nullptr);
    const auto up = juce::KeyPress (juce::KeyPress::upKey);
    // Two keys with no turn of the message loop between them (as a held key repeats): the first
    // moves the active pad, the second falls within the first one's 100 ms lock and is swallowed.
    EXPECT_TRUE (editor->keyPressed (up));
    EXPECT_TRUE (editor->keyPressed (up));
    EXPECT_EQ ((int) appState()[StateIds::guiActivePad], 11);
    // Once the lock has ended, a key through the window moves it on by one.
    EXPECT_TRUE (gui.pumpUntil ([&]
    {
        EXPECT_TRUE (gui.pressKey (up));
        return (int) appState()[StateIds::guiActivePad] != 11;
    }));
    EXPECT_EQ ((int) appState()[StateIds::guiActivePad], 12);
}

TEST_F (EditorInteractionTest, SaveAsAndLoadThroughTheFileDialogs)
{
    auto folder = makeFolder();
    GuiDriver gui (*processor);
    auto* editor = laidOut (gui);

    setParameter ("Volume3", -8.0f);
    editor->handleMainMenuChoice (RimbaltoAudioProcessorEditor::saveKitAsId);
    ASSERT_NE (editor->getSaveAsDialog(), nullptr);
    gui.answerChoosersWith ({ folder.getChildFile ("Live Set") });
    gui.click (editor->getSaveAsDialog()->getSaveButton());
    ASSERT_TRUE (gui.pumpUntil ([&] { return editor->getSaveAsDialog() == nullptr; }));
    const auto kit = folder.getChildFile ("Live Set.pulsekit");
    EXPECT_TRUE (kit.existsAsFile());
    // The edit just before the save is saved: nothing waits to report the kit as changed.
    EXPECT_FALSE (processor->settings.kitChanged.load());
    EXPECT_FALSE ((bool) appState()[StateIds::stateKitChanged]);
    ASSERT_FALSE (gui.chooserRequests().empty());
    EXPECT_EQ (gui.chooserRequests().back().title, "Save Drumkit As");
    EXPECT_TRUE ((gui.chooserRequests().back().flags & juce::FileBrowserComponent::saveMode) != 0);

    // Load it back through the main menu's chooser; a cancelled chooser changes nothing.
    gui.cancelChoosers();
    const auto requestsBefore = gui.chooserRequests().size();
    editor->handleMainMenuChoice (RimbaltoAudioProcessorEditor::loadKitId);
    ASSERT_TRUE (gui.pumpUntil ([&] { return gui.chooserRequests().size() > requestsBefore; }));
    EXPECT_EQ (gui.chooserRequests().back().title, "Load/Import DrumKit");
    EXPECT_EQ (gui.chooserRequests().back().filePatterns, StateIds::kitImportFileFilter);
    EXPECT_NE (processor->settings.getLastUsedDirectory (false), folder);

    setParameter ("Volume3", 0.0f);
    ConfirmationBox::setAnswerForTesting (true);        // the kit has changed since it was saved
    gui.answerChoosersWith ({ kit });
    editor->handleMainMenuChoice (RimbaltoAudioProcessorEditor::loadKitId);
    auto* volume3 = processor->getMainApvts().getParameter ("Volume3");
    ASSERT_TRUE (gui.pumpUntil ([&] { return processor->loadSaveManager.getLoadingPhase() == LoadSaveManager::idle
                                          && std::abs (volume3->convertFrom0to1 (volume3->getValue()) + 8.0f) < 0.05f; }, 5000));
    EXPECT_EQ (processor->settings.getLastUsedDirectory (false).getFullPathName(), folder.getFullPathName());

    // Skins folder through the launcher.
    editor->handleMakerLogoMenuChoice (RimbaltoAudioProcessorEditor::showSkinsFolderId);
    ASSERT_EQ (gui.launchedPrograms().size(), 1u);
    EXPECT_EQ (gui.launchedPrograms()[0], juce::StringArray (juce::String ("xdg-open"), processor->skinManager.getSkinsFolder().getFullPathName()));
    ConfirmationBox::setAnswerForTesting (std::nullopt);
    folder.deleteRecursively();
}
