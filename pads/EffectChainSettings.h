// The parameter values one block of an effect chain uses, read by the owner (a pad or a bus)
// from its cached parameters and mode atomics just before it calls EffectChain::process.
// Switches are already decided (on when the parameter's value is 0.5 or more); levels are
// plain values in their own units. Plain data, filled and read on the audio thread.
#pragma once

struct EffectChainSettings
{
    // Distortion: "DistortionIsOn", "BitCrusherBits", "BitCrusherRate", "WaveShaperDrive",
    // "RingFreq", "RingDepth" and the "WaveShaperType" selector.
    bool distortionOn = false;
    float bitCrusherBits = 16.0f;
    float bitCrusherRate = 1.0f;
    float waveShaperDrive = 0.0f;
    int waveShaperType = 0;
    float ringFreq = 1000.0f;
    float ringDepth = 0.0f;

    // Filter: "FilterIsOn", the "FilterMode" selector (0..11), "FilterCut" (Hz), "FilterRes",
    // "FilterDrive".
    bool filterOn = false;
    int filterMode = 0;
    float filterCut = 1000.0f;
    float filterRes = 0.0f;
    float filterDrive = 0.0f;

    // Compressor: "CompIsOn", "CompThreshold" (dB), "CompRatio", "CompAttack" and
    // "CompRelease" (s), "CompMakeup" (dB).
    bool compOn = false;
    float compThreshold = 0.0f;
    float compRatio = 1.0f;
    float compAttack = 0.01f;
    float compRelease = 0.02f;
    float compMakeup = 0.0f;

    // Transient shaper: "TransientIsOn", "TransientAttack", "TransientSustain",
    // "TransientGain" (dB) and the "TransientCliperType" selector.
    bool transientOn = false;
    float transientAttack = 0.0f;
    float transientSustain = 0.0f;
    float transientGain = 0.0f;
    int transientClipperType = 0;
};
