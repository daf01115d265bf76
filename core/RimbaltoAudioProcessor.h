// The instrument's one audio processor, created by createPluginFilter() in every deliverable.
// Owns the settings, the host parameters and every engine manager, and runs the audio block
// that drives them in a fixed order. Threads: construction, destruction, editor creation and
// the listener callbacks on the message thread (host parameter callbacks may come from any
// thread and only raise an atomic flag); prepareToPlay and releaseResources on any thread while
// no block runs, never waiting for the message thread: prepareToPlay prepares the whole engine
// there, for the next block, and hands the message thread's parts over to it (a pad that an
// edit holds stays silent until then; at most it waits a moment for the slicer's and the
// on-screen keyboard's own locks, which the message thread holds only while it starts or ends
// a note or swaps the slicer's sound); processBlock on
// the audio thread, never allocating and never waiting (a block longer than the prepared size
// runs as consecutive prepared-size blocks), except in an offline render (the host says so with
// setNonRealtime), which waits for a kit load still decoding or being applied. A kit load holds
// the audio side with suspendForLoad (not the host's suspension, which would make the wrappers
// skip the block, offline waits included). setStateInformation may be called
// on any thread: it sets the host parameters there and hands the rest of the restore to the
// message thread. getStateInformation may be called on any thread and never waits for the message
// thread: off it, the host gets a snapshot that the message thread rebuilds after changes (a
// one-shot timer, 200 ms after the first change it sees).
#pragma once

#include <atomic>
#include <optional>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_dsp/juce_dsp.h>

#include "core/ChunkPlayHead.h"
#include "core/StateIds.h"
#include "core/Settings.h"
#include "core/DataManager.h"
#include "gui/kit/SkinManager.h"
#include "gui/kit/TLookAndFeel.h"
#include "mixer/MasterSendsManager.h"
#include "slicer/SlicerProcessor.h"
#include "pads/PadsManager.h"
#include "midi/MidiManager.h"
#include "files/LoadSaveManager.h"
#include "core/HostStateSnapshot.h"
#include "core/HostEditGate.h"

class SamplePreviewSource;

// Reads a value-tree property as text, the default text when it is absent.
juce::String getTreeProperty (const juce::ValueTree& tree, const juce::Identifier& key, juce::String defaultText);

class RimbaltoAudioProcessor : public juce::AudioProcessor,
                               public HostEditGate,
                               private juce::AudioProcessorParameter::Listener,
                               public juce::ValueTree::Listener,
                               private juce::Timer
{
public:
    static constexpr int numHostOutputBuses = 16;
    static constexpr float outputClipLevel = 3.981f;   // about +12 dBFS

    RimbaltoAudioProcessor();
    ~RimbaltoAudioProcessor() override;

    static BusesProperties createBusesProperties();
    static bool isStandalone() { return juce::JUCEApplicationBase::isStandaloneApp(); }

    const juce::String getName() const override { return "Rimbalto2"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    // Keeps everything for the next preparation; only the preview's pending fade goes.
    void releaseResources() override { previewPreparedAgain.store (true); }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    // [message] True while changes wait for the snapshot that hosts get off the message thread.
    bool isStateSnapshotPending() const noexcept { return isTimerRunning(); }
    // [message] True from a host's setStateInformation until the kit it restores is in place
    // (a restore handed over from a host thread counts before the message thread begins it).
    bool isRestoreRunning() const;
    void setStateInformation (const void* data, int sizeInBytes) override;
    // Whether setStateInformation would restore this block: readable, rooted at
    // "FullStateTree", with the state variables of this version. Any thread.
    static bool isRestorableState (const void* data, size_t sizeInBytes);
    // Note names for hosts that ask: "Seq MUTE", "Pattern n" or the pad on the note; no name
    // when the optional is empty.
    std::optional<juce::String> getNameForMidiNoteNumber (int note, int midiChannel);
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // [message] The browser's audition source; the processor never deletes it. When
    // clearPreviewSource returns, no audio-thread call into the detached source is running.
    void setPreviewSource (SamplePreviewSource* source);
    void clearPreviewSource();
    void readPreviewOutputBus();
    void routePadGroupToOutputs (int group);

    // [message] A kit load takes the pads over: once this returns no block is rendering them,
    // and blocks come out silent (an offline block waits instead) until it is called with false.
    void suspendForLoad (bool shouldSuspend);
    // [any] True while a kit load holds the audio side.
    bool isSuspendedForLoad() const noexcept { return loadSuspended.load(); }

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    juce::ValueTree& getAppState() noexcept { return appState; }
    juce::ValueTree& getPrefTree() noexcept { return prefTree; }
    juce::AudioProcessorValueTreeState& getMainApvts() noexcept { return dataManager.apvts; }
    int getPreviewOutputBus() const noexcept { return previewOutputBus.load(); }

private:
    // A host may create and destroy the plug-in on a thread of its own while the plug-in's
    // message thread runs timers and listeners of the members being built or torn down. This
    // holds the message thread from before the first member is built to the end of the
    // constructor, and again from the start of the destructor until the last member is gone
    // (declared first: built first, destroyed last). On the message thread it holds nothing.
    std::optional<juce::MessageManagerLock> lifetimeLock { std::in_place };

public:
    // Members, in construction order; destruction runs in reverse.
    Settings settings;
    juce::ValueTree appState;
    juce::ValueTree prefTree;
    juce::AudioFormatManager formatManager;
    juce::AudioThumbnailCache thumbnailCache { 64 };
    DataManager dataManager;
    juce::AudioProcessorValueTreeState* mainApvts = nullptr;
    PadStepValues* padRecords = nullptr;
    SkinManager skinManager;
    TLookAndFeel lookAndFeel;
    MasterSendsManager masterSendsManager;
    SlicerProcessor slicerProcessor;
    PadsManager padsManager;
    MidiManager midiManager;
    LoadSaveManager loadSaveManager;

private:
    // [audio] Offline renders only: waits (bounded) until no state restore or kit load is pending.
    void waitForLoadWhenRenderingOffline() noexcept;
    bool isLoadPending() const noexcept
    {
        return kitLoading.load() || loadSuspended.load() || restoresSettled.load() != restoreRequests.load()
            || enginePreparing.load() || padsManager.isAwaitingPreparation();
    }
    static constexpr int maxOfflineLoadWaitMs = 10000;
    void settleRestoreIfDone();   // [message]
    void renderBlock (juce::AudioBuffer<float>& block, juce::MidiBuffer& hostMidi, juce::AudioPlayHead* playHead);
    void renderInChunks (juce::AudioBuffer<float>& block, juce::MidiBuffer& hostMidi, int chunkSize);
    // [any, while no block runs] Prepares the managers on the calling thread.
    void prepareEngine (double sampleRate, int maximumBlockSize);
    // [message] What the message thread owns of a preparation (the preview source, pads an edit
    // held, the equaliser curves), unless a later preparation is on its way.
    void finishPreparation (juce::uint32 request);
    void processSlicerBus (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi) noexcept;
    void renderPreviewSource (juce::AudioBuffer<float>& block) noexcept;
    void storeHostTempo (double bpm) noexcept;   // [audio] into the settings, when it moved
    void renderAttachedPreview (juce::AudioBuffer<float>& block) noexcept;
    void applyMasterGain (juce::AudioBuffer<float>& block) noexcept;
    // Limits one output channel to +-outputClipLevel; a sample that is no finite number becomes 0.
    static void clipOutput (float* samples, int numSamples) noexcept;

    // Host state: the children that the load-save manager writes, the processor's own
    // children 7 to 9, the snapshot handed to hosts off the message thread, and the restore.
    juce::ValueTree buildFullState (bool withParameters = true);
    void writeStateChildren (juce::ValueTree& state, bool withParameters = true);
    juce::ValueTree createStateVars();
    void applyStateVars (const juce::ValueTree& stateVars);
    void markStateChanged();
    bool isInHostMaps (const juce::ValueTree& tree);
    void timerCallback() override;
    void refreshStateSnapshot();
    void storeFirstSnapshot();
    void beginRestore (const juce::ValueTree& restored, juce::uint32 request);
    // [message] The rest of a restore whose host parameters the host's thread has set: they are
    // set again only where a kit load wrote parameters of its own since (loadedOverRestore).
    void restoreOnMessageThread (const juce::ValueTree& restored);

    // [any] A host parameter changed (the host, the editor or the engine): an edit of the kit,
    // unless a kit load or a restore sets it. Told by each parameter itself: the value tree
    // state's listener list would cost a look-up by id per parameter as the instance starts and
    // ends. Like that list, a value set again unchanged is no edit (lastParameterValues).
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    std::unique_ptr<std::atomic<float>[]> lastParameterValues;
    int numListenedParameters = 0;

    // Changes are gathered for this long before the snapshot is rebuilt (a full kit takes
    // some milliseconds to write): a host saving off the message thread gets edits older
    // than this.
    static constexpr int snapshotDelayMs = 200;
    HostStateSnapshot stateSnapshot;
    std::atomic<juce::uint32> restoreRequests { 0 };    // restores handed over by hosts
    juce::uint32 restoresBegun = 0;                     // [message] the last one the message thread began
    std::atomic<juce::uint32> restoresSettled { 0 };    // the last one whose load has ended
    std::atomic<juce::uint32> abandonedWaitRequest { ~0u };   // [audio] an offline wait gave up on it
    // A kit load (not a restore's own) ended after the host last set its parameters from a
    // state: the load may have written over them. Cleared by the host's restore on its thread.
    std::atomic<bool> loadedOverRestore { false };
    bool runningLoadIsRestore = false;                  // [message]

    juce::MidiBuffer midiCopy;
    // A block longer than the prepared size: one prepared-size chunk at a time (renderInChunks).
    juce::AudioBuffer<float> chunkBuffer;
    juce::MidiBuffer chunkMidi, chunkMidiOut;
    ChunkPlayHead chunkPlayHead;
    std::atomic<SamplePreviewSource*> previewSource { nullptr };
    std::atomic<bool> previewInUse { false };
    // Raised by a preparation or release (any thread), taken by the next preview render.
    std::atomic<bool> previewPreparedAgain { false };
    std::unique_ptr<juce::AudioBuffer<float>> scratchBuffer;
    std::atomic<bool> kitLoading { false };
    std::atomic<bool> loadSuspended { false };
    std::atomic<int> previewOutputBus { 0 };
    juce::dsp::Gain<float> masterGain;
    juce::AudioParameterFloat* globalVolume = nullptr;
    std::atomic<float>* seqSync = nullptr;
    std::atomic<float>* seqPlayManual = nullptr;
    std::atomic<float>* seqBpmManual = nullptr;
    double currentSampleRate = 0.0;   // the host's latest preparation (audio side)
    int currentBlockSize = 0;

    // The engine's managers are prepared by prepareToPlay on the host's thread (prepareEngine);
    // blocks keep out of them while that runs, and the message thread finishes each preparation.
    std::atomic<juce::uint32> engineRequests { 0 };      // preparations the host asked for
    std::atomic<bool> enginePreparing { false };
    std::atomic<int> engineBlockSize { 0 };              // the size the engine was last prepared for
    std::atomic<double> engineSampleRate { 0.0 };        // the rate it was last prepared for

    JUCE_DECLARE_WEAK_REFERENCEABLE (RimbaltoAudioProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RimbaltoAudioProcessor)
};
