// Sample jobs of a layer: normalise, reverse, stretch, crop and the beat sync, each started the
// way the layer page starts it (a parameter or a state-tree change) and checked on the audio the
// layer plays once the result has been applied.
#include "LayerJobsTestSupport.h"

using namespace layertest;

namespace
{
    const juce::AudioBuffer<float>& unprocessed (LayerRig& rig)  { return *rig.sound().getLoadedSound()->audio; }
    const juce::AudioBuffer<float>& stretched (LayerRig& rig)    { return *rig.sound().getLoadedSound()->processedAudio; }

    std::vector<float> ramp (int length, float from, float to)
    {
        std::vector<float> samples ((size_t) length);

        for (int i = 0; i < length; ++i)
            samples[(size_t) i] = from + (to - from) * (float) i / (float) (length - 1);

        return samples;
    }
}

TEST (LayerJobs, NormaliseGivesEachTypeItsPeak)
{
    struct NormaliseCase { int type; float peak; };

    LayerRig rig;
    ASSERT_TRUE (rig.load (makeSound ({ sine (440.0, 22050, 0.25f), sine (220.0, 22050, 0.2f) })));
    const float asRead = LoadedSound::bufferPeak (unprocessed (rig));

    // Each type is reached from the one before; 0 goes back to the level as read.
    for (auto c : { NormaliseCase { 1, 1.0f }, NormaliseCase { 3, 0.501187f }, NormaliseCase { 2, 0.707946f },
                    NormaliseCase { 0, asRead } })
    {
        SCOPED_TRACE (c.type);
        setLayerState (rig, StateIds::NormalizeType, c.type);
        EXPECT_TRUE (rig.layer->isJobOutstanding());
        ASSERT_TRUE (waitForJobs (rig));
        EXPECT_NEAR (LoadedSound::bufferPeak (unprocessed (rig)), c.peak, 1.0e-4f);
        EXPECT_FALSE (rig.synth().jobBlocked.load());
    }

    // The layer plays the normalised audio.
    setLayerState (rig, StateIds::NormalizeType, 1);
    ASSERT_TRUE (waitForJobs (rig));
    rig.noteOn();
    const auto out = rig.render (4096);
    EXPECT_NEAR (out.getMagnitude (0, 0, 4096), 1.0f, 0.05f);
}

TEST (LayerJobs, NormalisingSilenceKeepsGainOne)
{
    // Plain silence, and silence the crop keeps out of an otherwise loud sound.
    auto loudEnd = dc (0.0f, 44100);
    std::fill (loudEnd.begin() + 40000, loudEnd.end(), 0.5f);

    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE (pass);
        LayerRig rig;
        ASSERT_TRUE (rig.load (makeSound ({ pass == 0 ? dc (0.0f, 44100) : loudEnd })));
        ASSERT_TRUE (waitForJobs (rig));   // the waveform is read first

        if (pass == 1)
        {
            rig.layer->setMarkers (0.1, 0.5, false);
            ASSERT_TRUE (rig.layer->cropToMarkers());
            ASSERT_TRUE (waitForJobs (rig));
        }

        for (int type : { 1, 3 })
        {
            setLayerState (rig, StateIds::NormalizeType, type);
            ASSERT_TRUE (waitForJobs (rig));
            const float gain = rig.layer->getBufferProcessor().getNormaliseGain();
            EXPECT_TRUE (std::isfinite (gain));
            EXPECT_EQ (gain, 1.0f);
            EXPECT_EQ (LoadedSound::bufferPeak (unprocessed (rig)), 0.0f);
            EXPECT_TRUE (std::isfinite (rig.sound().getLoadedSound()->normaliseGain));
        }

        rig.noteOn();
        const auto out = rig.render (2048);

        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (0, i)) && out.getSample (0, i) == 0.0f) << i;
    }
}

TEST (LayerJobs, ReversingTwiceGivesTheOriginalBack)
{
    const auto left = ramp (10000, -0.5f, 0.5f), right = sine (330.0, 10000);
    LayerRig rig;
    ASSERT_TRUE (rig.load (makeSound ({ left, right })));
    const juce::AudioBuffer<float> original (unprocessed (rig));

    rig.setParameter ("IsReverse", 1.0f);
    ASSERT_TRUE (waitForJobs (rig));
    EXPECT_EQ (unprocessed (rig).getSample (0, 0), left.back());
    EXPECT_EQ (unprocessed (rig).getSample (1, 9999), right.front());

    // The played audio really is backwards: it starts at the ramp's top.
    rig.noteOn();
    EXPECT_NEAR (rig.render (512).getSample (0, 1), 0.5f, 0.01f);
    rig.synth().stopAllVoices (false);

    rig.setParameter ("IsReverse", 0.0f);
    ASSERT_TRUE (waitForJobs (rig));
    expectBuffersEqual (unprocessed (rig), original);
}

TEST (LayerJobs, RequestsArrivingTogetherAreAllCarriedOut)
{
    const auto left = ramp (44100, 0.0f, 0.25f);
    LayerRig rig;
    ASSERT_TRUE (rig.load (makeSound ({ left, left })));

    // Reverse and normalise within the same moment: both reach the audio.
    rig.setParameter ("IsReverse", 1.0f);
    setLayerState (rig, StateIds::NormalizeType, 1);
    ASSERT_TRUE (waitForJobs (rig));
    EXPECT_NEAR (unprocessed (rig).getSample (0, 0), 1.0f, 1.0e-5f);
    EXPECT_NEAR (unprocessed (rig).getSample (0, 44099), 0.0f, 1.0e-5f);

    // Off and on again before anything ran: the audio stays reversed, matching the parameter.
    rig.setParameter ("IsReverse", 0.0f);
    rig.setParameter ("IsReverse", 1.0f);
    ASSERT_TRUE (waitForJobs (rig));
    EXPECT_NEAR (unprocessed (rig).getSample (0, 0), 1.0f, 1.0e-5f);
}

TEST (LayerJobs, JobsRequestedWhileOneRunsAreQueued)
{
    // Ten seconds of stereo audio keep the stretch busy long enough to ask for more meanwhile.
    const int length = 441000;
    const auto left = ramp (length, 0.0f, 0.2f);
    LayerRig rig;
    ASSERT_TRUE (rig.load (makeSound ({ left, sine (200.0, length, 0.1f) })));

    rig.setParameter ("StretchRatio", 1.5f);
    rig.setParameter ("StretchIsOn", 1.0f);
    ASSERT_TRUE (rig.layer->isJobOutstanding());
    EXPECT_TRUE (rig.layer->isBusy());

    pumpMessages (20);   // let the stretch start
    rig.noteOn();        // the layer stays silent until the new audio is in
    EXPECT_EQ (rig.activeVoices(), 0);
    rig.setParameter ("IsReverse", 1.0f);
    setLayerState (rig, StateIds::NormalizeType, 2);
    rig.setParameter ("StretchRatio", 2.0f);

    ASSERT_TRUE (waitForJobs (rig));
    EXPECT_NEAR (unprocessed (rig).getSample (0, 0), 0.707946f, 1.0e-4f);   // reversed and normalised
    EXPECT_NEAR (LoadedSound::bufferPeak (unprocessed (rig)), 0.707946f, 1.0e-4f);
    EXPECT_NEAR (stretched (rig).getNumSamples(), 2.0 * length, 1.0);        // the last ratio
    EXPECT_TRUE (rig.sound().getLoadedSound()->isProcessed);
    EXPECT_NEAR (rig.layer->totalRange.getEnd(), 2.0 * length / rate, 1.0e-4);
}

TEST (LayerJobs, StretchScalesLengthMarkersRangeAndEnvelope)
{
    const int length = 44100;
    LayerRig rig;
    ASSERT_TRUE (rig.load (makeSound ({ sine (440.0, length), sine (660.0, length) })));
    rig.layer->setMarkers (0.2, 0.8, true);
    rig.sound().setFadeEnvelope (0.2f, 0.2f);
    rig.layer->visibleRange = { 0.1, 0.5 };
    LayerEnvelopeSnapshot before;
    rig.sound().copyEnvelopeSnapshot (before);

    rig.setParameter ("StretchRatio", 1.25f);   // stretching off: nothing runs yet
    EXPECT_FALSE (rig.layer->isJobOutstanding());
    rig.setParameter ("StretchIsOn", 1.0f);
    ASSERT_TRUE (waitForJobs (rig));

    const int stretchedLength = stretched (rig).getNumSamples();
    EXPECT_NEAR (stretchedLength, length * 1.25, 1.0);
    EXPECT_EQ (rig.sound().getLengthInSamples(), stretchedLength);
    EXPECT_EQ (unprocessed (rig).getNumSamples(), length);

    const double scale = (double) stretchedLength / length;
    const auto [start, end] = rig.sound().getMarkersSeconds();
    EXPECT_NEAR (start, 0.2 * scale, 1.0e-9);
    EXPECT_NEAR (end, 0.8 * scale, 1.0e-9);
    EXPECT_NEAR ((double) rig.layer->getStateTree (false)[StateIds::SampleEndMarker], 0.8 * scale, 1.0e-9);
    EXPECT_NEAR (rig.layer->visibleRange.getStart(), 0.1 * scale, 1.0e-9);
    EXPECT_NEAR (rig.layer->visibleRange.getEnd(), 0.5 * scale, 1.0e-9);
    EXPECT_NEAR (rig.layer->totalRange.getEnd(), stretchedLength / rate, 1.0e-9);

    LayerEnvelopeSnapshot after;
    rig.sound().copyEnvelopeSnapshot (after);

    for (double t = 0.21; t < 0.8; t += 0.02)
        EXPECT_NEAR (evaluateLayerEnvelope (after, t * scale), evaluateLayerEnvelope (before, t), 1.0e-3f) << t;

    // The layer plays the stretched audio, and switching off scales everything back.
    rig.noteOn();
    EXPECT_GT (rig.render (44100).getMagnitude (0, 20000, 10000), 0.1f);
    rig.setParameter ("StretchIsOn", 0.0f);
    ASSERT_TRUE (waitForJobs (rig));
    EXPECT_EQ (rig.sound().getLengthInSamples(), length);
    EXPECT_NEAR (rig.sound().getMarkersSeconds().second, 0.8, 1.0e-9);
}

TEST (LayerJobs, PitchAndModeChangesWhileOffReachTheNextStretch)
{
    LayerRig rig;
    ASSERT_TRUE (rig.load (makeSound ({ sine (440.0, 22050) })));
    rig.setParameter ("StretchIsOn", 1.0f);
    ASSERT_TRUE (waitForJobs (rig));
    EXPECT_NEAR (stretched (rig).getNumSamples(), 22050, 1.0);

    rig.setParameter ("StretchIsOn", 0.0f);
    ASSERT_TRUE (waitForJobs (rig));
    rig.setParameter ("StretchRatio", 2.0f);
    setLayerState (rig, StateIds::StretchMode, 2);
    EXPECT_FALSE (rig.layer->isJobOutstanding());   // nothing runs while off

    rig.setParameter ("StretchIsOn", 1.0f);
    ASSERT_TRUE (waitForJobs (rig));
    EXPECT_NEAR (stretched (rig).getNumSamples(), 44100, 1.0);
}

TEST (LayerJobs, CropSetsTheSliceRangeAndRefusesOddMarkers)
{
    const int length = 44100;
    LayerRig rig;
    ASSERT_TRUE (rig.load (makeSound ({ ramp (length, 0.0f, 1.0f) })));
    EXPECT_FALSE (rig.layer->isBusy());   // a short waveform is read at once

    struct Refusal { double start, end; };

    for (auto r : { Refusal { 0.1, 0.105 }, Refusal { 0.0, 1.0 } })
    {
        rig.layer->setMarkers (r.start, r.end, false);
        EXPECT_FALSE (rig.layer->cropToMarkers()) << r.start << " " << r.end;
        EXPECT_FALSE (rig.layer->isJobOutstanding());
    }

    rig.layer->slicePoints = { 0.0, 0.5, 1.0 };
    rig.layer->currentSlice = 1;
    rig.layer->setMarkers (0.25, 0.5, false);
    ASSERT_TRUE (rig.layer->cropToMarkers());
    EXPECT_FALSE (rig.layer->cropToMarkers());   // busy
    ASSERT_TRUE (waitForJobs (rig));

    const auto state = rig.layer->getStateTree (false);
    EXPECT_TRUE ((bool) state[StateIds::IsSlice]);
    EXPECT_EQ ((int) state[StateIds::SliceStart], 11025);
    EXPECT_EQ ((int) state[StateIds::SliceEnd], 22050);
    EXPECT_EQ (unprocessed (rig).getNumSamples(), 11025);
    EXPECT_NEAR (unprocessed (rig).getSample (0, 0), 11025.0f / (length - 1), 1.0e-5f);
    EXPECT_EQ (rig.sound().getMarkersSeconds().first, 0.0);
    EXPECT_NEAR (rig.sound().getMarkersSeconds().second, 0.25, 1.0e-9);
    EXPECT_NEAR (rig.layer->visibleRange.getEnd(), 0.25, 1.0e-9);
    EXPECT_EQ (rig.layer->currentSlice, -1);
    EXPECT_TRUE (rig.layer->slicePoints.empty());

    // Normalising what is left brings its own peak to the target.
    setLayerState (rig, StateIds::NormalizeType, 1);
    ASSERT_TRUE (waitForJobs (rig));
    EXPECT_NEAR (LoadedSound::bufferPeak (unprocessed (rig)), 1.0f, 1.0e-5f);
    EXPECT_NEAR (unprocessed (rig).getSample (0, 0), 11025.0f / 22049.0f, 1.0e-4f);
}

TEST (LayerJobs, CropOfAReversedLayerKeepsTheMatchingPartOfTheFile)
{
    const int length = 44100;
    const auto forward = ramp (length, 0.0f, 1.0f);
    LayerRig rig;
    auto sound = makeSound ({ forward });
    sound->sampleRange = { 1000, 1000 + length };   // the layer already is a range of its file
    ASSERT_TRUE (rig.load (std::move (sound)));

    rig.setParameter ("IsReverse", 1.0f);
    ASSERT_TRUE (waitForJobs (rig));

    // A quarter to a half second into the reversed audio is frames 22050 to 33075 of the range.
    rig.layer->setMarkers (0.25, 0.5, false);
    ASSERT_TRUE (rig.layer->cropToMarkers());
    ASSERT_TRUE (waitForJobs (rig));

    const auto state = rig.layer->getStateTree (false);
    EXPECT_EQ ((int) state[StateIds::SliceStart], 1000 + 22050);
    EXPECT_EQ ((int) state[StateIds::SliceEnd], 1000 + 33075);
    EXPECT_EQ (rig.sound().getLoadedSound()->sampleRange, juce::Range<int> (1000 + 22050, 1000 + 33075));

    // Still reversed, and holding exactly those frames.
    EXPECT_GE (rig.parameter ("IsReverse"), 0.5f);
    ASSERT_EQ (unprocessed (rig).getNumSamples(), 11025);
    EXPECT_EQ (unprocessed (rig).getSample (0, 0), forward[33074]);
    EXPECT_EQ (unprocessed (rig).getSample (0, 11024), forward[22050]);
}

TEST (LayerJobs, CropOfAStretchedLayerMapsTheMarkersThroughTheRatio)
{
    const int length = 44100;
    const auto forward = ramp (length, 0.0f, 1.0f);
    LayerRig rig;
    ASSERT_TRUE (rig.load (makeSound ({ forward })));
    rig.setParameter ("StretchRatio", 2.0f);
    rig.setParameter ("StretchIsOn", 1.0f);
    ASSERT_TRUE (waitForJobs (rig));

    // Half a second to a second of the stretched audio is a quarter to half a second of the file.
    rig.layer->setMarkers (0.5, 1.0, false);
    ASSERT_TRUE (rig.layer->cropToMarkers());
    ASSERT_TRUE (waitForJobs (rig));

    const auto state = rig.layer->getStateTree (false);
    EXPECT_EQ ((int) state[StateIds::SliceStart], 11025);
    EXPECT_EQ ((int) state[StateIds::SliceEnd], 22050);
    EXPECT_EQ (unprocessed (rig).getNumSamples(), 11025);
    EXPECT_NEAR (unprocessed (rig).getSample (0, 0), forward[11025], 1.0e-6f);
    EXPECT_NEAR (stretched (rig).getNumSamples(), 22050, 1.0);
    EXPECT_NEAR (rig.sound().getMarkersSeconds().second, 0.5, 1.0 / rate);
}

TEST (LayerJobs, BeatSyncFollowsKnownHostTempos)
{
    LayerRig rig;
    ASSERT_TRUE (rig.load (makeSound ({ sine (440.0, 44100) })));
    rig.setParameter ("StretchIsOn", 1.0f);
    ASSERT_TRUE (waitForJobs (rig));
    rig.layer->numBeats = 4.0;

    // An unknown tempo changes nothing and leaves no sync mark behind.
    for (double tempo : { 0.0, -1.0 })
    {
        rig.appState.setProperty (StateIds::stateHostBpm, tempo, nullptr);
        EXPECT_EQ (rig.parameter ("StretchRatio"), 1.0f);
        EXPECT_FALSE (rig.layer->beatsSynced);
        EXPECT_FALSE (rig.layer->isJobOutstanding());
        EXPECT_EQ ((double) rig.layer->numBeats.getValue(), 4.0);
    }

    // Four beats of a one-second layer at 120 BPM: twice as long, stretched again.
    rig.appState.setProperty (StateIds::stateHostBpm, 120.0, nullptr);
    EXPECT_NEAR (rig.parameter ("StretchRatio"), 2.0f, 1.0e-3f);
    EXPECT_FALSE (rig.layer->beatsSynced);
    ASSERT_TRUE (waitForJobs (rig));
    EXPECT_NEAR (stretched (rig).getNumSamples(), 88200, 1.0);
    EXPECT_NEAR ((double) rig.layer->numBeats.getValue(), 4.0, 1.0e-3);

    // A saved beat length at another tempo is restored after a load.
    rig.layer->getStateTree (false).setProperty (StateIds::NumBeats, 1.0, nullptr);
    rig.layer->refreshStretchFromBeats();
    EXPECT_NEAR (rig.parameter ("StretchRatio"), 0.5f, 1.0e-3f);
    ASSERT_TRUE (waitForJobs (rig));
    EXPECT_NEAR (stretched (rig).getNumSamples(), 22050, 1.0);

    // A layer saved and loaded at the same tempo re-stretches nothing.
    rig.layer->getStateTree (true);
    rig.layer->refreshStretchFromBeats();
    EXPECT_FALSE (rig.layer->isJobOutstanding());
}

TEST (LayerJobs, ChannelModeActsAtOnceAndLoadsWaitForJobs)
{
    LayerRig rig;
    ASSERT_TRUE (rig.load (makeSound ({ dc (0.5f, 22050), dc (-0.5f, 22050) })));
    ASSERT_TRUE (waitForJobs (rig));

    setLayerState (rig, StateIds::ChannelsMode, 2);
    EXPECT_EQ (rig.sound().channelsMode.load(), 2);
    EXPECT_FALSE (rig.layer->isJobOutstanding());

    // Mono mode draws one channel of (left + right) / 2.
    setLayerState (rig, StateIds::ChannelsMode, 1);
    ASSERT_TRUE (waitForJobs (rig));
    EXPECT_EQ (rig.layer->getWaveform().getNumChannels(), 1);
    EXPECT_LE (std::abs (rig.layer->getWaveform().getLevel (0, 3).second), 1);
    setLayerState (rig, StateIds::ChannelsMode, 0);
    ASSERT_TRUE (waitForJobs (rig));
    EXPECT_EQ (rig.layer->getWaveform().getNumChannels(), 2);
    EXPECT_GT (rig.layer->getWaveform().getLevel (0, 3).second, 50);

    // While a job runs, loads and replacements are refused and the layer reports busy.
    rig.setParameter ("StretchRatio", 3.0f);
    rig.setParameter ("StretchIsOn", 1.0f);
    EXPECT_TRUE (rig.layer->isBusy());
    std::vector<std::unique_ptr<LoadedSound>> replacement;
    replacement.push_back (makeSound ({ dc (0.1f, 1000) }));
    rig.layer->replaceSampleFromLoaded (replacement);
    EXPECT_NE (replacement.front(), nullptr);
    EXPECT_FALSE (rig.load (makeSound ({ dc (0.1f, 1000) })));
    ASSERT_TRUE (waitForJobs (rig));
    EXPECT_FALSE (rig.layer->isBusy());
}

TEST (LayerJobs, ReplacedSamplesAndSliceStepsKeepTheMix)
{
    LayerRig rig;
    ASSERT_TRUE (rig.load (makeSound ({ dc (0.5f, 44100) })));
    rig.setParameter ("Volume", -6.0f);
    rig.setParameter ("Pan", 0.5f);
    rig.setParameter ("IsReverse", 1.0f);
    ASSERT_TRUE (waitForJobs (rig));
    rig.layer->slicePoints = { 0.0, 0.25, 0.75, 1.0 };
    rig.layer->currentSlice = 0;

    // Stepping to the next slice: the loader's range replaces the sample, the list stays.
    const auto [from, to] = rig.layer->getSliceRangeSamples (1);
    EXPECT_EQ (from, 11025.0);
    EXPECT_EQ (to, 33075.0);
    EXPECT_EQ (rig.layer->getSliceRangeSamples (3), std::make_pair (0.0, 0.0));
    rig.layer->setReplaceMarkers (true, 0.0, 0.0);

    auto next = makeSound ({ dc (0.25f, 22050) });
    next->sampleRange = { 11025, 33075 };
    std::vector<std::unique_ptr<LoadedSound>> loaded;
    loaded.push_back (std::move (next));
    rig.layer->currentSlice = 1;
    rig.layer->replaceSampleFromLoaded (loaded);

    EXPECT_TRUE (rig.layer->hasSliceRange());
    EXPECT_EQ (rig.layer->slicePoints.size(), 4u);
    EXPECT_EQ (rig.layer->currentSlice, 1);
    EXPECT_NEAR (rig.parameter ("Volume"), -6.0f, 1.0e-4f);
    EXPECT_NEAR (rig.parameter ("Pan"), 0.5f, 1.0e-4f);
    EXPECT_EQ (rig.parameter ("IsReverse"), 0.0f);
    EXPECT_EQ ((int) rig.layer->getStateTree (false)[StateIds::SliceStart], 11025);
    EXPECT_NEAR (rig.sound().getMarkersSeconds().second, 0.5, 1.0e-9);

    // A later reverse reverses the new sample once (the old direction is forgotten).
    auto ramped = makeSound ({ ramp (1000, 0.0f, 1.0f) });
    loaded.clear();
    loaded.push_back (std::move (ramped));
    rig.layer->replaceSampleFromLoaded (loaded);
    EXPECT_TRUE (rig.layer->slicePoints.empty());
    rig.setParameter ("IsReverse", 1.0f);
    ASSERT_TRUE (waitForJobs (rig));
    EXPECT_EQ (unprocessed (rig).getSample (0, 0), 1.0f);
}

TEST (LayerJobs, LayerCopiesKeepProcessingState)
{
    LayerRig source;
    ASSERT_TRUE (source.load (makeSound ({ sine (440.0, 22050, 0.25f) })));
    setLayerState (source, StateIds::NormalizeType, 1);
    source.setParameter ("StretchRatio", 1.5f);
    source.setParameter ("StretchIsOn", 1.0f);
    ASSERT_TRUE (waitForJobs (source));
    source.layer->setMarkers (0.1, 0.4, true);

    SliceInfo record;
    source.layer->fillSoundRecord (record);
    record.midiNote = padNote;
    record.midiChannel = 127;

    LayerRig copy;
    ASSERT_TRUE (copy.layer->loadFromSoundRecord (record, copy.pad.binding()));
    EXPECT_FALSE (copy.layer->isJobOutstanding());
    EXPECT_NEAR (copy.parameter ("StretchRatio"), 1.5f, 1.0e-4f);
    EXPECT_EQ ((int) copy.layer->getStateTree (false)[StateIds::NormalizeType], 1);
    EXPECT_EQ (copy.sound().getMarkersSeconds(), source.sound().getMarkersSeconds());
    EXPECT_EQ (copy.layer->getBufferProcessor().getNormaliseGain(), source.layer->getBufferProcessor().getNormaliseGain());
    EXPECT_TRUE (copy.layer->getBufferProcessor().isStretchedValid());
    EXPECT_EQ (copy.sound().getLengthInSamples(), source.sound().getLengthInSamples());

    // Normalising the copy to -6 dB works from its own current level.
    setLayerState (copy, StateIds::NormalizeType, 3);
    ASSERT_TRUE (waitForJobs (copy));
    EXPECT_NEAR (LoadedSound::bufferPeak (unprocessed (copy)), 0.501187f, 1.0e-4f);
}

TEST (LayerJobs, ALayerGoesAwayWhileItsJobRuns)
{
    // The running stretch notices that its layer goes and ends early; nothing is left behind.
    for (int wait : { 0, 30 })
    {
        auto rig = std::make_unique<LayerRig>();
        ASSERT_TRUE (rig->load (makeSound ({ sine (440.0, 441000), sine (220.0, 441000) })));
        rig->setParameter ("StretchRatio", 3.0f);
        rig->setParameter ("StretchIsOn", 1.0f);
        ASSERT_TRUE (rig->layer->isJobOutstanding());
        pumpMessages (wait);

        const auto start = juce::Time::getMillisecondCounter();
        rig.reset();
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 5000u);
        pumpMessages (10);   // no timer or change message reaches the destroyed layer
    }
}

TEST (LayerJobs, LongSamplesDrawTheirWaveformInTheBackground)
{
    // Two minutes: the levels are read on the cache's thread, and the layer is busy meanwhile.
    const int length = 120 * 44100;
    LayerRig rig;
    ASSERT_TRUE (rig.load (makeSound ({ dc (0.5f, length) })));
    EXPECT_TRUE (rig.layer->isBusy());
    EXPECT_TRUE (rig.layer->waveformLoading);
    rig.layer->setMarkers (1.0, 2.0, false);
    EXPECT_FALSE (rig.layer->cropToMarkers());

    ASSERT_TRUE (waitForJobs (rig));
    EXPECT_FALSE (rig.layer->waveformLoading);
    EXPECT_GT (rig.layer->getWaveform().getLevel (0, length / 512 - 2).second, 50);

    // A short one is drawn at once.
    std::vector<std::unique_ptr<LoadedSound>> loaded;
    loaded.push_back (makeSound ({ dc (-0.5f, 44100) }));
    rig.layer->replaceSampleFromLoaded (loaded);
    EXPECT_FALSE (rig.layer->isBusy());
    EXPECT_LT (rig.layer->getWaveform().getLevel (0, 10).first, -50);
}
