/*
 * Turns one note-on or note-off into work on each pad whose note and channel match. A note-on
 * stores velocity and flash, draws humanise offsets, arms layers, stops the voices of choked pads
 * and then plays the linked pad; a matching pad is only armed here, since its own note starts
 * later from the buffer. Links go one level deep: the linked pad's own link and cut group are not
 * followed. A seed source is the only state kept between notes, while round-robin and last-random
 * positions live in the pad.
 */
#include "PadNoteHandler.h"
#include <cmath>

namespace
{
    // Velocities and velocity bounds meet on the MIDI scale: the single-precision product with
    // 127, rounded to nearest with ties to even (0.5 * 127 = 63.5 gives 64).
    int toMidiScale (float value) noexcept
    {
        return (int) std::nearbyint (value * 127.0f);
    }
}

bool PadNoteHandler::padAnswers (const MidiNotePad& pad, int midiChannel, int midiNote) noexcept
{
    if (pad.getMidiNote() != midiNote)
        return false;

    auto channel = pad.getMidiChannel();
    return channel == 127 || channel == midiChannel;
}

juce::BigInteger PadNoteHandler::getLayersForVelocity (const MidiNotePad& pad, float velocity) noexcept
{
    // Both bounds are inclusive after rounding, so ranges 0..0.5 and 0.5..1 both accept velocity
    // 0.5, which becomes 64. The cap of 128 layers keeps the set within its inline storage, so
    // setting bits needs no heap on the audio thread.
    juce::BigInteger eligible;
    auto v = toMidiScale (velocity);
    auto count = juce::jmin (pad.getNumLayers(), 128);

    for (int i = 0; i < count; ++i)
    {
        float minimum = 0.0f, maximum = 1.0f;

        if (pad.getLayerVelocityRange (i, minimum, maximum)
            && toMidiScale (minimum) <= v && v <= toMidiScale (maximum))
            eligible.setBit (i);
    }

    return eligible;
}

void PadNoteHandler::triggerPadLayers (MidiNotePad& pad, float velocity, juce::Random& generator, int layerCount) noexcept
{
    layerCount = juce::jmin (layerCount, 128);
    const bool restrict = pad.isVelocityRestricted();
    juce::BigInteger eligible;

    if (restrict)
        eligible = getLayersForVelocity (pad, velocity);

    auto mode = pad.getLayerMode();
    juce::BigInteger toArm;

    // Arms nothing when the active layer is -1 or, in restricted mode, when its range excludes the
    // velocity.
    auto armActiveLayer = [&]
    {
        auto active = pad.getActiveLayer();

        if (juce::isPositiveAndBelow (active, 128) && (! restrict || eligible[active]))
            toArm.setBit (active);
    };

    switch (mode)
    {
        case 0:
            armActiveLayer();
            break;

        case 1:
        {
            auto k = pad.getRoundRobinCounter();

            if (! restrict)
            {
                if (juce::isPositiveAndBelow (k, 128))
                    toArm.setBit (k);
            }
            else if (! eligible.isZero())
            {
                // In restricted mode an ineligible counter moves up to the next eligible layer and
                // wraps to the lowest. With four layers, counter 1 and eligible layers 0 and 3,
                // layer 3 is armed and the counter then returns to 0.
                if (! (juce::isPositiveAndBelow (k, 128) && eligible[k]))
                {
                    auto next = eligible.findNextSetBit (juce::jmax (0, k + 1));
                    k = next >= 0 ? next : eligible.findNextSetBit (0);
                }

                toArm.setBit (k);
            }

            // Counts on from the layer actually chosen, and also advances when no layer was
            // eligible.
            pad.setRoundRobinCounter (k < layerCount - 1 ? k + 1 : 0);
            break;
        }

        case 2:
        case 3:
        {
            // With a single layer the no-repeat loop below could spin forever on index 0, so the
            // active layer is used instead.
            if (layerCount < 2)
            {
                armActiveLayer();
                break;
            }

            const bool noRepeat = (mode == 3);

            if (! restrict)
            {
                auto d = generator.nextInt (layerCount);

                if (noRepeat)
                {
                    while (d == pad.getLastRandomLayer())
                        d = generator.nextInt (layerCount);

                    pad.setLastRandomLayer (d);
                }

                toArm.setBit (d);
            }
            else if (! eligible.isZero())
            {
                auto n = eligible.countNumberOfSetBits();
                int j = 0;

                // A lone eligible layer is taken without a draw and leaves the last choice alone;
                // a no-repeat draw needs at least two positions to end.
                if (n > 1)
                {
                    j = generator.nextInt (n);

                    if (noRepeat)
                    {
                        // Here the last choice holds a position within the eligible set.
                        while (j == pad.getLastRandomLayer())
                            j = generator.nextInt (n);

                        pad.setLastRandomLayer (j);
                    }
                }

                // Converts position j into a layer number by stepping over j set bits: with layers
                // 1, 4 and 6 eligible, j = 2 gives layer 6.
                auto layer = eligible.findNextSetBit (0);

                for (int skip = 0; skip < j; ++skip)
                    layer = eligible.findNextSetBit (layer + 1);

                toArm.setBit (layer);
            }
            break;
        }

        case 4:
            for (int i = 0; i < layerCount; ++i)
                if (! restrict || eligible[i])
                    toArm.setBit (i);
            break;

        default:
            break;
    }

    // Runs for every mode, so an unknown mode or an empty eligible set hands the pad an empty set.
    pad.setLayersArmed (toArm);
}

void PadNoteHandler::applyPadHumanize (MidiNotePad& pad, juce::Random& generator) noexcept
{
    if (! pad.isHumanizeOn())
        return;

    // All five numbers are drawn before use, which fixes their order for a given seed: velocity,
    // pitch, time, pan, start. A bipolar draw of 0.75 becomes 0.5 and one of 0.25 becomes -0.5.
    float x[5];

    for (auto& value : x)
        value = generator.nextFloat();

    // A draw of exactly 0 gives 0, not -1.
    auto bipolar = [] (float value) { return value > 0.0f ? 2.0f * value - 1.0f : 0.0f; };

    pad.setHumanizeOffsets (bipolar (x[0]), bipolar (x[1]), x[2], bipolar (x[3]), x[4]);
}

void PadNoteHandler::handleNoteOn (MidiPadSet& pads, int midiChannel, int midiNote, float velocity) noexcept
{
    const auto numPads = pads.getNumPads();

    for (int index = 0; index < numPads; ++index)
    {
        auto* pad = pads.getPad (index);

        if (pad == nullptr || ! padAnswers (*pad, midiChannel, midiNote))
            continue;

        pad->setLastVelocity (velocity);
        pad->setFlashCountdown (flashPolls);

        // One generator per matching pad, shared by its humanise draws, its layer choice and the
        // linked pad's layer choice, so one seed fixes them all.
        juce::Random generator (seedSource.nextInt64());
        const bool layersSafe = pad->canTouchLayers();

        if (layersSafe)
        {
            auto count = pad->getNumLayers();

            if (count > 0)
            {
                applyPadHumanize (*pad, generator);
                triggerPadLayers (*pad, velocity, generator, count);
            }
        }

        // Cut groups: every pad choked by this pad's group stops at once, this pad included when
        // it is choked by its own group; the new note is still in the buffer and starts later.
        auto cut = pad->getCutGroup();

        if (cut > 0)
        {
            for (int other = 0; other < numPads; ++other)
                if (auto* choked = pads.getPad (other))
                    if (choked->getChokedBy() == cut && choked->canTouchLayers())
                        choked->stopAllVoices();
        }

        pad->raiseNoteOnFlag();

        // The pad number is 1-based: 0 (no link) becomes -1 and fails the range test. A pad linked
        // to itself is skipped, as it would otherwise be armed and triggered a second time.
        auto linkedIndex = pad->getLinkedPad() - 1;

        if (juce::isPositiveAndBelow (linkedIndex, 64) && linkedIndex != index)
        {
            if (auto* linked = pads.getPad (linkedIndex); linked != nullptr && linked->canTouchLayers())
            {
                auto count = linked->getNumLayers();

                // Layers are armed before the trigger so that the linked note starts with this
                // note's choice. The linked pad gets no humanise draw of its own.
                if (count > 0)
                    triggerPadLayers (*linked, velocity, generator, count);

                linked->triggerNote (true, velocity);
                linked->setFlashCountdown (flashPolls);
            }
        }
    }
}

// Flags the release on each matching pad and passes the note-off to its linked pad. Layer choice,
// chokes and humanise play no part here, and the velocity goes to the linked pad only.
void PadNoteHandler::handleNoteOff (MidiPadSet& pads, int midiChannel, int midiNote, float velocity) noexcept
{
    const auto numPads = pads.getNumPads();

    for (int index = 0; index < numPads; ++index)
    {
        auto* pad = pads.getPad (index);

        if (pad == nullptr || ! padAnswers (*pad, midiChannel, midiNote))
            continue;

        pad->raiseNoteOffFlag();

        auto linkedIndex = pad->getLinkedPad() - 1;

        if (juce::isPositiveAndBelow (linkedIndex, 64))
            if (auto* linked = pads.getPad (linkedIndex); linked != nullptr && linked->canTouchLayers())
                linked->triggerNote (false, velocity);
    }
}
