// The fixed insert chain of a pad or a mix bus: distortion (bit crusher, sample-rate reducer,
// wave shaper, ring modulator), a state-variable or ladder filter in twelve modes, a
// compressor with its gain-reduction meter and a transient shaper, always in this order.
// Each section runs only while its switch is on; a section that is off is skipped entirely
// (its settings untouched, its state kept, the signal bit-identical). In a silent block the
// settings of the sections that are on are still taken, but no signal is processed, so no
// filter, follower, phase or mixer advances.
//
// A pad owns one (Owner::pad) and passes a PadFilterModulation every block, which adds the
// step filter value, velocity and filter envelope to the cutoff; a bus owns one (Owner::bus)
// and passes none. The two owners differ only in how a "FilterMode" outside 0..11 is taken.
//
// Threads: construction and prepare() on the message thread while no block runs; process()
// on the audio thread, or on the thread of a pad's offline render (never both at once: the
// owner keeps them apart). process() never allocates or locks. The gain-reduction meter is
// read by the GUI through its atomics.
#pragma once

#include "pads/BitCrusher.h"
#include "pads/EffectChainSettings.h"
#include "pads/FilterEnvelope.h"
#include "pads/FxCompressor.h"
#include "pads/LadderFilter.h"
#include "pads/LevelMeterSource.h"
#include "pads/PadFilterModulation.h"
#include "pads/RingModulator.h"
#include "pads/SVF4PoleFilter.h"
#include "pads/TransientShaper.h"
#include "pads/WaveShaper.h"

#include <juce_dsp/juce_dsp.h>

class EffectChain final
{
public:
    enum class Owner { pad, bus };

    static constexpr float minCutoff = 20.0f;
    static constexpr float maxCutoff = 20000.0f;

    explicit EffectChain (Owner owner = Owner::pad);

    // Sample rate, maximum block size, channels (2), and the current "FilterMode". [message]
    void prepare (const juce::dsp::ProcessSpec& spec, int filterMode);

    // Clears every kernel's running state (filters, followers, envelope, ring phase); keeps
    // the settings. [audio or message, never during process]
    void reset() noexcept;

    // Runs the switched-on sections over every channel and sample of the buffer, in place.
    // silent: nothing audible came in this block; offline: the block belongs to an offline
    // render (the gain-reduction meter is left alone). modulation: the pad's cutoff
    // modulation, or nullptr for a bus. [audio]
    void process (juce::AudioBuffer<float>& buffer, bool silent, bool offline,
                  const EffectChainSettings& settings,
                  PadFilterModulation* modulation = nullptr) noexcept;

    // Selects the filter kind and mode: 0..5 state-variable, 6..11 ladder (LP12, LP24, BP12,
    // BP24, HP12, HP24). A pad ignores other values; a bus takes the ladder above 11 and the
    // state-variable filter below 0, each with the mode it last had. [audio]
    void setFilterMode (int mode) noexcept;

    // Restarts the filter envelope from the modulation's times (a pad's offline render calls
    // it before its first block; notes and step values restart it inside process()). [audio]
    void startFilterEnvelope (const PadFilterModulation& modulation) noexcept;

    // The gain reduction of the last compressed block reaches the GUI through this source
    // (one channel, repaint multiplier 1; its reduction is the value to show).
    tavi::LevelMeterSource& getGainReductionMeter() noexcept      { return gainReductionMeter; }

    const FilterEnvelope& getFilterEnvelope() const noexcept       { return filterEnvelope; }
    float getStepFilterOffset() const noexcept                     { return stepFilterOffset; }
    bool isUsingLadder() const noexcept                            { return useLadder; }
    int getAppliedFilterMode() const noexcept                      { return appliedFilterMode; }
    float getLastCutoff() const noexcept                           { return lastCutoff; }
    const BitCrusher& getBitCrusher() const noexcept               { return bitCrusher; }
    const RingModulator& getRingModulator() const noexcept         { return ringModulator; }

    // Fast exp, accurate to about 1e-5 relative, used for the envelope's cutoff curve.
    static float fastExp (float y) noexcept;

    // The cutoff after the step filter offset (fraction) and the velocity amount (-1..1)
    // with the note velocity (0..1), clamped to 20..20000 Hz.
    static float modulatedCutoff (float cutoff, float stepOffset, float velocityAmount, float velocity) noexcept;

private:
    using Context = juce::dsp::ProcessContextReplacing<float>;

    void processDistortion (juce::dsp::AudioBlock<float>& block, bool silent, const EffectChainSettings&) noexcept;
    void processFilter (juce::dsp::AudioBlock<float>& block, bool silent, const EffectChainSettings&,
                        PadFilterModulation*) noexcept;
    void processFilterWithEnvelope (juce::dsp::AudioBlock<float>& block, bool silent, float baseCutoff,
                                    bool retrigger, PadFilterModulation&) noexcept;
    void processCompressor (juce::dsp::AudioBlock<float>& block, bool silent, bool offline,
                            const EffectChainSettings&) noexcept;
    void processTransient (juce::dsp::AudioBlock<float>& block, bool silent, const EffectChainSettings&) noexcept;

    float cutoffWithEnvelope (float baseCutoff, float amount) noexcept;

    const Owner owner;
    double sampleRate = 44100.0;
    size_t numChannels = 2;

    BitCrusher bitCrusher;
    tavi::WaveShaper waveShaper;
    RingModulator ringModulator;

    tavi::LadderFilter ladderFilter;
    tavi::SVF4PoleFilter svfFilter;
    bool useLadder = false;
    int appliedFilterMode = 0;
    float stepFilterOffset = 0.0f;
    float lastCutoff = 1000.0f;
    FilterEnvelope filterEnvelope;

    FxCompressor compressor;
    tavi::LevelMeterSource gainReductionMeter { 1 };
    juce::AudioBuffer<float> gainReductionBuffer;

    TransientShaper transientShaper;

    JUCE_DECLARE_NON_COPYABLE (EffectChain)
};
