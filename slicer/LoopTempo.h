#pragma once

#include "files/LoadedSound.h"

// Tempo of a loop: the loop's length is taken to hold a power-of-two number of beats (1 to 64)
// near its stored tempo (120 BPM when none), the count is stored in the loop so later calls on a
// stretched buffer keep the beats and follow only the duration; loops of more than 96 beats are
// handed to BpmEstimator. Result rounded to 0.1 BPM. Any thread that owns the loop for the call.
double estimateLoopBpm (LoadedSound& loop, const juce::AudioBuffer<float>* buffer);

// The beat count of the power-of-two rule for a rounded beat estimate (0 when above 96).
int powerOfTwoBeatsFor (int estimatedBeats) noexcept;
