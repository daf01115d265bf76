/*
 * Shapes transients by comparing followers of one signal level that react at different speeds. The
 * gap between a fast and a slow follower marks an attack, the gap between a held level and the
 * current one marks a decay, and each gap indexes a gain curve. setParameters() only flags the
 * curves as stale and process() rebuilds them ahead of its sample loop. Detection runs on the
 * high-passed signal, and the clipper works on the finished block. process() leaves the audio
 * alone until prepare() has run.
 */
#include "pads/TransientShaper.h"

#include <cmath>

namespace
{
    float coefficientFor (double sampleRate, float milliseconds) noexcept
    {
        if (milliseconds <= 0.0f)
            return 0.0f;   // no smoothing

        // One-pole smoothing factor: 50 ms at 44100 Hz is 2205 samples, giving exp (-1 / 2205) =
        // about 0.99955. Longer times come closer to 1 and follow more slowly.
        return std::exp (-1.0f / ((float) sampleRate * milliseconds / 1000.0f));
    }

    // Soft clip constants: log scale, slope and curvature of the knee, knee start.
    constexpr float clipScale = 8.6562f;
    constexpr float clipSlope = 1.017f;
    constexpr float clipCurvature = -0.025f;
    constexpr float clipThreshold = -9.0f;
}

void TransientShaper::Follower::setTimes (double rate, float holdMs, float riseMs, float fallMs) noexcept
{
    rise = coefficientFor (rate, riseMs);
    oneMinusRise = 1.0f - rise;
    fall = coefficientFor (rate, fallMs);
    oneMinusFall = 1.0f - fall;
    holdCoefficient = coefficientFor (rate, holdMs);
}

float TransientShaper::Follower::update (float x) noexcept
{
    // A rising input wins the maximum and is taken at once. A falling one lets the held value sink
    // towards it at the hold time's pace, and a hold coefficient of 0 makes this stage pass x
    // through.
    holdState = juce::jmax (x, holdCoefficient * holdState + (1.0f - holdCoefficient) * x);

    // The second stage smooths the held value, with separate speeds for going up and coming down.
    if (holdState > state)
        state = rise * state + oneMinusRise * holdState;
    else
        state = fall * state + oneMinusFall * holdState;

    return state;
}

TransientShaper::TransientShaper() = default;

void TransientShaper::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;

    // The times keep both differences from going negative, apart from rounding: slowLevel rises
    // late but drops at once, so it stays at or below level, while heldLevel rises at once and
    // drops late, so it stays at or above level.
    level.setTimes (sampleRate, 10.0f, 0.0f, 50.0f);
    slowLevel.setTimes (sampleRate, 0.0f, 5.0f, 0.0f);
    attackDifference.setTimes (sampleRate, 5.0f, 1.0f, 0.0f);
    heldLevel.setTimes (sampleRate, 200.0f, 0.0f, 50.0f);
    sustainDifference.setTimes (sampleRate, 0.0f, 100.0f, 0.0f);

    // Back to neutral, so attack, sustain and gain have to be set again after each prepare(). The
    // clipper choice is kept.
    attackAmount = 0.0f;
    sustainAmount = 0.0f;
    outputGain = 1.0f;
    outputGainDb = 0.0f;
    // The rebuild also renews the times of sustainDifference, which depend on the sample rate, so
    // it is forced even where the amounts do not change.
    curvesDirty.store (true);

    // Fourth-order Butterworth high-pass at 25 Hz as two second-order sections.
    auto sections = juce::dsp::FilterDesign<float>::designIIRHighpassHighOrderButterworthMethod (25.0f, sampleRate, 4);
    if (sections.size() == 2)
    {
        *highPass1.state = *sections.getObjectPointer (0);
        *highPass2.state = *sections.getObjectPointer (1);
    }

    // Coefficients first, so that the filters size their state for them here and not later.
    highPass1.prepare (spec);
    highPass2.prepare (spec);
    highPass1.reset();
    highPass2.reset();

    prepared = true;
}

void TransientShaper::setParameters (float attack, float sustain, float gainDb, int clipperType) noexcept
{
    // A rebuild can cost 10000 pow calls per curve, so only a real change of the amount asks for
    // one.
    if (! juce::approximatelyEqual (attack, attackAmount))
    {
        attackAmount = attack;
        curvesDirty.store (true);
    }

    if (! juce::approximatelyEqual (sustain, sustainAmount))
    {
        sustainAmount = sustain;
        curvesDirty.store (true);
    }

    if (gainDb != outputGainDb)
    {
        outputGainDb = gainDb;
        outputGain = gainDb <= -100.0f ? 0.0f : std::pow (10.0f, gainDb / 20.0f);
    }

    clipper = clipperType;
}

void TransientShaper::buildCurves() noexcept
{
    // Squaring drops the sign, which process() reads again from the amount: 0.5 gives a scale of
    // 5, -0.5 gives 1.25.
    attackScale = attackAmount > 0.0f ? attackAmount * attackAmount * 20.0f
                                      : attackAmount * attackAmount * 5.0f;
    attackExponent = attackScale;

    // Entry i stands for a difference of i / 100. The curve starts at 0 and climbs towards 1: with
    // a scale of 5, entry 100 is 1 - 0.5^5 = 0.969.
    if (attackScale != 0.0f)
        for (int i = 0; i < curveSize; ++i)
            attackCurve()[i] = 1.0f - std::pow (1.0f / (1.0f + 0.01f * (float) i), attackScale);

    sustainScale = sustainAmount * sustainAmount * 5.0f;
    sustainExponent = sustainScale;

    if (sustainScale != 0.0f)
        for (int i = 0; i < curveSize; ++i)
            sustainCurve()[i] = 1.0f - std::pow (1.0f / (1.0f + 0.01f * (float) i), sustainScale);

    // A boosted sustain follows the level drop slowly, a cut one quickly.
    sustainDifference.setTimes (sampleRate, 0.5f, sustainAmount > 0.0f ? 750.0f : 100.0f, 0.0f);
}

float TransientShaper::lookup (const float* curve, float position) noexcept
{
    // Position 2.25 reads a quarter of the way from entry 2 to entry 3; positions outside the
    // curve take its first or last entry.
    const auto p = juce::jlimit (0.0f, (float) (curveSize - 1), position);
    const auto index = (int) p;

    // Interpolating from the last entry would read one past the curve, which for the attack curve
    // is the start of the sustain curve.
    if (index >= curveSize - 1)
        return curve[curveSize - 1];

    const auto fraction = p - (float) index;
    return curve[index] + fraction * (curve[index + 1] - curve[index]);
}

float TransientShaper::softClip (float x) noexcept
{
    if (x == 0.0f)
        return 0.0f;

    // Well below the knee (|x| < 0.3535 means k ln|x| < -9) the sample passes: skip the logs.
    if (std::abs (x) < 0.3535f)
        return x;

    auto logLevel = clipScale * std::log (std::abs (x));

    if (logLevel <= clipThreshold)
        return x;

    const auto u = logLevel - clipThreshold;
    // Full scale has u = 9, so the level is -9 + 9.153 - 2.025 = -1.872 and the output about
    // 0.806. The cap at 0 holds the result to 1.0, first reached by an input near 1.59.
    logLevel = juce::jmin (0.0f, clipThreshold + clipSlope * u + clipCurvature * u * u);

    return std::copysign (std::exp (logLevel / clipScale), x);
}

void TransientShaper::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();

    // Blocks that are not stereo skip the high-pass, gain and clipper too.
    if (context.isBypassed || ! prepared || block.getNumChannels() != 2)
        return;

    // Several parameter changes between two blocks cost one rebuild.
    if (curvesDirty.exchange (false))
        buildCurves();

    highPass1.process (context);
    highPass2.process (context);

    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);
    const auto numSamples = block.getNumSamples();

    for (size_t i = 0; i < numSamples; ++i)
    {
        // The louder channel drives the detector and both channels get the same factor, which
        // keeps the stereo balance. The root compresses the level: 1.0 becomes 2, 0.25 becomes 1.
        const auto s = 2.0f * std::sqrt (juce::jmax (std::abs (left[i]), std::abs (right[i])));
        // Runs for each sample whatever the settings, as both sections below read it.
        const auto a = level.update (s);

        if (attackScale != 0.0f)
        {
            const auto b = slowLevel.update (a);
            const auto c = attackDifference.update (a - b);
            // The factor 100 matches the curve's step of 0.01, so a difference of 1 reads entry
            // 100.
            const auto g = lookup (attackCurve(), 100.0f * c);
            // A boost stays below 2.2 times; a cut moves towards silence as g nears 1.
            const auto factor = attackAmount > 0.0f ? 1.0f + 1.2f * g : 1.0f - g;
            left[i] *= factor;
            right[i] *= factor;
        }

        if (sustainScale != 0.0f)
        {
            const auto d = heldLevel.update (a);
            const auto e = sustainDifference.update (d - a);
            const auto g = lookup (sustainCurve(), 100.0f * e);
            // A sustain boost stays below 4.98 times.
            const auto factor = sustainAmount > 0.0f ? 1.0f + 3.98f * g : 1.0f - g;
            left[i] *= factor;
            right[i] *= factor;
        }

        if (outputGain != 0.0f)
        {
            left[i] *= outputGain;
            right[i] *= outputGain;
        }
    }

    if (clipper == softClipper)
    {
        for (size_t i = 0; i < numSamples; ++i)
        {
            left[i] = softClip (left[i]);
            right[i] = softClip (right[i]);
        }
    }
    else if (clipper == hardClipper)
    {
        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
            juce::FloatVectorOperations::clip (block.getChannelPointer (ch), block.getChannelPointer (ch),
                                               -1.0f, 1.0f, (int) numSamples);
    }
}
