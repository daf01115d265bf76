#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "core/LiveParameterValue.h"

#include <atomic>

struct PadStepValues;

// What a layer's voices read of the pad that owns the layer: the plain values of fourteen pad
// parameters of "MainApvts" (read from the parameter objects, see LiveParameterValue) and the pad's step-value record from the
// sequencer. The pad fills it and hands it to each of its layer sounds
// (LayerSound::bindPadParameters), again after a pad move gives it new ids. Any pointer may be
// null: the voice then reads it as 0 (off), so a layer without a pad still plays.
struct LayerPadBinding
{
    LiveParameterValue ampEnvIsOn;
    LiveParameterValue ampAttack;
    LiveParameterValue ampHold;
    LiveParameterValue ampDecay;
    LiveParameterValue ampRelease;
    LiveParameterValue pitch;
    LiveParameterValue velToAmp;
    LiveParameterValue velToPitch;
    LiveParameterValue humanizeIsOn;
    LiveParameterValue humanizeVelocity;
    LiveParameterValue humanizePitch;
    LiveParameterValue humanizeTime;
    LiveParameterValue humanizePan;
    LiveParameterValue humanizeStart;
    PadStepValues* stepValues = nullptr;

    // [message] The binding of the pad whose parameter ids are key + idSuffix (the pad index
    // in decimal) in the main parameter tree. Parameters the tree lacks stay null.
    static LayerPadBinding forPad (juce::AudioProcessorValueTreeState& mainParameters,
                                   const juce::String& idSuffix,
                                   PadStepValues* stepValues)
    {
        auto find = [&] (const char* key) { return LiveParameterValue (mainParameters, key + idSuffix); };

        LayerPadBinding b;
        b.ampEnvIsOn = find ("AmpEnvIsOn");
        b.ampAttack = find ("AmpAttack");
        b.ampHold = find ("AmpHold");
        b.ampDecay = find ("AmpDecay");
        b.ampRelease = find ("AmpRelease");
        b.pitch = find ("Pitch");
        b.velToAmp = find ("VelToAmp");
        b.velToPitch = find ("VelToPitch");
        b.humanizeIsOn = find ("HumanizeIsOn");
        b.humanizeVelocity = find ("HumanizeVelocity");
        b.humanizePitch = find ("HumanizePitch");
        b.humanizeTime = find ("HumanizeTime");
        b.humanizePan = find ("HumanizePan");
        b.humanizeStart = find ("HumanizeStart");
        b.stepValues = stepValues;
        return b;
    }
};
