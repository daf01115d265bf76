// The save-as dialog writing a kit under the name the user means, its options bound to the
// preferences, the kit info box, and the kit-loading dialog walking a kit with a missing sample
// from the missing list through the folder search to a loaded kit.
#include "gui/editor/EditorTestSupport.h"
#include "gui/editor/SaveAsDialogComp.h"
#include "gui/editor/LoadKitDialogComp.h"
#include "gui/editor/ConfirmationBox.h"
#include "files/ImageResampler.h"
#include "support/ImageDifference.h"
#include "BinaryData.h"

class EditorDialogsTest : public EditorFixture
{
protected:
    void TearDown() override
    {
        // The answer is set on the class and not on one editor, so a value left behind would also
        // answer the questions of later tests.
        ConfirmationBox::setAnswerForTesting (std::nullopt);
        EditorFixture::TearDown();
    }
};

TEST_F (EditorDialogsTest, SaveAsWritesTheKitUnderItsFinalName)
{
    KitTestFolderForEditor temp;
    auto& e = openEditor (750);

    // Answers wait in a queue, and each chooser request takes the first. An empty file stands for
    // a cancel, which is also what an exhausted queue would give.
    juce::Array<juce::File> answers;
    juce::StringArray titles;
    processor->settings.setFileChooserAnswererForTesting ([&] (const Settings::FileChooserRequest& request)
    {
        titles.add (request.title);
        auto answer = answers.getFirst();
        answers.remove (0);
        return juce::Array<juce::File> { answer };
    });

    struct NameCase { const char* typed; const char* written; };
    // A bare name gains the kit extension; a name that already has it does not get a second one.
    for (auto c : { NameCase { "Drums", "Drums.pulsekit" }, NameCase { "Jazz.pulsekit", "Jazz.pulsekit" } })
    {
        SCOPED_TRACE (c.typed);
        e.handleMainMenuChoice (RimbaltoAudioProcessorEditor::saveKitAsId);
        ASSERT_NE (e.getSaveAsDialog(), nullptr);
        // The answer is queued before the click, because the answerer takes it as soon as the
        // dialog asks for a file.
        answers.add (temp.folder.getChildFile (c.typed));
        e.getSaveAsDialog()->getSaveButton().triggerClick();
        const auto written = temp.folder.getChildFile (c.written);
        ASSERT_TRUE (waitFor ([&] { return e.getSaveAsDialog() == nullptr; }));   // closed after the save
        EXPECT_TRUE (written.existsAsFile());
        EXPECT_TRUE (written.loadFileAsString().contains ("DrumKit"));
        EXPECT_EQ (processor->settings.getLastUsedDirectory (true), temp.folder);
        EXPECT_EQ (processor->settings.getLoadedKitFile(), written);
    }
    EXPECT_EQ (titles[0], "Save Drumkit As");

    // "Drums" again: the added extension names the kit just written, which the user never
    // confirmed, so the dialog asks again on that name; a cancel there writes nothing.
    const auto existing = temp.folder.getChildFile ("Drums.pulsekit");
    // The known text stands in for the kit's content, so a write that should not happen would show
    // as a changed file.
    ASSERT_TRUE (existing.replaceWithText ("keep me"));
    titles.clear();
    e.showSaveAsDialog (true);
    // Two answers for one save: "Drums" turns into the existing Drums.pulsekit and brings up the
    // second request, which the empty file then cancels.
    answers.add (temp.folder.getChildFile ("Drums"));
    answers.add (juce::File());
    e.getSaveAsDialog()->getSaveButton().triggerClick();
    // Two titles prove that the second request was made, and the closed chooser that its answer
    // has been taken. The messages pumped afterwards give a late write the chance to show itself.
    ASSERT_TRUE (waitFor ([&] { return titles.size() == 2 && ! processor->settings.isFileChooserOpen(); }));
    pumpMessages (20);
    EXPECT_EQ (existing.loadFileAsString(), "keep me");
    EXPECT_NE (e.getSaveAsDialog(), nullptr);                          // still open: choose again

    // Confirmed on the second ask, it is replaced.
    answers.add (temp.folder.getChildFile ("Drums"));
    // This answer carries the full name of the existing file, so nothing is added to it and the
    // choice counts as the user's confirmation.
    answers.add (existing);
    e.getSaveAsDialog()->getSaveButton().triggerClick();
    ASSERT_TRUE (waitFor ([&] { return e.getSaveAsDialog() == nullptr; }));
    EXPECT_TRUE (existing.loadFileAsString().contains ("DrumKit"));
    // The answerer holds references to locals of this test, so it has to go before they do.
    processor->settings.setFileChooserAnswererForTesting (nullptr);
}

// The real dialog (no answerer): the first chooser of the run opens at the size and place of the
// later ones, and its window has them too. Every chooser is sized and placed by the dialog
// itself before it is shown; nothing of it is remembered from an earlier one.
TEST_F (EditorDialogsTest, TheFirstChooserOpensAtTheSizeAndPlaceOfTheLaterOnes)
{
    auto& e = openEditor (750);
    // On the desktop the editor has a native window, as it would have in use, and the chooser
    // opens beside a real one.
    e.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    e.setVisible (true);

    // Finds the open chooser among the desktop's top-level windows, or gives null when there is
    // none. The test has no other handle on it, since the dialog creates it.
    const auto openBox = []() -> juce::FileChooserDialogBox*
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Desktop::getInstance().getComponent (i)))
                return box;
        return nullptr;
    };

    std::vector<juce::Rectangle<int>> opened;
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        e.handleMainMenuChoice (RimbaltoAudioProcessorEditor::saveKitAsId);
        ASSERT_NE (e.getSaveAsDialog(), nullptr);
        e.getSaveAsDialog()->getSaveButton().triggerClick();
        juce::FileChooserDialogBox* box = nullptr;
        // The condition also stores the box it finds, so the pointer is set for the checks after
        // the wait.
        ASSERT_TRUE (waitFor ([&] { box = openBox(); return box != nullptr && box->isShowing(); }));
        ASSERT_NE (box->getPeer(), nullptr);
        // The native window is compared with the component, as the two could differ if the window
        // were made before the box had its final bounds.
        EXPECT_EQ (box->getPeer()->getBounds(), box->getBounds());
        opened.push_back (box->getBounds());

        processor->settings.closeFileChooser();
        // The old box has to be gone before the next round, or openBox() could return it in place
        // of the new one.
        ASSERT_TRUE (waitFor ([&] { return openBox() == nullptr; }));
        // Closing the save dialog as well lets every round start from the same state, through the
        // same menu choice.
        e.showSaveAsDialog (false);
    }

    EXPECT_EQ (opened[0].getWidth(), 600) << opened[0].toString();
    EXPECT_EQ (opened[0].getHeight(), 500);
    // The origin is where a window that was given no place would lie.
    EXPECT_NE (opened[0].getPosition(), juce::Point<int>());
    EXPECT_EQ (opened[1], opened[0]);
    EXPECT_EQ (opened[2], opened[0]);
}

TEST_F (EditorDialogsTest, TheFirstSaveAsOfANewKitNamesItInTheInfoLine)
{
    KitTestFolderForEditor temp;
    auto& e = openEditor (750);
    processor->loadSaveManager.newKit();
    // The new kit is made in the background, and the label is read once that work is over.
    ASSERT_TRUE (waitFor ([&] { return ! processor->loadSaveManager.isActionInProgress (false); }));
    // The label's timer is called by hand, so the text is current without a wait for the next
    // tick. An unnamed kit shows as an asterisk.
    e.getInfoLabel().timerCallback();
    ASSERT_EQ (e.getInfoLabel().getFunctionText(), "*");

    processor->settings.setFileChooserAnswererForTesting ([&] (const Settings::FileChooserRequest&)
    {
        // Each request gets the same answer. That is enough here because First.pulsekit does not
        // exist yet, so adding the extension calls for no second confirmation.
        return juce::Array<juce::File> { temp.folder.getChildFile ("First") };
    });
    e.handleMainMenuChoice (RimbaltoAudioProcessorEditor::saveKitAsId);
    ASSERT_NE (e.getSaveAsDialog(), nullptr);
    e.getSaveAsDialog()->getSaveButton().triggerClick();
    ASSERT_TRUE (waitFor ([&] { return e.getSaveAsDialog() == nullptr; }));
    // The answerer refers to the temporary folder, a local of this test.
    processor->settings.setFileChooserAnswererForTesting (nullptr);

    // Idle again, the line names the kit just saved.
    EXPECT_TRUE (waitFor ([&] { return e.getInfoLabel().getFunctionText() == "First"; }, 6000))
        << e.getInfoLabel().getFunctionText();
}

TEST_F (EditorDialogsTest, OptionsAndKitInfoGoIntoTheSavedKit)
{
    KitTestFolderForEditor temp;
    auto& e = openEditor (750);
    // Both options are set first, so the test does not depend on the preferences it finds.
    prefTree().setProperty (StateIds::KitSaveAsCoverArt, false, nullptr);
    prefTree().setProperty (StateIds::KitSaveAsSamples, false, nullptr);

    e.showSaveAsDialog (true);
    auto* dialog = e.getSaveAsDialog();
    EXPECT_FALSE (dialog->getKitInfoChoice().isOn());
    // The binding is tried in both directions: this click has to reach the preference, and further
    // down a change of the preference has to reach the samples choice. A triggered click arrives
    // as a message, so messages are pumped before the result is read.
    dialog->getKitInfoChoice().getButton().triggerClick();
    pumpMessages (20);
    EXPECT_TRUE ((bool) prefTree()[StateIds::KitSaveAsCoverArt]);       // the option persists
    prefTree().setProperty (StateIds::KitSaveAsSamples, true, nullptr);
    pumpMessages (20);
    EXPECT_TRUE (dialog->getSamplesChoice().isOn());
    // The samples option goes off again, so the save below runs with the picture option alone.
    prefTree().setProperty (StateIds::KitSaveAsSamples, false, nullptr);

    // A picture to go with the kit, and an info text.
    juce::Image picture (juce::Image::RGB, 64, 48, true);
    picture.clear (picture.getBounds(), juce::Colours::orange);
    const auto pictureFile = temp.folder.getChildFile ("cover.png");
    {
        // The inner block destroys the stream, which flushes the file before the dialog reads it.
        juce::FileOutputStream out (pictureFile);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
    }
    // The picture and the kit file are handed straight to the functions that receive a chosen
    // file, so this test needs no chooser.
    dialog->imageFileChosen (pictureFile);
    EXPECT_EQ (dialog->getKitInfo().getImagePath(), pictureFile.getFullPathName());
    dialog->getKitInfo().setInfoText ("Dry kit, close mics");
    dialog->kitFileChosen (temp.folder.getChildFile ("Studio"));

    const auto kit = temp.folder.getChildFile ("Studio.pulsekit");
    // No wait comes before this check: the kit is on disk by the time kitFileChosen() returns.
    ASSERT_TRUE (kit.existsAsFile());
    EXPECT_TRUE (kit.loadFileAsString().contains ("Dry kit, close mics"));
    // The picture is stored beside the kit under the kit's name, not as cover.png. The source was
    // 64 pixels wide and the stored one is 200, so saving rescales it.
    const auto savedPicture = juce::ImageFileFormat::loadFrom (temp.folder.getChildFile ("Studio.png"));
    ASSERT_TRUE (savedPicture.isValid());
    EXPECT_EQ (savedPicture.getWidth(), 200);

    // Opened again, the dialog shows the loaded kit's text and picture.
    e.showSaveAsDialog (true);
    // The box is fetched again from the editor, because a dialog closes after its save and the
    // earlier pointer must not be used.
    auto& info = e.getSaveAsDialog()->getKitInfo();
    EXPECT_TRUE (info.hasFile);
    EXPECT_EQ (info.getInfoText(), "Dry kit, close mics");
    // The path is that of the picture stored with the kit, no longer that of the file chosen
    // before the save.
    EXPECT_EQ (info.getImagePath(), temp.folder.getChildFile ("Studio.png").getFullPathName());

    // A picture file that does not decode leaves the placeholder and no path to save.
    const auto broken = temp.folder.getChildFile ("broken.png");
    ASSERT_TRUE (broken.replaceWithText ("not a picture"));
    e.getSaveAsDialog()->imageFileChosen (broken);
    // The empty path keeps the broken file out of the next save, while the picture stays valid so
    // that there is something to draw.
    EXPECT_TRUE (info.getImagePath().isEmpty());
    EXPECT_TRUE (info.getPicture().isValid());
}

TEST_F (EditorDialogsTest, KitInfoBoxReadsFilesByKind)
{
    KitTestFolderForEditor temp;
    // A box on its own, without a parent or a size, is enough for the checks of what it reads.
    DrumKitInfo info (processor->skinManager, appState());

    const auto kit = temp.folder.getChildFile ("A.pulsekit");
    ASSERT_TRUE (kit.replaceWithText ("<Rimbalto2 FileType=\"DrumKit\" KitInfo=\"Big room\"/>"));
    const auto pattern = temp.folder.getChildFile ("P.pulsepat");
    ASSERT_TRUE (pattern.replaceWithText ("<Pattern PatName=\"Groove 1\"/>"));
    const auto bank = temp.folder.getChildFile ("Bank 7.pulsebank");
    ASSERT_TRUE (bank.replaceWithText ("<PatternBank/>"));
    const auto notXml = temp.folder.getChildFile ("B.pulsekit");
    ASSERT_TRUE (notXml.replaceWithText ("garbage"));

    // The text comes from the KitInfo attribute for a kit and from PatName for a pattern. The bank
    // holds no text, so its file name without the extension is used. A file that is not XML and a
    // folder both give an empty text.
    struct InfoCase { juce::File file; const char* text; };
    for (auto c : { InfoCase { kit, "Big room" }, InfoCase { pattern, "Groove 1" }, InfoCase { bank, "Bank 7" },
                    InfoCase { notXml, "" }, InfoCase { temp.folder, "" } })
    {
        SCOPED_TRACE (c.file.getFileName());
        // The old text is there so that an empty result proves it was cleared, not merely left
        // unset.
        info.setInfoText ("previous");
        info.showFileInfo (c.file);
        EXPECT_EQ (info.getInfoText(), c.text);
    }

    // A file larger than 4 MB is not read.
    const auto huge = temp.folder.getChildFile ("Huge.pulsekit");
    {
        juce::FileOutputStream out (huge);
        out << "<Rimbalto2 KitInfo=\"too big\">";
        // Five megabytes of spaces pass the limit and keep the XML well formed, so the size is the
        // one reason for the text to stay empty; a read would give "too big".
        juce::MemoryBlock padding (5 * 1024 * 1024, true);
        padding.fillWith (' ');
        out.write (padding.getData(), padding.getSize());
        out << "</Rimbalto2>";
    }
    info.showFileInfo (huge);
    EXPECT_EQ (info.getInfoText(), "");

    // Pictures: PNG before JPG beside a kit; imported formats show the importer placeholder
    // unless the kit flag is forced.
    juce::Image picture (juce::Image::RGB, 8, 8, true);
    // Both pictures take the kit's own name, so they compete for it and the check below shows
    // which one wins.
    for (auto* ext : { ".png", ".jpg" })
    {
        juce::FileOutputStream out (kit.withFileExtension (ext));
        if (juce::String (ext) == ".png")
            juce::PNGImageFormat().writeImageToStream (picture, out);
        else
            juce::JPEGImageFormat().writeImageToStream (picture, out);
    }
    info.setFile (kit, false);
    EXPECT_EQ (info.getImagePath(), kit.withFileExtension (".png").getFullPathName());

    // No picture lies beside this file, so the path is empty with and without the kit flag; what
    // the flag changes is the placeholder.
    const auto sfz = temp.folder.getChildFile ("S.sfz");
    ASSERT_TRUE (sfz.replaceWithText ("<region>"));
    EXPECT_TRUE (DrumKitInfo::isImportedKitFormat (sfz));
    info.setFile (sfz, false);
    EXPECT_TRUE (info.getImagePath().isEmpty());
    info.setFile (sfz, true);
    EXPECT_TRUE (info.getImagePath().isEmpty());
    EXPECT_TRUE (info.getPicture().isValid());
}

namespace
{
    juce::Image embeddedPicture (const void* data, int size)
    {
        return juce::PNGImageFormat::loadFrom (data, (size_t) size);
    }

    // A small file of the given text in the folder.
    juce::File writeText (const juce::File& folder, const char* name, const char* text)
    {
        const auto file = folder.getChildFile (name);
        // EXPECT is used because ASSERT cannot leave a function that returns a value.
        EXPECT_TRUE (file.replaceWithText (text)) << name;
        return file;
    }
}

TEST_F (EditorDialogsTest, WithoutAPictureTheKitInfoShowsThePlaceholderOfItsKindInEitherSkin)
{
    KitTestFolderForEditor temp;
    const auto kit = writeText (temp.folder, "NoPicture.pulsekit", "<Rimbalto2 FileType=\"DrumKit\"/>");
    const auto pattern = writeText (temp.folder, "P.pulsepat", "<Pattern PatName=\"Groove\"/>");
    const auto bank = writeText (temp.folder, "B.pulsebank", "<PatternBank/>");
    const auto sfz = writeText (temp.folder, "S.sfz", "<region>");

    const auto kitPicture = embeddedPicture (BinaryData::PulsekitPlaceholder_png, BinaryData::PulsekitPlaceholder_pngSize);
    struct KindCase { juce::File file; bool forceKit; juce::Image expected; };
    // The .sfz file appears twice: as itself it takes the importer picture, and with the kit flag
    // forced it takes the same picture as a kit.
    const KindCase cases[] = {
        { kit, false, kitPicture },
        { pattern, false, embeddedPicture (BinaryData::PatternPlaceholder_png, BinaryData::PatternPlaceholder_pngSize) },
        { bank, false, embeddedPicture (BinaryData::PatternBankPlaceholder_png, BinaryData::PatternBankPlaceholder_pngSize) },
        { sfz, false, embeddedPicture (BinaryData::ImporterKit_png, BinaryData::ImporterKit_pngSize) },
        { sfz, true, kitPicture },
    };

    auto& e = openEditor (750);
    for (const bool light : { false, true })
    {
        SCOPED_TRACE (light ? "light" : "dark");
        // The skin is set before the box is built and drawn, so each round draws wholly in one
        // skin.
        processor->skinManager.setBuiltInSkin (light);

        // The browser's read-only preview, drawn as the user sees it: the placeholder
        // resampled into the picture square over the box's background.
        DrumKitInfo info (processor->skinManager, appState());
        info.setLookAndFeel (&processor->lookAndFeel);
        info.setBounds (0, 0, 300, 120);
        info.hasFile = true;
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.file.getFileName() + (c.forceKit ? " as kit" : ""));
            info.setFile (c.file, c.forceKit);
            // The picture the box holds must equal the embedded one exactly; what the drawing does
            // to it is checked separately below.
            EXPECT_EQ (largestChannelDifference (info.getPicture(), c.expected), 0);

            const auto area = info.getImageArea();
            ASSERT_FALSE (area.isEmpty());
            const auto shown = info.createComponentSnapshot (info.getLocalBounds()).getClippedImage (area);
            // The expected picture goes through the resampler at the size of the picture area, and
            // the snapshot is brought to ARGB for the comparison. Two levels per channel are
            // allowed for rounding.
            EXPECT_LE (largestChannelDifference (shown.convertedToFormat (juce::Image::ARGB),
                                          ImageResampler (c.expected, area.getWidth(), area.getHeight())), 2);
        }
        // The box lets go of the processor's look-and-feel before it is destroyed at the end of
        // the round.
        info.setLookAndFeel (nullptr);

        // The save-as dialog of a kit never saved shows the kit placeholder.
        e.showSaveAsDialog (true);
        ASSERT_NE (e.getSaveAsDialog(), nullptr);
        EXPECT_EQ (largestChannelDifference (e.getSaveAsDialog()->getKitInfo().getPicture(), kitPicture), 0);
        // The dialog is closed so that the next round opens one under the other skin.
        e.showSaveAsDialog (false);
    }
}

TEST_F (EditorDialogsTest, AKitWithAMissingSampleWalksThroughTheLoadingViews)
{
    KitTestFolderForEditor temp;
    auto& e = openEditor (750);
    auto& manager = processor->loadSaveManager;
    auto* pad = processor->padsManager.getPad (4);

    // The sample lies in a subfolder of the folder the kit is saved to, which makes its stored
    // path "Kick/Deep.wav" in the missing list.
    const auto sample = writeTestWav (temp.folder.getChildFile ("kit/Kick/Deep.wav"), { makeSine (80.0, 44100.0, 4000) });
    manager.addLayersToPad (4, juce::Array<juce::File> { sample });
    // Layers are added in the background; saving before they arrive would store a kit without the
    // sample.
    ASSERT_TRUE (waitFor ([&] { return pad->getNumLayers() == 1; }));
    const auto kit = temp.folder.getChildFile ("kit/Deep.pulsekit");
    ASSERT_TRUE (manager.saveKit (kit, false, nullptr));

    // The sample moves away; the kit is loaded again from scratch.
    const auto moved = temp.folder.getChildFile ("elsewhere/deeper/Deep.wav");
    // The target folder has to exist before the file can be moved into it.
    ASSERT_TRUE (moved.getParentDirectory().createDirectory());
    ASSERT_TRUE (sample.moveFileTo (moved));
    manager.newKit();
    // With the pad empty, a layer found on it at the end can have come from the load alone.
    ASSERT_TRUE (waitFor ([&] { return pad->getNumLayers() == 0; }));

    e.kitFileChosenForLoad (kit);
    EXPECT_EQ (e.getInfoLabel().getFunctionText(), "Loading/Importing DrumKit...");
    ASSERT_TRUE (waitFor ([&] { return e.getLoadKitDialog() != nullptr; }));
    auto* dialog = e.getLoadKitDialog();
    EXPECT_EQ (dialog->getBounds(), e.getDialogArea());

    ASSERT_TRUE (waitFor ([&] { return dialog->getStatusText() == "MISSING AUDIO FILES"; }));
    EXPECT_TRUE (dialog->isMissingListShown());
    EXPECT_EQ (dialog->getMissingListText(), "Kick/Deep.wav");        // as the kit stores it
    EXPECT_TRUE (dialog->getSearchButton().isVisible());
    EXPECT_TRUE (dialog->getIgnoreButton().isVisible());
    EXPECT_FALSE (dialog->getCancelButton().isVisible());
    EXPECT_FALSE (dialog->isBusyIndicatorShown());

    // Menus and page switches leave the loading dialog alone.
    appState().setProperty (StateIds::guiActivePage, 1, nullptr);
    e.closeDialogs();
    // The same pointer shows that the dialog was left in place, not closed and opened again.
    EXPECT_EQ (e.getLoadKitDialog(), dialog);

    // A search in the wrong folder comes back to the list.
    const auto empty = temp.folder.getChildFile ("empty");
    ASSERT_TRUE (empty.createDirectory());
    dialog->searchFolderChosen (empty);
    // The phase has changed by the time searchFolderChosen() returns, so no wait is needed.
    EXPECT_EQ (manager.getLoadingPhase(), (int) LoadSaveManager::searching);
    // The dialog follows the manager by polling its phase. Calling the poll by hand brings the
    // view up to date with no messages pumped in between.
    dialog->pollPhase();
    EXPECT_EQ (dialog->getStatusText(), "SEARCHING MISSING FILES...");
    EXPECT_TRUE (dialog->getCancelButton().isVisible());
    EXPECT_TRUE (dialog->isBusyIndicatorShown());
    EXPECT_FALSE (dialog->isMissingListShown());

    // Cancel shows the list again at once; the spinner and Cancel go when the manager is back.
    dialog->getCancelButton().triggerClick();
    ASSERT_TRUE (waitFor ([&] { return dialog->getStatusText() == "MISSING AUDIO FILES"; }));
    EXPECT_TRUE (dialog->isMissingListShown());
    // The list returns before the manager has finished cancelling, so its phase is waited for
    // separately. The dialog learns of it at a later poll, which is why the busy indicator has a
    // wait of its own.
    ASSERT_TRUE (waitFor ([&] { return manager.getLoadingPhase() == LoadSaveManager::missingListed; }));
    ASSERT_TRUE (waitFor ([&] { return ! dialog->isBusyIndicatorShown(); }));
    EXPECT_EQ (dialog->getStatusText(), "MISSING AUDIO FILES");
    EXPECT_FALSE (dialog->getCancelButton().isVisible());
    EXPECT_FALSE (dialog->isBusyIndicatorShown());
    // The chosen folder is remembered even though the search in it was cancelled.
    EXPECT_EQ (processor->settings.getLastUsedDirectory (false), empty);

    // The right folder finds it; the kit loads and the dialog goes.
    dialog->searchFolderChosen (temp.folder.getChildFile ("elsewhere"));
    // From here on the dialog pointer is dead and must not be used.
    ASSERT_TRUE (waitFor ([&] { return e.getLoadKitDialog() == nullptr; }));
    EXPECT_FALSE ((bool) appState()[StateIds::guiLoadkitDialogToggle]);
    // The closed dialog does not yet mean that the layer is on its pad, so that is waited for as
    // well.
    ASSERT_TRUE (waitFor ([&] { return pad->getNumLayers() == 1; }));
    // The layer names the file where it was found, not the path stored in the kit.
    EXPECT_EQ (juce::File (pad->getLayer (0)->getStateTree (false)[StateIds::SampleFileAbsolute].toString()), moved);
}

TEST_F (EditorDialogsTest, IgnoreMissingLoadsTheKitWithoutTheSample)
{
    KitTestFolderForEditor temp;
    auto& e = openEditor (750);
    auto& manager = processor->loadSaveManager;

    const auto kept = writeTestWav (temp.folder.getChildFile ("kit/Snare.wav"), { makeSine (200.0, 44100.0, 4000) });
    const auto lost = writeTestWav (temp.folder.getChildFile ("kit/Hat.wav"), { makeSine (900.0, 44100.0, 4000) });
    manager.addLayersToPad (0, juce::Array<juce::File> { kept });
    manager.addLayersToPad (1, juce::Array<juce::File> { lost });
    manager.addLayersToPad (2, juce::Array<juce::File> { lost });       // one file, two layers: one line
    // All three pads must have their layer before the save, or the kit would lack one of the
    // references to the file.
    ASSERT_TRUE (waitFor ([&] { return processor->padsManager.getPad (2)->getNumLayers() == 1
                                    && processor->padsManager.getPad (1)->getNumLayers() == 1
                                    && processor->padsManager.getPad (0)->getNumLayers() == 1; }));
    const auto kit = temp.folder.getChildFile ("kit/Two.pulsekit");
    ASSERT_TRUE (manager.saveKit (kit, false, nullptr));
    ASSERT_TRUE (lost.deleteFile());
    manager.newKit();
    // Pad 0 has to be empty first, or the last wait would be satisfied by the layer from before
    // the load.
    ASSERT_TRUE (waitFor ([&] { return processor->padsManager.getPad (0)->getNumLayers() == 0; }));

    // The load goes straight to the manager, past the editor's file choice, and the dialog still
    // opens: it follows the manager's state, not the way the load was started.
    manager.loadDrumKit (kit);
    ASSERT_TRUE (waitFor ([&] { return e.getLoadKitDialog() != nullptr
                                    && e.getLoadKitDialog()->getStatusText() == "MISSING AUDIO FILES"; }));
    // Both layers that use the deleted file share this one line, and the sample that is still
    // there is not listed.
    EXPECT_EQ (e.getLoadKitDialog()->getMissingListText(), "Hat.wav");
    e.getLoadKitDialog()->getIgnoreButton().triggerClick();
    ASSERT_TRUE (waitFor ([&] { return e.getLoadKitDialog() == nullptr; }));
    // Ignoring the missing file ends the dialog and lets the rest of the kit load, which the
    // sample returning to pad 0 shows.
    ASSERT_TRUE (waitFor ([&] { return processor->padsManager.getPad (0)->getNumLayers() == 1; }));
}
