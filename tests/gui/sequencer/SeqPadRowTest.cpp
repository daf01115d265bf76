// The pad rows of the sequencer page in the real editor: their meters (a playing pad shows a
// level, a silent one none; the meters are polled only while the page shows) and samples
// dropped on a row, from the desktop or dragged from the browser (what the row's pad holds
// afterwards; non-audio files and drops while a pad loads change nothing).
#include <gtest/gtest.h>

#include "gui/browser/Browser.h"
#include "gui/browser/BrowserComp.h"
#include "gui/editor/RimbaltoAudioProcessorEditor.h"
#include "gui/sequencer/SequencerPage.h"
#include "midi/SequencerProcessor.h"
#include "support/GuiDriver.h"
#include "support/ProcessorFixture.h"

namespace
{
// Fixture that opens the sequencer page in the editor over an empty sample folder. A test writes
// files with sample(), puts them on a pad through loadLayers() or a drop, waits with
// waitForLoads(), then compares file names per layer or looks at the drawn meters.
class SeqPadRowTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        // The base comes first because it provides the processor that everything below uses.
        ProcessorFixture::SetUp();
        folder.createDirectory();
        auto& app = processor->getAppState();
        // These states and preferences are written before the editor is built, so it opens with
        // them and no test depends on their defaults. The page itself is switched afterwards, as
        // showPage() pumps the driver.
        app.setProperty (StateIds::guiActivePadsLayout, 0, nullptr);
        app.setProperty (StateIds::guiActivePad, 0, nullptr);
        app.setProperty (StateIds::guiBrowserSamplesCurrentFolder, folder.getFullPathName(), nullptr);
        app.setProperty (StateIds::guiBrowserActive, true, nullptr);
        processor->getPrefTree().setProperty (StateIds::BrowserAutoplay, false, nullptr);
        processor->getPrefTree().setProperty (StateIds::BrowserAutoload, false, nullptr);
        processor->getPrefTree().setProperty (StateIds::DragAndDropDefault, false, nullptr);
        gui = std::make_unique<GuiDriver> (*processor);
        showPage (1);
        // Points into the editor that gui owns, so it dangles as soon as gui is reset.
        page = &gui->editorAs<RimbaltoAudioProcessorEditor>()->getSequencerPage();
        // A fatal failure here makes the framework skip the test body, so no test runs with a
        // hidden page; TearDown still runs.
        ASSERT_TRUE (page->isShowing());
    }

    void TearDown() override
    {
        // The modifier keys are a global that outlives the test: one that stops halfway through an
        // Alt drop would hand Alt on to the next test.
        juce::ModifierKeys::currentModifiers = {};
        // The driver was built on the processor, so it has to go before the base tears the
        // processor down; it also goes before the folder its browser shows.
        gui.reset();
        folder.deleteRecursively();
        ProcessorFixture::TearDown();
    }

    // Needs gui to exist. The pump lets the editor act on the new property before the caller looks
    // at the page.
    void showPage (int pageIndex)
    {
        processor->getAppState().setProperty (StateIds::guiActivePage, pageIndex, nullptr);
        gui->pump();
    }

    // Writes 4800 frames at 48 kHz, a tenth of a second, all at one value. With the default of 0.5
    // every frame is non-zero, so a played pad has something to show on its meter.
    juce::File sample (const juce::String& name, float level = 0.5f)
    {
        return writeTestWav (folder.getChildFile (name), { std::vector<float> (4800, level) }, 48000.0, 24);
    }

    PadController& pad (int index)   { return *processor->padsManager.getPad (index); }
    SeqPadRow& row (int index)       { return page->getPadsColumn().getRow (index); }

    // Returns the bare file name so that expectations need no temporary path, and an empty string
    // when the pad has no such layer.
    juce::String layerFile (int padIndex, int layer)
    {
        auto* l = pad (padIndex).getLayer (layer);
        return l != nullptr ? juce::File (l->getStateTree (false)[StateIds::SampleFileAbsolute].toString()).getFileName()
                            : juce::String();
    }

    // Keeps the layer order, so one comparison checks the number, the names and the order of the
    // layers. A pad without layers gives an empty array, which is what an expected {} matches.
    juce::StringArray layerFiles (int padIndex)
    {
        juce::StringArray names;
        for (int i = 0; i < pad (padIndex).getNumLayers(); ++i)
            names.add (layerFile (padIndex, i));
        return names;
    }

    bool idle()
    {
        return ! processor->padsManager.isAnyPadBusy();
    }

    // Loads and waits until every pad is done loading.
    void waitForLoads()
    {
        // Pumps before asking, since idle() would be true at once if a load had not begun yet.
        gui->pump (60);
        // A fatal assertion leaves this helper but not the test that called it, so after a timeout
        // the caller's own checks still run.
        ASSERT_TRUE (gui->pumpUntil ([&] { return idle(); }, 8000));
        gui->pump (40);
    }

    // Compares the layer count with the number of files given, so it is meant for a pad that holds
    // nothing yet; the tests call it once per pad.
    void loadLayers (int padIndex, juce::Array<juce::File> files)
    {
        processor->loadSaveManager.addLayersToPad (padIndex, files);
        waitForLoads();
        ASSERT_EQ (pad (padIndex).getNumLayers(), files.size());
    }

    // Pixels of the meter, as drawn, that differ from its empty background.
    int litMeterPixels (int rowIndex)
    {
        // Takes a snapshot, which paints the meter at that moment instead of waiting for a frame.
        // The comparison is exact, so a result of 0 requires a silent meter to be one flat fill of
        // its background colour.
        auto& meter = row (rowIndex).getMeter();
        const auto image = meter.createComponentSnapshot (meter.getLocalBounds(), false);
        const auto background = meter.findColour (tavi::LevelMeter::backgroundColourId);
        int lit = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getPixelARGB().getNativeARGB() != background.getPixelARGB().getNativeARGB())
                    ++lit;
        return lit;
    }

    // Runs the audio blocks itself, three after the first queued note and one after the second, so
    // the pad's meter has already been fed when the call returns.
    void playPad (int padIndex)
    {
        auto& sequencer = *processor->midiManager.getSequencer();
        sequencer.queueGuiNote (1, 127, padIndex);
        for (int i = 0; i < 3; ++i)
            runBlock (blockSize);
        sequencer.queueGuiNote (2, 0, padIndex);
        runBlock (blockSize);
    }

    // This picks an unused name; the directory is created in SetUp.
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("seqrows", "", false) };
    std::unique_ptr<GuiDriver> gui;
    SequencerPage* page = nullptr;
};
}

TEST_F (SeqPadRowTest, APlayingPadShowsALevelOnItsRowMeterASilentOneNone)
{
    loadLayers (2, { sample ("loud.wav") });
    loadLayers (3, { sample ("quiet.wav") });
    // The row has to read the very meter object of its pad, not one with equal values.
    ASSERT_EQ (row (2).getMeter().getSource(), &pad (2).getMeter());
    // A meter squeezed to nothing would have no pixels to light, and the zero counts below would
    // then prove nothing.
    ASSERT_GT (row (2).getMeter().getHeight(), 4);

    // Drawn right after the blocks: once no block has come for a few ticks, the engine takes
    // the host for bypassed and clears every meter (a slow machine gets there before a frame).
    playPad (2);
    EXPECT_GT (litMeterPixels (2), 0) << "the played pad's row shows its level";
    EXPECT_EQ (litMeterPixels (3), 0) << "a loaded pad that does not play shows none";
    EXPECT_EQ (litMeterPixels (4), 0) << "an empty pad shows none";

    // The page's frames count the played meter down, repainting it meanwhile.
    ASSERT_GT (pad (2).getMeter().getRepaintCounter(), 0);
    const int counter = pad (2).getMeter().getRepaintCounter();
    EXPECT_TRUE (gui->pumpUntil ([&] { return pad (2).getMeter().getRepaintCounter() < counter; }));
}

TEST_F (SeqPadRowTest, MetersArePolledOnlyWhileThePageShows)
{
    loadLayers (6, { sample ("hit.wav") });
    auto& source = pad (6).getMeter();
    EXPECT_TRUE (page->getPadsColumn().isPollingMeters());

    showPage (0);
    EXPECT_FALSE (page->isShowing());
    EXPECT_FALSE (page->getPadsColumn().isPollingMeters());
    // Played while the page is hidden: the counter rises through the audio blocks, without any
    // help from the page.
    playPad (6);
    const int counter = source.getRepaintCounter();
    ASSERT_GT (counter, 0);

    showPage (1);
    EXPECT_TRUE (page->getPadsColumn().isPollingMeters());
    // Read afresh after the switch, because the pump in showPage() may already have counted it
    // down. The wait below needs a value under this one.
    const int shownAt = source.getRepaintCounter();
    EXPECT_TRUE (gui->pumpUntil ([&] { return source.getRepaintCounter() < shownAt; }));
    // Played again and drawn at once (the meters are cleared a few ticks after the last block).
    playPad (6);
    EXPECT_GT (litMeterPixels (6), 0);
}

TEST_F (SeqPadRowTest, SamplesDroppedOnARowLoadOntoItsPad)
{
    const auto a = sample ("a.wav"), b = sample ("b.wav"), c = sample ("c.wav");
    const auto text = folder.getChildFile ("notes.txt");
    text.replaceWithText ("not a sample");
    // Pad 9 holds a sample from the start, so the non-audio cases can show that it survives.
    loadLayers (9, { sample ("kept.wav") });

    // row is where the files are dropped and padChecked is the pad whose layers are compared, so a
    // case can look at a neighbour of the row.
    struct Case { const char* name; int row; juce::StringArray files; bool alt, dropDefault;
                  int padChecked; juce::StringArray expected; };
    // The cases run in order on one processor. The one without files drops nothing and looks at
    // pad 12 after the Alt drop on row 11. The preference case lists c.wav before a.wav, which
    // shows that "first" means drop order, not name order.
    const Case cases[] = {
        { "one sample on row 5 loads pad 5", 5, { a.getFullPathName() }, false, false, 5, { "a.wav" } },
        { "several samples become layers of the row's pad", 7, { a.getFullPathName(), b.getFullPathName(), c.getFullPathName() },
          false, false, 7, { "a.wav", "b.wav", "c.wav" } },
        { "with Alt only the first one loads onto the pad", 11, { b.getFullPathName(), c.getFullPathName() }, true, false, 11, { "b.wav" } },
        { "... and nothing spills onto the next pad", 11, {}, false, false, 12, {} },
        { "the preference turns the rule around", 13, { c.getFullPathName(), a.getFullPathName() }, false, true, 13, { "c.wav" } },
        { "a non-audio file on an empty pad changes nothing", 14, { text.getFullPathName() }, false, false, 14, {} },
        { "a non-audio file on a loaded pad changes nothing", 9, { text.getFullPathName() }, false, false, 9, { "kept.wav" } },
        { "... nor in place of its sample", 9, { text.getFullPathName() }, true, false, 9, { "kept.wav" } },
    };
    for (const auto& t : cases)
    {
        SCOPED_TRACE (t.name);
        processor->getPrefTree().setProperty (StateIds::DragAndDropDefault, t.dropDefault, nullptr);
        if (! t.files.isEmpty())
        {
            // filesDropped() takes no modifier keys, so Alt has to be set in the global state
            // before the call.
            juce::ModifierKeys::currentModifiers = t.alt ? juce::ModifierKeys (juce::ModifierKeys::altModifier) : juce::ModifierKeys();
            auto& target = row (t.row);
            // Enter, move and drop follow the order in which a desktop drag calls its target.
            // Hovering is expected for the text file too; the refusal comes at the drop.
            target.fileDragEnter (t.files, 5, 5);
            target.fileDragMove (t.files, 5, 5);
            EXPECT_TRUE (target.isDragHovering());
            target.filesDropped (t.files, 5, 5);
            juce::ModifierKeys::currentModifiers = {};
            EXPECT_FALSE (target.isDragHovering());
            waitForLoads();
            // The row's pad becomes the active one even when the dropped file is not audio and
            // loads nothing.
            EXPECT_EQ ((int) processor->getAppState()[StateIds::guiActivePad], t.row);
        }
        EXPECT_EQ (layerFiles (t.padChecked), t.expected);
    }
}

TEST_F (SeqPadRowTest, ADropWhileAPadLoadsIsRefused)
{
    const auto a = sample ("a.wav");
    processor->loadSaveManager.addLayersToPad (20, juce::Array<juce::File> { sample ("slow.wav") });
    // The load is started without waiting, and this confirms that it is still under way; otherwise
    // the drops below would meet an idle engine.
    ASSERT_TRUE (processor->padsManager.isAnyPadBusy());

    row (4).filesDropped ({ a.getFullPathName() }, 5, 5);
    // filesDropped() returns nothing, so the same files go through loadDroppedFiles() as well,
    // whose result reports the refusal.
    EXPECT_FALSE (row (4).loadDroppedFiles ({ a.getFullPathName() }, false));
    waitForLoads();
    EXPECT_EQ (pad (20).getNumLayers(), 1);
    EXPECT_EQ (pad (4).getNumLayers(), 0) << "the drop made while pad 21 loaded was not kept for later";
    // SetUp made pad 0 active, and a refused drop must not move the selection to row 4.
    EXPECT_NE ((int) processor->getAppState()[StateIds::guiActivePad], 4);

    // The same call is accepted once nothing loads, so the refusal came from the busy pad and not
    // from the file or the row.
    EXPECT_TRUE (row (4).loadDroppedFiles ({ a.getFullPathName() }, false));
    waitForLoads();
    EXPECT_EQ (layerFiles (4), juce::StringArray ({ "a.wav" }));
}

TEST_F (SeqPadRowTest, BrowserFilesDraggedOntoARowLoadOntoItsPad)
{
    for (auto name : { "one.wav", "two.wav", "three.wav" })
        sample (name);
    auto* panel = gui->findByClass<BrowserComp>();
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (panel->isShowing());
    panel->getTabs().setCurrentTabIndex (1);
    auto& tab = *panel->getTabs().getBrowser (1);
    // The files were written after the browser had opened on the empty folder, so it has to scan
    // again. The scan runs in the background, hence the wait for both its end and the count of
    // three.
    tab.getFileBrowser().getContents().refresh (false);
    ASSERT_TRUE (gui->pumpUntil ([&] { return ! tab.getFileBrowser().getContents().isStillLoading()
                                              && tab.getFileBrowser().getContents().getNumFiles() == 3; }));
    gui->pump (40);
    auto* list = tab.getFileBrowser().getDisplayComponent();
    ASSERT_NE (list, nullptr);
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (list);
    ASSERT_NE (container, nullptr);

    // Drags the selected rows (grabbed at one of them) onto a pad row, in steps, as a hand does,
    // and lets go with the given keys held.
    const auto dragOnto = [&] (int grabbedRow, SeqPadRow& target, juce::ModifierKeys keysAtDrop)
    {
        const auto start = list->getRowPosition (grabbedRow, true).getCentre();
        // The driver takes positions relative to the list, so the label's centre is converted from
        // the row's coordinates to the list's. Step 10 of the loop then lands exactly on it.
        const auto end = list->getLocalPoint (&target, target.getNameLabel().getBounds().getCentre());
        gui->mouseDown (*list, start);
        for (int step = 1; step <= 10; ++step)
            gui->mouseDragTo (*list, start + (end - start) * step / 10);
        EXPECT_TRUE (container->isDragAndDropActive());
        EXPECT_TRUE (target.isDragHovering());
        // The keys are set globally as well as passed with the release, because a drop target is
        // not handed the mouse event.
        juce::ModifierKeys::currentModifiers = keysAtDrop;
        gui->mouseUp (*list, end, keysAtDrop);
        juce::ModifierKeys::currentModifiers = {};
        EXPECT_FALSE (target.isDragHovering());
        EXPECT_TRUE (gui->pumpUntil ([&] { return ! container->isDragAndDropActive(); }));   // the drag image fades out
    };

    list->selectRangeOfRows (0, 2);   // one, three, two (by name)
    gui->pump();
    // The drop position is worked out from the row's place on screen, so the row must be visible
    // for the drag to reach it.
    ASSERT_TRUE (row (5).isShowing());
    // Grabbed at the middle row, yet the layers must come in list order, starting with one.wav.
    dragOnto (1, row (5), {});
    waitForLoads();
    EXPECT_EQ (layerFiles (5), juce::StringArray ({ "one.wav", "three.wav", "two.wav" }));
    EXPECT_EQ ((int) processor->getAppState()[StateIds::guiActivePad], 5);
    EXPECT_EQ (pad (4).getNumLayers() + pad (6).getNumLayers(), 0);
    EXPECT_FALSE ((bool) processor->getAppState()[StateIds::dragingFromInternalBrowser]);

    // Alt: the first file onto the pad, whatever it held. (The drag left its three rows
    // selected: the range is chosen afresh.)
    list->deselectAllRows();
    // Rows 1 and 2 are three.wav and two.wav, so with Alt three.wav is the one expected on the
    // pad.
    list->selectRangeOfRows (1, 2);
    gui->pump();
    dragOnto (1, row (2), juce::ModifierKeys (juce::ModifierKeys::altModifier));
    waitForLoads();
    EXPECT_EQ (layerFiles (2), juce::StringArray ({ "three.wav" }));
    EXPECT_EQ (pad (3).getNumLayers(), 0);
}
