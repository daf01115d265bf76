#include "support/ProcessorFixture.h"
#include "support/RealtimeGuard.h"
#include "SlicerTestSignals.h"

namespace
{
    struct RecordingPads final : SlicePadTarget
    {
        // Acts like a pad grid with nothing selected: the first query selects the active pad and
        // remembers it, so the count returned is 1 and a test can see which pad was picked.
        int countSelectedPadsSelectingActive (int activePad) override
        {
            if (selected == 0)
            {
                selected = 1;
                selectedActive = activePad;
            }
            return selected;
        }
        int countEmptyPads() override { return emptyPads; }
        void slicesToPads (const std::vector<SliceInfo>& slices, int fillWay) override
        {
            received = slices;
            way = fillWay;
        }

        int selected = 0, selectedActive = -1, emptyPads = 64, way = -1;
        std::vector<SliceInfo> received;
    };

    std::vector<float> toVector (const juce::AudioBuffer<float>& buffer, int channel)
    {
        // Two float pointers in braces choose the vector's iterator constructor, so the whole
        // channel is copied and not a list of two values.
        return { buffer.getReadPointer (channel), buffer.getReadPointer (channel) + buffer.getNumSamples() };
    }
}

class SlicerProcessorTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        // The base comes first because the processor used on the next lines belongs to it. The two
        // preferences get known values that single tests then override, and the unique folder name
        // keeps parallel runs apart.
        ProcessorFixture::SetUp();
        processor->getPrefTree().setProperty (StateIds::SlicerThruMode, false, nullptr);
        processor->getPrefTree().setProperty (StateIds::SlicerFillPadsWay, 0, nullptr);
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("slicer-" + juce::Uuid().toString());
        folder.createDirectory();
    }

    void TearDown() override
    {
        // The folder goes last, so the files are still there for whatever the fixture does while
        // shutting down.
        ProcessorFixture::TearDown();
        folder.deleteRecursively();
    }

    SlicerProcessor& slicer() { return processor->slicerProcessor; }

    // A 2 s loop at 120 BPM: a click on every beat.
    juce::File writeLoop (const juce::String& name = "loop.wav", double seconds = 2.0)
    {
        const int length = (int) std::lround (seconds * 44100.0);
        std::vector<int> clicks;
        // The strict comparison leaves out a beat on the loop's end: 2 s is 88200 samples with
        // clicks at 0, 22050, 44100 and 66150, and 5 s gives ten clicks.
        for (int beat = 0; beat * 22050 < length; ++beat)
            clicks.push_back (beat * 22050);

        const auto audio = slicertest::makeClicks (2, length, clicks);
        return writeTestWav (folder.getChildFile (name), { toVector (audio, 0), toVector (audio, 1) }, 44100.0, 24);
    }

    // Needs both conditions, since a result may be ready while another job is still queued.
    // Returns false on a timeout and leaves the flag as it is. Clearing the flag on success
    // matters: left set, it would end the next wait at once and make the slicer ignore the next
    // load.
    bool waitForResult (int timeoutMs = 20000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! slicer().resultReady || slicer().isBusy())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            pumpMessages (5);
        }

        slicer().resultReady = false;   // as the page does
        return true;
    }

    bool loadLoop (const juce::File& file)
    {
        slicer().loadFile (file.getFullPathName(), false);
        return waitForResult();
    }

    std::vector<double> markers() { return slicer().getSlicerSound()->getMarkers(); }

    void setParameter (const char* id, float plainValue)
    {
        auto* parameter = slicer().parameters.getParameter (id);
        // Parameters are set by their normalised 0..1 position, so the plain value is converted
        // through the parameter's own range. The id has to exist, because an unknown one gives a
        // null pointer here.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    juce::File folder;
};

TEST_F (SlicerProcessorTest, LoadsALoopCutsItAtItsClicksAndFindsItsTempo)
{
    ASSERT_TRUE (loadLoop (writeLoop()));
    ASSERT_NE (slicer().getSlicerSound(), nullptr);

    EXPECT_DOUBLE_EQ ((double) slicer().loopBpmValue.getValue(), 120.0);
    EXPECT_DOUBLE_EQ (slicer().totalRange.getEnd(), 2.0);
    EXPECT_EQ (slicer().sliceTree.getProperty (StateIds::SampleFile).toString(), "loop.wav");

    const auto found = markers();
    // Five markers for four clicks: the click on frame 0 shares the starting marker, and the
    // length closes the list.
    ASSERT_EQ (found.size(), 5u);
    EXPECT_EQ (found.front(), 0.0);
    for (int beat = 1; beat < 4; ++beat)
        EXPECT_NEAR (found[(size_t) beat], beat * 0.5, 160.0 / 44100.0) << "beat " << beat;
    EXPECT_DOUBLE_EQ (found.back(), 2.0);
}

TEST_F (SlicerProcessorTest, TempoGridGivesBeatMarkers)
{
    ASSERT_TRUE (loadLoop (writeLoop()));
    // Changing the mode in the tree starts a new analysis by itself, so the test only has to wait
    // for another result.
    slicer().sliceTree.setProperty (StateIds::SlicerMode, 1, nullptr);
    ASSERT_TRUE (waitForResult());

    const auto found = markers();
    const std::vector<double> expected { 0.0, 0.5, 1.0, 1.5, 2.0 };
    ASSERT_EQ (found.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (found[i], expected[i], 1e-6);
}

TEST_F (SlicerProcessorTest, StretchingScalesLengthTempoAndRanges)
{
    ASSERT_TRUE (loadLoop (writeLoop()));
    // Set before stretching to show that the visible range is scaled with the audio: 0.5 * 1.25 =
    // 0.625 and 1.0 * 1.25 = 1.25.
    slicer().viewRange = { 0.5, 1.0 };

    setParameter (SlicerProcessor::stretchIsOnId, 1.0f);
    setParameter (SlicerProcessor::stretchRatioId, 1.25f);
    ASSERT_TRUE (waitForResult());

    auto& loop = slicer().getSlicerSound()->getLoop();
    EXPECT_EQ (loop.processedAudio->getNumSamples(), (int) (88200 * 1.25 + 0.5));
    EXPECT_NEAR (slicer().totalRange.getEnd(), 2.5, 1.0 / 44100.0);
    // The same beats spread over a longer time: 120 / 1.25 = 96.
    EXPECT_DOUBLE_EQ ((double) slicer().loopBpmValue.getValue(), 96.0);
    EXPECT_NEAR (slicer().viewRange.getStart(), 0.625, 1e-3);
    EXPECT_NEAR (slicer().viewRange.getEnd(), 1.25, 1e-3);
    EXPECT_NEAR ((double) slicer().sliceTree.getProperty (StateIds::SampleEndMarker), 2.5, 1e-3);

    // Markers stay in seconds of the unstretched loop; slices are frames of it.
    std::vector<SliceInfo> slices;
    slicer().buildSliceInfos (4, slices, false);
    ASSERT_EQ (slices.size(), 4u);
    // The second beat is at 0.5 * 44100 = 22050 in the unstretched loop. In the stretched audio it
    // would be near 27563, far outside the tolerance.
    EXPECT_NEAR (slices[1].sliceStart, 22050, 160);
    EXPECT_TRUE (slices[1].stretchOn);
    EXPECT_FLOAT_EQ (slices[1].stretchRatio, 1.25f);
    EXPECT_EQ (slices[1].sliceIndex, 1);
    EXPECT_EQ (slices[1].kind, SliceInfo::kindSlice);
    EXPECT_NE (slices[1].sliceMarkers, nullptr);

    // Thru mode: every slice runs to the end of the unstretched audio.
    processor->getPrefTree().setProperty (StateIds::SlicerThruMode, true, nullptr);
    slices.clear();
    slicer().buildSliceInfos (4, slices, false);
    ASSERT_EQ (slices.size(), 4u);

    for (const auto& slice : slices)
    {
        // The end is the index of the last frame, so 88200 frames give 88199. In this mode a slice
        // carries neither an index nor the marker list.
        EXPECT_EQ (slice.sliceEnd, 88199);
        EXPECT_EQ (slice.sliceIndex, -1);
        EXPECT_EQ (slice.sliceMarkers, nullptr);
    }
}

TEST_F (SlicerProcessorTest, StretchToTempoFollowsTheHostOnlyWhenKnown)
{
    ASSERT_TRUE (loadLoop (writeLoop()));
    auto& appState = processor->getAppState();
    auto* ratio = slicer().parameters.getRawParameterValue (SlicerProcessor::stretchRatioId);

    appState.setProperty (StateIds::stateHostBpm, 0.0, nullptr);
    // A tempo of 0 asks for the host's. That is 0 as well here, so the ratio keeps its 1.0. With
    // 96 BPM below it becomes 120 / 96 = 1.25.
    slicer().setStretchToBpm (0.0);
    EXPECT_FLOAT_EQ (ratio->load(), 1.0f);

    // Resynchronised to a new host tempo while stretching is off: the ratio follows, no job runs.
    appState.setProperty (StateIds::stateHostBpm, 96.0, nullptr);
    slicer().setStretchToBpm (0.0);
    EXPECT_NEAR (ratio->load(), 1.25f, 1e-3);
    EXPECT_FALSE (slicer().isBusy());
    EXPECT_FALSE (slicer().buffers.isStretchedValid());

    // 120 / 10 = 12 lies above the largest ratio, 4, which later shows as a tempo of 120 / 4 = 30.
    slicer().setStretchToBpm (10.0);   // limited to 4
    EXPECT_NEAR (ratio->load(), 4.0f, 1e-3);
    // Unlike following the host, an explicit tempo does lead to a result. It has to be taken here,
    // or it would satisfy the wait after stretching is switched on.
    ASSERT_TRUE (waitForResult());

    // Switched on, the loop is stretched with the ratio set meanwhile.
    setParameter (SlicerProcessor::stretchIsOnId, 1.0f);
    ASSERT_TRUE (waitForResult());
    EXPECT_DOUBLE_EQ ((double) slicer().loopBpmValue.getValue(), 30.0);
}

TEST_F (SlicerProcessorTest, PlaysOnItsBusWithoutAllocating)
{
    ASSERT_TRUE (loadLoop (writeLoop()));
    slicer().playWholeSample();

    juce::AudioBuffer<float> bus (2, blockSize);
    float peak = 0.0f;
    long allocations = 0;

    for (int block = 0; block < 40; ++block)
    {
        bus.clear();
        {
            // The guard covers just the audio callback. The count is read while the guard exists
            // and judged after the loop, which keeps the test's own work out of the measurement.
            RealtimeGuard guard;
            slicer().processBlock (bus, midi);
            allocations += guard.allocations();
        }
        peak = juce::jmax (peak, bus.getMagnitude (0, 0, blockSize));
    }

    EXPECT_GT (peak, 0.3f);
    EXPECT_EQ (allocations, 0);

    // A bus without exactly two channels is left alone.
    juce::AudioBuffer<float> mono (1, blockSize);
    mono.clear();
    slicer().processBlock (mono, midi);
    EXPECT_EQ (mono.getMagnitude (0, blockSize), 0.0f);
}

TEST_F (SlicerProcessorTest, SuspendedItFadesOnceThenStaysSilent)
{
    ASSERT_TRUE (loadLoop (writeLoop()));
    processor->getPrefTree().setProperty (StateIds::SlicerVolume, 1.0, nullptr);

    {
        auto* sound = slicer().getSlicerSound();   // the synthesiser's lock is never taken inside the sound's
        const juce::ScopedLock sl (sound->lock);
        auto& audio = *sound->getLoop().audio;
        // Constant audio takes the playback position out of the result, so a change in the
        // output's level comes from the gain alone.
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (audio.getWritePointer (ch), 0.5f, audio.getNumSamples());
    }

    slicer().playWholeSample();
    juce::AudioBuffer<float> bus (2, blockSize);
    bus.clear();
    slicer().processBlock (bus, midi);
    // The level is the audio times the velocity at a volume of 1: 0.5 * 0.6 = 0.3.
    ASSERT_NEAR (bus.getSample (0, blockSize - 1), 0.3f, 1e-3);   // velocity 0.6

    slicer().suspendSlicer (true);
    bus.clear();
    slicer().processBlock (bus, midi);
    EXPECT_NEAR (bus.getSample (0, 0), 0.3f, 1e-3);
    // The fade lasts one block: it starts at 0.3, is at half of that in the middle and close to
    // nothing at the end. The blocks after it must be exactly silent.
    EXPECT_NEAR (bus.getSample (1, blockSize / 2), 0.15f, 1e-2);
    EXPECT_LT (bus.getSample (0, blockSize - 1), 0.01f);

    for (int block = 0; block < 3; ++block)
    {
        bus.clear();
        slicer().processBlock (bus, midi);
        EXPECT_EQ (bus.getMagnitude (0, blockSize), 0.0f);
    }

    slicer().suspendSlicer (false);
    bus.clear();
    slicer().processBlock (bus, midi);
    // Back at full level from the first sample, so resuming has no fade of its own and the voice
    // was still alive.
    EXPECT_NEAR (bus.getSample (0, 0), 0.3f, 1e-3);
}

TEST_F (SlicerProcessorTest, SlicesGoToPadsByTheFillWay)
{
    RecordingPads pads;
    slicer().setPadTarget (&pads);
    ASSERT_TRUE (loadLoop (writeLoop ("long.wav", 5.0)));   // 10 beats: 10 slices
    // Asserted because the expected counts below are worked out from exactly ten slices.
    ASSERT_EQ (slicer().getSlicerSound()->getNumSlices(), 10);

    auto& appState = processor->getAppState();
    auto& prefs = processor->getPrefTree();

    struct FillCase { int way, activePad, emptyPads; size_t expected; };

    // Way 0 fills from the active pad to the last of 64: from pad 60 there is room for 64 - 60 =
    // 4, from pad 0 for all ten. Way 1 sends as many as there are selected pads, here one, and way
    // 2 as many as there are empty pads, here three. Way 3 sends all ten.
    for (const auto& c : { FillCase { 0, 60, 64, 4 }, FillCase { 0, 0, 64, 10 }, FillCase { 1, 7, 64, 1 },
                           FillCase { 2, 0, 3, 3 }, FillCase { 3, 5, 64, 10 } })
    {
        SCOPED_TRACE (juce::String (c.way) + " from pad " + juce::String (c.activePad));
        // Assigning a new value resets the record but keeps the object's address, so the pointer
        // given to the slicer stays valid.
        pads = RecordingPads();
        pads.emptyPads = c.emptyPads;
        prefs.setProperty (StateIds::SlicerFillPadsWay, c.way, nullptr);
        appState.setProperty (StateIds::guiActivePad, c.activePad, nullptr);
        slicer().slicesToPads();

        EXPECT_EQ (pads.way, c.way);
        EXPECT_EQ (pads.received.size(), c.expected);
        if (c.way == 1)
        {
            EXPECT_EQ (pads.selectedActive, c.activePad);
        }
    }

    // The pads are a local object and the slicer outlives them, so its pointer has to be cleared
    // before the test returns.
    slicer().setPadTarget (nullptr);
}

TEST_F (SlicerProcessorTest, RefusesAndReportsWhatItCannotLoad)
{
    ASSERT_TRUE (loadLoop (writeLoop()));

    const auto junk = folder.getChildFile ("junk.wav");
    junk.replaceWithText ("not audio at all");
    slicer().loadFile (junk.getFullPathName(), false);
    // A refused load gives no result to wait for, so messages are pumped for a fixed time that
    // lets the alert arrive.
    pumpMessages (300);

    EXPECT_EQ (processor->getAppState().getProperty ("guiAlertPopupText").toString(), "Unsupported audio!");
    ASSERT_NE (slicer().getSlicerSound(), nullptr);
    EXPECT_EQ (slicer().sliceTree.getProperty (StateIds::SampleFile).toString(), "loop.wav");
    EXPECT_FALSE (slicer().isBusy());

    // While the page has not taken a result, a new load is ignored.
    slicer().resultReady = true;
    slicer().loadFile (writeLoop ("other.wav").getFullPathName(), false);
    // waitForResult would return at once with the flag already set, hence the fixed time again
    // before checking that the old loop is still there.
    pumpMessages (300);
    EXPECT_EQ (slicer().sliceTree.getProperty (StateIds::SampleFile).toString(), "loop.wav");
    slicer().resultReady = false;
}

TEST_F (SlicerProcessorTest, ClearingLeavesASilentEmptySlicer)
{
    ASSERT_TRUE (loadLoop (writeLoop()));
    // Started first, so that clearing has to deal with a sounding loop and the silence below means
    // something.
    slicer().playWholeSample();
    slicer().clearSlicer();

    EXPECT_EQ (slicer().getSlicerSound(), nullptr);
    EXPECT_EQ (slicer().waveform.getNumChannels(), 0);

    juce::AudioBuffer<float> bus (2, blockSize);
    bus.clear();
    slicer().processBlock (bus, midi);
    EXPECT_EQ (bus.getMagnitude (0, blockSize), 0.0f);

    // A loop loads again afterwards.
    ASSERT_TRUE (loadLoop (writeLoop ("again.wav")));
    EXPECT_NE (slicer().getSlicerSound(), nullptr);
}

TEST_F (SlicerProcessorTest, MarkerEditsKeepTheEnds)
{
    ASSERT_TRUE (loadLoop (writeLoop()));
    auto* sound = slicer().getSlicerSound();

    // Stretching is off, so the time is stored unchanged. Index 2 puts it directly behind the
    // original at index 1, which makes six markers before the duplicates go.
    sound->insertSliceMarker (2, markers()[1]);   // a duplicate of the found one
    slicer().removeDuplicateMarkers();
    EXPECT_EQ (markers().size(), 5u);

    slicer().removeAllSlices();
    const auto left = markers();
    ASSERT_EQ (left.size(), 2u);
    EXPECT_EQ (left[0], 0.0);
    EXPECT_DOUBLE_EQ (left[1], 2.0);
    // Removing the slices also leaves the playable range ending at the loop's length.
    EXPECT_DOUBLE_EQ (sound->rangeEnd.load(), 2.0);
}
