#pragma once

#include <cstdint>

// The job kinds of a BufferProcessor. A layer passes its own job types 2 to 6 as these values.
enum BufferJobKind : int32_t
{
    bufferJobTrim = 2,
    bufferJobNormalise = 3,
    bufferJobReverse = 4,
    bufferJobStretchChanged = 5,   // stretch again with changed settings
    bufferJobStretchToggled = 6,   // stretching switched on or off
    bufferJobFullChain = 7,        // normalise, reverse, stretch on the caller's thread
    bufferJobSliceAnalysis = 8
};

// One sample job, copied by value into the BufferProcessor's queue.
struct BufferProcessingSettings
{
    int32_t analyseAfter = 0;       // 1: slice analysis after the job (the slicer)
    int32_t normaliseType = 0;      // 0 level as read, 1 peak 1.0, 2 peak -3 dB, 3 peak -6 dB
    bool reverse = false;
    int32_t trimStart = 0, trimEnd = 0;   // frame range [start, end) kept by a trim
    bool stretchOn = false;
    int32_t stretchMode = 0;        // 0 default, 1 smooth transients, 2 short window + percussive
    double stretchRatio = 1.0;      // time ratio, 0.25 to 4
    double pitchScale = 1.0;        // frequency ratio, 0.5 to 2
    int32_t slicerMode = 0;         // 0 transients, 1 tempo grid
    int32_t bpmSync = 0;
    int32_t beatLengthIndex = 1;    // grid factor index: 2, 1, 1/2, 1/4, 1/8 beats
    float threshold = 1.0f;         // onset threshold (x 10 against the onset value)
    float minLength = 0.06f;        // seconds between accepted onsets
    float bpm = 120.0f;             // grid tempo
};
