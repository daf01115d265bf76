// The wave shaper of the distortion stage (pads and buses): four table-driven curves, the two
// "mix" curves blended with the dry signal by a sin3dB dry/wet mixer whose wet proportion is
// the drive itself. Owned by value by an EffectChain. Threads: prepare() on the message thread
// before playback; everything else on the thread that runs the chain (audio or offline render).
#pragma once

#include <juce_dsp/juce_dsp.h>

#include "pads/SaturationTables.h"

namespace tavi
{

class WaveShaper final
{
public:
    enum Type { none = 0, soft = 1, dirt = 2, rect = 3, comp = 4 };

    WaveShaper();

    void prepare (const juce::dsp::ProcessSpec& spec);   // [message]

    // Curve 0 to 4; other values leave the signal unshaped.
    void setType (int newType) noexcept                   { type = newType; }
    int getType() const noexcept                          { return type; }

    // Drive 0..1: the mixer's wet proportion, pre-gain 4 d + 1 and the level compensation.
    void setDrive (float driveAmount) noexcept;
    float getDrive() const noexcept                       { return drive; }
    float getGain() const noexcept                        { return gain; }

    // Shapes the block in place. [audio]
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

private:
    void shapeMixed (juce::dsp::AudioBlock<float> block) noexcept;

    double sampleRate = 44100.0;
    float drive = 1.0f;
    float atanDrive = 3.0f;
    float gain = 1.0006f;
    float atanGain = 0.46f;
    int type = none;
    juce::dsp::DryWetMixer<float> mixer;
    size_t maxBlockSize = 0;
    size_t mixerChannels = 0;

    const SaturationTables::Table& tanhLUT   = SaturationTables::tanh();
    const SaturationTables::Table& atanLUT   = SaturationTables::atan();
    const SaturationTables::Table& sinabsLUT = SaturationTables::sinAbs();
};

} // namespace tavi
