// How often the engine's message-thread polls pick up what the audio thread handed over (played
// notes for the editor, learnt CCs, pattern switches by note, record-state changes): 50 times a
// second while there is anything to hand over or an editor shows, fast enough for anything shown.
// They run as idling timers on the shared tick (core/SharedTicker.h), which slows to ten ticks a
// second once they find nothing, so an idle instance without an editor costs the host's message
// thread next to nothing (which counts with many instances in one project).
#pragma once

constexpr int engineHandOverIntervalMs = 20;
