// How often the engine's message-thread polls pick up what the audio thread handed over (played
// notes for the editor, learnt CCs, pattern switches by note, record-state changes): 50 times a
// second, fast enough for anything shown and few enough wake-ups that an idle instance costs
// the host's message thread next to nothing (which counts with many instances in one project).
// The editor's moving displays tick at the same interval so their ticks share these wake-ups.
#pragma once

constexpr int engineHandOverIntervalMs = 20;
