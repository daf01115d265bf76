// The layer envelope: layout, evaluation, the voice's cursor, the stored form and the
// hand-over rules of the layer sound.
#include "LayerTestRig.h"

using namespace layertest;

namespace
{
    // Builds an envelope from its segments alone. Each entry gives a start value, a length and
    // optionally a curve; positions are left to layOut, which places the nodes between start and
    // end. The list must leave room in the node array for the closing node.
    LayerEnvelopeSnapshot makeEnvelope (std::initializer_list<LayerEnvelopeNode> stored, float start, float end)
    {
        LayerEnvelopeSnapshot env;

        for (const auto& node : stored)
            env.nodes[(size_t) env.nodeCount++] = node;

        // The closing node ends the last segment, so nodeCount is one more than the number of
        // entries given.
        env.nodes[(size_t) env.nodeCount++] = {};
        env.layOut (start, end);
        return env;
    }

    // Makes a stored envelope whose segments differ in every property, so mixed-up or shifted
    // segments show. Values cycle through 0, 0.5 and 1, lengths grow by 0.01, every second segment
    // is an S curve and the curve runs from -0.5 to 0.4. Segment 2, for example, has value 1,
    // length 0.03, an S curve and curve -0.3.
    juce::ValueTree makeLayerEnv (int numSegments)
    {
        juce::ValueTree layerEnv (StateIds::LayerEnv);

        for (int i = 0; i < numSegments; ++i)
        {
            juce::ValueTree seg (StateIds::EnvSeg);
            seg.setProperty (StateIds::value, (i % 3) / 2.0f, nullptr);
            seg.setProperty (StateIds::length, 0.01f * (float) (i + 1), nullptr);
            seg.setProperty (StateIds::scurve, i % 2 == 0, nullptr);
            seg.setProperty (StateIds::curveValue, -0.5f + 0.1f * (float) (i % 10), nullptr);
            layerEnv.appendChild (seg, nullptr);
        }

        return layerEnv;
    }

    // The markers enclose the whole constant signal, so default envelopes and stored ones are laid
    // out from 0 to the given number of seconds.
    std::unique_ptr<LayerSound> makeLayerSound (double seconds)
    {
        auto sound = std::make_unique<LayerSound> (makeSound ({ dc (0.5f, (int) (seconds * rate)) }), padNote, 127);
        sound->setMarkers (0.0, seconds);
        return sound;
    }
}

TEST (LayerEnvelope, DefaultAndFadeShapes)
{
    // The three shapes cover a plain gate from 0.1 to 0.5 s, a fade-in of 0.2 s with a fade-out of
    // 0.3 s over one second, and a range whose start equals its end.
    const auto flat = LayerEnvelopeSnapshot::makeDefault (0.1f, 0.5f);
    const auto fade = LayerEnvelopeSnapshot::makeFade (0.0f, 1.0f, 0.2f, 0.3f);
    const auto empty = LayerEnvelopeSnapshot::makeDefault (0.3f, 0.3f);

    // The level is 1 between the markers and 0 outside, and the end marker itself is already
    // outside: 0.4999 gives 1, 0.5 gives 0. An empty range is silent even at its single point.
    struct ShapeCase { const LayerEnvelopeSnapshot* env; double t; float level; };

    for (auto c : { ShapeCase { &flat, 0.05, 0.0f }, ShapeCase { &flat, 0.1001, 1.0f }, ShapeCase { &flat, 0.3, 1.0f },
                    ShapeCase { &flat, 0.4999, 1.0f }, ShapeCase { &flat, 0.5, 0.0f }, ShapeCase { &flat, 2.0, 0.0f },
                    ShapeCase { &fade, 0.0, 0.0f }, ShapeCase { &fade, 0.2, 1.0f }, ShapeCase { &fade, 0.5, 1.0f },
                    ShapeCase { &fade, 0.7, 1.0f }, ShapeCase { &fade, 1.0, 0.0f },
                    ShapeCase { &empty, 0.3, 0.0f }, ShapeCase { &empty, 0.0, 0.0f } })
    {
        SCOPED_TRACE (c.t);
        EXPECT_NEAR (evaluateLayerEnvelope (*c.env, c.t), c.level, 1.0e-6f);
    }

    // The fade-out begins at the end minus its length, 1.0 - 0.3 = 0.7, and the last node sits on
    // the end.
    EXPECT_EQ (fade.nodes[2].position, 0.7f);
    EXPECT_EQ (fade.nodes[3].position, 1.0f);
    // An envelope without nodes has to give silence.
    EXPECT_EQ (evaluateLayerEnvelope (LayerEnvelopeSnapshot(), 0.0), 0.0f);
}

TEST (LayerEnvelope, CurvesBendTheSegment)
{
    // For a plain curve the expected level is (exp (k t) - 1) / (exp (k) - 1) with k = 2 * curve *
    // ln (1e-5). Curve 1 gives k of about -23, so halfway through the segment the level is already
    // about 0.99999; curve -1 mirrors this and is still near 0.00001. An S curve passes through
    // 0.5 at the middle whatever its curve.
    struct CurveCase { float curve; bool sCurve; double t; float level; };

    // One rising segment 0 -> 1 over one second.
    for (auto c : { CurveCase { 0.0f, false, 0.25, 0.25f },
                    CurveCase { 0.0f, true, 0.25, 0.25f },    // an S of a straight line is straight
                    CurveCase { 0.0f, true, 0.75, 0.75f },
                    CurveCase { 1.0f, false, 0.5, (std::exp (2.0f * std::log (1.0e-5f) * 0.5f) - 1.0f) / (std::exp (2.0f * std::log (1.0e-5f)) - 1.0f) },
                    CurveCase { -1.0f, false, 0.5, (std::exp (-2.0f * std::log (1.0e-5f) * 0.5f) - 1.0f) / (std::exp (-2.0f * std::log (1.0e-5f)) - 1.0f) },
                    CurveCase { 0.6f, true, 0.5, 0.5f } })
    {
        SCOPED_TRACE (juce::String (c.curve) + (c.sCurve ? " S" : ""));
        // Only the first segment is tested: it rises from its own value 0 to the next node's value
        // 1. The zero-length nodes after it supply that target and hold nothing themselves.
        const auto env = makeEnvelope ({ { 0, 0.0f, 1.0f, c.sCurve, c.curve, 0 }, { 0, 1.0f, 0.0f, false, 0.0f, 0 },
                                         { 0, 1.0f, 0.0f, false, 0.0f, 0 } }, 0.0f, 2.0f);
        EXPECT_NEAR (evaluateLayerEnvelope (env, c.t), c.level, 1.0e-5f);
    }

    // Positive curves do most of the change early, negative ones late.
    const auto early = makeEnvelope ({ { 0, 0.0f, 1.0f, false, 0.5f, 0 }, { 0, 1.0f, 0.0f, false, 0, 0 }, { 0, 1.0f, 0.0f, false, 0, 0 } }, 0.0f, 2.0f);
    const auto late = makeEnvelope ({ { 0, 0.0f, 1.0f, false, -0.5f, 0 }, { 0, 1.0f, 0.0f, false, 0, 0 }, { 0, 1.0f, 0.0f, false, 0, 0 } }, 0.0f, 2.0f);
    // By the formula above, a curve of 0.5 has reached about 0.97 at 0.3 s, while -0.5 is still
    // below 0.001. The bounds are wide because only the direction of the bend matters here.
    EXPECT_GT (evaluateLayerEnvelope (early, 0.3), 0.5f);
    EXPECT_LT (evaluateLayerEnvelope (late, 0.3), 0.2f);
}

TEST (LayerEnvelope, CursorAgreesWithTheEvaluatorEverywhere)
{
    // 31 segments plus the closing node make 32 nodes, the most a read envelope gets, so the
    // cursor has to walk the longest list.
    const auto stored = makeLayerEnv (31);
    auto sound = makeLayerSound (2.0);
    sound->readEnvelopeFromTree (stored);
    LayerEnvelopeSnapshot long31;
    sound->copyEnvelopeSnapshot (long31);

    const LayerEnvelopeSnapshot envelopes[] {
        LayerEnvelopeSnapshot::makeDefault (0.1f, 0.9f),
        LayerEnvelopeSnapshot::makeFade (0.0f, 1.0f, 0.3f, 0.2f),
        LayerEnvelopeSnapshot::makeFade (0.0f, 0.4f, 0.3f, 0.3f),   // overlapping: middle length < 0
        long31
    };

    for (const auto& env : envelopes)
    {
        LayerEnvelopeCursor cursor;
        cursor.prepare (env);

        // The comparison is exact, so the cursor must do the same arithmetic as the evaluator and
        // not just come close. The time runs to 2.2 s, past the end of each envelope, to check the
        // silence behind it too.
        for (double t = 0.0; t < 2.2; t += 0.0005)
            ASSERT_EQ (cursor.valueAt (t), evaluateLayerEnvelope (env, t)) << t;

        // After a jump back (a new note) it still agrees.
        cursor.restart();

        // After the one restart the time goes backwards at each query, so the cursor also has to
        // find earlier segments without being restarted again.
        for (double t = 0.9; t > 0.0; t -= 0.07)
            ASSERT_EQ (cursor.valueAt (t), evaluateLayerEnvelope (env, t)) << t;
    }
}

TEST (LayerEnvelope, StoredFormRoundTrips)
{
    auto sound = makeLayerSound (1.0);
    const auto original = makeEnvelope ({ { 0, 0.2f, 0.1f, false, 0.3f, 0 }, { 0, 1.0f, 0.25f, true, -0.7f, 0 },
                                          { 0, 0.6f, 0.3f, false, 0.0f, 0 }, { 0, 0.9f, 0.1f, true, 1.0f, 0 } }, 0.0f, 1.0f);
    // setEnvelopeFromRecord takes a changeable record and, with true, writes the new version into
    // it. Working on a copy keeps original as the reference for the comparison.
    auto installed = original;
    sound->setEnvelopeFromRecord (installed, true);

    juce::ValueTree layerEnv (StateIds::LayerEnv);
    // A leftover property shows that writing clears the tree first; the property count of 0 below
    // would otherwise be 1.
    layerEnv.setProperty ("stale", 1, nullptr);
    sound->writeEnvelopeToTree (layerEnv);

    // Only the four segments are stored. The closing node is not, and reading adds it again, which
    // is why the node counts still match further down.
    ASSERT_EQ (layerEnv.getNumChildren(), 4);
    EXPECT_EQ (layerEnv.getNumProperties(), 0);
    const auto first = layerEnv.getChild (0);
    ASSERT_EQ (first.getNumProperties(), 4);
    // The order of the properties is checked as well as their names, so the written form stays the
    // same from save to save.
    EXPECT_EQ (first.getPropertyName (0), StateIds::value);
    EXPECT_EQ (first.getPropertyName (1), StateIds::length);
    EXPECT_EQ (first.getPropertyName (2), StateIds::scurve);
    EXPECT_EQ (first.getPropertyName (3), StateIds::curveValue);

    // Through the XML of a kit file and back.
    auto reread = makeLayerSound (1.0);
    // XML attributes are text, so after this step the reader gets strings instead of numbers and
    // booleans and has to convert them.
    reread->readEnvelopeFromTree (juce::ValueTree::fromXml (*layerEnv.createXml()));
    LayerEnvelopeSnapshot back;
    reread->copyEnvelopeSnapshot (back);

    ASSERT_EQ (back.nodeCount, original.nodeCount);

    for (int i = 0; i < original.nodeCount; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_FLOAT_EQ (back.nodes[(size_t) i].position, original.nodes[(size_t) i].position);
        EXPECT_FLOAT_EQ (back.nodes[(size_t) i].length, original.nodes[(size_t) i].length);
        EXPECT_EQ (back.nodes[(size_t) i].sCurve, original.nodes[(size_t) i].sCurve);
        EXPECT_FLOAT_EQ (back.nodes[(size_t) i].curveValue, original.nodes[(size_t) i].curveValue);
        // The closing node has no stored value, and reading must give it 0; the other nodes keep
        // theirs.
        EXPECT_FLOAT_EQ (back.nodes[(size_t) i].value, i == original.nodeCount - 1 ? 0.0f : original.nodes[(size_t) i].value);
    }
}

TEST (LayerEnvelope, StoredFormLimits)
{
    // At most 31 segments are read, so 40 stored ones give 32 nodes like 31 do. Fewer than three
    // segments, a tree of another type or an invalid tree all lead to the default envelope with
    // its four nodes.
    struct ReadCase { juce::ValueTree tree; int nodeCount; bool isDefault; };

    juce::ValueTree wrongType ("Envelope");
    // A ValueTree child can have only one parent, so a copy without a parent is appended instead
    // of the segment itself.
    wrongType.appendChild (makeLayerEnv (5).getChild (0).createCopy(), nullptr);

    for (auto c : { ReadCase { makeLayerEnv (40), 32, false },
                    ReadCase { makeLayerEnv (31), 32, false },
                    ReadCase { makeLayerEnv (3), 4, false },
                    ReadCase { makeLayerEnv (2), 4, true },
                    ReadCase { wrongType, 4, true },
                    ReadCase { juce::ValueTree(), 4, true } })
    {
        SCOPED_TRACE (c.tree.getNumChildren());
        auto sound = makeLayerSound (1.0);
        sound->readEnvelopeFromTree (c.tree);
        LayerEnvelopeSnapshot env;
        sound->copyEnvelopeSnapshot (env);
        EXPECT_EQ (env.nodeCount, c.nodeCount);

        if (c.isDefault)
        {
            EXPECT_EQ (evaluateLayerEnvelope (env, 0.5), 1.0f);
            // Node 1 carries the flat middle of the default, which spans the sound's markers from
            // 0 to 1 s.
            EXPECT_EQ (env.nodes[1].length, 1.0f);
        }
    }

    // Absurd stored numbers are limited instead of poisoning the envelope.
    auto absurd = makeLayerEnv (3);
    // getChild returns a handle on the same data, so these calls change absurd itself. One number
    // is far above the 0..1 range of a level, the other is the text "nan" where a length belongs.
    absurd.getChild (1).setProperty (StateIds::value, 50.0, nullptr);
    absurd.getChild (2).setProperty (StateIds::length, "nan", nullptr);
    auto sound = makeLayerSound (1.0);
    sound->readEnvelopeFromTree (absurd);
    LayerEnvelopeSnapshot env;
    sound->copyEnvelopeSnapshot (env);

    for (double t = 0.0; t < 1.0; t += 0.01)
    {
        const float v = evaluateLayerEnvelope (env, t);
        ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << t;
    }
}

TEST (LayerEnvelope, VersionsDecideTheHandOver)
{
    // Each installed change raises the sound's version, and a voice copies the envelope only if
    // that version is higher than the one in its own copy. Setting the markers, as makeLayerSound
    // does, installs nothing.
    auto sound = makeLayerSound (1.0);
    LayerEnvelopeSnapshot voiceCopy;
    EXPECT_FALSE (sound->tryCopyEnvelopeIfNewer (voiceCopy));   // nothing installed yet

    sound->resetEnvelope();
    EXPECT_EQ (sound->getEnvelopeVersion(), 1);
    EXPECT_TRUE (sound->tryCopyEnvelopeIfNewer (voiceCopy));
    EXPECT_FALSE (sound->tryCopyEnvelopeIfNewer (voiceCopy));   // same version: kept

    auto older = LayerEnvelopeSnapshot::makeFade (0.0f, 1.0f, 0.5f, 0.0f);
    // The version equals the sound's current 1, and equal is not newer, so without the bump the
    // sound keeps its default envelope. The level of 1 at 0.1 s proves it: the half-second fade-in
    // would still be low there.
    older.version = 1;
    sound->setEnvelopeFromRecord (older, false);                // not newer: ignored
    LayerEnvelopeSnapshot installed;
    sound->copyEnvelopeSnapshot (installed);
    EXPECT_EQ (evaluateLayerEnvelope (installed, 0.1), 1.0f);

    sound->setEnvelopeFromRecord (older, true);                 // bumped: installed
    // The raised version is also written back into the caller's record, so record and sound agree
    // afterwards.
    EXPECT_EQ (older.version, 2);
    EXPECT_TRUE (sound->tryCopyEnvelopeIfNewer (voiceCopy));
    EXPECT_LT (evaluateLayerEnvelope (voiceCopy, 0.1), 1.0f);

    // Scaling by 1 changes nothing and must leave the version alone, or voices would copy the same
    // envelope again; scaling by 0.5 counts as a change.
    sound->scaleEnvelope (1.0);
    EXPECT_EQ (sound->getEnvelopeVersion(), 2);
    sound->scaleEnvelope (0.5);
    EXPECT_EQ (sound->getEnvelopeVersion(), 3);
}

TEST (LayerEnvelope, SoundAnswersNoteAndChannel)
{
    // A sound on channel 127 answers channel 5 too, but the rule works one way only: asking for
    // 127 does not reach a sound set to channel 5.
    struct ChannelCase { int soundChannel, asked; bool applies; };

    for (auto c : { ChannelCase { 5, 5, true }, ChannelCase { 127, 5, true }, ChannelCase { 4, 5, false },
                    ChannelCase { 5, 127, false } })
    {
        // Note and channel are answered without any loaded audio, so the sound can be built on a
        // null pointer.
        LayerSound sound (nullptr, padNote, c.soundChannel);
        EXPECT_EQ (sound.appliesToChannel (c.asked), c.applies) << c.soundChannel << " " << c.asked;
        EXPECT_TRUE (sound.appliesToNote (padNote));
        EXPECT_FALSE (sound.appliesToNote (padNote + 1));
    }
}

TEST (LayerSoundRecord, SlicesCopyTheirFramesWithinTheSource)
{
    juce::AudioBuffer<float> source (2, 1000);

    for (int i = 0; i < 1000; ++i)
    {
        // The ramp makes each frame's value tell its position, and the negated right channel
        // reveals swapped channels or a wrong offset at once.
        source.setSample (0, i, (float) i / 1000.0f);
        source.setSample (1, i, -(float) i / 1000.0f);
    }

    // The length is end minus start, times the ratio when stretching is on, and never below 0;
    // copied counts the frames that really come from the source. For 900..1500 the length is 600,
    // but the source ends at 1000, so 100 frames are copied and 500 stay silent. With ratio 2 the
    // 200 frames of 100..300 sit at the front of 400.
    struct SliceCase { int start, end, copied; bool stretchOn; float ratio; int length; };

    for (auto c : { SliceCase { 100, 300, 200, false, 1.0f, 200 },
                    SliceCase { 900, 1500, 100, false, 1.0f, 600 },   // beyond the source: the rest is silent
                    SliceCase { 100, 300, 200, true, 2.0f, 400 },
                    SliceCase { -50, 100, 0, false, 1.0f, 150 },      // a negative start copies nothing
                    SliceCase { 300, 100, 0, false, 1.0f, 0 } })      // end before start: empty
    {
        SCOPED_TRACE (juce::String (c.start) + ".." + juce::String (c.end));
        SliceInfo record;
        record.kind = SliceInfo::kindSlice;
        record.sampleRate = rate;
        record.numChannels = 2;
        record.bitsPerSample = 24;
        record.sliceStart = c.start;
        record.sliceEnd = c.end;
        record.stretchOn = c.stretchOn;
        record.stretchRatio = c.ratio;
        record.normalBuffer = &source;
        record.midiNote = padNote;
        record.midiChannel = 3;

        LayerSound sound (record);
        ASSERT_TRUE (sound.hasAudioRecord());
        const auto* audio = sound.getLoadedSound()->audio.get();
        EXPECT_EQ (sound.getLengthInSamples(), c.length);
        EXPECT_EQ (sound.getMidiChannel(), 3);

        for (int i = 0; i < audio->getNumSamples(); ++i)
        {
            const float expected = i < c.copied ? (float) (c.start + i) / 1000.0f : 0.0f;
            ASSERT_EQ (audio->getSample (0, i), expected) << i;
            ASSERT_EQ (audio->getSample (1, i), -expected) << i;
        }

        // The ramp rises, so the peak is the last copied frame: for 100..300 that is frame 299, or
        // 0.299. Where nothing is copied the peak must be 0.
        EXPECT_FLOAT_EQ (sound.getLoadedSound()->peak, c.copied > 0 ? (float) (c.start + c.copied - 1) / 1000.0f : 0.0f);
    }
}

TEST (LayerSoundRecord, LayerCopiesOwnTheirAudio)
{
    LayerSound original (makeSound ({ dc (0.25f, 500) }), padNote, 127);
    original.setMarkers (0.001, 0.01);
    original.setFadeEnvelope (0.001f, 0.002f);

    SliceInfo record;
    original.copyToSoundRecord (record);
    // Kind, note and channel are set after copyToSoundRecord, so these values are the last word
    // when the copy is built.
    record.kind = SliceInfo::kindLayerCopy;
    record.midiNote = padNote + 1;
    record.midiChannel = 127;

    LayerSound copy (record);
    // Clearing the original's samples afterwards shows whether the copy shares them: it must still
    // read 0.25, so it needs a buffer of its own.
    original.getLoadedSound()->audio->clear();

    EXPECT_EQ (copy.getLoadedSound()->audio->getSample (0, 100), 0.25f);
    EXPECT_EQ (copy.getLengthInSamples(), 500);
    EXPECT_TRUE (copy.appliesToNote (padNote + 1));
    EXPECT_EQ (record.startMarker, 0.001);
    // The fade travels in the record with its four nodes, as the start marker does.
    EXPECT_EQ (record.envelope.nodeCount, 4);
}

// A voice renders a flat stretch of its envelope as one run: every step of a run the cursor
// reports must sit on the evaluator's value, whether the cursor found the stretch by a search
// or stood on it from the run before, also after a jump back for a new note.
TEST (LayerEnvelope, ConstantRunsHoldTheEvaluatorsValue)
{
    // The third envelope has two neighbouring nodes at 0.6, which gives a flat stretch of 0.25 s
    // at a level other than 0 or 1.
    const LayerEnvelopeSnapshot envelopes[] {
        LayerEnvelopeSnapshot::makeDefault (0.1f, 0.9f),
        LayerEnvelopeSnapshot::makeFade (0.0f, 1.0f, 0.3f, 0.2f),
        makeEnvelope ({ { 0.0f, 0.0f, 0.0625f }, { 0.0f, 0.6f, 0.25f }, { 0.0f, 0.6f, 0.125f }, { 0.0f, 0.3f, 0.25f } }, 0.0f, 0.8f)
    };

    // The first two time steps are the same length reached by different arithmetic, since 0.91875
    // = 44100 / 48000; the third is about twice as long.
    for (const auto& env : envelopes)
        for (double dt : { 1.0 / 48000.0, 0.91875 / 44100.0, 2.0 / 44100.0 })
        {
            LayerEnvelopeCursor cursor;
            cursor.prepare (env);
            int runs = 0;

            for (double start : { 0.0, 0.45 })   // a second note from earlier on the time line
            {
                cursor.restart();

                for (double t = start; t < 1.0;)
                {
                    // No envelope here reaches -1, so a run reported without its value being
                    // filled in would fail the comparison below.
                    float value = -1.0f;
                    int steps = 0;

                    if (! cursor.constantRun (t, dt, 256, value, steps))
                    {
                        // Where there is no flat run the test moves one step at a time, and asking
                        // for the value carries the cursor along as a voice would; the level
                        // itself is not needed.
                        cursor.valueAt (t);
                        t += dt;
                        continue;
                    }

                    // A run of 0 steps would leave t where it is and the loop would never end, so
                    // this check has to stop the test.
                    ASSERT_GT (steps, 0);
                    ASSERT_LE (steps, 256);

                    // The bound is inclusive on purpose: the point just after the run, from which
                    // the next one starts, must still have the same value.
                    for (int k = 0; k <= steps; ++k)
                        ASSERT_EQ (evaluateLayerEnvelope (env, t + k * dt), value) << t << " + " << k << " steps";

                    t += steps * dt;
                    ++runs;
                }
            }

            // Guards against a cursor that never reports a run and so passes unchecked. Even the
            // 0.25 s stretch at the longest step has about 5500 steps, or more than 20 runs of up
            // to 256.
            EXPECT_GT (runs, 10) << env.nodeCount << " nodes, dt " << dt;   // the runs were there to check
        }
}
