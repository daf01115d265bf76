// Playback of one layer through its processor: pitch, pan law, channel modes, gain, trigger
// rules, release ramps, the layer envelope and degenerate sounds.
#include "LayerTestRig.h"
#include "support/RealtimeGuard.h"

#include <cstring>
#include <thread>

using namespace layertest;

namespace
{
    // Frequency from rising zero crossings over [from, to).
    double measureFrequency (const juce::AudioBuffer<float>& buffer, int from, int to)
    {
        int first = -1, last = -1, crossings = 0;

        for (int i = from + 1; i < to; ++i)
        {
            if (buffer.getSample (0, i - 1) < 0.0f && buffer.getSample (0, i) >= 0.0f)
            {
                if (first < 0)
                    first = i;
                else
                    ++crossings;

                last = i;
            }
        }

        return crossings > 0 ? crossings * rate / (last - first) : 0.0;
    }
}

TEST (LayerVoice, PitchChangesFrequencyAndDuration)
{
    struct PitchCase { float layerPitch, padPitch; double frequency; int playedSamples; };

    // A note ends a margin of max (1.25 / rate, 2) source samples before the end of the sound.
    for (auto c : { PitchCase { 0.0f, 0.0f, 441.0, (44100 - 2) },
                    PitchCase { 12.0f, 0.0f, 882.0, (44100 - 2) / 2 },
                    PitchCase { 0.0f, 12.0f, 882.0, (44100 - 2) / 2 },
                    PitchCase { -12.0f, 0.0f, 220.5, (int) ((44100 - 2.5) * 2) } })
    {
        SCOPED_TRACE (juce::String (c.layerPitch) + " + " + juce::String (c.padPitch));
        LayerRig rig;
        ASSERT_TRUE (rig.load (makeSound ({ sine (441.0, 44100) })));
        rig.setParameter ("Pitch", c.layerPitch);
        rig.pad.pitch = c.padPitch;
        rig.noteOn();
        const auto out = rig.render (100000);

        EXPECT_NEAR (measureFrequency (out, 0, c.playedSamples - 2000), c.frequency, c.frequency * 0.005);
        EXPECT_NEAR (lastAudibleSample (out, 0), c.playedSamples, 2);
        EXPECT_EQ (rig.activeVoices(), 0);
    }
}

TEST (LayerVoice, PanLawGivesSquareRootGains)
{
    struct PanCase { float pan, left, right; };

    for (auto c : { PanCase { 0.0f, 0.5f, 0.5f },
                    PanCase { -1.0f, 0.5f * 1.4142135f, 0.0f },
                    PanCase { 1.0f, 0.0f, 0.5f * 1.4142135f },
                    PanCase { 0.5f, 0.5f * std::sqrt (0.25f) * 1.4142135f, 0.5f * std::sqrt (0.75f) * 1.4142135f } })
    {
        SCOPED_TRACE (c.pan);
        LayerRig rig;
        ASSERT_TRUE (rig.load (makeSound ({ dc (0.5f, 4000) })));
        rig.setParameter ("Pan", c.pan);
        rig.noteOn();
        const auto out = rig.render (1024);
        EXPECT_NEAR (out.getSample (0, 600), c.left, 1.0e-5f);
        EXPECT_NEAR (out.getSample (1, 600), c.right, 1.0e-5f);
    }
}

TEST (LayerVoice, StepPanAndPitchFromTheSequencerApplyAtNoteStart)
{
    LayerRig rig;
    ASSERT_TRUE (rig.load (makeSound ({ dc (0.5f, 4000) })));
    rig.pad.stepValues.pan = -100;   // hundredths: fully left
    rig.noteOn();
    const auto out = rig.render (512);
    EXPECT_NEAR (out.getSample (0, 100), 0.5f * 1.4142135f, 1.0e-5f);
    EXPECT_NEAR (out.getSample (1, 100), 0.0f, 1.0e-6f);
}

TEST (LayerVoice, ChannelModesRouteAStereoSample)
{
    struct ModeCase { int mode; float left, right; };

    for (auto c : { ModeCase { 0, 0.6f, 0.2f }, ModeCase { 1, 0.4f, 0.4f },
                    ModeCase { 2, 0.6f, 0.6f }, ModeCase { 3, 0.2f, 0.2f }, ModeCase { 7, 0.6f, 0.2f } })
    {
        SCOPED_TRACE (c.mode);
        LayerRig rig;
        ASSERT_TRUE (rig.load (makeSound ({ dc (0.6f, 4000), dc (0.2f, 4000) })));
        rig.layer->getStateTree (false).setProperty (StateIds::ChannelsMode, c.mode, nullptr);
        rig.noteOn();
        const auto out = rig.render (1024);
        EXPECT_NEAR (out.getSample (0, 700), c.left, 1.0e-6f);
        EXPECT_NEAR (out.getSample (1, 700), c.right, 1.0e-6f);
    }

    // A mono sample plays its only channel on both sides in every mode.
    LayerRig mono;
    ASSERT_TRUE (mono.load (makeSound ({ dc (0.3f, 4000) })));
    mono.layer->getStateTree (false).setProperty (StateIds::ChannelsMode, 3, nullptr);
    mono.noteOn();
    const auto out = mono.render (1024);
    EXPECT_NEAR (out.getSample (0, 700), 0.3f, 1.0e-6f);
    EXPECT_NEAR (out.getSample (1, 700), 0.3f, 1.0e-6f);
}

// A stereo sample whose channels hold the same samples is read once for both sides: in every
// channel mode, at a rate that interpolates, through the fade-in and the steady stretch, it must
// give bit for bit what a sample read channel by channel gives. The reference differs only in
// its last right sample, which the notes never reach, so it is read as true stereo.
TEST (LayerVoice, EqualChannelsPlayBitForBitAsTwoReadChannels)
{
    constexpr int length = 20000, rendered = 8000;
    const auto left = sine (331.0, length, 0.7f);
    auto almostLeft = left;
    almostLeft.back() = 0.25f;

    struct ReadCase { int mode; float pan, pitch; };

    for (auto c : { ReadCase { 0, 0.0f, 0.0f }, ReadCase { 0, -0.4f, 7.0f }, ReadCase { 1, 0.3f, -5.0f },
                    ReadCase { 2, 0.0f, 3.0f }, ReadCase { 3, 0.8f, 0.0f } })
    {
        SCOPED_TRACE (juce::String (c.mode) + " " + juce::String (c.pan) + " " + juce::String (c.pitch));
        std::array<juce::AudioBuffer<float>, 2> outs;

        for (int equal = 0; equal < 2; ++equal)
        {
            LayerRig rig;
            ASSERT_TRUE (rig.load (makeSound ({ left, equal == 1 ? left : almostLeft })));
            ASSERT_EQ (rig.sound().getLoadedSound()->hasEqualChannels (rig.sound().getActiveBuffer()), equal == 1);
            rig.layer->getStateTree (false).setProperty (StateIds::ChannelsMode, c.mode, nullptr);
            rig.setParameter ("Pan", c.pan);
            rig.setParameter ("Pitch", c.pitch);
            rig.noteOn (0.8f);
            outs[(size_t) equal] = rig.render (rendered);
        }

        ASSERT_GT (outs[1].getMagnitude (0, rendered), 0.1f);

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (std::memcmp (outs[0].getReadPointer (ch), outs[1].getReadPointer (ch), sizeof (float) * rendered), 0) << ch;
    }
}

// Whether a sound's channels are equal is found again whenever its audio changes: a sound that
// replaces an equal-channel one plays its own right channel.
TEST (LayerVoice, ReplacedSoundPlaysItsOwnRightChannel)
{
    LayerRig rig;
    ASSERT_TRUE (rig.load (makeSound ({ dc (0.5f, 4000), dc (0.5f, 4000) })));
    rig.noteOn();
    EXPECT_NEAR (rig.render (1024).getSample (1, 700), 0.5f, 1.0e-6f);

    rig.synth().replaceLoadedSound (makeSound ({ dc (0.6f, 4000), dc (-0.2f, 4000) }));
    rig.noteOn();
    const auto out = rig.render (1024);
    EXPECT_NEAR (out.getSample (0, 700), 0.6f, 1.0e-6f);
    EXPECT_NEAR (out.getSample (1, 700), -0.2f, 1.0e-6f);
}

TEST (LayerVoice, VolumePhaseAndVelocityGain)
{
    struct GainCase { float volume; bool invert; float velToAmp, velocity, expected; };

    for (auto c : { GainCase { 0.0f, false, 0.0f, 1.0f, 0.5f },
                    GainCase { -100.0f, false, 0.0f, 1.0f, 0.0f },
                    GainCase { 6.0f, false, 0.0f, 1.0f, 0.5f * 1.9952623f },
                    GainCase { 0.0f, true, 0.0f, 1.0f, -0.5f },
                    GainCase { 0.0f, false, 0.0f, 0.2f, 0.5f },   // "VelToAmp" 0: every velocity plays at 1
                    GainCase { 0.0f, false, 1.0f, 0.5f, 0.25f },
                    GainCase { 0.0f, false, 1.0f, -0.5f, 0.25f } })   // audition: |velocity|
    {
        SCOPED_TRACE (juce::String (c.volume) + " " + juce::String (c.velToAmp) + " " + juce::String (c.velocity));
        LayerRig rig;
        ASSERT_TRUE (rig.load (makeSound ({ dc (0.5f, 4000) })));
        rig.setParameter ("Volume", c.volume);
        rig.setParameter ("IsPhaseInvert", c.invert ? 1.0f : 0.0f);
        rig.pad.velToAmp = c.velToAmp;
        rig.noteOn (c.velocity);
        const auto out = rig.render (1024);
        EXPECT_NEAR (out.getSample (0, 800), c.expected, 1.0e-4f);
        EXPECT_NEAR (out.getSample (1, 800), c.expected, 1.0e-4f);
    }
}

TEST (LayerVoice, RetriggerFadesTheSameNoteWhilePolyLetsBothSound)
{
    struct TriggerCase { bool poly, direct; float level; int voices; };

    for (auto c : { TriggerCase { false, false, 0.5f, 1 },
                    TriggerCase { true, false, 1.0f, 2 },
                    TriggerCase { true, true, 0.5f, 1 } })   // a direct trigger fades even on a poly pad
    {
        SCOPED_TRACE (juce::String ((int) c.poly) + juce::String ((int) c.direct));
        LayerRig rig;
        ASSERT_TRUE (rig.load (makeSound ({ dc (0.5f, 44100) })));
        rig.synth().poly = c.poly;
        rig.noteOn();
        rig.render (1024);

        if (c.direct)
            rig.layer->triggerNote (127, padNote, 1.0f);
        else
            rig.noteOn();

        // The first note fades over 5 ms (220.5 samples) from the next block on.
        const auto out = rig.render (1024);
        EXPECT_NEAR (out.getSample (0, 1000), c.level, 1.0e-5f);
        EXPECT_EQ (rig.activeVoices(), c.voices);
    }
}

// Filtered notes of one layer render one after another through one shared work buffer: two
// notes sounding together give exactly the sum of each note rendered alone, in every block.
TEST (LayerVoice, FilteredNotesOfALayerSumAsEachAlone)
{
    enum Notes { firstOnly, secondOnly, both };
    std::vector<juce::AudioBuffer<float>> outputs;

    for (auto notes : { firstOnly, secondOnly, both })
    {
        LayerRig rig;
        ASSERT_TRUE (rig.load (makeSound ({ sine (441.0, 20000), sine (1300.0, 20000) })));
        rig.synth().poly = true;
        rig.setParameter ("LowPass", 3000.0f);
        rig.setParameter ("HighPass", 200.0f);

        if (notes != secondOnly)
            rig.noteOn (1.0f);

        rig.render (3 * blockSize + 100);

        if (notes != firstOnly)
            rig.noteOn (0.5f);

        outputs.push_back (rig.render (3 * blockSize));
    }

    const auto& first = outputs[firstOnly];
    const auto& second = outputs[secondOnly];
    const auto& sum = outputs[both];
    EXPECT_GT (first.getMagnitude (0, first.getNumSamples()), 0.1f);
    EXPECT_GT (second.getMagnitude (0, second.getNumSamples()), 0.05f);

    int mismatches = 0;

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < sum.getNumSamples(); ++i)
            if (sum.getSample (ch, i) != first.getSample (ch, i) + second.getSample (ch, i))
                ++mismatches;

    EXPECT_EQ (mismatches, 0);
}

TEST (LayerVoice, NoteOffReleaseLengths)
{
    struct ReleaseCase { bool noteOffs, ampEnv, retrigger; float ampRelease; int rampSamples; };

    for (auto c : { ReleaseCase { true, true, false, 0.05f, (int) std::ceil ((0.05 + 0.002) * rate) },
                    ReleaseCase { true, true, false, 0.0f, (int) std::ceil (0.002 * rate) },
                    ReleaseCase { true, false, false, 0.05f, (int) std::ceil (0.005 * rate) },
                    ReleaseCase { false, true, true, 0.05f, (int) std::ceil (0.005 * rate) },
                    ReleaseCase { false, true, false, 0.05f, -1 } })   // note-offs ignored
    {
        SCOPED_TRACE (juce::String ((int) c.noteOffs) + juce::String ((int) c.ampEnv) + juce::String ((int) c.retrigger));
        LayerRig rig;
        ASSERT_TRUE (rig.load (makeSound ({ dc (0.5f, 44100) })));
        rig.synth().setNoteOffEnabled (c.noteOffs);
        rig.pad.ampEnvIsOn = c.ampEnv ? 1.0f : 0.0f;
        rig.pad.ampAttack = 0.0f;
        rig.pad.ampHold = 2.0f;
        rig.pad.ampRelease = c.ampRelease;
        rig.noteOn();
        rig.render (1024);

        if (c.retrigger)
        {
            rig.synth().poly = true;
            rig.synth().forceNoteOff = true;   // a choke from the pad engine
        }

        rig.noteOff();
        const auto out = rig.render (8192);

        if (c.rampSamples < 0)
        {
            EXPECT_NEAR (out.getSample (0, 8000), 0.5f, 1.0e-6f);
            continue;
        }

        EXPECT_NEAR (out.getSample (0, 0), 0.5f, 0.5f * 4.0f / (float) c.rampSamples);
        EXPECT_NEAR (lastAudibleSample (out, 0), c.rampSamples, 2);
    }
}

TEST (LayerVoice, PadEnvelopeRunsTwiceAsFastAnOctaveUp)
{
    struct OctaveCase { float pitch; int attackSamples; };

    for (auto c : { OctaveCase { 0.0f, 441 }, OctaveCase { 12.0f, 220 } })
    {
        SCOPED_TRACE (c.pitch);
        LayerRig rig;
        ASSERT_TRUE (rig.load (makeSound ({ dc (1.0f, 44100) })));
        rig.setParameter ("Pitch", c.pitch);
        rig.pad.ampEnvIsOn = 1.0f;
        rig.pad.ampAttack = 0.01f;
        rig.pad.ampHold = 1.0f;
        rig.noteOn();
        const auto out = rig.render (1024);
        EXPECT_NEAR (out.getSample (0, c.attackSamples / 2), 0.5f, 0.01f);
        EXPECT_NEAR (out.getSample (0, c.attackSamples + 10), 1.0f, 1.0e-5f);
    }
}

TEST (LayerVoice, SmoothingFadesInAndOutAtTheMarkers)
{
    LayerRig rig;
    ASSERT_TRUE (rig.load (makeSound ({ dc (1.0f, 4410) })));
    rig.sound().startSmoothing = 0.0005;   // 22 samples
    rig.sound().endSmoothing = 0.01;       // 441 samples
    rig.noteOn();
    const auto out = rig.render (5120);

    EXPECT_NEAR (out.getSample (0, 0), 1.0f / 22.05f, 1.0e-3f);
    EXPECT_NEAR (out.getSample (0, 1000), 1.0f, 1.0e-6f);
    // The fade-out reaches 0 at the end margin (two source samples before the end).
    const int end = lastAudibleSample (out, 0);
    EXPECT_NEAR (end, 4410 - 2, 3);
    EXPECT_NEAR (out.getSample (0, end - 220), 0.5f, 0.02f);
}

TEST (LayerVoice, LayerEnvelopeShapesTheNoteAtItsNodes)
{
    LayerRig rig;
    ASSERT_TRUE (rig.load (makeSound ({ dc (1.0f, 22050) })));   // 0.5 s

    juce::ValueTree layerEnv (StateIds::LayerEnv);
    struct Seg { float value, length; bool sCurve; float curve; };

    for (auto s : { Seg { 0.0f, 0.1f, false, 0.0f }, Seg { 1.0f, 0.2f, false, 0.6f }, Seg { 0.5f, 0.1f, true, 0.0f } })
    {
        juce::ValueTree seg (StateIds::EnvSeg);
        seg.setProperty (StateIds::value, s.value, nullptr);
        seg.setProperty (StateIds::length, s.length, nullptr);
        seg.setProperty (StateIds::scurve, s.sCurve, nullptr);
        seg.setProperty (StateIds::curveValue, s.curve, nullptr);
        layerEnv.appendChild (seg, nullptr);
    }

    rig.sound().readEnvelopeFromTree (layerEnv);
    LayerEnvelopeSnapshot envelope;
    rig.sound().copyEnvelopeSnapshot (envelope);

    rig.noteOn();
    const auto out = rig.render (22050);

    struct NodeCase { double seconds; float level; };

    for (auto c : { NodeCase { 0.0, 0.0f }, NodeCase { 0.05, 0.5f }, NodeCase { 0.1, 1.0f },
                    NodeCase { 0.3, 0.5f }, NodeCase { 0.4, 0.25f } })
    {
        SCOPED_TRACE (c.seconds);
        const int n = juce::roundToInt (c.seconds * rate);
        EXPECT_NEAR (out.getSample (0, n), c.level, 2.0e-3f);
    }

    for (int n = 0; n < 22000; n += 37)
        ASSERT_NEAR (out.getSample (0, n), evaluateLayerEnvelope (envelope, n / rate), 1.0e-5f) << n;
}

TEST (LayerVoice, EnvelopeEditReachesTheNextNote)
{
    LayerRig rig;
    ASSERT_TRUE (rig.load (makeSound ({ dc (1.0f, 22050) })));
    rig.noteOn();
    rig.render (512);
    rig.sound().setFadeEnvelope (0.0f, 0.0f);
    auto fade = LayerEnvelopeSnapshot::makeFade (0.0f, 0.5f, 0.25f, 0.0f);
    rig.sound().setEnvelopeFromRecord (fade, true);

    EXPECT_NEAR (rig.render (512).getSample (0, 100), 1.0f, 1.0e-6f);   // the running note keeps its copy

    rig.noteOn();
    const auto out = rig.render (2048);
    EXPECT_LT (out.getSample (0, 1000), 0.9f);
    EXPECT_NEAR (out.getSample (0, 1000), evaluateLayerEnvelope (fade, 1000 / rate), 1.0e-5f);
}

TEST (LayerVoice, MuteSoloAndArmingDecideWhetherANotePlays)
{
    struct ArmCase { bool mute, solo, otherSoloed, armed; bool plays; };

    for (auto c : { ArmCase { false, false, false, true, true },
                    ArmCase { true, false, false, true, false },
                    ArmCase { false, false, true, true, false },
                    ArmCase { true, true, true, true, true },
                    ArmCase { false, false, false, false, false } })
    {
        SCOPED_TRACE (juce::String ((int) c.mute) + juce::String ((int) c.solo) + juce::String ((int) c.otherSoloed)
                      + juce::String ((int) c.armed));
        LayerRig rig;
        ASSERT_TRUE (rig.load (makeSound ({ dc (0.5f, 4000) })));
        rig.setParameter ("Mute", c.mute ? 1.0f : 0.0f);
        rig.setParameter ("Solo", c.solo ? 1.0f : 0.0f);
        rig.sound().anyLayerSoloed = c.otherSoloed;
        rig.synth().layerArmed = c.armed;
        rig.noteOn();
        EXPECT_EQ (rig.render (512).getSample (0, 100) != 0.0f, c.plays);
        EXPECT_TRUE (rig.synth().layerArmed.load());   // arming lasts one note
    }
}

TEST (LayerVoice, DegenerateSoundsPlaySilenceAndNeverReadOutsideTheBuffer)
{
    // Audio held in memory that we own: a valid part followed by NaN guard samples. A voice
    // that read past the part its buffer refers to would put NaN into the output.
    struct Degenerate { const char* name; int bufferLength; int recordLength; double start, end; bool stretch; int stretchedLength; };

    for (auto c : { Degenerate { "empty", 0, 0, 0.0, 0.0, false, 0 },
                    Degenerate { "one sample", 1, 1, 0.0, 1.0, false, 0 },
                    Degenerate { "markers beyond the end", 1000, 1000, 2.0, 3.0, false, 0 },
                    Degenerate { "end before start", 1000, 1000, 0.02, 0.01, false, 0 },
                    Degenerate { "record longer than its buffer", 100, 44100, 0.0, 1.0, false, 0 },
                    Degenerate { "stretch on, nothing stretched", 1000, 1000, 0.0, 1.0, true, 0 },
                    Degenerate { "stretched audio shorter than the markers", 1000, 1000, 0.0, 1.0, true, 100 } })
    {
        SCOPED_TRACE (c.name);
        std::vector<float> storage ((size_t) c.bufferLength + 64, std::numeric_limits<float>::quiet_NaN());
        std::fill (storage.begin(), storage.begin() + c.bufferLength, 0.5f);
        std::vector<float> stretched ((size_t) c.stretchedLength + 64, std::numeric_limits<float>::quiet_NaN());
        std::fill (stretched.begin(), stretched.begin() + c.stretchedLength, 0.5f);

        auto record = makeSound ({});
        float* channels[] { storage.data() };
        float* stretchedChannels[] { stretched.data() };
        record->numChannels = 1;
        record->lengthInSamples = c.recordLength;
        record->audio = std::make_unique<juce::AudioBuffer<float>> (channels, 1, c.bufferLength);
        record->processedAudio = c.stretchedLength > 0
                                     ? std::make_unique<juce::AudioBuffer<float>> (stretchedChannels, 1, c.stretchedLength)
                                     : std::make_unique<juce::AudioBuffer<float>>();

        LayerRig rig;
        ASSERT_TRUE (rig.load (std::move (record)));
        rig.setParameter ("StretchIsOn", c.stretch ? 1.0f : 0.0f);
        rig.sound().setMarkers (c.start, c.end);

        for (float pitch : { 0.0f, 12.0f, -12.0f })
        {
            rig.setParameter ("Pitch", pitch);
            rig.noteOn();
            const auto out = rig.render (4096 * 2);

            for (int n = 0; n < out.getNumSamples(); ++n)
                ASSERT_TRUE (std::isfinite (out.getSample (0, n)) && std::abs (out.getSample (0, n)) <= 0.5f) << n;

            EXPECT_EQ (rig.activeVoices(), 0);
        }
    }
}

TEST (LayerVoice, RenderingNeverAllocates)
{
    LayerRig rig;
    ASSERT_TRUE (rig.load (makeSound ({ sine (441.0, 20000), sine (220.0, 20000) })));
    rig.setParameter ("LowPass", 3000.0f);
    rig.setParameter ("HighPass", 200.0f);
    rig.setParameter ("PitchEnvIsOn", 1.0f);
    rig.setParameter ("PitchEnvP1", 7.0f);
    rig.pad.ampEnvIsOn = 1.0f;
    rig.pad.ampAttack = 0.01f;
    rig.pad.ampHold = 0.1f;
    rig.pad.ampDecay = 0.2f;
    rig.sound().setFadeEnvelope (0.01f, 0.1f);
    rig.render (512);   // warm-up

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, padNote, 0.8f), 10);
    midi.addEvent (juce::MidiMessage::noteOn (1, padNote, 0.6f), 300);

    RealtimeGuard guard;

    for (int i = 0; i < 20; ++i)
    {
        block.clear();
        rig.layer->processBlock (block, midi);
        midi.clear();
    }

    EXPECT_EQ (guard.allocations(), 0);
}

// The user interface looks at a sounding layer as often as it likes (its play position, the
// velocity table, direct triggers that the pad refuses): the audio thread renders every block
// exactly as when nobody looks, none goes silent for a lock the message thread holds.
TEST (LayerVoice, MessageThreadQueriesNeverCostABlock)
{
    constexpr int numBlocks = 1500;

    auto render = [] (bool withReader)
    {
        LayerRig rig;
        EXPECT_TRUE (rig.load (makeSound ({ dc (0.5f, numBlocks * blockSize + 1000) })));
        rig.synth().directTriggerBlocked = true;
        rig.noteOn();

        juce::AudioBuffer<float> result (2, numBlocks * blockSize);
        std::atomic<bool> done { false };
        std::atomic<long> queries { 0 };
        std::atomic<int> blocksDone { 0 };
        std::atomic<int> askedAfter { -1 };   // blocks the reader had seen done when it last asked
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> block (2, blockSize);
            for (int b = 0; b < numBlocks; ++b)
            {
                // With a reader, a block starts only once the reader has asked again after the
                // block before: its queries fall among the blocks however fast they render and
                // however the threads are scheduled (a reader merely counting ahead could be
                // put aside while every block rendered, and see none of them).
                while (withReader && askedAfter.load() < b)
                    std::this_thread::yield();

                block.clear();
                rig.layer->processBlock (block, rig.noMidi);
                for (int ch = 0; ch < 2; ++ch)
                    result.copyFrom (ch, b * blockSize, block, ch, 0, blockSize);
                blocksDone = b + 1;
            }
            done = true;
        });

        double lastPosition = -1.0;
        int triggeredAt = -1;
        while (! done.load())
        {
            if (! withReader)
                continue;
            const int seen = blocksDone.load();
            lastPosition = juce::jmax (lastPosition, rig.synth().getPlayPositionSeconds());
            rig.synth().setVelocityTable (nullptr);
            // A refused direct trigger also ends the play position's report: only once seen.
            // At most one per block, as a user's clicks come: a burst of more than the hand-over
            // queue holds between two blocks is what may take the lock.
            if (++queries % 512 == 0 && lastPosition > 0.0 && blocksDone.load() > triggeredAt)
            {
                triggeredAt = blocksDone.load();
                rig.layer->triggerNote (127, padNote, 1.0f);
            }
            askedAfter.store (seen);
        }
        audio.join();

        if (withReader)
        {
            EXPECT_GT (queries.load(), 1000);
            EXPECT_GT (lastPosition, 0.0);   // the reader saw the voice move
        }
        return result;
    };

    const auto quiet = render (false);
    const auto watched = render (true);
    ASSERT_GT (quiet.getMagnitude (0, 0, quiet.getNumSamples()), 0.4f);

    int silentBlocks = 0, differingBlocks = 0;
    for (int b = 0; b < numBlocks; ++b)
    {
        bool differs = false;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = b * blockSize; i < (b + 1) * blockSize; ++i)
                differs = differs || quiet.getSample (ch, i) != watched.getSample (ch, i);
        differingBlocks += differs ? 1 : 0;
        silentBlocks += watched.getMagnitude (0, b * blockSize, blockSize) == 0.0f ? 1 : 0;
    }
    EXPECT_EQ (silentBlocks, 0);
    EXPECT_EQ (differingBlocks, 0);
}

TEST (LayerVoice, AudioThreadNeverWaitsForTheSynthesiserLock)
{
    LayerRig rig;
    ASSERT_TRUE (rig.load (makeSound ({ dc (0.5f, 44100) })));

    juce::AudioBuffer<float> block (2, blockSize);
    std::atomic<bool> finished { false };
    float duringLock = -1.0f;

    {
        const juce::ScopedLock heldByTheMessageThread (rig.synth().getSynthLock());

        std::thread audio ([&]
        {
            rig.synth().noteOn (1, padNote, 1.0f);   // cannot be handed over now: queued
            block.clear();
            rig.layer->processBlock (block, rig.noMidi);
            duringLock = block.getSample (0, 100);
            finished = true;
        });

        audio.join();   // would never return if the audio side waited for the lock
    }

    EXPECT_TRUE (finished.load());
    EXPECT_EQ (duringLock, 0.0f);

    // The queued note plays in the first block that gets the lock.
    std::thread audio ([&] { block.clear(); rig.layer->processBlock (block, rig.noMidi); });
    audio.join();
    EXPECT_NEAR (block.getSample (0, 100), 0.5f, 1.0e-6f);
}

TEST (LayerVoice, PitchEnvelopeRampsTheRate)
{
    struct PitchEnvelopeCase { float p1, t1, p2, t2; double early, late; };

    // Frequencies of a 441 Hz sine measured over 10 ms around 20 ms and around 400 ms.
    for (auto c : { PitchEnvelopeCase { 12.0f, 0.1f, 0.0f, 0.0f, 441.0 * std::exp2 (12.0 * 0.8 / 12.0), 441.0 },
                    PitchEnvelopeCase { 0.0f, 0.0f, -12.0f, 0.2f, 441.0 * std::exp2 (-12.0 * 0.9 / 12.0), 441.0 } })
    {
        SCOPED_TRACE (juce::String (c.p1) + " " + juce::String (c.p2));
        LayerRig rig;
        ASSERT_TRUE (rig.load (makeSound ({ sine (441.0, 88200) })));
        rig.setParameter ("PitchEnvIsOn", 1.0f);
        rig.setParameter ("PitchEnvP1", c.p1);
        rig.setParameter ("PitchEnvT1", c.t1);
        rig.setParameter ("PitchEnvP2", c.p2);
        rig.setParameter ("PitchEnvT2", c.t2);
        rig.noteOn();
        const auto out = rig.render (22050);
        EXPECT_NEAR (measureFrequency (out, 662, 1103), c.early, c.early * 0.05);
        EXPECT_NEAR (measureFrequency (out, 17640, 18522), c.late, c.late * 0.01);
    }
}

TEST (LayerVoice, PreDelayFromSampleOffsetAndHumanizeTime)
{
    struct DelayCase { float sampleOffset, humanizeTime, timeRandom; bool humanize; float velocity; int firstSample; };

    for (auto c : { DelayCase { 0.0f, 0.0f, 0.0f, false, 1.0f, 0 },
                    DelayCase { 0.01f, 0.0f, 0.0f, false, 1.0f, 441 },
                    DelayCase { 0.0f, 0.04f, 0.5f, true, 1.0f, 882 },
                    DelayCase { 0.0f, 0.04f, 0.5f, false, 1.0f, 0 },     // humanize off
                    DelayCase { 0.01f, 0.04f, 0.5f, true, -1.0f, 441 } }) // audition: only the offset
    {
        SCOPED_TRACE (juce::String (c.sampleOffset) + " " + juce::String (c.humanizeTime) + " " + juce::String (c.velocity));
        LayerRig rig;
        ASSERT_TRUE (rig.load (makeSound ({ dc (0.5f, 4410) })));
        rig.setParameter ("SampleOffset", c.sampleOffset);
        rig.pad.humanizeIsOn = c.humanize ? 1.0f : 0.0f;
        rig.pad.humanizeTime = c.humanizeTime;
        rig.sound().setHumanizeRandomValues (0.0f, 0.0f, c.timeRandom, 0.0f, 0.0f);
        rig.noteOn (c.velocity);
        const auto out = rig.render (2048);

        int first = -1;

        for (int i = 0; i < out.getNumSamples() && first < 0; ++i)
            if (out.getSample (0, i) != 0.0f)
                first = i;

        EXPECT_NEAR (first, c.firstSample, 1);
    }
}

// Notes in the block reach the voices through JUCE's block loop, which asks the layer whether
// it runs on the audio side. The answer must not come from the message manager: that takes a
// lock the message thread takes all the time, so a busy editor could stall the audio.
TEST (LayerVoice, NotesInTheBlockTakeNoLockTheMessageThreadTakes)
{
    if (! RealtimeGuard::countsLocks())
        GTEST_SKIP() << "lock calls are not counted in sanitizer builds";

    LayerRig rig;
    ASSERT_TRUE (rig.load (makeSound ({ sine (441.0, 20000) })));
    rig.render (512);   // warm-up

    long lockCalls = 0, allocations = 0;
    float peak = 0.0f;
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        for (int i = 0; i < 8; ++i)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, padNote, 0.8f), 10);
            midi.addEvent (juce::MidiMessage::noteOff (1, padNote), 200);
            block.clear();
            {
                RealtimeGuard guard;
                rig.layer->processBlock (block, midi);
                lockCalls += guard.lockCalls();
                allocations += guard.allocations();
            }
            peak = std::max (peak, block.getMagnitude (0, 0, blockSize));
        }
    });
    audio.join();

    EXPECT_GT (peak, 0.1f) << "the notes must sound";
    EXPECT_EQ (lockCalls, 0);
    EXPECT_EQ (allocations, 0);
}

// The editor's play indicator reads what the last block published, never the voices the audio
// thread is changing: it shows a sounding note and goes out once the sound has ended.
TEST (LayerVoice, SoundingStateFollowsTheRenderedBlocks)
{
    LayerRig rig;
    ASSERT_TRUE (rig.load (makeSound ({ sine (441.0, 4000) })));
    rig.render (512);
    EXPECT_FALSE (rig.synth().isSounding());

    rig.noteOn();
    rig.render (blockSize);
    EXPECT_TRUE (rig.synth().isSounding());
    EXPECT_GT (rig.activeVoices(), 0);

    rig.render (8000);   // longer than the sound
    EXPECT_EQ (rig.activeVoices(), 0);
    EXPECT_FALSE (rig.synth().isSounding());
}
