/*
 * Turns a list of envelope nodes into absolute segment times and reads levels from them in two
 * ways. Both readers share the same bend, S-mirror and mix helpers, so a stateless search and a
 * cursor with stored coefficients agree. Nodes must be laid out before they are read, and the
 * cursor must be prepared again when the snapshot changes, because it works from its own segment
 * copies. For block-wise use the cursor also offers flat and ramped runs, and a refused run leaves
 * the single-value read to fall back on.
 */
#include "LayerEnvelopeSnapshot.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The bend factor of a segment from its curve value (-1..1): about -23 at +1 (most of the
    // change early), +23 at -1 (late), 0 for a straight line.
    float bendFactor (float curveValue) noexcept
    {
        const float c = curveValue * 0.5f + 0.5f;
        const float g = c >= 0.5f ? c : 1.0f - c;
        // This ratio makes a bent segment pass through c at its midpoint: curve 0.5 gives c =
        // 0.75, q = 1/3 and k about -2.2, and x = 0.5 then shapes to 0.75. The lower clamp keeps
        // the logarithm finite when c is 0 or 1.
        const float q = std::clamp ((1.0f - g) / g, 0.00001f, 1000000.0f);
        return c >= 0.5f ? 2.0f * std::log (q) : -2.0f * std::log (q);
    }

    // Near k = 0 the divisor exp (k) - 1 vanishes, so such a segment counts as straight and skips
    // the division.
    bool isBent (float k) noexcept { return std::abs (k) > 0.001f; }

    // x in 0..1 through the optional S mirror and the bend.
    float shapeFraction (float x, bool sCurve, float k, float inverseDenominator) noexcept
    {
        const bool secondHalf = x > 0.5f;

        // Each half is stretched to 0..1, the second one reversed, then bent and folded back. With
        // curve 0.5, x = 0.25 becomes 0.5, bends to 0.75 and returns 0.375, while x = 0.75 returns
        // 0.625. Without a bend the two mirrors cancel out.
        if (sCurve)
            x = secondHalf ? 1.0f - 2.0f * (x - 0.5f) : 2.0f * x;

        if (isBent (k))
            x = (std::exp (k * x) - 1.0f) * inverseDenominator;

        if (sCurve)
            x = secondHalf ? 1.0f - 0.5f * x : x * 0.5f;

        return x;
    }

    float mix (float a, float b, float x) noexcept
    {
        return std::clamp (a + (b - a) * x, 0.0f, 1.0f);
    }
}

void LayerEnvelopeSnapshot::layOut (float startSeconds, float endSeconds) noexcept
{
    start = startSeconds;
    end = std::max (endSeconds, startSeconds);
    nodeCount = std::clamp (nodeCount, 0, maxNodes);

    float running = start;

    for (int j = 0; j < nodeCount; ++j)
    {
        auto& node = nodes[(size_t) j];

        if (j == nodeCount - 1)
        {
            node.position = end;
            node.length = 0.0f;

            // The stretch before the last node absorbs any mismatch between the summed lengths and
            // the end marker, so its given length is overwritten.
            if (j > 0)
                nodes[(size_t) j - 1].length = end - nodes[(size_t) j - 1].position;
        }
        else
        {
            node.position = running;
            // Only the position is held at end; the length stays as given, so a segment can reach
            // past end and readers have to test end themselves.
            running = std::min (running + node.length, end);
        }
    }

    for (int j = 0; j < nodeCount; ++j)
    {
        auto& node = nodes[(size_t) j];

        if (j < nodeCount - 1)
            node.nextValue = nodes[(size_t) j + 1].value;

        node.curveValue = std::clamp (node.curveValue, -1.0f, 1.0f);
    }
}

LayerEnvelopeSnapshot LayerEnvelopeSnapshot::makeDefault (float startSeconds, float endSeconds) noexcept
{
    LayerEnvelopeSnapshot env;
    const float span = std::max (endSeconds, startSeconds) - startSeconds;
    env.nodeCount = 4;
    env.nodes[0] = { 0.0f, 0.0f, 0.0f, false, 0.5f, 0.0f };
    // Between 1 and 3 s the nodes land at 1, 1, 3 and 3; the zero-length fades match no time,
    // leaving level 1 for 1 <= t < 3.
    env.nodes[1] = { 0.0f, 1.0f, span, false, 0.0f, 0.0f };
    env.nodes[2] = { 0.0f, 1.0f, 0.0f, false, 0.5f, 0.0f };
    env.nodes[3] = { 0.0f, 0.0f, 0.0f, false, 0.0f, 0.0f };
    env.layOut (startSeconds, endSeconds);
    return env;
}

LayerEnvelopeSnapshot LayerEnvelopeSnapshot::makeFade (float startSeconds, float endSeconds,
                                                       float fadeIn, float fadeOut) noexcept
{
    LayerEnvelopeSnapshot env;
    const float span = std::max (endSeconds, startSeconds) - startSeconds;
    env.nodeCount = 4;
    env.nodes[0] = { 0.0f, 0.0f, fadeIn, false, 0.5f, 0.0f };
    // Fades of 2 and 3 s between 0 and 10 s put the nodes at 0, 2, 7 and 10. Fades that together
    // exceed the span make this length negative, so the fade-out starts before the fade-in has
    // ended.
    env.nodes[1] = { 0.0f, 1.0f, span - fadeIn - fadeOut, false, 0.0f, 0.0f };
    env.nodes[2] = { 0.0f, 1.0f, fadeOut, false, 0.5f, 0.0f };
    env.nodes[3] = { 0.0f, 0.0f, 0.0f, false, 0.0f, 0.0f };
    env.layOut (startSeconds, endSeconds);
    return env;
}

float evaluateLayerEnvelope (const LayerEnvelopeSnapshot& envelope, double t) noexcept
{
    const int count = std::clamp (envelope.nodeCount, 0, LayerEnvelopeSnapshot::maxNodes);

    if (count == 0 || t >= (double) envelope.end)
        return 0.0f;

    for (int i = 0; i < count; ++i)
    {
        const auto& node = envelope.nodes[(size_t) i];
        const double from = node.position;
        const double to = from + (double) node.length;

        // The half-open test skips zero-length segments, which also keeps the division below away
        // from zero.
        if (! (from <= t && t < to))
            continue;

        const float a = node.value, b = node.nextValue;

        if (a == b)
            return a;

        const float x = (float) ((t - from) / (double) node.length);
        const float k = bendFactor (node.curveValue);
        const float inverseDenominator = isBent (k) ? 1.0f / (std::exp (k) - 1.0f) : 1.0f;
        return mix (a, b, shapeFraction (x, node.sCurve, k, inverseDenominator));
    }

    return 0.0f;
}

void LayerEnvelopeCursor::prepare (const LayerEnvelopeSnapshot& envelope) noexcept
{
    const int count = std::clamp (envelope.nodeCount, 0, LayerEnvelopeSnapshot::maxNodes);
    numSegments = count;
    end = envelope.end;
    // An index remembered from a longer envelope could lie beyond the new count.
    segment = 0;

    for (int i = 0; i < count; ++i)
    {
        const auto& node = envelope.nodes[(size_t) i];
        auto& s = segments[(size_t) i];
        s.from = node.position;
        s.to = s.from + (double) node.length;
        s.length = node.length;
        s.a = node.value;
        s.b = node.nextValue;
        s.flat = s.a == s.b;
        s.sCurve = node.sCurve;
        s.k = bendFactor (node.curveValue);
        s.bent = isBent (s.k);
        s.inverseDenominator = s.bent ? 1.0f / (std::exp (s.k) - 1.0f) : 1.0f;
    }

    // When no two segments overlap below the end, the first match in order is the only one,
    // so the remembered segment gives the same answer as a search from the first node.
    ordered = true;

    for (int i = 0; i + 1 < count; ++i)
        if (segments[(size_t) i].length < 0.0 || std::min (segments[(size_t) i].to, end) > segments[(size_t) i + 1].from)
            ordered = false;
}

float LayerEnvelopeCursor::shape (const Segment& s, double t) const noexcept
{
    if (s.flat)
        return s.a;

    // (t - from) / length, computed like the reference evaluator does
    const float x = (float) ((t - s.from) / s.length);
    return mix (s.a, s.b, shapeFraction (x, s.sCurve, s.k, s.inverseDenominator));
}

bool LayerEnvelopeCursor::searchConstantRun (double t, double dt, int maxSteps, float& value, int& steps) noexcept
{
    if (! ordered || numSegments == 0 || t < 0.0 || dt <= 0.0)
        return false;

    valueAt (t);   // moves the cursor to the segment holding t
    const auto& s = segments[(size_t) segment];

    // The search leaves the cursor where it was when no segment covers t, so the segment has to be
    // checked again.
    if (! s.flat || ! (s.from <= t && t < s.to) || t >= end)
        return false;

    return flatRun (s, t, dt, maxSteps, value, steps);
}

bool LayerEnvelopeCursor::rampRun (double t, double dt, int maxSteps, Ramp& ramp, int& steps) noexcept
{
    if (! ordered || numSegments == 0 || t < 0.0 || dt <= 0.0)
        return false;

    valueAt (t);
    const auto& s = segments[(size_t) segment];

    // A bent S changes formula at its middle, which one recurrence cannot follow; an unbent S is a
    // plain line and passes.
    if (s.flat || (s.sCurve && s.bent) || ! (s.from <= t && t < s.to) || t >= end || s.length <= 0.0)
        return false;

    const double room = (std::min (s.to, end) - t) / dt - 1.0;

    if (room < 1.0)
        return false;

    // Limiting before the cast keeps a huge quotient out of int range trouble. With 0.5 s left and
    // dt = 0.125, room is 3 and three steps are granted.
    steps = (int) std::min ((double) maxSteps, std::floor (room));
    ramp.a = s.a;
    ramp.span = (double) s.b - (double) s.a;
    ramp.x = (t - s.from) / s.length;
    ramp.dx = dt / s.length;
    ramp.bent = s.bent;
    // For a straight segment this may be infinite, but Ramp::next reads it only when bent is set.
    ramp.inverseDenominator = 1.0 / (std::exp ((double) s.k) - 1.0);
    ramp.e = std::exp ((double) s.k * ramp.x);
    ramp.eStep = std::exp ((double) s.k * ramp.dx);
    return steps > 0;
}

float LayerEnvelopeCursor::valueAt (double t) noexcept
{
    if (numSegments == 0 || t >= end)
        return 0.0f;

    if (ordered)
    {
        const auto& current = segments[(size_t) segment];

        if (current.from <= t && t < current.to)
            return shape (current, t);

        // Time normally moves forward, so later segments are tried before the full search, which
        // serves backward jumps and overlapping segments.
        for (int i = segment + 1; i < numSegments; ++i)
        {
            if (segments[(size_t) i].from <= t && t < segments[(size_t) i].to)
            {
                segment = i;
                return shape (segments[(size_t) i], t);
            }
        }
    }

    for (int i = 0; i < numSegments; ++i)
    {
        if (segments[(size_t) i].from <= t && t < segments[(size_t) i].to)
        {
            segment = i;
            return shape (segments[(size_t) i], t);
        }
    }

    return 0.0f;
}
