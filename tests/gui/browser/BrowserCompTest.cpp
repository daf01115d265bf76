/*
 * Drives the plugin's file browser through an open editor and checks what a user would see and
 * hear: listings, filters, favourites, auditions, drags, menus, key focus and loads onto pads. The
 * tests put files or folders into a temporary folder, which the fixture has stored beforehand as
 * the current folder of both tabs, then open an editor with GuiDriver and fetch a tab with
 * openTab. Scans, loads and auditions finish asynchronously, so steps pump messages until a
 * condition holds before they check it. Preferences and app state are set through the processor's
 * trees, which the tests share with the editor.
 */
#include <map>
#include <gtest/gtest.h>
#include "gui/browser/BrowserComp.h"
#include "core/Launcher.h"
#include "gui/editor/ConfirmationBox.h"
#include "gui/editor/RimbaltoAudioProcessorEditor.h"
#include "gui/editor/SaveAsDialogComp.h"
#include "gui/kit/CallOutPopup.h"
#include "gui/kit/ControlInfo.h"
#include "gui/pads/MidiPadsComp.h"
#include "support/GuiDriver.h"
#include "support/ProcessorFixture.h"

// The factory function a JUCE plugin defines, declared here so that a test can build a second
// processor beside the fixture's own.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
    // Gives a test a fresh temporary folder and fixed browser preferences. Both are in place
    // before the test body creates its GuiDriver, so the editor opens on this folder and with
    // these settings.
    class BrowserCompTest : public ProcessorFixture
    {
    protected:
        // Only a name at this point: getNonexistentChildFile picks one that is still free, SetUp
        // creates the directory and TearDown deletes it with its contents.
        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("browse", "", false) };

        void SetUp() override
        {
            ProcessorFixture::SetUp();
            folder.createDirectory();
            auto& pref = processor->getPrefTree();
            pref.setProperty (StateIds::BrowserAutoplay, true, nullptr);
            // Off by default, so that selecting a sample only auditions it; the tests about auto
            // load switch it on themselves.
            pref.setProperty (StateIds::BrowserAutoload, false, nullptr);
            // The audition test computes its expected levels from this value, as 0.7 times the
            // amplitude of the file.
            pref.setProperty (StateIds::BrowserAutoplayVolume, 0.7, nullptr);
            pref.setProperty (StateIds::BrowserOutput, 0, nullptr);
            pref.setProperty (StateIds::BrowserInfo, true, nullptr);
            pref.setProperty (StateIds::BrowserHideFolders, false, nullptr);
            auto& app = processor->getAppState();
            app.setProperty (StateIds::guiBrowserSamplesCurrentFolder, folder.getFullPathName(), nullptr);
            app.setProperty (StateIds::guiBrowserKitsCurrentFolder, folder.getFullPathName(), nullptr);
            app.setProperty (StateIds::guiBrowserActive, true, nullptr);
            // Answers the pop-up's foreground check with true, so the result doesn't depend on
            // whether the test process happens to be in front.
            CallOutPopupCallback::setForegroundCheckForTesting ([] { return true; });
        }
        void TearDown() override
        {
            // Runs even when a test stopped at a failed ASSERT, so an answer it had preset cannot
            // reply to a question in the next test.
            ConfirmationBox::setAnswerForTesting (std::nullopt);
            folder.deleteRecursively();
            ProcessorFixture::TearDown();
        }

        // Shows the panel's tab with the given index, 0 for kits and 1 for samples, rescans its
        // folder and waits for the listing. The returned reference points into the open editor, so
        // it must be fetched again after the editor is reopened.
        Browser& openTab (GuiDriver& gui, int type)
        {
            auto* panel = gui.findByClass<BrowserComp>();
            EXPECT_NE (panel, nullptr);
            panel->getTabs().setCurrentTabIndex (type);
            auto& tab = *panel->getTabs().getBrowser (type);
            tab.getFileBrowser().getContents().refresh (false);   // files the test wrote since
            waitForListing (gui, tab);
            return tab;
        }
        // Renders a block after a pause of 4 ms. A block of 512 samples lasts about 10.7 ms at 48
        // kHz, so this runs faster than real time but still leaves the background reader time to
        // deliver.
        juce::AudioBuffer<float>& pacedBlock (int n) { juce::Thread::sleep (4); return runBlock (n); }
        // The end of the scan alone is not enough: the second pump gives the list time to take in
        // the result and select its row, which happens through messages.
        void waitForListing (GuiDriver& gui, Browser& tab)
        {
            gui.pumpUntil ([&] { return ! tab.getFileBrowser().getContents().isStillLoading(); });
            gui.pump (40);
        }
        // Returns the names in listing order with folders included, so a comparison with an
        // expected array checks the sorting as well as the content.
        juce::StringArray listed (Browser& tab)
        {
            juce::StringArray names;
            auto& contents = tab.getFileBrowser().getContents();
            for (int i = 0; i < contents.getNumFiles(); ++i)
                names.add (contents.getFile (i).getFileName());
            return names;
        }
        // Selects by file instead of by mouse, so no press or click is involved. The pump lets the
        // browser react to the change before the test goes on.
        void select (GuiDriver& gui, Browser& tab, const juce::File& file)
        {
            tab.getFileBrowser().getDisplayComponent()->setSelectedFile (file);
            gui.pump();
        }
        // 48 kHz sines of a given length, one file per name, in the test's folder.
        juce::Array<juce::File> writeSines (const juce::StringArray& names, int length)
        {
            // Filled in the order of the names, so callers can take the file of the first name as
            // element 0.
            juce::Array<juce::File> files;
            for (auto name : names)
                files.add (writeTestWav (folder.getChildFile (name), { makeSine (480.0, 48000.0, length) }, 48000.0));
            return files;
        }
        // Loads from the browser go to this pad's active layer.
        void loadsGoToPad (int pad)
        {
            processor->getAppState().setProperty (StateIds::guiActivePad, pad, nullptr);
            processor->getAppState().setProperty (StateIds::guiActiveBottomTab, 0, nullptr);
        }
        // Passing true asks for the row's position relative to the list component, with scrolling
        // taken into account, which is the coordinate space the mouse calls on the list expect.
        static juce::Point<int> rowCentre (FileListComp& list, int row)
        {
            return list.getRowPosition (row, true).getCentre();
        }
        // Reads a counter of the preview player. Two equal readings mean that no audition was
        // started or stopped between them, which a look at isPlaying alone could not show.
        juce::uint32 auditions (Browser& tab)   { return tab.getPreview()->getPlayer().getGeneration(); }
    };

    // Stands in for a format of the processor and notes on which thread each file is opened.
    class ThreadNotingFormat final : public juce::AudioFormat
    {
    public:
        // The counters stay with the test, which reads and resets them while the format counts
        // through the references. They are atomic because files are opened on several threads.
        explicit ThreadNotingFormat (std::atomic<int>& onMessageThread, std::atomic<int>& elsewhere)
            : juce::AudioFormat ("WAV file", ".wav"), messageOpens (onMessageThread), otherOpens (elsewhere) {}
        juce::Array<int> getPossibleSampleRates() override    { return wav.getPossibleSampleRates(); }
        juce::Array<int> getPossibleBitDepths() override      { return wav.getPossibleBitDepths(); }
        bool canDoStereo() override                           { return true; }
        bool canDoMono() override                             { return true; }
        juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteOnFailure) override
        {
            // The conditional yields a reference to one of the two counters and the increment
            // applies to that one. It counts the attempt before the reader is made, so an open
            // that fails is counted too.
            ++(juce::MessageManager::getInstance()->isThisTheMessageThread() ? messageOpens : otherOpens);
            return wav.createReaderFor (in, deleteOnFailure);
        }
        using juce::AudioFormat::createWriterFor;
        juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                  const juce::StringPairArray&, int) override { return nullptr; }
    private:
        juce::WavAudioFormat wav;
        std::atomic<int>& messageOpens;
        std::atomic<int>& otherOpens;
    };
}

// Takes one folder through a plain filter, a recursive search, an emptied filter and the
// hide-folders preference. The same few files serve all stages, so each expected list differs from
// the one before only by the setting just changed.
TEST_F (BrowserCompTest, FilterListsMatchingNamesAndRecursiveSearchFindsFilesBelow)
{
    writeTestWav (folder.getChildFile ("Kick 1.wav"), { makeSine (100.0, 44100.0, 100) });
    writeTestWav (folder.getChildFile ("snare.WAV"), { makeSine (100.0, 44100.0, 100) });
    // A file that is no audio file, to show that the listing leaves it out.
    folder.getChildFile ("notes.txt").replaceWithText ("x");
    auto kits = folder.getChildFile ("Kicks");
    kits.createDirectory();
    writeTestWav (kits.getChildFile ("deep kick.wav"), { makeSine (100.0, 44100.0, 100) });

    GuiDriver gui (*processor);
    auto& tab = openTab (gui, 1);
    auto& browser = tab.getFileBrowser();
    // Folders come before files, and the upper-case extension of "snare.WAV" is accepted like a
    // lower-case one.
    EXPECT_EQ (listed (tab), juce::StringArray ({ "Kicks", "Kick 1.wav", "snare.WAV" }));

    // The filter looks for the text anywhere in the name and ignores case, so "ki" keeps "Kicks"
    // and "Kick 1.wav" but drops "snare.WAV". Folders are filtered by the same rule.
    browser.setFilterText ("ki");
    waitForListing (gui, tab);
    EXPECT_EQ (listed (tab), juce::StringArray ({ "Kicks", "Kick 1.wav" }));
    browser.startRecursiveSearch();   // two letters: no search
    EXPECT_FALSE (browser.isRecursiveSearch());

    browser.setFilterText ("KICK");
    // Four letters are enough for a search. It looks below the shown folder too and lists files
    // only, so the folder "Kicks" disappears although its name matches.
    browser.startRecursiveSearch();
    waitForListing (gui, tab);
    EXPECT_TRUE (browser.isRecursiveSearch());
    EXPECT_EQ (listed (tab), juce::StringArray ({ "deep kick.wav", "Kick 1.wav" }));
    // The names alone don't tell where a file lies; the full path shows that the first hit really
    // comes from the subfolder.
    EXPECT_EQ (browser.getContents().getFile (0), kits.getChildFile ("deep kick.wav"));

    // Emptying the filter also ends the recursive search, so the three entries of the folder
    // itself are back.
    browser.setFilterText ("");
    waitForListing (gui, tab);
    EXPECT_FALSE (browser.isRecursiveSearch());
    EXPECT_EQ (listed (tab).size(), 3);

    // Changing the preference makes the open browser list again by itself, without a call to
    // refresh.
    processor->getPrefTree().setProperty (StateIds::BrowserHideFolders, true, nullptr);
    waitForListing (gui, tab);
    EXPECT_EQ (listed (tab), juce::StringArray ({ "Kick 1.wav", "snare.WAV" }));
    processor->getPrefTree().setProperty (StateIds::BrowserHideFolders, false, nullptr);
}

// Follows the favourites through their tree, their buttons and the stored file. An entry whose
// folder doesn't exist stays at the front throughout, which shifts the other entries by one and
// must survive all edits and the save.
TEST_F (BrowserCompTest, FavouritesAddRemoveRenameAndColourKeepAMissingFolder)
{
    auto a = folder.getChildFile ("A"), b = folder.getChildFile ("B"), c = folder.getChildFile ("C");
    for (auto& f : { a, b, c })
        f.createDirectory();
    // Emptied first, so that favourites from elsewhere can't shift the indices used below.
    auto list = processor->settings.getFavouritesTree().getChildWithName (StateIds::BrowserFavSamples);
    list.removeAllChildren (nullptr);
    auto gone = folder.getChildFile ("Unplugged");
    juce::ValueTree missing (StateIds::Fav);
    missing.setProperty ("Folder", gone.getFullPathName(), nullptr);
    // Added to the tree directly and before the editor exists, so the browser meets the entry as
    // if it had been loaded from the stored favourites.
    list.appendChild (missing, nullptr);

    GuiDriver gui (*processor);
    auto& tab = openTab (gui, 1);
    ASSERT_EQ (tab.getFavouriteButtons().size(), 1);
    EXPECT_FALSE (tab.getFavouriteButtons()[0]->isEnabled());   // shown, disabled, kept

    // The folder A is offered twice and the second time is ignored: one missing entry plus A, B
    // and C makes four, both in the tree and among the buttons.
    for (auto& f : { a, b, c, a })
        tab.addFavourite (f);
    ASSERT_EQ (list.getNumChildren(), 4);
    ASSERT_EQ (tab.getFavouriteButtons().size(), 4);
    EXPECT_EQ (tab.getFavouriteButtons()[1]->getButtonText(), "A");

    // Remove A (by middle click); the buttons after it still edit their own entries.
    gui.middleClick (*tab.getFavouriteButtons()[1]);
    gui.pump();
    // The remaining entries are Unplugged, B and C. Each button has to follow its entry to the new
    // index; if C kept its old index 3, the edits below would miss its entry at index 2.
    ASSERT_EQ (list.getNumChildren(), 3);
    EXPECT_EQ (list.getChild (1)["Folder"].toString(), b.getFullPathName());
    auto& cButton = *tab.getFavouriteButtons()[2];
    tab.renameFavourite ("Loops", cButton);
    EXPECT_EQ (list.getChild (2)["Text"].toString(), "Loops");
    EXPECT_EQ (cButton.getButtonText(), "Loops");
    tab.renameFavourite ("C", cButton);    // the folder's own name keeps the custom one
    EXPECT_EQ (list.getChild (2)["Text"].toString(), "Loops");
    // A name made only of spaces counts as no name, so the custom one stays.
    tab.renameFavourite ("  ", cButton);
    EXPECT_EQ (list.getChild (2)["Text"].toString(), "Loops");

    // Opening announces the colour it shows: the button's colour is stored, opaque.
    const auto shown = cButton.findColour (juce::TextButton::textColourOffId).withAlpha ((juce::uint8) 255);
    tab.showFavouriteColourSelector (cButton);
    gui.pump (60);
    EXPECT_EQ (list.getChild (2)["Color"].toString(), shown.toString());
    // Cancelling takes effect through messages, so the pump after it is needed for the colour
    // pop-up to be gone before the next click on a button.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    gui.pump (60);

    // A click on a favourite opens its folder.
    gui.click (*tab.getFavouriteButtons()[1]);
    EXPECT_EQ (tab.getFileBrowser().getRoot(), b);
    // The folder is also written to the app state, which is where the browser finds it when an
    // editor is opened again.
    EXPECT_EQ (processor->getAppState()[StateIds::guiBrowserSamplesCurrentFolder].toString(), b.getFullPathName());

    // Reads the file back from disk to show that saving keeps the entry of the missing folder as
    // well.
    EXPECT_TRUE (processor->settings.saveFavourites());
    auto stored = juce::parseXML (processor->settings.getFavouritesFile());
    ASSERT_NE (stored, nullptr);
    EXPECT_TRUE (stored->toString().contains (gone.getFullPathName()));
}

// Compares the strip's text with files of known format and length. The WAV covers stereo, 24 bits
// and a length below a minute; the FLAC covers mono, 16 bits and a length above one.
TEST_F (BrowserCompTest, InfoStripShowsFormatAndLengthOfWavAndFlacFiles)
{
    // 110250 samples per channel at 44100 Hz last 2.5 seconds, shown as "0:2.500".
    auto wav = writeTestWav (folder.getChildFile ("stereo.wav"),
                             { std::vector<float> (110250, 0.1f), std::vector<float> (110250, 0.1f) }, 44100.0, 24);
    auto flacFile = folder.getChildFile ("mono.flac");
    {
        juce::FlacAudioFormat flac;
        // The writer takes over the stream. Both go at the end of this block, which flushes and
        // closes the file before the browser reads it.
        std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (new juce::FileOutputStream (flacFile), 48000.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        // 48000 * 61 + 12000 gives 2940000 samples, or 61.25 seconds at 48 kHz, shown as
        // "1:1.250".
        juce::AudioBuffer<float> samples (1, 48000 * 61 + 12000);
        samples.clear();
        writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    }
    GuiDriver gui (*processor);
    auto& tab = openTab (gui, 1);
    auto& info = *tab.getSampleInfo();

    select (gui, tab, wav);
    ASSERT_TRUE (gui.pumpUntil ([&] { return info.areValuesShown(); }));
    EXPECT_EQ (info.getFormatValues(), "44100 Hz\nstereo\n24 bits\n");
    // The size is counted in units of 1000 bytes, not 1024, with two decimals.
    EXPECT_EQ (info.getLengthValues(), "0:2.500\n110250\n" + juce::String ((double) wav.getSize() * 0.001, 2) + " kb");

    select (gui, tab, flacFile);
    // Waits for the new text itself: the values of the WAV are still shown from the selection
    // before, so areValuesShown could be true too early.
    EXPECT_TRUE (gui.pumpUntil ([&] { return info.getFormatValues() == "48000 Hz\nmono\n16 bits\n"; }));
    EXPECT_TRUE (info.getLengthValues().startsWith ("1:1.250\n2940000\n"));

    // A folder has no format or length, so the strip hides its values instead of keeping those of
    // the last file.
    tab.getSampleInfo()->showFileInfo (folder);
    EXPECT_FALSE (info.areValuesShown());
}

// Plays three kinds of file through the real audio path: a good one, a second one that replaces it
// while it plays, and files that cannot be played. The levels in the rendered blocks tell which
// file is heard.
TEST_F (BrowserCompTest, SelectingASampleAuditionsItOnTheChosenBusAndADamagedFileAlerts)
{
    auto sine = writeTestWav (folder.getChildFile ("a sine.wav"), { makeSine (480.0, 48000.0, 24000) }, 48000.0);
    // Half the amplitude of the first sine, 0.25 against 0.5, so the measured level shows which of
    // the two plays.
    auto other = writeTestWav (folder.getChildFile ("b sine.wav"), { makeSine (480.0, 48000.0, 48000, 0.25f) }, 48000.0);
    auto broken = folder.getChildFile ("c broken.wav");
    // The extension gets the file into the listing; its content is what no reader can open.
    broken.replaceWithText ("not a wave file at all");

    GuiDriver gui (*processor);
    auto& tab = openTab (gui, 1);
    ASSERT_NE (tab.getPreview(), nullptr);
    // The listing selected its first row (this sine) by itself, which plays nothing.
    EXPECT_FALSE (tab.getPreview()->isPlaying());
    select (gui, tab, other);
    ASSERT_TRUE (gui.pumpUntil ([&] { return tab.getPreview()->isPlaying(); }));
    const int bus = processor->getPreviewOutputBus();
    // The preview has its own output bus. This turns the bus's first channel into an index of the
    // buffer that holds the channels of all buses.
    const int channel = processor->getChannelIndexInProcessBlockBuffer (false, bus, 0);
    // The expected magnitude is the preview volume times the amplitude, 0.7 * 0.25 = 0.175.
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (pacedBlock (512).getMagnitude (channel, 0, 512), 0.7f * 0.25f, 0.02f);

    // A new selection while the other plays: the other fades out, then the sine plays from its
    // start, for its whole length.
    select (gui, tab, sine);
    ASSERT_TRUE (gui.pumpUntil ([&] { return tab.getPreview()->isPlaying(); }));
    float peak = 0.0f;
    int soundingBlocks = 0;
    // 60 blocks of 512 are 30720 samples, more than the 24000 of the file, so the end of the sine
    // falls inside the loop and playback must have stopped after it.
    for (int i = 0; i < 60; ++i)
    {
        juce::Thread::sleep (4);   // paced like a device, so the read-ahead keeps up
        auto& out = runBlock (512);
        // At this sample the old file has just faded out and the new sine is at its zero start, so
        // the output is close to silence. A cut without a fade, or a start in the middle of the
        // file, would show here.
        if (i == 0)
            EXPECT_NEAR (out.getSample (channel, PreviewPlayer::fadeSamples (sampleRate)), 0.0f, 0.01f);
        const float level = out.getMagnitude (channel, 0, 512);
        // Counts the blocks that contain sound. 24000 / 512 is 46.9, hence 47 blocks; the fade
        // before the start can move the edges by one.
        soundingBlocks += level > 0.01f ? 1 : 0;
        peak = juce::jmax (peak, level);
    }
    EXPECT_NEAR (peak, 0.7f * 0.5f, 0.02f);
    EXPECT_NEAR (soundingBlocks, 47, 1);   // 24000 samples at 48 kHz in blocks of 512
    EXPECT_FALSE (tab.getPreview()->isPlaying());

    select (gui, tab, broken);
    // The file is opened in the background, so the alert arrives some time after the selection.
    gui.pumpUntil ([&] { return processor->settings.alertText.isNotEmpty(); });
    EXPECT_EQ (processor->settings.alertText, "c broken.wav\nUnsupported or damaged file!");
    EXPECT_FALSE (tab.getPreview()->isPlaying());

    // The file has to be listed before it is deleted: only then does its row still exist when it
    // is selected, as when another program removes a file the browser is showing.
    auto vanished = folder.getChildFile ("d gone.wav");
    writeTestWav (vanished, { makeSine (480.0, 48000.0, 100) });
    waitForListing (gui, tab);
    tab.getFileBrowser().getContents().refresh (false);
    waitForListing (gui, tab);
    vanished.deleteFile();
    select (gui, tab, vanished);
    // Checked without a further wait, since the missing file is noticed while the selection is
    // handled.
    EXPECT_EQ (processor->settings.alertText, "d gone.wav\nThe file no longer exists!");
}

// A listing that selects its first row again while that row is selected already (its files
// arrived before the browser looked, as on a slow machine) reports no change: the user's next
// choice is still a choice and plays.
TEST_F (BrowserCompTest, AChoiceAfterTheListingReselectsItsFirstRowIsAuditioned)
{
    writeTestWav (folder.getChildFile ("a sine.wav"), { makeSine (480.0, 48000.0, 24000) }, 48000.0);
    auto other = writeTestWav (folder.getChildFile ("b sine.wav"), { makeSine (480.0, 48000.0, 24000) }, 48000.0);

    GuiDriver gui (*processor);
    auto& tab = openTab (gui, 1);
    ASSERT_NE (tab.getPreview(), nullptr);
    auto* list = tab.getFileBrowser().getDisplayComponent();
    ASSERT_NE (list, nullptr);
    // The scenario needs the first row to be selected already; otherwise the call below would be a
    // real change and not a repeated one.
    ASSERT_EQ (list->getSelectedRow(), 0);
    // An empty file makes the list fall back to its first row, the same row again.
    list->selectFileOrFirstRow ({});
    gui.pump();
    EXPECT_FALSE (tab.getPreview()->isPlaying()) << "the listing's own selection plays nothing";

    select (gui, tab, other);
    EXPECT_TRUE (gui.pumpUntil ([&] { return tab.getPreview()->isPlaying(); })) << "the user's choice plays";
}

// Checks the size limit and the label of a drag without moving the mouse, by selecting rows and
// calling prepareDragPayload directly. A hundred files make sure that the limit of 64 is exceeded.
TEST_F (BrowserCompTest, DragPayloadCarriesAtMostSixtyFourSamplesWithTheirLabel)
{
    for (int i = 1; i <= 100; ++i)
        writeTestWav (folder.getChildFile ("hit " + juce::String (i) + ".wav"), { makeSine (100.0, 44100.0, 32) });
    folder.getChildFile ("sub").createDirectory();
    GuiDriver gui (*processor);
    auto& tab = openTab (gui, 1);
    auto* list = tab.getFileBrowser().getDisplayComponent();

    // rows is the last row selected, counted from row 1, so 3 selects three files. The label names
    // the first file and counts the others: 64 files give "hit 1 (+63)". The case with 1 is
    // special and selects only the folder in row 0, which yields no files and an empty label.
    struct Case { int rows; int expected; juce::String label; };
    for (auto c : { Case { 3, 3, "hit 1 (+2)" }, Case { 101, 64, "hit 1 (+63)" }, Case { 1, 0, "" } })
    {
        SCOPED_TRACE (c.rows);
        list->deselectAllRows();
        // Row 0 is the folder, which a drag never carries.
        list->selectRangeOfRows (c.rows == 1 ? 0 : 1, c.rows == 1 ? 0 : c.rows);
        EXPECT_EQ (tab.prepareDragPayload(), c.expected);
        EXPECT_EQ (tab.getDragSource().getDragLabel(), c.label);
        if (c.expected > 0)
            EXPECT_EQ (tab.getDragSource().files[0], folder.getChildFile ("hit 1.wav").getFullPathName());
    }
}

// Opens a sample and then a kit from their tabs and follows the result on two pads. Pad index 2 is
// part of the saved kit and index 9 is not, so their layer counts tell whether a load reached the
// right pad and whether the kit replaced everything.
TEST_F (BrowserCompTest, DoubleClickLoadsAKitAndASampleOntoTheActivePad)
{
    auto sample = writeTestWav (folder.getChildFile ("clap.wav"), { makeSine (200.0, 44100.0, 4410) });
    auto& pads = processor->padsManager;
    // The load is only started here. It is waited for after the GuiDriver exists, because that is
    // what pumps the messages.
    processor->loadSaveManager.loadFileOnPad (2, sample, false);
    auto idle = [&] { return ! (bool) processor->getAppState()[StateIds::stateKitLoading]; };
    GuiDriver gui (*processor);
    ASSERT_TRUE (gui.pumpUntil ([&] { return pads.getPad (2)->getNumLayers() == 1; }));
    auto kit = folder.getChildFile ("Mine.pulsekit");
    // Saved while index 2 is the pad this test has filled; the kit on disk therefore knows nothing
    // of the sample loaded onto index 9 further down.
    ASSERT_TRUE (processor->loadSaveManager.saveKit (kit, false, nullptr));

    processor->getAppState().setProperty (StateIds::guiActivePad, 9, nullptr);
    processor->getAppState().setProperty (StateIds::guiActiveBottomTab, 0, nullptr);
    auto& samples = openTab (gui, 1);
    samples.openFile (sample);
    ASSERT_TRUE (gui.pumpUntil ([&] { return pads.getPad (9)->getNumLayers() == 1; }));

    auto& kits = openTab (gui, 0);
    // Both files lie in the same folder; the kits tab filters by kind and leaves the sample out.
    EXPECT_TRUE (listed (kits).contains ("Mine.pulsekit"));
    EXPECT_FALSE (listed (kits).contains ("clap.wav"));
    // The sample on pad 10 is an unsaved change: the kit loads once it is discarded.
    ASSERT_TRUE (gui.pumpUntil ([&] { return (bool) processor->getAppState()[StateIds::stateKitChanged]; }, 3000));
    // A preset answer replies to the question at once, so no box has to be found and clicked. The
    // next test goes through the real box.
    ConfirmationBox::setAnswerForTesting (true);
    kits.openFile (kit);
    EXPECT_EQ (ConfirmationBox::getQuestionsAskedForTesting().size(), 1);
    ConfirmationBox::setAnswerForTesting (std::nullopt);
    // Being idle alone could be true before the load has begun, so the wait also asks for the
    // empty pad, which only the loaded kit brings about.
    ASSERT_TRUE (gui.pumpUntil ([&] { return idle() && pads.getPad (9)->getNumLayers() == 0; }, 5000));
    EXPECT_EQ (processor->settings.getLoadedKitFile(), kit);
    EXPECT_EQ (pads.getPad (2)->getNumLayers(), 1);
}

// A kit of any format and a pattern bank replace what unsaved changes are in: a double-click or
// Return on one asks the main menu's question first; Cancel keeps everything, Discard loads. A
// pattern or pad file replaces only the active pattern or pad and loads without a question.
TEST_F (BrowserCompTest, AKitOrBankOpenedOverUnsavedChangesAsksFirstAndOnlyDiscardLoadsIt)
{
    // Without a preset answer the real question box appears, which this test clicks.
    ConfirmationBox::setAnswerForTesting (std::nullopt);
    auto& loader = processor->loadSaveManager;
    auto& engine = loader.getEngine();
    auto& app = processor->getAppState();
    auto* volume0 = processor->getMainApvts().getParameter ("Volume0");
    // The parameter stores a value from 0 to 1; this converts it to the decibels the checks are
    // written in.
    const auto volume = [&] { return volume0->convertFrom0to1 (volume0->getValue()); };
    const auto patternName = [&] { return engine.getPatternTree (0)[StateIds::PatName].toString(); };
    // Edits the tree and hands it back through setPatternTree, so that the engine takes the new
    // name.
    const auto namePattern = [&] (const juce::String& name)
    {
        auto pattern = engine.getPatternTree (0);
        pattern.setProperty (StateIds::PatName, name, nullptr);
        engine.setPatternTree (0, pattern);
    };
    // Asks both the loader's own phase and the flag in the app state, so a load counts as finished
    // only when both agree.
    const auto idle = [&] { return loader.getLoadingPhase() == LoadSaveManager::idle && ! (bool) app[StateIds::stateKitLoading]; };

    auto sample = writeTestWav (folder.getChildFile ("clap.wav"), { makeSine (200.0, 44100.0, 4410) });
    loader.loadFileOnPad (0, sample, false);
    GuiDriver gui (*processor);
    ASSERT_TRUE (gui.pumpUntil ([&] { return processor->padsManager.getPad (0)->getNumLayers() == 1 && idle(); }));
    // The files below are saved with -9 dB and the name "Groove", while makeUnsavedChanges sets 0
    // dB and "Edited". Which pair is found later shows whether a file was loaded.
    setParameter ("Volume0", -9.0f);
    namePattern ("Groove");
    const auto kit = folder.getChildFile ("Mine.pulsekit"), bank = folder.getChildFile ("All.pulsebank"),
               pattern = folder.getChildFile ("One.pulsepat"), pad = folder.getChildFile ("One.pulsepad"),
               sfz = folder.getChildFile ("Other.sfz");
    ASSERT_TRUE (loader.savePatternBankFile (bank));
    ASSERT_TRUE (loader.savePatternFile (0, pattern));
    ASSERT_TRUE (loader.savePadFile (0, pad));
    ASSERT_TRUE (loader.saveKit (kit, false, nullptr));
    // Written by hand, as a kit of a foreign format; the sample it names lies beside it in the
    // folder.
    ASSERT_TRUE (sfz.replaceWithText ("<region> sample=clap.wav\n"));
    app.setProperty (StateIds::guiActivePad, 0, nullptr);
    app.setProperty (StateIds::guiActivePattern, 0, nullptr);

    auto& tab = openTab (gui, 0);
    auto& list = *tab.getFileBrowser().getDisplayComponent();
    // Puts the edited values in place and waits up to 3 seconds for the change flag, which doesn't
    // follow immediately. Without the flag no question would be asked.
    const auto makeUnsavedChanges = [&]
    {
        setParameter ("Volume0", 0.0f);
        namePattern ("Edited");
        return gui.pumpUntil ([&] { return (bool) app[StateIds::stateKitChanged]; }, 3000);
    };
    // Opens a listed file by mouse or by key. A failed ASSERT in here leaves only the lambda, not
    // the test.
    const auto open = [&] (const juce::File& file, bool byReturn)
    {
        // Looked up on each call instead of being stored, so the row is right even if the listing
        // has changed.
        const int row = tab.getFileBrowser().getContents().indexOf (file);
        ASSERT_GE (row, 0) << file.getFileName() << " is listed";
        if (byReturn)
        {
            // Return acts on the selected row, so the file has to be selected first; the
            // double-click aims at the row itself.
            select (gui, tab, file);
            gui.pressKeyOn (list, juce::KeyPress (juce::KeyPress::returnKey));
        }
        else
            gui.doubleClick (list, {}, rowCentre (list, row));
        gui.pump();
    };

    struct Case { const char* how; juce::File file; bool byReturn; };
    for (auto c : { Case { "double-click on a kit", kit, false }, Case { "Return on a kit", kit, true },
                    Case { "double-click on an imported kit", sfz, false },
                    Case { "double-click on a bank", bank, false }, Case { "Return on a bank", bank, true } })
    {
        SCOPED_TRACE (c.how);
        // Repeated for each case, because the Discard that ends a case has loaded a file over the
        // edits.
        ASSERT_TRUE (makeUnsavedChanges()) << "the edits mark the kit as changed";
        open (c.file, c.byReturn);
        auto* box = ConfirmationBox::findShowing (gui.editor());
        ASSERT_NE (box, nullptr) << "the question shows; the volume is now " << volume() << " dB, the pattern "
                                 << patternName() << ", the loaded kit " << processor->settings.getLoadedKitFile().getFileName();
        EXPECT_EQ (box->getMessage(), "The current drumkit has unsaved changes. Discard them?");
        EXPECT_EQ (box->getConfirmButton().getButtonText(), "Discard");

        gui.click (box->getCancelButton());
        EXPECT_TRUE (gui.pumpUntil ([&] { return ConfirmationBox::findShowing (gui.editor()) == nullptr; }));
        // Leaves time for a load that was started by mistake to show up before the checks look for
        // one.
        gui.pump (100);
        EXPECT_TRUE (idle()) << "Cancel loads nothing";
        EXPECT_NEAR (volume(), 0.0f, 0.01f);
        EXPECT_EQ (patternName(), "Edited");
        EXPECT_TRUE ((bool) app[StateIds::stateKitChanged]) << "the changes are still unsaved";

        // Cancel has kept the edits, so the same file asks again. This time the answer is Discard.
        open (c.file, c.byReturn);
        // The first box is gone, so the pointer has to be fetched anew.
        box = ConfirmationBox::findShowing (gui.editor());
        ASSERT_NE (box, nullptr);
        gui.click (box->getConfirmButton());
        // A bank doesn't become the loaded kit file, so its arrival is read from the pattern name;
        // a kit is recognised by its path.
        if (c.file == bank)
            EXPECT_TRUE (gui.pumpUntil ([&] { return patternName() == "Groove"; })) << "Discard loads the bank";
        else
            EXPECT_TRUE (gui.pumpUntil ([&] { return idle() && processor->settings.getLoadedKitFile() == c.file; }, 5000))
                << "Discard loads the kit; loaded: " << processor->settings.getLoadedKitFile().getFullPathName();
        // Only this file holds the volume saved above. The imported kit was written without one.
        if (c.file == kit)
            EXPECT_NEAR (volume(), -9.0f, 0.05f);
        // A load still running would overwrite the edits that the next case is about to make.
        ASSERT_TRUE (gui.pumpUntil (idle, 5000));
    }

    // A pattern or pad file loads over unsaved changes at once.
    ASSERT_TRUE (makeUnsavedChanges());
    // The pattern brings back its name and leaves the volume at 0 dB, so the change to -9 dB below
    // can only come from the pad file.
    open (pattern, false);
    EXPECT_EQ (ConfirmationBox::findShowing (gui.editor()), nullptr) << "a pattern file asks nothing";
    EXPECT_TRUE (gui.pumpUntil ([&] { return patternName() == "Groove"; }));
    open (pad, true);
    EXPECT_EQ (ConfirmationBox::findShowing (gui.editor()), nullptr) << "a pad file asks nothing";
    EXPECT_TRUE (gui.pumpUntil ([&] { return idle() && std::abs (volume() + 9.0f) < 0.05f; }, 5000))
        << "the pad file loads onto the active pad; its volume is " << volume() << " dB";

    // The editor closed while the question shows (the browser goes with it) loads nothing.
    ASSERT_TRUE (makeUnsavedChanges());
    open (kit, false);
    ASSERT_NE (ConfirmationBox::findShowing (gui.editor()), nullptr);
    // This deletes the old editor, and tab and list with it. The checks that follow use only the
    // processor's state and the new editor.
    gui.reopenEditor();
    // Gives a late reply from the closed box time to arrive, so that a load it might start would
    // be seen.
    gui.pump (200);
    EXPECT_TRUE (idle());
    EXPECT_NEAR (volume(), 0.0f, 0.01f) << "nothing loaded after the browser went";
    EXPECT_EQ (ConfirmationBox::findShowing (gui.editor()), nullptr);
}

// A save into the folder the kits tab shows lists the new file there, without the folder being
// left and entered again; the selected row stays selected. A save elsewhere changes nothing.
TEST_F (BrowserCompTest, AFileSavedIntoTheShownFolderIsListedAtOnce)
{
    auto& loader = processor->loadSaveManager;
    auto sample = writeTestWav (folder.getChildFile ("clap.wav"), { makeSine (200.0, 44100.0, 4410) });
    // The content doesn't matter here: the file only has to be listed and keep its selection.
    folder.getChildFile ("Old.pulsepat").replaceWithText ("<Pattern/>");
    loader.loadFileOnPad (0, sample, false);
    GuiDriver gui (*processor);
    ASSERT_TRUE (gui.pumpUntil ([&] { return processor->padsManager.getPad (0)->getNumLayers() == 1; }));
    auto& tab = openTab (gui, 0);
    select (gui, tab, folder.getChildFile ("Old.pulsepat"));
    ASSERT_EQ (listed (tab), juce::StringArray ("Old.pulsepat"));

    // The kit through the Save As dialog, as the user saves it.
    auto* editor = gui.editorAs<RimbaltoAudioProcessorEditor>();
    ASSERT_NE (editor, nullptr);
    editor->handleMainMenuChoice (RimbaltoAudioProcessorEditor::saveKitAsId);
    ASSERT_NE (editor->getSaveAsDialog(), nullptr);
    // Set before the click, because the save button opens the file chooser. The name has no
    // extension; the file that appears must have ".pulsekit" added.
    gui.answerChoosersWith ({ folder.getChildFile ("Live Set") });
    gui.click (editor->getSaveAsDialog()->getSaveButton());
    ASSERT_TRUE (gui.pumpUntil ([&] { return editor->getSaveAsDialog() == nullptr; }));
    ASSERT_TRUE (folder.getChildFile ("Live Set.pulsekit").existsAsFile());

    // A sibling of the shown folder, so it is not part of the listing. TearDown doesn't reach it
    // either, which is why the test deletes it at its end.
    const auto elsewhere = folder.getSiblingFile (folder.getFileName() + " elsewhere");
    elsewhere.createDirectory();
    struct Case { const char* name; std::function<bool()> save; };
    // The first case saves nothing itself: the dialog has already written the kit, and only its
    // listing remains to be checked.
    for (auto c : { Case { "Live Set.pulsekit", [] { return true; } },
                    Case { "Groove.pulsepat", [&] { return loader.savePatternFile (-1, folder.getChildFile ("Groove.pulsepat")); } },
                    Case { "All.pulsebank", [&] { return loader.savePatternBankFile (folder.getChildFile ("All.pulsebank")); } },
                    Case { "Clap.pulsepad", [&] { return loader.savePadFile (0, folder.getChildFile ("Clap.pulsepad")); } } })
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (c.save());
        // Waits for the name and for the end of the scan, since the file can turn up while the
        // listing is still being filled.
        EXPECT_TRUE (gui.pumpUntil ([&] { return listed (tab).contains (c.name) && ! tab.getFileBrowser().getContents().isStillLoading(); }))
            << "listed: " << listed (tab).joinIntoString (", ");
        gui.pump (40);
        // New files are sorted in around the selected one and can move its row, so the check
        // compares the file and not the row number.
        ASSERT_EQ (tab.getFileBrowser().getNumSelectedFiles(), 1);
        EXPECT_EQ (tab.getFileBrowser().getSelectedFile (0), folder.getChildFile ("Old.pulsepat")) << "the selection stays";
    }
    ASSERT_TRUE (loader.savePatternFile (-1, elsewhere.getChildFile ("Away.pulsepat")));
    // There is no event to wait for when nothing should happen, so the test pumps for a fixed time
    // and then compares the whole listing.
    gui.pump (200);
    EXPECT_EQ (listed (tab).joinIntoString (", "), "All.pulsebank, Clap.pulsepad, Groove.pulsepat, Live Set.pulsekit, Old.pulsepat")
        << "a save into another folder lists nothing here";
    elsewhere.deleteRecursively();
}

// Checks the collection of files first on its own and then through the folder's menu. Names, a
// subfolder and a link are chosen so that a wrong order, a missing level or an endless walk would
// show in the result.
TEST_F (BrowserCompTest, ContentToPadsFillsThePadsFromTheActiveOneInListingOrder)
{
    auto sub = folder.getChildFile ("b");
    sub.createDirectory();
    // With numbers compared by value x2 comes before x10; a plain comparison of characters would
    // turn them round.
    for (auto name : { "x10.wav", "x2.wav" })
        writeTestWav (folder.getChildFile (name), { makeSine (200.0, 44100.0, 441) });
    writeTestWav (sub.getChildFile ("y.wav"), { makeSine (200.0, 44100.0, 441) });
    // The link points back to the parent folder. Following it would find the same files again and
    // again, so the count of three shows that the walk ignores it.
    juce::File::createSymbolicLink (sub.getChildFile ("loop"), folder.getFullPathName(), false);

    const auto found = Browser::collectAudioFiles (folder, 10, {});
    ASSERT_EQ (found.size(), 3);
    EXPECT_EQ (found[0].getFileName(), "x2.wav");
    EXPECT_EQ (found[1].getFileName(), "x10.wav");
    EXPECT_EQ (found[2].getFileName(), "y.wav");
    // The second argument limits the number of files: with 2 the file in the subfolder is left
    // out.
    EXPECT_EQ (Browser::collectAudioFiles (folder, 2, {}).size(), 2);

    GuiDriver gui (*processor);
    auto& tab = openTab (gui, 1);
    const auto menu = tab.buildFileMenu (folder);
    // Reads the entries from the menu object, so it doesn't have to be opened.
    juce::PopupMenu::MenuItemIterator items (menu);
    juce::StringArray texts;
    while (items.next())
        texts.add (items.getItem().text);
    EXPECT_EQ (texts, juce::StringArray ({ "Add to Favorites", "Content to Pads", "Show Folder..." }));

    // The three files go to consecutive pads from the active one: x2 to index 4, x10 to 5 and y to
    // 6. Index 7 must stay empty.
    processor->getAppState().setProperty (StateIds::guiActivePad, 4, nullptr);
    tab.handleFileMenu (Browser::contentToPadsItem, folder);
    ASSERT_TRUE (gui.pumpUntil ([&] { return processor->padsManager.getPad (6)->getNumLayers() == 1; }));
    EXPECT_EQ (processor->padsManager.getPad (4)->getNumLayers(), 1);
    EXPECT_EQ (processor->padsManager.getPad (7)->getNumLayers(), 0);

    tab.handleFileMenu (Browser::showFolder, folder);
    ASSERT_FALSE (gui.launchedPrograms().empty());
    // Joining the arguments with a bar lets one comparison cover the program and its parameters.
    EXPECT_EQ (gui.launchedPrograms().back().joinIntoString ("|"), "xdg-open|" + folder.getFullPathName());
}

// Hands the keys straight to the tab, whose return value says whether it used them. Right enters
// the selected folder, left goes back up.
TEST_F (BrowserCompTest, ArrowKeysEnterTheSelectedFolderAndGoBackUpSelectingIt)
{
    auto sub = folder.getChildFile ("Alpha");
    sub.createDirectory();
    writeTestWav (sub.getChildFile ("in alpha.wav"), { makeSine (100.0, 44100.0, 100) });
    writeTestWav (folder.getChildFile ("top.wav"), { makeSine (100.0, 44100.0, 100) });
    GuiDriver gui (*processor);
    auto& tab = openTab (gui, 1);
    select (gui, tab, sub);
    EXPECT_TRUE (tab.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    waitForListing (gui, tab);
    EXPECT_EQ (tab.getFileBrowser().getRoot(), sub);
    EXPECT_EQ (listed (tab), juce::StringArray ({ "in alpha.wav" }));

    EXPECT_TRUE (tab.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    waitForListing (gui, tab);
    EXPECT_EQ (tab.getFileBrowser().getRoot(), folder);
    ASSERT_GT (tab.getFileBrowser().getNumSelectedFiles(), 0);
    // Selecting the folder it came from lets the user step in again with the right arrow or move
    // on from the same place.
    EXPECT_EQ (tab.getFileBrowser().getSelectedFile (0), sub);   // the folder just left
    // An unhandled key must return false, so that it can travel on to other components.
    EXPECT_FALSE (tab.keyPressed (juce::KeyPress ('a')));
}

// Moves the mouse in two steps, one below and one above the drag threshold, and checks the drag's
// description, its files and the flag that the app state carries while the drag lasts.
TEST_F (BrowserCompTest, DraggingSelectedRowsStartsABroDragOfTheirFiles)
{
    for (auto name : { "a.wav", "b.wav", "c.wav", "d.wav" })
        writeTestWav (folder.getChildFile (name), { makeSine (100.0, 44100.0, 64) });
    GuiDriver gui (*processor);
    auto& tab = openTab (gui, 1);
    auto* list = tab.getFileBrowser().getDisplayComponent();
    list->selectRangeOfRows (0, 2);
    gui.pump();
    auto* row = list;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (&tab);
    ASSERT_NE (container, nullptr);

    // The middle of the three selected rows is grabbed, yet the label below starts with "a": it
    // names the first selected file and not the one under the mouse.
    const auto centre = list->getRowPosition (1, true).getCentre();
    gui.mouseDown (*row, centre);
    gui.mouseDragTo (*row, centre + juce::Point<int> (2, 0));
    EXPECT_FALSE (container->isDragAndDropActive());   // under 5 pixels: no drag
    gui.mouseDragTo (*row, centre + juce::Point<int> (30, 0));
    EXPECT_TRUE (container->isDragAndDropActive());
    EXPECT_EQ (container->getCurrentDragDescription().toString(), "Bro");
    EXPECT_EQ (tab.getDragSource().files.size(), 3);
    EXPECT_EQ (tab.getDragSource().labelText, "a (+2)");
    EXPECT_TRUE ((bool) processor->getAppState()[StateIds::dragingFromInternalBrowser]);
    gui.mouseUp (*row, centre + juce::Point<int> (30, 0));
    // The end of the drag is handled through messages, and the flag is cleared only then.
    gui.pump (60);
    EXPECT_FALSE ((bool) processor->getAppState()[StateIds::dragingFromInternalBrowser]);
}

// A drag grabbed on a folder's row carries the selected entries that are files; a selection of
// folders alone carries nothing and starts no drag.
TEST_F (BrowserCompTest, ADragGrabbedOnAFolderRowCarriesTheSelectedFiles)
{
    folder.getChildFile ("sub").createDirectory();
    writeSines ({ "a.wav", "b.wav" }, 64);
    GuiDriver gui (*processor);
    auto& tab = openTab (gui, 1);
    auto& list = *tab.getFileBrowser().getDisplayComponent();
    ASSERT_EQ (listed (tab), juce::StringArray ({ "sub", "a.wav", "b.wav" }));
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (&tab);
    ASSERT_NE (container, nullptr);

    // The rows are 0 for the folder, 1 for a.wav and 2 for b.wav. A lastRow of 2 selects all three
    // and 0 the folder alone; grabbedRow is where the mouse goes down.
    struct Case { const char* what; int lastRow, grabbedRow; juce::StringArray files; };
    for (const auto& c : { Case { "the folder row of folder and files", 2, 0, { "a.wav", "b.wav" } },
                           Case { "a file row of folder and files", 2, 2, { "a.wav", "b.wav" } },
                           Case { "the folder alone", 0, 0, {} } })
    {
        SCOPED_TRACE (c.what);
        list.deselectAllRows();
        list.selectRangeOfRows (0, c.lastRow);
        gui.pump();
        const auto from = list.getRowPosition (c.grabbedRow, true).getCentre();
        gui.mouseDown (list, from);
        gui.mouseDragTo (list, from + juce::Point<int> (30, 0));
        EXPECT_EQ (container->isDragAndDropActive(), ! c.files.isEmpty());
        juce::StringArray carried;
        // The source is read only while a drag runs; without one its files say nothing about this
        // case.
        if (container->isDragAndDropActive())
            for (auto& path : tab.getDragSource().files)
                carried.add (juce::File (path).getFileName());
        EXPECT_EQ (carried.joinIntoString ("|"), c.files.joinIntoString ("|"));
        gui.mouseUp (list, from + juce::Point<int> (30, 0));
        ASSERT_TRUE (gui.pumpUntil ([&] { return ! container->isDragAndDropActive(); }));
        // Neither the press nor the release may reduce the selection to the grabbed row.
        EXPECT_EQ (list.getNumSelectedRows(), c.lastRow + 1);
    }
}

// The press chooses the rows; a drag that follows takes them as they are: its release neither
// changes the selection, nor plays the grabbed row again, nor auto loads it into the active
// layer. Only the pads it is dropped on load.
TEST_F (BrowserCompTest, ADragFromTheListChangesNoSelectionPlaysNothingAndLoadsOnlyTheDroppedPads)
{
    writeSines ({ "a.wav", "b.wav", "c.wav", "d.wav" }, 4800);
    auto& app = processor->getAppState();
    // The first pad is where auto load would put a sample. It is not a drop target below, so a
    // layer there would reveal a load caused by the drag.
    loadsGoToPad (0);
    GuiDriver gui (*processor);
    auto& tab = openTab (gui, 1);
    auto& list = *tab.getFileBrowser().getDisplayComponent();
    auto* grid = gui.findByClass<MidiPadsComp>();
    ASSERT_NE (grid, nullptr);
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (&tab);
    auto& pads = processor->padsManager;

    // One row dropped on index 8 fills that pad; three rows dropped on 11 fill 11, 12 and 13. The
    // two ranges don't overlap, so the first case can't satisfy the second.
    struct Case { const char* what; int lastRow, grabbedRow, dropPad; };
    for (auto c : { Case { "the clicked row", 0, 0, 8 }, Case { "the second of three rows", 2, 1, 11 } })
    {
        SCOPED_TRACE (c.what);
        // Off while the rows are clicked, since those clicks are real choices and would load. It
        // goes on again before the drag, which is the part under test.
        processor->getPrefTree().setProperty (StateIds::BrowserAutoload, false, nullptr);
        app.setProperty (StateIds::guiActivePad, 0, nullptr);   // a drop makes its pad the active one
        gui.click (list, {}, rowCentre (list, 0));
        if (c.lastRow > 0)
            gui.click (list, juce::ModifierKeys::shiftModifier, rowCentre (list, c.lastRow));
        ASSERT_EQ (list.getNumSelectedRows(), c.lastRow + 1);
        processor->getPrefTree().setProperty (StateIds::BrowserAutoload, true, nullptr);

        const auto from = rowCentre (list, c.grabbedRow);
        const auto onPad = grid->getPadBounds (c.dropPad).getCentre().toInt();
        gui.mouseDown (list, from);
        // The first move passes the threshold inside the list and starts the drag; the second
        // carries it over to the pads. The positions are relative to the component given with
        // them.
        gui.mouseDragTo (list, from + juce::Point<int> (0, 12));
        gui.mouseDragTo (*grid, onPad);
        // Read after the drag has begun, so the auditions that the clicks started are not counted
        // against the release.
        const auto auditionsDuringDrag = auditions (tab);
        gui.mouseUp (*grid, onPad);
        gui.pump (60);
        ASSERT_TRUE (gui.pumpUntil ([&] { return ! container->isDragAndDropActive(); }));

        EXPECT_EQ (list.getNumSelectedRows(), c.lastRow + 1);
        EXPECT_EQ (auditions (tab), auditionsDuringDrag) << "the release started or stopped an audition";
        auto droppedLayers = [&]
        {
            // Adds up the layers of the target pads; the sum equals the number of rows once each
            // pad has received its one sample.
            int n = 0;
            for (int pad = c.dropPad; pad <= c.dropPad + c.lastRow; ++pad)
                n += pads.getPad (pad)->getNumLayers();
            return n;
        };
        EXPECT_TRUE (gui.pumpUntil ([&] { return droppedLayers() == c.lastRow + 1 && ! (bool) app[StateIds::stateKitLoading]; }, 5000));
        EXPECT_EQ (pads.getPad (0)->getNumLayers(), 0) << "the active layer got the grabbed row";
    }
}

// Only a press on a file row starts a "Bro" drag, not one on the list's scroll bar (which
// leaves the audition alone too).
TEST_F (BrowserCompTest, GrabbingTheListsScrollBarStartsNoDrag)
{
    // Enough rows to exceed the height of the list, which makes the scroll bar appear.
    for (int i = 0; i < 60; ++i)
        writeSines ({ "hit " + juce::String (i) + ".wav" }, 4800);
    GuiDriver gui (*processor);
    auto& tab = openTab (gui, 1);
    auto& list = *tab.getFileBrowser().getDisplayComponent();
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (&tab);
    ASSERT_NE (container, nullptr);
    gui.click (list, {}, rowCentre (list, 2));

    auto& scrollBar = list.getVerticalScrollBar();
    ASSERT_TRUE (scrollBar.isShowing());
    const auto before = auditions (tab);
    // Ten pixels from the top of the bar, where its grip sits while the list is scrolled to the
    // start.
    const juce::Point<int> grip { scrollBar.getWidth() / 2, 10 };
    gui.mouseDown (scrollBar, grip);
    gui.mouseDragTo (scrollBar, grip + juce::Point<int> (0, 40));
    EXPECT_FALSE (container->isDragAndDropActive());
    EXPECT_FALSE ((bool) processor->getAppState()[StateIds::dragingFromInternalBrowser]);
    EXPECT_EQ (auditions (tab), before) << "the audition was stopped";
    gui.mouseUp (scrollBar, grip + juce::Point<int> (0, 40));
    // Shows that the mouse really held the grip. Otherwise the missing drag could simply mean that
    // the press had hit nothing.
    EXPECT_GT (list.getViewport()->getViewPositionY(), 0) << "the grip scrolled the list";
}

// Loading into an empty pad re-announces the active pad; auto load stays on until the user
// really picks another pad.
TEST_F (BrowserCompTest, SampleAutoLoadStaysOnAcrossLoadsAndGoesOffWhenAnotherPadIsChosen)
{
    const auto a = writeSines ({ "a.wav", "b.wav" }, 4800)[0];
    auto& app = processor->getAppState();
    auto& pref = processor->getPrefTree();
    loadsGoToPad (3);
    GuiDriver gui (*processor);
    auto& tab = openTab (gui, 1);
    auto& list = *tab.getFileBrowser().getDisplayComponent();
    // Switched on by a click on the button, as the user does it, and then read from the preference
    // to see that the two are linked.
    gui.click (tab.getPreview()->autoloadButton);
    ASSERT_TRUE ((bool) pref[StateIds::BrowserAutoload]);
    auto& pad = *processor->padsManager.getPad (3);
    auto idle = [&] { return ! (bool) app[StateIds::stateKitLoading]; };

    gui.click (list, {}, rowCentre (list, 1));
    ASSERT_TRUE (gui.pumpUntil ([&] { return pad.getNumLayers() == 1 && idle(); }, 5000));
    // The pad announces itself again after its first load; the pump lets that be handled before
    // the button is checked.
    gui.pump (60);
    EXPECT_TRUE ((bool) pref[StateIds::BrowserAutoload]);
    EXPECT_TRUE (tab.getPreview()->autoloadButton.getToggleState());

    // The layer exists already from the first load, so its count says nothing. The path stored in
    // the layer tells when the new sample has replaced the old one.
    gui.click (list, {}, rowCentre (list, 0));
    EXPECT_TRUE (gui.pumpUntil ([&] { return idle() && pad.getLayer (0) != nullptr
                                             && juce::File (pad.getLayer (0)->getStateTree (false)[StateIds::SampleFileAbsolute].toString()) == a; }, 5000));
    EXPECT_TRUE ((bool) pref[StateIds::BrowserAutoload]);

    // Tree listeners are called while the property is being set, so the result can be checked
    // without pumping.
    app.setProperty (StateIds::guiActivePad, 5, nullptr);
    EXPECT_FALSE ((bool) pref[StateIds::BrowserAutoload]);
    EXPECT_FALSE (tab.getPreview()->autoloadButton.getToggleState());
}

// Two instances share the favourites file: each writes only its own change into what the file
// holds at that moment, so neither erases the other's.
TEST_F (BrowserCompTest, TwoInstancesKeepEachOthersFavourites)
{
    juce::Array<juce::File> dirs;
    for (auto name : { "Kicks", "Snares", "Loops", "Fx" })
    {
        dirs.add (folder.getChildFile (name));
        dirs.getLast().createDirectory();
    }
    processor->settings.getFavouritesTree().getChildWithName (StateIds::BrowserFavSamples).removeAllChildren (nullptr);
    std::unique_ptr<RimbaltoAudioProcessor> second (dynamic_cast<RimbaltoAudioProcessor*> (createPluginFilter()));
    ASSERT_NE (second, nullptr);
    // Reads the shared file from disk on each call and turns a favourite into "name|text|colour".
    // An entry with neither text nor colour reads "Kicks||", and a file that can't be parsed gives
    // an empty list.
    auto folders = [&]
    {
        juce::StringArray result;
        if (auto xml = juce::parseXML (processor->settings.getFavouritesFile()))
            if (auto* samples = xml->getChildByName ("BrowserFavSamples"))
                for (auto* fav : samples->getChildIterator())
                    result.add (juce::File (fav->getStringAttribute ("Folder")).getFileName()
                                + "|" + fav->getStringAttribute ("Text") + "|" + fav->getStringAttribute ("Color"));
        return result;
    };

    GuiDriver gui (*processor);
    auto& tab = openTab (gui, 1);
    auto otherList = second->settings.getFavouritesTree().getChildWithName (StateIds::BrowserFavSamples);
    // The second instance has no editor here, so its favourites are changed through its tree,
    // where its settings pick up the change and write it.
    auto otherAdd = [&] (const juce::File& dir)
    {
        juce::ValueTree fav (StateIds::Fav);
        fav.setProperty (StateIds::Folder, dir.getFullPathName(), nullptr);
        otherList.appendChild (fav, nullptr);
        return fav;
    };

    // The additions alternate between the instances. An instance that wrote its whole list would
    // drop the entry the other had just added.
    tab.addFavourite (dirs[0]);
    auto otherFav = otherAdd (dirs[1]);
    EXPECT_EQ (folders(), juce::StringArray ({ "Kicks||", "Snares||" }));
    tab.addFavourite (dirs[2]);
    EXPECT_EQ (folders(), juce::StringArray ({ "Kicks||", "Snares||", "Loops||" }));
    tab.renameFavourite ("Big kicks", *tab.getFavouriteButtons()[0]);
    otherFav.setProperty (StateIds::Color, "ff102030", nullptr);
    EXPECT_EQ (folders(), juce::StringArray ({ "Kicks|Big kicks|", "Snares||ff102030", "Loops||" }));
    otherList.removeChild (otherFav, nullptr);
    // Button 1 of the first instance is "Loops", because its own list holds only Kicks and Loops;
    // in the file "Snares" stood between them. The removal therefore has to find its entry by more
    // than the index.
    tab.removeFavourite (*tab.getFavouriteButtons()[1]);
    otherAdd (dirs[3]);
    EXPECT_EQ (folders(), juce::StringArray ({ "Kicks|Big kicks|", "Fx||" }));
    // Writing must not leave temporary files behind in the settings folder.
    EXPECT_EQ (processor->settings.getFavouritesFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*_temp*").size(), 0);
}

// "Show File..." shows the file in the file manager: the desktop's file-manager service when
// it answers (the file as a properly escaped URI), else the folder that holds it.
TEST_F (BrowserCompTest, ShowFileAsksTheFileManagerAndFallsBackToTheContainingFolder)
{
    // The name holds a space, a hash, a percent sign and a letter outside ASCII, all of which need
    // escaping in a URI.
    const auto file = writeSines (juce::StringArray (juce::String::fromUTF8 ("hit #1 50% \xc3\xbc.wav")), 480)[0];
    GuiDriver gui (*processor);
    auto& tab = openTab (gui, 1);
    juce::String uri ("file://");
    for (auto part : juce::StringArray::fromTokens (folder.getFullPathName().substring (1), "/", ""))
        uri << "/" << part;
    uri << "/hit%20%231%2050%25%20%C3%BC.wav";

    for (bool fileManagerAnswers : { true, false })
    {
        SCOPED_TRACE (fileManagerAnswers);
        std::vector<juce::StringArray> started;
        // The recorder takes the place of really starting programs, and its return value says
        // whether the start succeeded. Returning false for "dbus-send" plays a desktop without a
        // file-manager service.
        Launcher::setRecorderForTesting ([&] (const juce::StringArray& arguments)
        {
            started.push_back (arguments);
            return arguments[0] != "dbus-send" || fileManagerAnswers;
        });
        tab.handleFileMenu (Browser::showFile, file);
        ASSERT_TRUE (gui.pumpUntil ([&] { return started.size() == (fileManagerAnswers ? 1u : 2u); }));
        // Pumps on after the expected number of starts and counts once more, so that a surplus
        // fallback would be noticed.
        gui.pump (40);
        ASSERT_EQ (started.size(), fileManagerAnswers ? 1u : 2u);
        EXPECT_EQ (started[0].joinIntoString ("|"),
                   "dbus-send|--session|--print-reply|--reply-timeout=2000|--dest=org.freedesktop.FileManager1|--type=method_call"
                   "|/org/freedesktop/FileManager1|org.freedesktop.FileManager1.ShowItems|array:string:" + uri + "|string:");
        if (! fileManagerAnswers)
            EXPECT_EQ (started[1].joinIntoString ("|"), "xdg-open|" + folder.getFullPathName());
    }
    // The recorder refers to variables of this test and must not stay installed after it.
    Launcher::setRecorderForTesting (nullptr);
}

// Moving the selection onto a folder silences the audition; so does hiding the panel. Showing
// the panel gives its list the keys; a reopened editor comes back on the stored selection.
TEST_F (BrowserCompTest, AuditionStopsOnAFolderAndWithThePanelWhichGivesTheListTheKeys)
{
    folder.getChildFile ("Sub").createDirectory();
    // Ten seconds each at 48 kHz, long enough that an audition doesn't end by itself during the
    // checks.
    writeSines ({ "a.wav", "b.wav", "c.wav" }, 480000);
    auto& app = processor->getAppState();
    // The panel starts hidden and is shown only once the editor exists, because the act of showing
    // is what gives the list the keys.
    app.setProperty (StateIds::guiBrowserActive, false, nullptr);
    GuiDriver gui (*processor);
    app.setProperty (StateIds::guiBrowserActive, true, nullptr);
    auto& tabs = gui.findByClass<BrowserComp>()->getTabs();
    auto* shown = tabs.getBrowser (tabs.getCurrentTabIndex());
    EXPECT_TRUE (shown->getFileBrowser().getDisplayComponent()->hasKeyboardFocus (false)) << "the shown panel's list has the keys";
    auto& tab = openTab (gui, 1);
    auto& list = *tab.getFileBrowser().getDisplayComponent();

    gui.click (list, {}, rowCentre (list, 1));
    ASSERT_TRUE (gui.pumpUntil ([&] { return tab.getPreview()->isPlaying(); }));
    // The key press goes to whichever component has the focus, so the list has to have it. Up then
    // moves from a.wav in row 1 to the folder in row 0.
    list.grabKeyboardFocus();
    gui.pressKey (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (tab.getFileBrowser().getSelectedFile (0), folder.getChildFile ("Sub"));
    EXPECT_TRUE (gui.pumpUntil ([&] { return ! tab.getPreview()->isPlaying(); })) << "a folder row silences the audition";

    // Row 3 is c.wav. This click also stores it as the tab's selection, which the reopened editor
    // has to bring back.
    gui.click (list, {}, rowCentre (list, 3));
    ASSERT_TRUE (gui.pumpUntil ([&] { return tab.getPreview()->isPlaying(); }));
    app.setProperty (StateIds::guiBrowserActive, false, nullptr);
    EXPECT_TRUE (gui.pumpUntil ([&] { return ! tab.getPreview()->isPlaying(); })) << "hiding the panel silences it";

    app.setProperty (StateIds::guiBrowserActive, true, nullptr);
    gui.reopenEditor();
    // The old tab went with the editor, so both it and its browser are fetched anew.
    auto& reopened = openTab (gui, 1);
    // The stored selection is put back once the scan has listed it.
    auto& reopenedBrowser = reopened.getFileBrowser();
    EXPECT_TRUE (gui.pumpUntil ([&] { return reopenedBrowser.getNumSelectedFiles() > 0
                                             && reopenedBrowser.getSelectedFile (0) == folder.getChildFile ("c.wav"); }))
        << "the reopened editor comes back on the stored selection; stored: "
        << app.getProperty (StateIds::guiBrowserSamplesCurrentSelected).toString()
        << ", selected: " << (reopenedBrowser.getNumSelectedFiles() > 0 ? reopenedBrowser.getSelectedFile (0).getFullPathName() : juce::String ("nothing"))
        << ", waiting: " << reopenedBrowser.getDisplayComponent()->getFileWaitingToBeSelected().getFullPathName()
        << ", listed: " << reopenedBrowser.getContents().getNumFiles()
        << (reopenedBrowser.getContents().isStillLoading() ? ", still loading" : ", scan ended")
        << ", folder: " << reopenedBrowser.getContents().getDirectory().getFullPathName();
    EXPECT_FALSE (reopened.getPreview()->isPlaying()) << "the restored selection plays nothing";
}

// The tab's own buttons (favourites, the file browser's toolbar, the audition and kit option
// strips) leave the keys with the list: after a real click on any of them, Down moves the
// list's selection. The go-up button is left out: it changes the folder, which gives the new
// listing the keys anyway.
TEST_F (BrowserCompTest, ClicksOnTheTabsButtonsLeaveTheKeysWithTheList)
{
    writeSines ({ "a.wav", "b.wav", "c.wav" }, 4800);
    for (auto name : { "a.pulsepat", "b.pulsepat", "c.pulsepat" })
        folder.getChildFile (name).replaceWithText ("<Pattern/>");
    GuiDriver gui (*processor);
    for (int type : { 0, 1 })
    {
        SCOPED_TRACE (type == 0 ? "kits tab" : "samples tab");
        auto& tab = openTab (gui, type);
        // Adds a favourite button to the ones to be clicked.
        tab.addFavourite (folder);   // the folder shown already: a click on it changes nothing
        tab.resized();
        gui.pump();
        auto& list = *tab.getFileBrowser().getDisplayComponent();
        // A click may make the tab rebuild its buttons; a SafePointer turns null when its button
        // is deleted and the loop then skips it.
        std::vector<juce::Component::SafePointer<juce::Button>> buttons;
        // A std::function, because the lambda calls itself to reach buttons at any depth of the
        // tab.
        std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->isShowing() && b->isEnabled()
                                                                   && readControlInfo (*b).function != "Go Up to parent folder")
                    buttons.push_back (b);
                collect (*child);
            }
        };
        collect (tab);
        // Fixes the number of buttons found. Without it, a button the search no longer reached
        // would drop out of the test unnoticed.
        EXPECT_EQ (buttons.size(), type == 0 ? 7u : 6u) << "favourite, toolbar and strip buttons";
        for (auto& button : buttons)
        {
            if (button == nullptr)
                continue;
            const auto name = readControlInfo (*button).function.isNotEmpty() ? readControlInfo (*button).function
                                                                               : button->getButtonText();
            SCOPED_TRACE (name);
            for (int click = 0; click < 2; ++click)   // twice: a toggle goes back to where it was
            {
                // Goes back to the first of the rows, so that there is a row below for Down to
                // move to.
                select (gui, tab, tab.getFileBrowser().getContents().getFile (0));
                list.grabKeyboardFocus();
                gui.click (*button);
                gui.pump (40);
                // Read after the click and not assumed to be 0, since the check is only about the
                // step that Down makes from here.
                const int row = list.getSelectedRow();
                gui.pressKey (juce::KeyPress (juce::KeyPress::downKey));
                gui.pump();
                auto* focused = juce::Component::getCurrentlyFocusedComponent();
                EXPECT_EQ (list.getSelectedRow(), row + 1)
                    << "Down after the click moves the selection; the keys are with "
                    << (focused == nullptr ? juce::String ("nothing") : focused == &list ? juce::String ("the list")
                                                                     : juce::String (typeid (*focused).name()) + " " + readControlInfo (*focused).function);
            }
        }
    }
}

// A stored selection that is still in the folder but that the listing leaves out (a hidden
// file, a file of another kind, a folder while folders are hidden) is not waited for once the
// scan has finished: the first row is selected, as for a selection that is gone, and plays nothing.
TEST_F (BrowserCompTest, AStoredSelectionTheListingLeavesOutSelectsTheFirstRow)
{
    writeSines ({ "a.wav", "b.wav", ".hidden.wav" }, 4800);
    folder.getChildFile ("notes.txt").replaceWithText ("x");
    folder.getChildFile ("Sub").createDirectory();
    struct Case { const char* stored; bool hideFolders; const char* firstRow; };
    // With the folder visible "Sub" is the first row; with folders hidden it is "a.wav". In the
    // last case the stored entry is the hidden folder itself.
    for (auto c : { Case { ".hidden.wav", false, "Sub" }, Case { "notes.txt", false, "Sub" }, Case { "Sub", true, "a.wav" } })
    {
        SCOPED_TRACE (c.stored);
        // Both values are set before the editor is made, so the browser finds them when it opens,
        // as after a restart.
        processor->getPrefTree().setProperty (StateIds::BrowserHideFolders, c.hideFolders, nullptr);
        processor->getAppState().setProperty (StateIds::guiBrowserSamplesCurrentSelected,
                                              folder.getChildFile (c.stored).getFullPathName(), nullptr);
        GuiDriver gui (*processor);
        auto& tab = openTab (gui, 1);
        auto& list = *tab.getFileBrowser().getDisplayComponent();
        EXPECT_TRUE (gui.pumpUntil ([&] { return list.getNumSelectedFiles() == 1
                                                 && list.getSelectedFile (0) == folder.getChildFile (c.firstRow); }))
            << "the first row is selected";
        // A file still waited for could take over the selection at a later scan.
        EXPECT_EQ (list.getFileWaitingToBeSelected().getFullPathName(), juce::String()) << "it waits for nothing more";
        EXPECT_FALSE (tab.getPreview()->isPlaying()) << "the listing's own selection plays nothing";
    }
    processor->getPrefTree().setProperty (StateIds::BrowserHideFolders, false, nullptr);
}

// Selecting a sample reads its header and its length for the strips and the audition, all off
// the message thread.
TEST_F (BrowserCompTest, SelectingASampleOpensItOnlyOffTheMessageThread)
{
    // Different lengths, one and two seconds at 48 kHz, so the text of the strip shows which file
    // was read.
    writeSines ({ "a.wav" }, 48000);
    writeSines ({ "b.wav" }, 96000);
    std::atomic<int> onMessageThread { 0 }, elsewhere { 0 };
    processor->formatManager.clearFormats();
    processor->formatManager.registerFormat (new ThreadNotingFormat (onMessageThread, elsewhere), true);
    GuiDriver gui (*processor);
    auto& tab = openTab (gui, 1);
    auto& list = *tab.getFileBrowser().getDisplayComponent();
    // Opens made while the editor was starting are not part of the claim; counting starts with the
    // click.
    onMessageThread = 0;

    gui.click (list, {}, rowCentre (list, 1));
    // Waits for the audition and for the strip, so both have opened the file by the time the
    // counters are read. That is also why at least two opens are expected elsewhere.
    EXPECT_TRUE (gui.pumpUntil ([&] { return tab.getPreview()->isPlaying()
                                            && tab.getSampleInfo()->getLengthValues().startsWith ("0:2.000\n96000\n"); }));
    EXPECT_EQ (onMessageThread.load(), 0);
    EXPECT_GE (elsewhere.load(), 2);
}

// Selected names in the skin's main colour, the others in its dimmed text colour.
TEST_F (BrowserCompTest, SelectedNamesTakeTheMainColourAndTheOthersTheDimmedText)
{
    writeSines ({ "a.wav", "b.wav" }, 480);
    GuiDriver gui (*processor);
    auto& tab = openTab (gui, 1);
    auto& list = *tab.getFileBrowser().getDisplayComponent();
    gui.click (list, {}, rowCentre (list, 0));
    const auto main = processor->skinManager.getCurrentSkin().mainColor;
    // Draws a row into an image and counts the pixels whose colour is close to the skin's main
    // colour.
    auto mainColouredPixels = [&] (int row)
    {
        auto area = list.getRowPosition (row, true);
        // Cuts off the left part of the row in proportion to its height, 32 pixels for a row of
        // 25, so that the count covers the name beside it.
        area = area.withTrimmedLeft ((32 * area.getHeight()) / 25);
        const auto image = list.createComponentSnapshot (area, true, 1.0f);
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // A pixel counts when its differences in red, green and blue add up to less than
                // 12: 4 + 4 + 3 is close enough, 4 + 4 + 4 is not.
                count += std::abs (p.getRed() - main.getRed()) + std::abs (p.getGreen() - main.getGreen())
                         + std::abs (p.getBlue() - main.getBlue()) < 12 ? 1 : 0;
            }
        return count;
    };
    // The smoothed edges of letters are mixed with the background and don't count, so a modest
    // number is asked for. The other row must have no such pixel at all.
    EXPECT_GT (mainColouredPixels (0), 10);
    EXPECT_EQ (mainColouredPixels (1), 0);
}

// A right-click on a file or folder row of either tab, or on a favourite, opens its menu beside
// the row or button, wholly inside the editor and on the screen, and the menu grows and shrinks
// with the editor as its other menus do, at 50, 100 and 200 %.
TEST_F (BrowserCompTest, RowAndFavouriteMenusOpenBesideTheClickInsideTheEditorAtEverySize)
{
    // A right-click selects its row as well; with autoplay off no audition starts.
    processor->getPrefTree().setProperty (StateIds::BrowserAutoplay, false, nullptr);
    const auto sample = writeSines ({ "kick.wav" }, 480)[0];
    const auto loops = folder.getChildFile ("Loops");
    loops.createDirectory();
    const auto kit = folder.getChildFile ("Mine.pulsekit");
    ASSERT_TRUE (processor->loadSaveManager.saveKit (kit, false, nullptr));
    // Both tabs get exactly one favourite, so the button to click is the first and only one.
    for (auto type : { StateIds::BrowserFavSamples, StateIds::BrowserFavKits })
    {
        auto list = processor->settings.getFavouritesTree().getChildWithName (type);
        list.removeAllChildren (nullptr);
        juce::ValueTree favourite (StateIds::Fav);
        favourite.setProperty ("Folder", loops.getFullPathName(), nullptr);
        list.appendChild (favourite, nullptr);
    }

    struct Case { const char* name; int tab; juce::File row; };   // no row: the favourite button
    const Case cases[] = { { "sample row", 1, sample }, { "folder row, samples", 1, loops }, { "favourite, samples", 1, {} },
                           { "kit row", 0, kit }, { "folder row, kits", 0, loops }, { "favourite, kits", 0, {} } };
    // Outlives the rounds below, so that the sizes at 50 and 200 % can be compared with those at
    // 100 %. This is why the 100 % round has to come first.
    std::map<juce::String, int> lineAt100;
    for (const int percent : { 100, 50, 200 })
    {
        // The editor measures 1200 by 750 at 100 %, 600 by 375 at 50 % and 2400 by 1500 at 200 %.
        GuiDriver gui (*processor, { 12 * percent, 750 * percent / 100 });
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (percent) + " %");
            auto& tab = openTab (gui, c.tab);
            auto& list = *tab.getFileBrowser().getDisplayComponent();
            juce::Component* clicked = nullptr;
            juce::Rectangle<int> area;
            int lines = 0;
            if (c.row == juce::File())
            {
                ASSERT_EQ (tab.getFavouriteButtons().size(), 1);
                clicked = tab.getFavouriteButtons()[0];
                area = clicked->getLocalBounds();
                // The same menu is built a second time only to count its lines, which the scale
                // check needs.
                lines = GuiDriver::linesOf (tab.buildFavouriteMenu (*tab.getFavouriteButtons()[0]));
            }
            else
            {
                const int row = listed (tab).indexOf (c.row.getFileName());
                ASSERT_GE (row, 0);
                clicked = &list;
                area = list.getRowPosition (row, true);
                lines = GuiDriver::linesOf (tab.buildFileMenu (c.row));
            }
            // An editor at 200 % can be larger than the screen, so the clicked area is moved into
            // view first; the position for the menu is computed afterwards.
            gui.bringOnScreen (clicked->localAreaToGlobal (area));
            gui.rightClick (*clicked, {}, area.getCentre());
            gui.pump (40);
            EXPECT_TRUE (gui.menuOpenBeside (clicked->localAreaToGlobal (area), 3));
            // Looks into the menu only if exactly one is open; the expectation above has already
            // reported other cases.
            if (const auto open = gui.openMenus(); open.size() == 1)
            {
                EXPECT_TRUE (GuiDriver::menuLinesAtScale (*open.front(), lines, percent, lineAt100[c.name]));
                // Chosen, an item still does what it says: the kit's "Show File..." asks the file manager.
                if (c.row == kit)
                {
                    // The list of started programs keeps growing over the rounds, so the check
                    // compares with its length before the choice.
                    const auto asked = gui.launchedPrograms().size();
                    // A new menu has nothing highlighted: Down goes to its first item and Return
                    // chooses it.
                    open.front()->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
                    open.front()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
                    EXPECT_TRUE (gui.pumpUntil ([&] { return gui.launchedPrograms().size() > asked; }))
                        << "the file manager was not asked to show the kit";
                }
            }
            // Closes what is still open, and the pump completes it, so that the next case starts
            // without a menu on the screen.
            juce::PopupMenu::dismissAllActiveMenus();
            gui.pump (40);
        }
    }
}
