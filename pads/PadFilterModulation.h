// What moves a pad's filter cutoff beyond "FilterCut": the sequencer's step filter value, the
// note velocity and the filter envelope. The pad fills it every block from its cached
// parameters and note-side state and hands it to EffectChain::process; buses pass none.
// The signals and the step record are consumed (exchanged to false) by the filter stage only
// while the filter runs, so a note or step that arrives while it is off is applied when it is
// switched on. Used on the audio thread (or the pad's offline render).
#pragma once

#include "core/PadStepValues.h"

#include <atomic>

struct PadFilterModulation
{
    float velToFilterCut = 0.0f;     // "VelToFilterCut", -1..1
    float noteVelocity = 0.0f;       // velocity of the last note-on, 0..1
    bool playMode = false;           // "PlayMode": notes end at their note-off

    bool filterEnvOn = false;        // "FilterEnvIsOn"
    float filterEnvAmount = 0.0f;    // "FilterEnvAmount", -1..1
    float filterAttack = 0.0f;       // "FilterAttack", s
    float filterHold = 15.0f;        // "FilterHold", s
    float filterDecay = 0.0f;        // "FilterDecay", s
    float filterRelease = 1.0f;      // "FilterRelease", s

    std::atomic<bool>* noteOnSignal = nullptr;    // set by note handling, consumed here
    std::atomic<bool>* noteOffSignal = nullptr;   // set by note handling, consumed here
    // This pad's record, or none. A pad move points it at the record of the pad's new number
    // while the audio thread may be reading it, hence atomic.
    std::atomic<PadStepValues*> stepValues { nullptr };
};
