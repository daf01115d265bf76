#pragma once

#include "../core/BlockOps.h"
#include "LayerEnvelopeSnapshot.h"

// The sample loop of a voice's steady runs: reads a sound at a constant rate with linear
// interpolation, routes the channels, scales by the run's gains (and the layer envelope's ramp,
// if any), adds into the output and raises the output's peaks. Vector versions for AVX2 and
// AVX-512 are chosen at run time; every one gives exactly the samples of the scalar loop, so a
// render sounds the same, bit for bit, on every processor.
// Threads: the audio thread (and an offline render's thread); nothing here allocates or waits.
class VoiceInterpolator
{
public:
    using Kernel = BlockOps::Kernel;

    // Routing of a stereo sound's channels into the two outputs (the layer's channels mode,
    // 0 = stereo, 1 = mono sum, 2 = left on both, 3 = right on both); a mono sound uses monoSource.
    static constexpr int monoSource = 4;

    static Kernel best() noexcept                       { return BlockOps::best(); }
    static bool isSupported (Kernel kernel) noexcept    { return BlockOps::isSupported (kernel); }

    // Renders steps output samples into out0/out1 from the source position (in source samples)
    // advancing by rate per sample, and returns the position after the run. The caller keeps
    // every read inside [0, available): the run ends at least a sample before the last one.
    // kernel picks the code path (best() in the product; tests compare them all).
    static double run (Kernel kernel, int routing, float* out0, float* out1, int steps,
                       const float* left, const float* right, double position, double rate,
                       float leftGain, float rightGain, float* peaks,
                       LayerEnvelopeCursor::Ramp* ramp, int available) noexcept;
};
