// Owner of the instrument's host-visible parameters: the tree "MainApvts" with its 3406
// parameters (64 pads x 51, 2 sends x 15, master and 4 buses x 22, "GlobalVolume" and the
// hidden "NotifyDAW"), whose ids and order are what saved host projects refer to. Also holds
// the 64 per-pad step-value records the sequencer hands to the pads, the layer editor's
// attachment lists, and the hidden-change notifier that nudges "NotifyDAW" (250 ms timer).
// Threads: built and destroyed on the message thread inside the processor's constructor and
// destructor; parameter values are the framework's atomics (any thread); padStepValues belong
// to the audio thread; the attachment lists and clearOwnedObjectLists() to the message thread.
// getAttributes() and the value-text functions are static and usable from any thread, also by
// the internal trees "LayerApvts", "SlicerApvts", "SequencerApvts" and "Equalizer".
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

#include "core/HiddenChangeNotifier.h"
#include "core/UntimedParameterState.h"
#include "core/OwnedSliderAttachment.h"
#include "core/NoteDivisions.h"
#include "core/PadStepValues.h"
#include "core/ParameterTexts.h"

class DataManager
{
public:
    static constexpr int numPads = 64;
    static constexpr int numSends = 2;
    static constexpr int numBuses = 5;          // bus 0 is the master bus
    static constexpr int numPadParameters = 51;
    static constexpr int numEffectParameters = 20;
    static constexpr int numSendParameters = 15;
    static constexpr int numBusParameters = 22;
    static constexpr int numParameters = numPads * numPadParameters + numSends * numSendParameters
                                       + numBuses * numBusParameters + 2;   // 3406

    // First host-parameter index of each group.
    static constexpr int firstSendParameterIndex = numPads * numPadParameters;                        // 3264
    static constexpr int firstBusParameterIndex = firstSendParameterIndex + numSends * numSendParameters;  // 3294
    static constexpr int globalVolumeIndex = firstBusParameterIndex + numBuses * numBusParameters;      // 3404
    static constexpr int notifyDawIndex = globalVolumeIndex + 1;                                        // 3405

    // [message] Registers the 3406 parameters with the processor in layout order and starts
    // the hidden-change poll on the given "AppState" handle (shared with the settings).
    DataManager (juce::AudioProcessor& processor, juce::ValueTree appState);
    ~DataManager();

    // [any] The value-to-text and text-to-value pair of a display kind, with an empty label,
    // generic category and automatable. A kind outside 0..5 gives attributes without text
    // functions (the framework's own texts).
    static juce::AudioParameterFloatAttributes getAttributes (AttFuncType kind);
    static juce::AudioParameterFloatAttributes getAttributes (int kind);

    // [message] Destroys every slider attachment, then every button attachment; returns true.
    bool clearOwnedObjectLists();

    // [message] One nudge of "NotifyDAW" (what the poll does for each raised flag).
    void notifyHostOfHiddenChange();

    // [any] Sets every host parameter from a stored "MainApvts" tree (entries "PARAM" with
    // "id" and "value"), notifying the host of each value that changes: a finite value is
    // limited to the parameter's range, a value that is no finite number or is absent takes
    // the parameter's default. Parameters are atomic, so a host thread can call this and read
    // the values back at once.
    void applyStoredParameters (const juce::ValueTree& stored);

    // [message] The tree "MainApvts" as a host state holds it (values settled as
    // HostStateSnapshot::storeParameterValues leaves them), written out, with every parameter
    // at its default. The same for every instance of the process: made from the first that
    // asks, which must have every parameter at its default, then shared.
    std::shared_ptr<const juce::MemoryBlock> defaultParameterStream();

    // Id suffix and display-name prefix of a pad, send or bus (bus 0 = "Master ").
    static juce::String padIdSuffix (int padIndex)        { return juce::String (padIndex); }
    static juce::String padNamePrefix (int padIndex)      { return "Pad " + juce::String (padIndex + 1) + ": "; }
    static juce::String sendIdSuffix (int sendIndex)      { return juce::String (sendIndex); }
    static juce::String sendNamePrefix (int sendIndex)    { return "Send " + juce::String (sendIndex + 1) + ": "; }
    static juce::String busIdSuffix (int busIndex)        { return "Bus" + juce::String (busIndex); }
    static juce::String busNamePrefix (int busIndex)      { return busIndex == 0 ? juce::String ("Master ")
                                                                                 : "Bus " + juce::String (busIndex) + ": "; }

    std::vector<std::unique_ptr<OwnedSliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    juce::ValueTree appState;
    UntimedParameterState apvts;   // no flush timer: its tree is read through copyState()
    std::array<PadStepValues, numPads> padStepValues;

    // The host parameters in layout order, gathered before the layout takes them.
    using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    static std::unique_ptr<juce::AudioParameterFloat> createHiddenParameter (const juce::ParameterID& id,
                                                                             const juce::String& name,
                                                                             juce::NormalisableRange<float> range,
                                                                             float defaultValue);

    HiddenChangeNotifier hiddenChangeNotifier;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DataManager)
};

// [message] Sets a parameter of a tree from a plain value: converted through the parameter's
// range (its skew included), limited to 0..1 and set notifying the host and every listener.
// A value that is no finite number sets the default. Nothing happens for an id the tree does
// not hold. The restore routine of every stored parameter set (pads, layers, buses, sends,
// sequencer, equaliser).
void setPlainParameterValue (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, float plainValue);
void setPlainParameterValue (juce::RangedAudioParameter& parameter, float plainValue);

// [any] The normalised value a stored plain value restores to: limited to the range, not
// snapped to the parameter's steps; the default when it is no finite number.
float storedToNormalised (const juce::RangedAudioParameter& parameter, float plainValue);
