// The layer processor's parameters, stored forms, reactions and meter.
#include "LayerTestRig.h"

using namespace layertest;

namespace
{
    // Values are in each parameter's own units (dB, Hz, semitones, 0 or 1 for switches), not
    // normalised; the rig's setParameter does the conversion.
    struct ParameterValue { const char* id; float value; };

    // A non-default value for every one of the twenty parameters.
    const ParameterValue changedValues[] {
        { "Volume", -6.5f }, { "Pan", -0.25f }, { "Pitch", 3.5f }, { "Mute", 1.0f }, { "Solo", 1.0f },
        { "LowPass", 5000.0f }, { "HighPass", 250.0f }, { "IsPhaseInvert", 1.0f }, { "IsReverse", 1.0f },
        { "SampleOffset", 0.125f }, { "VelocityMin", 0.2f }, { "VelocityMax", 0.8f }, { "StretchIsOn", 1.0f },
        { "StretchRatio", 1.5f }, { "StretchPitch", -2.0f }, { "PitchEnvIsOn", 1.0f }, { "PitchEnvP1", 7.0f },
        { "PitchEnvT1", 0.2f }, { "PitchEnvP2", -3.0f }, { "PitchEnvT2", 1.25f }
    };

    // The order matters here: the layout test compares entry i with the processor's parameter i,
    // so a parameter added or moved in the layout has to be added or moved here too. The loop runs
    // to numParameters, and a shorter table would be read past its end.
    const ParameterValue defaultValues[] {
        { "Volume", 0.0f }, { "Pan", 0.0f }, { "Pitch", 0.0f }, { "Mute", 0.0f }, { "Solo", 0.0f },
        { "LowPass", 20000.0f }, { "HighPass", 20.0f }, { "IsPhaseInvert", 0.0f }, { "IsReverse", 0.0f },
        { "SampleOffset", 0.0f }, { "VelocityMin", 0.0f }, { "VelocityMax", 1.0f }, { "StretchIsOn", 0.0f },
        { "StretchRatio", 1.0f }, { "StretchPitch", 0.0f }, { "PitchEnvIsOn", 0.0f }, { "PitchEnvP1", 0.0f },
        { "PitchEnvT1", 0.5f }, { "PitchEnvP2", 0.0f }, { "PitchEnvT2", 0.5f }
    };
}

TEST (LayerProcessor, TwentyParametersInLayoutOrderWithTheirDefaults)
{
    LayerRig rig;
    const auto& params = rig.layer->getParameters();
    ASSERT_EQ (rig.layer->getParameters().state.getType(), StateIds::LayerApvts);
    ASSERT_EQ (rig.layer->getParameters().processor.getParameters().size(), LayerProcessor::numParameters);

    for (int i = 0; i < LayerProcessor::numParameters; ++i)
    {
        // Names the expected parameter in the failure output, since a shifted layout would
        // otherwise report only unequal numbers.
        SCOPED_TRACE (defaultValues[i].id);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (rig.layer->getParameters().processor.getParameters()[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), juce::String (defaultValues[i].id));
        EXPECT_NEAR (params.getRawParameterValue (defaultValues[i].id)->load(), defaultValues[i].value, 1.0e-4f);
    }

    // The two velocity limits are also reachable as members; this compares pointers, so they must
    // be the very objects held in the parameter tree.
    EXPECT_EQ (rig.layer->velocityMinParam, params.getParameter ("VelocityMin"));
    EXPECT_EQ (rig.layer->velocityMaxParam, params.getParameter ("VelocityMax"));
}

TEST (LayerProcessor, ParametersRoundTripThroughTheStoredForm)
{
    LayerRig source;

    for (const auto& p : changedValues)
        source.setParameter (p.id, p.value);

    juce::ValueTree stored (StateIds::Layer);
    source.layer->writeParametersToTree (stored);
    // Exactly one property per parameter: an extra key written into the stored form fails here
    // just as a missing one does.
    EXPECT_EQ (stored.getNumProperties(), LayerProcessor::numParameters);

    LayerRig target;
    // Going through XML turns every property into text, so the values must survive being printed
    // and parsed. That is why the comparison below allows a relative error, for example about 0.05
    // on a LowPass of 5000.
    target.layer->applyParametersFromTree (juce::ValueTree::fromXml (*stored.createXml()));

    for (const auto& p : changedValues)
        EXPECT_NEAR (target.parameter (p.id), p.value, std::abs (p.value) * 1.0e-5f + 1.0e-5f) << p.id;

    // Absent keys take the defaults; out-of-range values are limited by the range.
    juce::ValueTree sparse (StateIds::Layer);
    // The target still holds the changed values from the first pass, so the defaults expected
    // below can only come from an active reset of the absent keys. The text "abc" reads as 0 when
    // converted to a number, which is also the default of Pitch.
    sparse.setProperty ("Volume", 500.0f, nullptr);
    sparse.setProperty ("Pitch", "abc", nullptr);
    target.layer->applyParametersFromTree (sparse);

    for (const auto& p : defaultValues)
        if (juce::String (p.id) != "Volume")
            EXPECT_NEAR (target.parameter (p.id), p.value, 1.0e-4f) << p.id;

    // 500 ends up at 12, the top of the Volume range.
    EXPECT_NEAR (target.parameter ("Volume"), 12.0f, 1.0e-4f);
}

TEST (LayerProcessor, ValueTexts)
{
    LayerRig rig;
    struct TextCase { const char* id; float value; const char* text; };

    for (auto c : { TextCase { "LowPass", 20000.0f, "OFF" }, TextCase { "LowPass", 1500.0f, "1.50kHz" },
                    TextCase { "LowPass", 440.0f, "440.00Hz" }, TextCase { "HighPass", 20.0f, "OFF" },
                    TextCase { "HighPass", 250.0f, "250.00Hz" }, TextCase { "Volume", -100.0f, "-inf dB" },
                    TextCase { "Pan", 0.0f, "Center" }, TextCase { "SampleOffset", 0.25f, "250.00ms" } })
    {
        SCOPED_TRACE (c.id);
        auto* parameter = rig.layer->getParameters().getParameter (c.id);
        // getText takes a normalised value, so the plain value is converted first; 64 is the
        // longest text allowed and is well above any of these.
        EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (c.value), 64), juce::String (c.text));
    }

    // A displayed cut-off text reads back to its value.
    auto* lowPass = rig.layer->getParameters().getParameter ("LowPass");
    // getValueForText returns a normalised value, which has to be converted back before it can be
    // compared in Hz. "OFF" stands for the open end of the filter, which for LowPass is the top of
    // its range.
    EXPECT_NEAR (lowPass->convertFrom0to1 (lowPass->getValueForText ("1.50kHz")), 1500.0f, 1.0f);
    EXPECT_NEAR (lowPass->convertFrom0to1 (lowPass->getValueForText ("OFF")), 20000.0f, 1.0f);
}

TEST (LayerProcessor, StateTreeRoundTripsMarkersAndEnvelope)
{
    LayerRig source;
    ASSERT_TRUE (source.load (makeSound ({ dc (0.5f, 44100) })));
    // Seconds within a one-second sound. Both markers lie inside it, so the range checks done on
    // loading leave them alone.
    source.layer->setMarkers (0.1, 0.8, false);
    source.sound().setFadeEnvelope (0.05f, 0.2f);
    source.layer->getStateTree (false).setProperty (StateIds::ChannelsMode, 2, nullptr);

    // The copy keeps the parameter properties written next out of the tree that the layer handed
    // over. The envelope has to be present as a child of this tree, which is checked below.
    auto stored = source.layer->getStateTree (true).createCopy();
    source.layer->writeParametersToTree (stored);
    const auto xml = stored.createXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (stored.getChildWithName (StateIds::LayerEnv).isValid());

    LayerRig target;
    // The second sound has the same length on purpose: in one shorter than 0.8 s the end marker
    // would be pulled back.
    ASSERT_TRUE (target.load (makeSound ({ dc (0.5f, 44100) }), juce::ValueTree::fromXml (*xml)));

    const auto [start, end] = target.sound().getMarkersSeconds();
    EXPECT_NEAR (start, 0.1, 1.0e-9);
    EXPECT_NEAR (end, 0.8, 1.0e-9);
    // The mode is held in two places, the sound and the layer's state, and a load must bring both
    // to the stored value.
    EXPECT_EQ (target.sound().channelsMode.load(), 2);
    EXPECT_EQ (target.layer->getChannelsMode(), 2);

    LayerEnvelopeSnapshot a, b;
    source.sound().copyEnvelopeSnapshot (a);
    target.sound().copyEnvelopeSnapshot (b);

    // The curves are compared by their value every 10 ms over the whole second, so the test does
    // not depend on how the nodes are stored.
    for (double t = 0.0; t < 1.0; t += 0.01)
        ASSERT_NEAR (evaluateLayerEnvelope (a, t), evaluateLayerEnvelope (b, t), 1.0e-6f) << t;
}

TEST (LayerProcessor, StoredMarkersAreCheckedAgainstTheSound)
{
    // The markers are vars so that a case can leave one out: a void end is not written to the tree
    // at all.
    struct MarkerCase { juce::var start, end; double expectedStart, expectedEnd; };

    for (auto c : { MarkerCase { 0.2, 5.0, 0.2, 1.0 },     // beyond the end: pulled to the end
                    MarkerCase { 0.6, 0.3, 0.6, 0.6 },     // end before start: raised to the start
                    MarkerCase { -1.0, 0.5, 0.0, 0.5 },
                    MarkerCase { 0.2, juce::var(), 0.0, 1.0 } })   // no end marker: whole sound
    {
        SCOPED_TRACE (c.start.toString() + " " + c.end.toString());
        juce::ValueTree stored (StateIds::Layer);
        stored.setProperty (StateIds::SampleStartMarker, c.start, nullptr);

        if (! c.end.isVoid())
            stored.setProperty (StateIds::SampleEndMarker, c.end, nullptr);

        LayerRig rig;
        // 44100 samples at 44.1 kHz last one second, which is where the upper limit of 1.0 in the
        // expectations comes from.
        ASSERT_TRUE (rig.load (makeSound ({ dc (0.5f, 44100) }), stored));
        const auto [start, end] = rig.sound().getMarkersSeconds();
        EXPECT_NEAR (start, c.expectedStart, 1.0e-9);
        EXPECT_NEAR (end, c.expectedEnd, 1.0e-9);

        LayerEnvelopeSnapshot env;
        rig.sound().copyEnvelopeSnapshot (env);
        EXPECT_GE (env.nodeCount, 4);   // every loaded sound has an envelope
    }
}

TEST (LayerProcessor, ChangesRaiseTheHiddenChangeFlagOutsideKitLoading)
{
    // The same two changes are made with and without a kit being loaded; during loading the flag
    // must stay down.
    for (bool kitLoading : { false, true })
    {
        SCOPED_TRACE (kitLoading);
        LayerRig rig;
        ASSERT_TRUE (rig.load (makeSound ({ dc (0.5f, 4410) })));
        // Set after the sound is loaded, and the flag is cleared next, so that only the change
        // under test can raise it.
        rig.appState.setProperty (StateIds::stateKitLoading, kitLoading, nullptr);
        rig.appState.setProperty (StateIds::stateHiddenParamChanged, false, nullptr);
        rig.setParameter ("Volume", -3.0f);
        EXPECT_EQ ((bool) rig.appState[StateIds::stateHiddenParamChanged], ! kitLoading);

        // Cleared again so that the state property below has to raise the flag by itself. Both
        // kinds of change are checked straight away, without running a message loop, so the
        // reaction must be synchronous.
        rig.appState.setProperty (StateIds::stateHiddenParamChanged, false, nullptr);
        rig.layer->getStateTree (false).setProperty (StateIds::StretchMode, 2, nullptr);
        EXPECT_EQ ((bool) rig.appState[StateIds::stateHiddenParamChanged], ! kitLoading);
    }
}

TEST (LayerProcessor, MutingLetsSoundingNotesFade)
{
    LayerRig rig;
    ASSERT_TRUE (rig.load (makeSound ({ dc (0.5f, 44100) })));
    rig.noteOn();
    // One block first, so that the note is already sounding when the mute arrives.
    rig.render (512);
    rig.setParameter ("Mute", 1.0f);
    const auto out = rig.render (1024);
    // The first sample after muting is still near the full 0.5, so the note is not cut. It then
    // fades out within about 220 samples, which is 5 ms at 44.1 kHz, and its voice is free by the
    // end of the render.
    EXPECT_GT (out.getSample (0, 0), 0.4f);
    EXPECT_NEAR (lastAudibleSample (out, 0), 220, 2);
    EXPECT_EQ (rig.activeVoices(), 0);
}

TEST (LayerProcessor, MeterAndPlayhead)
{
    LayerRig rig;
    ASSERT_TRUE (rig.load (makeSound ({ dc (0.5f, 44100) })));
    rig.render (512);
    // With no note played, the meter reads 0 and the play position reads -1.
    EXPECT_EQ (rig.layer->getMeterSource().getLevel (0), 0.0f);
    EXPECT_EQ (rig.synth().getPlayPositionSeconds(), -1.0);

    rig.setParameter ("Pan", -1.0f);
    rig.noteOn();
    rig.render (1024);
    // A centred layer plays at unity gain, and full left raises the left channel by the square
    // root of two: 0.5 becomes about 0.707.
    EXPECT_NEAR (rig.layer->getMeterSource().getLevel (0), 0.5f * 1.4142135f, 1.0e-4f);
    EXPECT_NEAR (rig.synth().getPlayPositionSeconds(), 1024 / rate, 1.0e-3);

    rig.layer->resetMeterAndPlayhead();
    // Both return to their idle values at once, with no further block rendered and the note never
    // stopped.
    EXPECT_EQ (rig.layer->getMeterSource().getLevel (0), 0.0f);
    EXPECT_EQ (rig.synth().getPlayPositionSeconds(), -1.0);
}

TEST (LayerProcessor, OfflineRenderPlaysTheLayerOnce)
{
    LayerRig rig;
    ASSERT_TRUE (rig.load (makeSound ({ dc (0.5f, 10000) })));
    // Twelve semitones up doubles the playing speed, so the 10000 samples last 5000.
    rig.setParameter ("Pitch", 12.0f);
    const int length = rig.layer->startOfflineNote (1, 2048);
    EXPECT_NEAR (length, 5000, 1);

    // The 100 spare samples must remain silent, which shows that the note ends and is not started
    // again.
    juce::AudioBuffer<float> buffer (2, length + 100);
    buffer.clear();
    rig.layer->renderOffline (buffer);
    EXPECT_NEAR (buffer.getSample (0, 100), 0.5f, 1.0e-6f);
    EXPECT_NEAR (lastAudibleSample (buffer, 0), 5000, 3);

    rig.setParameter ("Mute", 1.0f);
    // A muted layer reports a length of 0, so there is nothing to render.
    EXPECT_EQ (rig.layer->startOfflineNote (1, 2048), 0);
}

TEST (LayerProcessor, LayersFromSlicesCopiesAndReplacedSamples)
{
    // A slice of a loop: its range, markers over the whole slice and a fade envelope.
    juce::AudioBuffer<float> loop (1, 44100);
    loop.clear();
    loop.applyGain (0.0f);
    for (int i = 0; i < 44100; ++i)
        loop.setSample (0, i, 0.5f);

    // The slice covers samples 4410 to 13230 of the loop, which is 8820 samples or 0.2 s. The
    // record only points at the loop, which stays alive until the end of the test.
    SliceInfo slice;
    slice.kind = SliceInfo::kindSlice;
    slice.isSlice = true;
    slice.sampleRate = rate;
    slice.numChannels = 1;
    slice.sliceStart = 4410;
    slice.sliceEnd = 4410 + 8820;
    slice.normalBuffer = &loop;
    slice.fadeIn = 0.01f;
    slice.fadeOut = 0.02f;
    slice.midiNote = padNote;
    slice.midiChannel = 127;
    slice.filePath = "/tmp/loop.wav";

    LayerRig sliced;
    ASSERT_TRUE (sliced.layer->loadFromSoundRecord (slice, sliced.pad.binding()));
    // Markers count from the start of the slice, not of the loop: they are 0 and 0.2 s, although
    // the slice begins 0.1 s into the loop. The state tree checked below keeps the position in the
    // loop, in samples.
    const auto [start, end] = sliced.sound().getMarkersSeconds();
    EXPECT_EQ (start, 0.0);
    EXPECT_NEAR (end, 0.2, 1.0e-9);
    EXPECT_EQ ((int) sliced.layer->getStateTree (false)[StateIds::SliceStart], 4410);
    EXPECT_TRUE ((bool) sliced.layer->getStateTree (false)[StateIds::IsSlice]);
    sliced.noteOn();
    // 9000 samples run 180 past the end of the slice, so audio of the loop beyond sliceEnd would
    // show up in the last check.
    const auto out = sliced.render (9000);
    EXPECT_NEAR (out.getSample (0, 4410), 0.5f, 1.0e-6f);          // middle of the slice
    EXPECT_LT (std::abs (out.getSample (0, 10)), 0.1f);            // fading in
    // The fade out reaches silence at the end, so the last audible sample may come slightly before
    // the slice's final one.
    EXPECT_NEAR (lastAudibleSample (out, 0), 8820 - 2, 3);

    // A copy of that layer: parameters, state and envelope come along.
    sliced.setParameter ("Volume", -6.0f);
    sliced.layer->getStateTree (false).setProperty (StateIds::ChannelsMode, 2, nullptr);
    SliceInfo copy;
    // The record filled here is of the same type that loaded the slice, and the copy is made
    // through the same loadFromSoundRecord. Note and channel are assigned by the test after the
    // fill.
    sliced.layer->fillSoundRecord (copy);
    copy.midiNote = padNote;
    copy.midiChannel = 127;

    LayerRig copied;
    ASSERT_TRUE (copied.layer->loadFromSoundRecord (copy, copied.pad.binding()));
    EXPECT_NEAR (copied.parameter ("Volume"), -6.0f, 1.0e-4f);
    EXPECT_EQ (copied.sound().channelsMode.load(), 2);
    // The copy has only the 8820 samples of the slice, not the 44100 of the loop.
    EXPECT_EQ (copied.sound().getLengthInSamples(), 8820);
    LayerEnvelopeSnapshot a, b;
    sliced.sound().copyEnvelopeSnapshot (a);
    copied.sound().copyEnvelopeSnapshot (b);

    // Exact equality, unlike the test that stores the envelope as XML: here no value passes
    // through text.
    for (double t = 0.0; t < 0.2; t += 0.005)
        ASSERT_EQ (evaluateLayerEnvelope (a, t), evaluateLayerEnvelope (b, t)) << t;

    // Replacing the sample keeps the mix parameters and resets the sample ones.
    copied.setParameter ("PitchEnvIsOn", 1.0f);
    // The layer takes the sound out of the vector, leaving a null pointer in its place.
    std::vector<std::unique_ptr<LoadedSound>> loaded;
    loaded.push_back (makeSound ({ dc (0.25f, 22050) }));
    copied.layer->replaceSampleFromLoaded (loaded);
    EXPECT_EQ (loaded.front(), nullptr);
    EXPECT_NEAR (copied.parameter ("Volume"), -6.0f, 1.0e-4f);
    // PitchEnvIsOn and the channels mode belong to the old sample and go back to 0, while Volume
    // above stays. The end marker moves to the new length, 22050 samples or 0.5 s, and not the
    // slice's 0.2 s.
    EXPECT_EQ (copied.parameter ("PitchEnvIsOn"), 0.0f);
    EXPECT_EQ (copied.sound().channelsMode.load(), 0);
    EXPECT_NEAR (copied.sound().getMarkersSeconds().second, 0.5, 1.0e-9);
    copied.noteOn();
    // The kept Volume applies to the new sample: -6 dB is a factor of about 0.501, so 0.25 is
    // heard as about 0.125.
    EXPECT_NEAR (copied.render (512).getSample (0, 100), 0.25f * std::pow (10.0f, -6.0f / 20.0f), 1.0e-4f);
}

TEST (LayerProcessor, TempoChangesKeepTheLayerLengthInBeats)
{
    // The ratio is beats * 60 / tempo divided by the layer's length in seconds. Two beats at 60
    // BPM take 2 s, giving 2.0; at 240 BPM they take 0.5 s, giving 0.5. Sixteen beats at 120 BPM
    // would need 8.0 and are limited to 4.0.
    struct TempoCase { double beats, tempo; float ratio; };

    // A one-second layer.
    for (auto c : { TempoCase { 2.0, 60.0, 2.0f }, TempoCase { 2.0, 240.0, 0.5f }, TempoCase { 16.0, 120.0, 4.0f } })
    {
        SCOPED_TRACE (c.tempo);
        LayerRig rig;
        ASSERT_TRUE (rig.load (makeSound ({ dc (0.5f, 44100) })));
        // The beat count must be in place before the tempo is set, because setting the tempo is
        // what triggers the new ratio. A ValueTree reports only real changes, and the fresh rig of
        // each case has no tempo property yet.
        rig.layer->numBeats = c.beats;
        rig.appState.setProperty (StateIds::stateHostBpm, c.tempo, nullptr);
        EXPECT_NEAR (rig.parameter ("StretchRatio"), c.ratio, 1.0e-3f);
    }

    // A layer without a beat count takes one from the tempo and keeps its ratio.
    LayerRig fresh;
    ASSERT_TRUE (fresh.load (makeSound ({ dc (0.5f, 44100) })));
    // A count of 0 means none is known. One second at 120 BPM is 2 beats, so the tempo fills in
    // the count and the ratio stays at 1.
    fresh.layer->numBeats = 0.0;
    fresh.appState.setProperty (StateIds::stateHostBpm, 120.0, nullptr);
    EXPECT_NEAR ((double) fresh.layer->numBeats.getValue(), 2.0, 1.0e-6);
    EXPECT_EQ (fresh.parameter ("StretchRatio"), 1.0f);
}
