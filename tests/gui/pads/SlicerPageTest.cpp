// The slicer tab in the real editor: a loaded loop's slices auditioned by a click (the slicer's
// voice plays that slice, the audio comes out of the processor), Shift-click inserting a
// boundary, marker moves and merges, the "Sli" drag payload, the controls' enablement per mode
// and stretch, slices reaching pads in each fill way, busy loads told in the info line, the
// page menu and the beat-number field's arithmetic.
#include <gtest/gtest.h>

#include "gui/kit/InfoLabel.h"
#include "gui/pads/BeatNumber.h"
#include "gui/pads/BpmNumber.h"
#include "gui/pads/SlicerComp.h"
#include "gui/pads/SlicerEditorComp.h"
#include "slicer/SlicerTestSignals.h"
#include "support/GuiDriver.h"
#include "support/ProcessorFixture.h"

namespace
{
// Fixture for tests that drive the slicer tab as a user would: each test gets a real processor, an
// editor opened on the slicer tab and a private temp folder. A test loads a loop, sets known
// boundaries, sends mouse events at positions worked out from times, then reads the outcome from
// the slicer's sound, its voice or the rendered output. Most helpers go through sound(), so a loop
// has to be loaded before they are used.
class SlicerPageTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        // Has to come first, since the lines below already use the processor.
        ProcessorFixture::SetUp();
        auto& prefs = processor->getPrefTree();
        // Preferences and the active tab are fixed before the editor is built, so it opens in a
        // known state whatever the defaults are.
        prefs.setProperty (StateIds::SlicerThruMode, false, nullptr);
        prefs.setProperty (StateIds::SlicerAutoplay, false, nullptr);
        prefs.setProperty (StateIds::SlicerFillPadsWay, 0, nullptr);
        prefs.setProperty (StateIds::SlicerVolume, 1.0, nullptr);
        prefs.setProperty (StateIds::SlicerOutput, 0, nullptr);
        prefs.setProperty (StateIds::PlayheadVisibility, 2, nullptr);
        processor->getAppState().setProperty (StateIds::guiActiveBottomTab, 3, nullptr);
        // The Uuid gives every test its own folder, so runs side by side cannot collide and a test
        // that steps through the folder finds only the files it wrote.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("slicerpage-" + juce::Uuid().toString());
        folder.createDirectory();
        gui = std::make_unique<GuiDriver> (*processor);
        page = gui->findByClass<SlicerComp>();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use page and
        // editor without checking them.
        ASSERT_NE (page, nullptr);
        editor = &page->getSliceEditor();
    }

    void TearDown() override
    {
        // The editor was built on the processor, so it goes before the base class tears down; page
        // and editor dangle from here on.
        gui.reset();
        ProcessorFixture::TearDown();
        folder.deleteRecursively();
    }

    SlicerProcessor& slicer() { return processor->slicerProcessor; }
    // No job running or waiting to be handed over, and the page has taken the last result.
    bool idle() { return ! slicer().isBusy() && ! slicer().synth.blocked.load() && ! slicer().resultReady.load(); }
    // Dereferences without a check: valid only once a load has finished, which loadLoop waits for.
    SlicerSound& sound() { return *slicer().getSlicerSound(); }

    // A 2 s loop with a click on every half second; loaded through the page, then cut into five
    // slices at 0, 0.4, 0.8, 1.2, 1.6 and 2 s.
    void loadLoop (const juce::String& name = "loop.wav")
    {
        // 88200 samples are 2 s at 44.1 kHz, and a click every 22050 samples falls on each half
        // second.
        const int length = 88200;
        const auto audio = slicertest::makeClicks (1, length, { 0, 22050, 44100, 66150 });
        const auto file = writeTestWav (folder.getChildFile (name),
                                        { { audio.getReadPointer (0), audio.getReadPointer (0) + length } }, 44100.0, 24);
        ASSERT_TRUE (page->loadLoop (file));
        // loadLoop on the page only starts the work; the result is handed over while messages are
        // pumped, so the markers must not be set before the sound exists and the slicer is idle.
        ASSERT_TRUE (gui->pumpUntil ([&] { return slicer().getSlicerSound() != nullptr && idle(); }, 20000));
        setMarkers ({ 0.0, 0.4, 0.8, 1.2, 1.6, 2.0 });
    }

    // Puts the boundaries straight into the sound, so the editor has to be told to redraw. The
    // selection goes back to slice 0, which exists for any two or more markers, so an index from
    // an earlier case cannot point past the new list.
    void setMarkers (std::vector<double> markers)
    {
        sound().setMarkers (std::move (markers));
        sound().currentSlice = 0;
        editor->refresh();
        editor->updateMarkers();
    }

    // The point of a time on the waveform, in the slice editor's coordinates (y: a fraction of its height).
    juce::Point<int> pointAt (double seconds, float yFraction = 0.5f)
    {
        auto& overlay = editor->getMarkersOverlay();
        const auto visible = editor->getModel().getVisibleRange();
        // The visible range is read on each call, so the point stays right when the view changes.
        // With 0 to 2 s visible on an 800 px overlay, 1.0 s lands 400 px right of the overlay's
        // left edge.
        const double x = overlay.getX() + (seconds - visible.getStart()) * overlay.getWidth() / visible.getLength();
        return { juce::roundToInt (x), juce::roundToInt (yFraction * (float) editor->getHeight()) };
    }

    // The range the sound is set to play, in seconds: with the standard markers slice 2 reads 0.8
    // to 1.2.
    juce::Range<double> sampleRange() { return { sound().rangeStart.load(), sound().rangeEnd.load() }; }

    // Runs the processor for the given number of 512-sample blocks and returns the highest level
    // seen on channel 0; the other channels are not looked at.
    float renderPeak (int blocks)
    {
        float peak = 0.0f;
        for (int i = 0; i < blocks; ++i)
        {
            auto& out = runBlock (512);
            peak = juce::jmax (peak, out.getMagnitude (0, 0, 512));
        }
        return peak;
    }

    std::unique_ptr<GuiDriver> gui;
    SlicerComp* page = nullptr;
    SlicerEditorComp* editor = nullptr;
    juce::File folder;
};

TEST_F (SlicerPageTest, AClickPlaysTheSliceUnderThePointerLouderNearTheTop)
{
    loadLoop();
    // The block size matches the 512 samples renderPeak asks for, and the rate matches the loop's.
    prepare (44100.0, 512);
    EXPECT_TRUE (editor->getWaveformView().isVisible());
    // Five slices need six lines, as both outer ends count.
    EXPECT_EQ (editor->getMarkersOverlay().getNumMarkerLines(), 6);

    // 1.0 s lies between the boundaries at 0.8 and 1.2, hence slice 2; the height of 0.2 is near
    // the top, the loud end.
    gui->click (*editor, {}, pointAt (1.0, 0.2f));
    EXPECT_EQ (sound().currentSlice.load(), 2);
    EXPECT_NEAR (sampleRange().getStart(), 0.8, 1e-9);
    EXPECT_NEAR (sampleRange().getEnd(), 1.2, 1e-9);
    auto* voice = slicer().synth.getCurrentVoice();
    ASSERT_NE (voice, nullptr);
    EXPECT_TRUE (voice->isVoiceActive());
    // The slice starts 0.2 s before the click at 1.0 s: the processor's output carries it.
    const float top = renderPeak (30);
    // Thirty blocks are 15360 samples, about 0.35 s. The click in the audio comes 0.2 s or 8820
    // samples into the slice, so it falls in the 18th block, well inside what was rendered.
    EXPECT_GT (top, 0.05f);

    // Silences the first audition and renders two blocks past it, so the next peak belongs to the
    // second click alone.
    slicer().synth.stopAllVoicesNow();
    renderPeak (2);
    gui->click (*editor, {}, pointAt (1.0, 0.9f));   // same slice, near the bottom: quieter
    const float bottom = renderPeak (30);
    EXPECT_GT (bottom, 0.0f);
    // Compared with the first peak rather than a fixed level, so only the effect of the click's
    // height counts.
    EXPECT_LT (bottom, top * 0.5f);

    // A click outside every slice (the first boundary moved right) plays nothing.
    {
        // The marker list is written directly here, so the sound's lock is held while it changes.
        const juce::ScopedLock sl (sound().lock);
        sound().markers = { 0.4, 0.8, 2.0 };
    }
    // Three markers leave slices 0 and 1, so 1 is a valid selection.
    sound().currentSlice = 1;
    editor->selectCurrentSlice();
    slicer().synth.stopAllVoicesNow();
    renderPeak (2);
    gui->click (*editor, {}, pointAt (0.1));
    // 0.1 s is before the first boundary at 0.4, and the earlier voice is already stopped, so the
    // output must be exactly zero.
    EXPECT_EQ (renderPeak (10), 0.0f);
}

TEST_F (SlicerPageTest, ShiftClickInsertsABoundaryAndPlaysTheNewSlice)
{
    loadLoop();
    // selected is the index of the slice that begins at the new boundary; start and end are the
    // range it should play.
    struct Case { double clickAt; std::vector<double> markers; int selected; double start, end; };
    // A click at 1.0 splits 0.8 to 1.2: the new boundary gets index 3, so slice 3 is selected and
    // runs from 1.0 to 1.2.
    for (auto c : { Case { 1.0, { 0.0, 0.4, 0.8, 1.0, 1.2, 1.6, 2.0 }, 3, 1.0, 1.2 },
                    Case { 0.2, { 0.0, 0.2, 0.4, 0.8, 1.2, 1.6, 2.0 }, 1, 0.2, 0.4 } })
    {
        SCOPED_TRACE (c.clickAt);
        // Starts each case from the same six boundaries, as the previous one added a seventh.
        setMarkers ({ 0.0, 0.4, 0.8, 1.2, 1.6, 2.0 });
        gui->click (*editor, juce::ModifierKeys::shiftModifier, pointAt (c.clickAt));
        const auto markers = sound().getMarkers();
        // Fatal on purpose: the loop below indexes the expected list by the actual size.
        ASSERT_EQ (markers.size(), c.markers.size());
        for (size_t k = 0; k < markers.size(); ++k)
            EXPECT_NEAR (markers[k], c.markers[k], 0.01) << k;
        EXPECT_EQ (sound().currentSlice.load(), c.selected);
        // The click lands on a whole pixel, so the inserted time is only close to the one asked
        // for; hence the tolerance.
        EXPECT_NEAR (sampleRange().getStart(), c.start, 0.01);
        EXPECT_NEAR (sampleRange().getEnd(), c.end, 0.01);
        EXPECT_TRUE (slicer().synth.getCurrentVoice()->isVoiceActive());
        // Without this a voice left over from the first case would satisfy the active check in the
        // second.
        slicer().stopPlayback (false);
    }
}

TEST_F (SlicerPageTest, ShiftClickBeforeTheFirstBoundaryInsertsANewFirstOne)
{
    loadLoop();
    // The first slice's start marker dragged to 0.2 s moves the first boundary there.
    auto& marker = editor->getMarkersOverlay().getStartMarker();
    sound().currentSlice = 0;
    editor->selectCurrentSlice();
    // The marker is grabbed at its left edge, half way down, with the point converted to the
    // editor's coordinates.
    const auto from = editor->getLocalPoint (&marker, juce::Point<int> (0, marker.getHeight() / 2));
    // Moves by the pixel distance between the two times, which keeps the offset between the grab
    // point and the boundary.
    const auto target = from + juce::Point<int> (pointAt (0.2).x - pointAt (0.0).x, 0);
    gui->mouseDown (*editor, from);
    for (int step = 1; step <= 4; ++step)
        gui->mouseDragTo (*editor, from + (target - from) * step / 4);
    gui->mouseUp (*editor, target);
    gui->pump();
    // The rest only means something once the first boundary is at 0.2, since the click at 0.1 has
    // to fall to the left of all boundaries.
    ASSERT_NEAR (sound().getMarkerTime (0), 0.2, 0.01);

    gui->click (*editor, juce::ModifierKeys::shiftModifier, pointAt (0.1));
    const auto markers = sound().getMarkers();
    const std::vector<double> expected { 0.1, 0.2, 0.4, 0.8, 1.2, 1.6, 2.0 };
    ASSERT_EQ (markers.size(), expected.size());
    for (size_t k = 0; k < markers.size(); ++k)
        EXPECT_NEAR (markers[k], expected[k], 0.01) << k;
    // The new boundary is itself the first, so the selection is slice 0, now 0.1 to 0.2.
    EXPECT_EQ (sound().currentSlice.load(), 0);
    EXPECT_NEAR (sampleRange().getStart(), 0.1, 0.01);
    EXPECT_NEAR (sampleRange().getEnd(), 0.2, 0.01);
    EXPECT_TRUE (slicer().synth.getCurrentVoice()->isVoiceActive());
}

TEST_F (SlicerPageTest, MarkerDragsMoveAndMergeBoundaries)
{
    loadLoop();
    auto& overlay = editor->getMarkersOverlay();
    // slice is selected before the drag, startMarker picks which of its two markers is pulled, and
    // to is the time it is pulled to.
    struct Case { const char* what; int slice; bool startMarker; double to; std::vector<double> markers; int selected; };
    // A boundary dragged past its neighbour disappears and the neighbour stays where it was.
    // Pulling slice 2's start from 0.8 to 0.3 passes 0.4, so 0.8 goes and the merged slice 1 runs
    // from 0.4 to 1.2. Pulling its end from 1.2 to 1.7 passes 1.6, so 1.2 goes and slice 2 runs
    // from 0.8 to 1.6. Pulling the start past its own end removes 0.8 as well, which again selects
    // slice 1. The last end is held at the loop's 2.0 s.
    for (auto c : { Case { "start moves", 2, true, 0.7, { 0.0, 0.4, 0.7, 1.2, 1.6, 2.0 }, 2 },
                    Case { "end moves", 2, false, 1.3, { 0.0, 0.4, 0.8, 1.3, 1.6, 2.0 }, 2 },
                    Case { "start onto previous", 2, true, 0.3, { 0.0, 0.4, 1.2, 1.6, 2.0 }, 1 },
                    Case { "end onto next but one", 2, false, 1.7, { 0.0, 0.4, 0.8, 1.6, 2.0 }, 2 },
                    Case { "start onto own end", 2, true, 1.25, { 0.0, 0.4, 1.2, 1.6, 2.0 }, 1 },
                    Case { "last end beyond the loop", 4, false, 2.5, { 0.0, 0.4, 0.8, 1.2, 1.6, 2.0 }, 4 } })
    {
        SCOPED_TRACE (c.what);
        setMarkers ({ 0.0, 0.4, 0.8, 1.2, 1.6, 2.0 });
        sound().currentSlice = c.slice;
        // Moves the two markers to the chosen slice, so it has to run before their positions are
        // read.
        editor->selectCurrentSlice();
        auto& marker = c.startMarker ? overlay.getStartMarker() : overlay.getEndMarker();
        // The last pixel column is width - 1; width itself would lie outside the end marker.
        const auto grab = juce::Point<int> (c.startMarker ? 0 : marker.getWidth() - 1, marker.getHeight() / 2);
        const auto target = editor->getLocalPoint (&marker, grab) + juce::Point<int> (pointAt (c.to).x - pointAt (c.startMarker ? sampleRange().getStart()
                                                                                                                             : sampleRange().getEnd()).x, 0);
        // Positions in the editor's coordinates: the marker itself moves under the pointer.
        const auto from = editor->getLocalPoint (&marker, grab);
        gui->mouseDown (*editor, from);
        // Four steps, multiplied before dividing so that integer rounding cannot stop the last one
        // short of the target.
        for (int step = 1; step <= 4; ++step)
            gui->mouseDragTo (*editor, from + (target - from) * step / 4);
        gui->mouseUp (*editor, target);
        gui->pump();
        const auto markers = sound().getMarkers();
        ASSERT_EQ (markers.size(), c.markers.size());
        for (size_t k = 0; k < markers.size(); ++k)
            EXPECT_NEAR (markers[k], c.markers[k], 0.01) << k;
        EXPECT_EQ (sound().currentSlice.load(), c.selected);
        const double start = sound().getMarkerTime (c.selected), end = sound().getMarkerTime (c.selected + 1);
        EXPECT_GT (end, start);   // no zero-length slice
        for (size_t k = 1; k < markers.size(); ++k)
            EXPECT_GT (markers[k], markers[k - 1]);
    }
}

TEST_F (SlicerPageTest, SliceDragCarriesOneSliceOrAllFromTheSelectedOne)
{
    loadLoop();
    sound().currentSlice = 2;
    // The return value is the number of slices put in the payload: false takes the selected slice
    // alone, true every slice from it to the last.
    ASSERT_EQ (editor->fillDragSlices (false), 1);
    EXPECT_EQ (editor->getDragComp().slices[0].sliceIndex, 2);
    // Payload positions are sample numbers: 0.8 s becomes 35280.
    EXPECT_EQ (editor->getDragComp().slices[0].sliceStart, (int) (0.8 * 44100.0));

    ASSERT_EQ (editor->fillDragSlices (true), 3);   // Ctrl from slice 2 of 5: slices 2, 3, 4
    EXPECT_EQ (editor->getDragComp().slices[2].sliceIndex, 4);
    EXPECT_EQ (editor->getDragComp().slices[2].sliceEnd, 88200);

    // A real drag from the waveform: 4 px starts nothing, 5 px starts one (with the image).
    gui->mouseDown (*editor, pointAt (1.0));
    gui->mouseDragTo (*editor, pointAt (1.0) + juce::Point<int> (4, 0));
    EXPECT_FALSE ((bool) processor->getAppState().getProperty (StateIds::isDragAlreadyStarted));
    // The distance counts from the mouse-down point in either direction. Ctrl is pressed only for
    // this move, and still yields slices 2, 3 and 4, so it is read when the drag starts.
    gui->mouseDragTo (*editor, pointAt (1.0) + juce::Point<int> (0, 5), juce::ModifierKeys::ctrlModifier);
    EXPECT_TRUE ((bool) processor->getAppState().getProperty (StateIds::isDragAlreadyStarted));
    EXPECT_EQ (editor->getDragComp().slices.size(), 3u);
    gui->mouseUp (*editor, pointAt (1.0) + juce::Point<int> (0, 5));
    gui->pump();

    // After "Remove all slices" one slice is left; a selection beyond it drags nothing.
    page->handlePageMenuChoice (SlicerComp::removeAllSlicesItem);
    // The two markers left are the ends of the single remaining slice, index 0.
    EXPECT_EQ (sound().getNumMarkers(), 2);
    sound().currentSlice = 2;
    EXPECT_EQ (editor->fillDragSlices (true), 0);
    sound().currentSlice = 0;
    EXPECT_EQ (editor->fillDragSlices (true), 1);
}

TEST_F (SlicerPageTest, ControlsFollowModeAndStretch)
{
    // Controls are looked up by the function name they show in the info line, so changing those
    // texts breaks the lookups.
    auto* threshold = gui->findByInfoFunc ("Detection Threshold");
    auto* tempo = gui->findByInfoFunc ("Slicing at BPM");
    auto* ratio = gui->findByInfoFunc ("Stretch Ratio");
    auto* attack = gui->findByInfoFunc ("Attack (All Slices)");
    auto* stretch = dynamic_cast<juce::Button*> (gui->findByInfoFunc ("Stretching"));
    auto* play = gui->findByInfoFunc ("Play all Slices");
    ASSERT_TRUE (threshold && tempo && ratio && attack && stretch && play);

    // Nothing loaded: the logo covers the editor; attack, decay and stretching are disabled.
    EXPECT_FALSE (attack->isEnabled());
    EXPECT_FALSE (stretch->isEnabled());
    EXPECT_FALSE (play->isVisible());
    EXPECT_EQ (page->buildPageMenu().getNumItems(), 4);

    loadLoop();
    struct Case { int mode, sync; bool stretchOn; bool thresholdShown, tempoShown, tempoEnabled, ratioEnabled; };
    // In these rows the mode alone decides whether the threshold or the tempo shows, sync alone
    // whether the tempo is enabled, and stretching alone whether the ratio is.
    for (auto c : { Case { 0, 0, false, true, false, true, false },
                    Case { 1, 0, false, false, true, true, false },
                    Case { 1, 1, false, false, true, false, false },
                    Case { 1, 2, true, false, true, false, true },
                    Case { 0, 0, true, true, false, true, true } })
    {
        SCOPED_TRACE (juce::String (c.mode) + " " + juce::String (c.sync) + " " + juce::String ((int) c.stretchOn));
        slicer().sliceTree.setProperty (StateIds::SlicerMode, c.mode, nullptr);
        slicer().sliceTree.setProperty (StateIds::SlicerBpmSync, c.sync, nullptr);
        // The toggle keeps its state between cases, so it is clicked only when it differs: once,
        // for the fourth row.
        if (stretch->getToggleState() != c.stretchOn)
            gui->click (*stretch);
        // Pumps before waiting, because idle() could still be true from before the property
        // changes had been acted on.
        gui->pump (50);
        ASSERT_TRUE (gui->pumpUntil ([&] { return idle(); }, 20000));
        EXPECT_EQ (threshold->isVisible(), c.thresholdShown);
        EXPECT_EQ (tempo->isVisible(), c.tempoShown);
        EXPECT_EQ (tempo->isEnabled(), c.tempoEnabled);
        EXPECT_EQ (ratio->isEnabled(), c.ratioEnabled);
        EXPECT_TRUE (attack->isEnabled());
        EXPECT_TRUE (play->isVisible());
    }
}

TEST_F (SlicerPageTest, SlicesReachThePadsInEachFillWay)
{
    loadLoop();
    auto& pads = processor->padsManager;
    auto* toPads = dynamic_cast<juce::Button*> (gui->findByInfoFunc ("Slices to Pads"));
    ASSERT_NE (toPads, nullptr);

    // Every pad starts empty; each case lays the five slices out and the pads hold them.
    struct Case { int way; int activePad; std::vector<int> selected; std::vector<int> padsWithLayers; int layersOnActive; };
    // Pads are not emptied between cases, so the cases use separate pads. From pad 60 only four of
    // the five slices fit, two selected pads take two slices, and the layer way stacks all five on
    // pad 10. In the first case the active pad 30 has to stay empty.
    for (auto c : { Case { 2, 30, {}, { 0, 1, 2, 3, 4 }, 0 },              // to the empty pads, from the first
                    Case { 0, 60, {}, { 60, 61, 62, 63 }, 1 },             // from the active pad: at most 64 - 60
                    Case { 1, 20, { 20, 22 }, { 20, 22 }, 1 },             // to the selected pads only
                    Case { 3, 10, {}, { 10 }, 5 } })                       // as layers of the active pad
    {
        SCOPED_TRACE (c.way);
        processor->getPrefTree().setProperty (StateIds::SlicerFillPadsWay, c.way, nullptr);
        processor->getAppState().setProperty (StateIds::guiActivePad, c.activePad, nullptr);
        // Drops the pads selected by the previous case.
        pads.PadSelection.clear();
        for (int pad : c.selected)
            pads.PadSelection.setBit (pad);
        gui->click (*toPads);
        // The pads fill some time after the click. In the first case the active pad's count of 0
        // holds from the start, so it is the check on the last listed pad that really waits.
        ASSERT_TRUE (gui->pumpUntil ([&] { return pads.getPad (c.activePad)->getNumLayers() == c.layersOnActive
                                                  && pads.getPad (c.padsWithLayers.back())->getNumLayers() > 0; }, 10000));
        for (int pad : c.padsWithLayers)
            EXPECT_GT (pads.getPad (pad)->getNumLayers(), 0) << pad;
        EXPECT_EQ (pads.getPad (c.activePad)->getNumLayers(), c.layersOnActive);
    }
    // Pad 21 sits between the selected pads 20 and 22, and pad 5 comes right after the five filled
    // from pad 0; neither may have received a slice.
    EXPECT_TRUE (pads.getPad (21)->isEmpty());
    EXPECT_TRUE (pads.getPad (5)->isEmpty());
}

TEST_F (SlicerPageTest, ALoadRefusedWhileBusySaysSo)
{
    loadLoop();
    InfoLabel* info = gui->findByClass<InfoLabel>();
    ASSERT_NE (info, nullptr);
    // Nothing is pumped between here and the load, so the page gets no chance to take the
    // pretended result.
    slicer().resultReady = true;    // a result the page has not taken yet: the engine refuses loads
    EXPECT_FALSE (page->loadLoop (folder.getChildFile ("loop.wav")));
    EXPECT_EQ (info->getFunctionText(), "Slicer is busy, loop not loaded");
}

TEST_F (SlicerPageTest, ShowFileGoesThroughTheLauncher)
{
    loadLoop();
    page->handlePageMenuChoice (SlicerComp::showFileItem);
    ASSERT_EQ (gui->launchedPrograms().size(), 1u);
    // The argument is the folder that holds the loop, not the loop file; the launch is recorded by
    // the driver.
    EXPECT_EQ (gui->launchedPrograms()[0], (juce::StringArray { "xdg-open", folder.getFullPathName() }));
}

TEST_F (SlicerPageTest, BeatNumberRoundsAndParses)
{
    struct RoundCase { double shown; double left, right; };
    // The second argument is the zone: 1 goes down, 3 goes up. A value within 0.005 of a whole
    // number counts as that number, so 3.995 steps to 5 and not just to 4; 4.5 goes to the whole
    // number on either side.
    for (auto c : { RoundCase { 4.0, 3.0, 5.0 }, RoundCase { 4.005, 3.0, 5.0 }, RoundCase { 3.995, 3.0, 5.0 },
                    RoundCase { 4.5, 4.0, 5.0 } })
    {
        SCOPED_TRACE (c.shown);
        EXPECT_EQ (BeatNumber::roundedBeats (c.shown, 1), c.left);
        EXPECT_EQ (BeatNumber::roundedBeats (c.shown, 3), c.right);
    }

    struct ParseCase { const char* text; std::optional<double> beats; };
    // Surrounding spaces are accepted; text that is no number, empty text, zero and negative
    // values give no result.
    for (auto c : { ParseCase { "8", 8.0 }, ParseCase { " 2.5 ", 2.5 }, ParseCase { "abc", std::nullopt },
                    ParseCase { "", std::nullopt }, ParseCase { "-3", std::nullopt }, ParseCase { "0", std::nullopt } })
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (BeatNumber::parseBeats (c.text), c.beats);
    }

    InfoLabel info (*processor, processor->getAppState());
    // A field of its own, outside the page, so its size can be fixed and no loop is needed.
    BeatNumber field (*processor, info);
    field.setBounds (0, 0, 100, 20);
    // At 100 px wide, 0 to 19 is zone 1, 20 to 79 zone 2 and 80 to 99 zone 3; the values test both
    // sides of each border.
    for (auto [x, zone] : { std::pair { 0, 1 }, { 19, 1 }, { 20, 2 }, { 79, 2 }, { 80, 3 }, { 99, 3 } })
        EXPECT_EQ (field.zoneAt ({ x, 10 }), zone) << x;
    field.value = 4.0;
    // Lets the message loop run before the text is read.
    gui->pump();
    EXPECT_EQ (field.getText(), "4.00");
}
} // namespace

namespace
{
TEST_F (SlicerPageTest, TheTempoFieldTypesInTheSkinsMainColour)
{
    loadLoop();
    auto* stretch = dynamic_cast<juce::Button*> (gui->findByInfoFunc ("Stretching"));
    auto* tempo = gui->findByClass<BpmNumber>();
    ASSERT_TRUE (stretch != nullptr && tempo != nullptr);
    // Turns stretching on; the field must be both showing and enabled before it can be clicked.
    gui->click (*stretch);
    gui->pump (50);
    ASSERT_TRUE (tempo->isShowing() && tempo->isEnabled());
    const auto mainColour = processor->skinManager.getCurrentSkin().mainColor;
    // If the skin used one colour for both, the check below could not tell which of them the
    // editor took.
    ASSERT_NE (mainColour, processor->skinManager.getCurrentSkin().mainText);

    gui->click (*tempo, {}, tempo->getLocalBounds().getCentre());
    // A label has a text editor only while it is being edited, so null means the click did not
    // open it.
    auto* typing = tempo->getLabel().getCurrentTextEditor();
    ASSERT_NE (typing, nullptr) << "a click opens the field's editor";
    EXPECT_EQ (typing->findColour (juce::TextEditor::textColourId).toString(), mainColour.toString());
    // Closes the editor and discards its contents, so no tempo is entered.
    tempo->getLabel().hideEditor (true);
}

TEST_F (SlicerPageTest, LearnedNextLoopActsOnlyWhileTheTabShows)
{
    loadLoop ("a.wav");
    loadLoop ("b.wav");      // the folder holds a.wav and b.wav; b.wav is loaded
    // Asks for the sound on every call, since a load may replace it.
    auto loopName = [&] { return sound().getLoop().fileName; };
    ASSERT_EQ (loopName(), "b.wav");

    auto& appState = processor->getAppState();
    appState.setProperty (StateIds::guiActiveBottomTab, 0, nullptr);
    // Notifies the listeners without changing the value, so the property works as a command.
    appState.sendPropertyChangeMessage (StateIds::LoadNextSample);
    // Nothing is expected to happen, so there is no condition to wait for; a fixed pump gives a
    // wrong load time to show up.
    gui->pump (100);
    EXPECT_EQ (loopName(), "b.wav");

    appState.setProperty (StateIds::guiActiveBottomTab, 3, nullptr);
    appState.sendPropertyChangeMessage (StateIds::LoadNextSample);
    // With two files, the one after b.wav wraps round to a.wav. The null check stands first
    // because loopName() dereferences the sound.
    ASSERT_TRUE (gui->pumpUntil ([&] { return slicer().getSlicerSound() != nullptr && loopName() == "a.wav" && idle(); }, 20000));
}
} // namespace
