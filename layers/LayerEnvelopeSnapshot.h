#pragma once

#include <algorithm>
#include <array>
#include <cmath>

// The multi-segment amplitude envelope of one layer, as a plain fixed-size value that is
// copied whole. The message thread builds and installs it in the layer sound under the
// sound's envelope lock; a voice copies it at note start only through a try-lock, so the
// audio thread never waits and never sees a half-written envelope. The fixed capacity of 32
// nodes keeps that copy free of allocation.
struct LayerEnvelopeNode
{
    float position = 0.0f;   // seconds on the layer's time line (computed by the layout pass)
    float value = 0.0f;      // level at the node, 0..1
    float length = 0.0f;     // seconds of the segment that starts here
    bool sCurve = false;     // the segment is two mirrored halves
    float curveValue = 0.0f; // bend, -1..1; 0 is a straight line
    float nextValue = 0.0f;  // value of the following node (computed)
};

struct LayerEnvelopeSnapshot
{
    static constexpr int maxNodes = 32;

    std::array<LayerEnvelopeNode, maxNodes> nodes {};
    int nodeCount = 0;   // 0 (no envelope: silence) or 4..32
    float start = 0.0f;  // start marker at the last layout, seconds
    float end = 0.0f;    // end marker at the last layout, never below start
    int version = 0;     // rises by one with every change installed in the sound

    // Lays the nodes out between start and end: positions follow the segment lengths from
    // start (held at end), the last node sits at end with length 0 and the one before it
    // reaches end; next values are filled and curve values limited to -1..1.
    void layOut (float startSeconds, float endSeconds) noexcept;

    // The default envelope: level 1 between the markers, 0 elsewhere (4 nodes).
    static LayerEnvelopeSnapshot makeDefault (float startSeconds, float endSeconds) noexcept;

    // A fade-in over fadeIn seconds and a fade-out over the last fadeOut seconds (4 nodes).
    static LayerEnvelopeSnapshot makeFade (float startSeconds, float endSeconds,
                                           float fadeIn, float fadeOut) noexcept;
};

// The envelope's level at t seconds on the layer's time line: 0 without nodes, at and after
// the end, and where no segment covers t. Used by the envelope editor's drawing and as the
// reference for the voice's cursor below.
float evaluateLayerEnvelope (const LayerEnvelopeSnapshot& envelope, double t) noexcept;

// A voice's private, pre-computed view of an envelope snapshot. Gives exactly the values of
// evaluateLayerEnvelope, but remembers the segment it found last and keeps each segment's
// bend factor, so that a voice reading an ever-growing time pays one or two comparisons per
// sample instead of a search. Audio thread only; no allocation.
class LayerEnvelopeCursor
{
public:
    void prepare (const LayerEnvelopeSnapshot& envelope) noexcept;  // after each new copy
    void restart() noexcept { segment = 0; }                         // at note start
    float valueAt (double t) noexcept;

    // When the envelope is constant from t on for at least a few steps of dt seconds, gives
    // that value and a number of steps (at most maxSteps) that certainly stay in that stretch.
    // Inline for the common case of a voice on the flat stretch it stood on last time, where
    // the search finds nothing new: the same answer without the search.
    bool constantRun (double t, double dt, int maxSteps, float& value, int& steps) noexcept
    {
        if (ordered && numSegments > 0 && t >= 0.0 && dt > 0.0 && t < end)
        {
            const auto& s = segments[(size_t) segment];

            if (s.from <= t && t < s.to)
                return s.flat && flatRun (s, t, dt, maxSteps, value, steps);
        }

        return searchConstantRun (t, dt, maxSteps, value, steps);
    }

    // A straight or bent (not S-shaped and bent) stretch from t on, as a recurrence that needs
    // no exponential per step: level = clamp (a + span * shape), where shape is x itself (x
    // advancing by dx) or (e - 1) / (exp (k) - 1) with e multiplied by exp (k dx) per step.
    struct Ramp
    {
        double a = 0.0, span = 0.0, x = 0.0, dx = 0.0, e = 1.0, eStep = 1.0, inverseDenominator = 1.0;
        bool bent = false;

        float next() noexcept
        {
            const double shaped = bent ? (e - 1.0) * inverseDenominator : x;
            x += dx;
            e *= eStep;
            return (float) std::clamp (a + span * shaped, 0.0, 1.0);
        }
    };

    bool rampRun (double t, double dt, int maxSteps, Ramp& ramp, int& steps) noexcept;

private:
    struct Segment
    {
        double from = 0.0, to = 0.0, length = 0.0;
        float a = 0.0f, b = 0.0f;
        float k = 0.0f, inverseDenominator = 0.0f; // bend: (exp (k x) - 1) / (exp (k) - 1)
        bool sCurve = false, flat = true, bent = false;
    };

    float shape (const Segment&, double t) const noexcept;
    bool searchConstantRun (double t, double dt, int maxSteps, float& value, int& steps) noexcept;

    // The steps of dt from t that stay on flat segment s (which holds t, before the end).
    bool flatRun (const Segment& s, double t, double dt, int maxSteps, float& value, int& steps) const noexcept
    {
        // One step of margin keeps rounding on the safe side of the segment's end.
        const double room = (std::min (s.to, end) - t) / dt - 1.0;

        if (room < 1.0)
            return false;

        // room >= 1 here, where truncation is the floor (and no call to floor is made).
        value = s.a;
        steps = room >= (double) maxSteps ? maxSteps : (int) room;
        return steps > 0;
    }

    std::array<Segment, LayerEnvelopeSnapshot::maxNodes> segments {};
    int numSegments = 0;
    double end = 0.0;
    bool ordered = true; // segments never overlap, so the remembered one can be trusted
    int segment = 0;
};
