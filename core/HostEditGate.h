// Decides, for every host parameter the instrument sets by itself, whether the host hears of the
// change. A host takes a parameter change it hears of as an edit of its project: it marks the
// project modified, may record automation, and runs its own bookkeeping on the calling thread.
// Hosts do that bookkeeping safely only on their own user-interface thread; JUCE, though, tells
// the host from whatever thread it takes for the message thread, and on Linux that is a thread
// of the plug-in's own until the host's run loop drives it (an open editor). Ardour, for one,
// then marks its session modified and moves its controls from that thread while its own thread
// loads or exports the session, and its heap does not survive that.
//
// So the engine sets its parameters through setEngineParameter() and its relatives, never with
// setValueNotifyingHost(). The host hears of a change only when it is made on the message
// thread while the host drives that thread, and no state restore or kit load runs. Otherwise
// the value is set and told to the parameter's own listeners (the value tree state and what
// listens to it, the editor's attachments) but not to the host: a host reads the values back
// itself after a restore, and a kit load the user asked for is told to the host as one catch-up
// of every parameter it changed, once the load has ended on the host's thread.
//
// A processor that a host drives derives from this gate; for any other owner of parameters (the
// instrument's internal parameter trees) the functions set and notify as usual.
// Threads: the free functions and mayTellHost() on any thread; the load calls on the message
// thread; ScopedRestore on the thread that restores (the host's, or the message thread).
#pragma once

#include <atomic>
#include <vector>
#include <juce_audio_processors/juce_audio_processors.h>

class HostEditGate
{
public:
    HostEditGate() = default;
    virtual ~HostEditGate() = default;

    // [any] True when a parameter change made on this thread, now, may be told to the host.
    bool mayTellHost() const;

    // [any] Holds every change back from the host while alive (a state being restored).
    class ScopedRestore
    {
    public:
        explicit ScopedRestore (HostEditGate& gateToUse) : gate (gateToUse) { ++gate.restoreDepth; }
        ~ScopedRestore() { --gate.restoreDepth; }

    private:
        HostEditGate& gate;
        JUCE_DECLARE_NON_COPYABLE (ScopedRestore)
    };

    // [message] A kit load begins or ends. Changes made while it runs are held back; when a
    // load that the user asked for (no restore) ends on the host's thread, the host is told the
    // value of each parameter the load changed.
    void beginKitLoad (bool isRestore);
    void endKitLoad();
    bool isKitLoadRunning() const noexcept { return kitLoadRunning.load(); }

    // [any] The gate of the processor that owns the parameter; nullptr for a parameter whose
    // owner no host drives.
    static HostEditGate* of (const juce::AudioProcessorParameter& parameter);

private:
    friend void setEngineParameter (juce::AudioProcessorParameter&, float);
    void holdBack (juce::AudioProcessorParameter& parameter);

    std::atomic<int> restoreDepth { 0 };
    std::atomic<bool> kitLoadRunning { false };
    bool tellHostAfterLoad = false;                          // [message]
    juce::Array<juce::AudioProcessorParameter*> heldBack;    // [message] in the order first changed
    std::vector<bool> heldBackIndices;                       // [message] by parameter index: listed

    JUCE_DECLARE_NON_COPYABLE (HostEditGate)
};

// [any] Sets a normalised value (clamped to 0..1) as the engine's own change: the host hears of it
// only when the owner's gate allows it (see above); the parameter's own listeners always do.
void setEngineParameter (juce::AudioProcessorParameter& parameter, float normalisedValue);

// [any] Tells the parameter's listeners its current value, set elsewhere (by MIDI on the audio
// thread), inside a change gesture: the host takes part only when the gate allows it.
void announceEngineParameter (juce::AudioProcessorParameter& parameter);

// [any] A change gesture around an edit of several values; the host sees it when it may hear
// of the edit.
void beginEngineGesture (juce::AudioProcessorParameter& parameter);
void endEngineGesture (juce::AudioProcessorParameter& parameter);
