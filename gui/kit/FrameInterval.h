// The interval of the editor's moving displays (meters, play heads, pad flashes, the spectrum):
// 50 frames a second, the engine's own hand-over interval on purpose: JUCE's timer thread counts
// every timer from its last wake-up, so these ticks fall on the wake-ups the engine's polls make
// anyway instead of waking the message thread again between them.
#pragma once

#include "core/HandOverInterval.h"

constexpr int guiFrameIntervalMs = engineHandOverIntervalMs;
