// The interval of the editor's moving displays (meters, play heads, pad flashes, the spectrum):
// 50 frames a second. A multiple of the engine's 10 ms polls on purpose: JUCE's timer thread
// counts every timer from its last wake-up, so these ticks fall on the wake-ups the engine's
// polls make anyway instead of waking the message thread again between them.
#pragma once

constexpr int guiFrameIntervalMs = 20;
