#pragma once

#include "midi/MidiManagerHost.h"

class RimbaltoAudioProcessor;
class SequencerProcessor;

// The MIDI manager's view of the processor: the pads through their controllers, the parameters
// of pads, layers, buses, sends and the global volume, the step sequencer, the pad selection, the
// settings' alerts and file-chooser slot. Created by the MIDI manager in the processor's
// constructor (after the pads, the mixer and the parameters exist).
// Threads: as tagged in MidiManagerHost.
class ProcessorMidiHost final : public MidiManagerHost,
                                private MidiPadSet,
                                private CcTargetResolver
{
public:
    explicit ProcessorMidiHost (RimbaltoAudioProcessor& processor);
    ~ProcessorMidiHost() override;

    SequencerProcessor* getSequencer() noexcept;

    MidiPadSet& getPadSet() noexcept override { return *this; }
    CcTargetResolver& getCcTargets() noexcept override { return *this; }
    void processSequencer (juce::AudioBuffer<float>&, juce::MidiBuffer&, juce::AudioPlayHead*) noexcept override;
    bool isManualPlayOn() const noexcept override;
    bool isStandalone() const noexcept override;
    std::atomic<float>* getSequencerParameter (const juce::String& parameterId) noexcept override;
    juce::BigInteger& getSilencedPads() noexcept override;

    void prepareSequencer (double sampleRate, int maximumBlockSize) override;
    bool isPadSelected (int pad) const override;
    void setPadMidiNote (int pad, int note) override;
    void setSequencerRowNote (int row, int note) override;
    void commitSequencerRowNotes() override;
    void showAlert (const juce::String& text) override;
    void launchSaveDialog (const juce::String& title, const juce::File& folder, const juce::String& pattern,
                           std::function<void (const juce::File&)> onResult) override;

private:
    // MidiPadSet
    int getNumPads() const noexcept override;
    MidiNotePad* getPad (int index) noexcept override;

    // CcTargetResolver
    juce::AudioProcessorParameter* getPadParameter (int pad, const juce::Identifier& key) noexcept override;
    int getActiveLayer (int pad) noexcept override;
    juce::AudioProcessorParameter* getLayerParameter (int pad, int layer, const juce::Identifier& key) noexcept override;
    juce::AudioProcessorParameter* getBusParameter (int bus, const juce::Identifier& key) noexcept override;
    juce::AudioProcessorParameter* getSendParameter (int send, const juce::Identifier& key) noexcept override;
    juce::AudioProcessorParameter* getGlobalParameter (const juce::Identifier& key) noexcept override;

    RimbaltoAudioProcessor& processor;

    struct Wiring;
    std::unique_ptr<Wiring> wiring;

    JUCE_DECLARE_NON_COPYABLE (ProcessorMidiHost)
};
