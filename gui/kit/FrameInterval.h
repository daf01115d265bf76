// The interval of the editor's moving displays (meters, play heads, pad flashes, the spectrum):
// 50 frames a second, the engine's own hand-over interval. Their timers run on the shared tick
// (core/SharedTicker.h), driven by the editor window's vertical blanks, so they cost no wake-ups
// of the message thread beyond those the window makes anyway.
#pragma once

#include "core/HandOverInterval.h"

constexpr int guiFrameIntervalMs = engineHandOverIntervalMs;
