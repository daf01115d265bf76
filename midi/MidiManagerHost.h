#pragma once

#include "MidiNotePad.h"
#include "CcTargetResolver.h"
#include <functional>

// Everything the MIDI manager needs of the rest of the instrument: the pads (note side), the
// parameters that CCs move, the step sequencer, the pad selection, alerts and the shared file
// chooser. The processor's implementation is ProcessorMidiHost; tests give their own.
class MidiManagerHost
{
public:
    virtual ~MidiManagerHost() = default;

    // [audio]
    virtual MidiPadSet& getPadSet() noexcept = 0;
    virtual CcTargetResolver& getCcTargets() noexcept = 0;
    virtual void processSequencer (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                   juce::AudioPlayHead* playHead) noexcept = 0;
    virtual bool isManualPlayOn() const noexcept = 0;      // "SeqPlayManual" >= 0.5
    virtual bool isStandalone() const noexcept = 0;

    // Raw value of a sequencer parameter ("SeqSync", "SeqPlayManual", "SeqBpmManual"); nullptr when unknown.
    virtual std::atomic<float>* getSequencerParameter (const juce::String& parameterId) noexcept = 0;
    // The sequencer's silenced-pad set, filled by the pads before the sequencer runs. [audio]
    virtual juce::BigInteger& getSilencedPads() noexcept = 0;

    // [message]
    virtual void prepareSequencer (double sampleRate, int maximumBlockSize) = 0;
    virtual bool isPadSelected (int pad) const = 0;
    virtual void setPadMidiNote (int pad, int note) = 0;   // the pad and all its layer sounds
    virtual void setSequencerRowNote (int row, int note) = 0; // on the pattern store's edit copy
    virtual void commitSequencerRowNotes() = 0;
    virtual void showAlert (const juce::String& text) = 0;
    // An asynchronous save dialog held in the shared chooser slot; onResult gets the chosen file,
    // or File() when the dialog was dismissed.
    virtual void launchSaveDialog (const juce::String& title, const juce::File& folder, const juce::String& pattern,
                                   std::function<void (const juce::File&)> onResult) = 0;
};
