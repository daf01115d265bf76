#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <atomic>
#include <cstdint>

#include "core/PadStepValues.h"
#include "core/TickTimer.h"
#include "core/UntimedParameterState.h"
#include "core/ParameterTreeHost.h"
#include "midi/PatternStore.h"
#include "midi/SeqNoteTable.h"
#include "midi/SeqRandomStream.h"
#include "midi/SeqStepRules.h"

// The step sequencer's engine. Owns the pattern store, the private parameter set
// "SequencerApvts" (263 parameters), the "Sequencer" tree, the note table, the two random
// streams (playback, export), the GUI note queue and the record queue. Once per audio block
// the MIDI manager calls process(): the sequencer follows the host's play head (or its own
// sample-counted clock), evaluates each step half a step before it sounds and adds
// sample-accurate note events to the block's MIDI; step pan/pitch/cents/filter values reach
// the pads through their PadStepValues records just before the step.
//
// Threads: process(), emitQueuedNotes() and recordMidiInput() are [audio]; everything that
// edits patterns, trees, parameters, files, the hand-over poll (an idling timer on the shared
// tick) and the listeners is [message]; the
// editor polls the play position getters from its timers [any].
// Never given to a host: it is a juce::AudioProcessor only so that its parameters have an owner.
class SequencerProcessor final : public ParameterTreeHost,
                                 public juce::ValueTree::Listener,
                                 public juce::AudioProcessorValueTreeState::Listener,
                                 public TickTimer
{
public:
    static constexpr int numRows = PatternStore::numRows;
    static constexpr int numPatterns = PatternStore::numPatterns;
    static constexpr int numParameters = 7 + 4 * numRows; // 263
    static constexpr int queueSize = 16;

    // appState: the run-time tree "AppState"; prefTree: "PrefTree" (read for the random mode);
    // stepValues: the first of the parameter owner's 64 PadStepValues records (may be null in
    // tests); standalone: the standalone application always runs on the own clock.
    SequencerProcessor (juce::ValueTree appState, juce::ValueTree prefTree, PadStepValues* stepValues,
                        bool standalone = juce::JUCEApplicationBase::isStandaloneApp());
    ~SequencerProcessor() override;

    //==========================================================================================
    // Audio
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;          // [any, no block running]

    // [audio] Once per block, before the MIDI manager's own input pass. On return `midi`
    // holds the block's input, the queued GUI notes and the sequencer's events.
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, juce::AudioPlayHead* playHead) noexcept;

    // [audio] Pads that must not be triggered this block (bit i = pad i), filled by the pads
    // manager before process(). Has room for 64 bits without allocating.
    juce::BigInteger& getSilencedRows() noexcept { return silencedRows; }

    //==========================================================================================
    // Pattern memory and edits [message]
    PatternStore& getPatternStore() noexcept { return store; }
    void commitPatternEdit (bool recreateGrid, int row);
    void clearPattern (int pattern);
    // Sets a pattern's length (rounded to 16, 32 or 64) in the store and the "Sequencer" tree.
    void setPatternLength (int pattern, int numSteps);

    // Row and pattern actions on the current pattern (see PatternStore for the rules).
    void applyRowAction (int action, int row);
    void setRowFromPreset (int preset, int row);
    void duplicateRowSteps (int row, int mode);
    void duplicatePatternSteps (int pattern, int mode);

    //==========================================================================================
    // Trees [message]
    juce::ValueTree& getSequencerTree() noexcept { return sequencerTree; }
    void getSequencerState (juce::ValueTree& out);
    void setSequencerState (const juce::ValueTree& sequencer);
    void getPatternTree (int pattern, juce::ValueTree& patternTree);
    juce::ValueTree getPatternTree (int pattern);
    void setPatternTree (int pattern, const juce::ValueTree& patternTree, bool commit);
    juce::ValueTree getPatternBankTree();
    void setPatternBankTree (const juce::ValueTree& bank);
    void loadPatternBank (const juce::ValueTree& parent, int defaultNumSteps);
    void resetToDefault();
    static int numStepsForChoice (int choice) noexcept;
    juce::String getPatternName (int pattern) const;

    //==========================================================================================
    // Parameters
    juce::AudioProcessorValueTreeState& getSequencerApvts() noexcept { return parameters; }
    static juce::String getRowParameterId (const juce::String& rowKey, int row) { return rowKey + juce::String (row); }
    double getSpeedMultiplier() const;                                          // [message]
    void markStateChanged();                                                    // [message]
    // A restored state's active pattern is the one that plays: a switch by note still waiting
    // from before the restore is dropped, and the pattern is taken even when the stored number
    // equals the one the view showed (a switch by note changes what plays before the view).
    void takeRestoredPattern();                                                 // [message]

    //==========================================================================================
    // Play position for the editor [any]
    bool isPlaying() const noexcept                 { return wasPlaying.load(); }
    int getGuiStep() const noexcept                 { return guiStep.load(); }
    int getRowStep (int row) const noexcept         { return rowSteps[row].load(); }
    int getCurrentPattern() const noexcept          { return currentPattern.load(); }
    int getCachedPatternLength() const noexcept     { return cachedPatternLength.load(); }
    bool isMuted() const noexcept                   { return muted.load(); }

    //==========================================================================================
    // GUI note queue and live recording
    struct SeqGuiNote      { std::int32_t type = 0, velocity = 0, row = 0; };
    struct SeqRecordedNote { std::int32_t note = 0, velocity = 0, step = 0, generation = 0; };

    // [message] A row's pad button: type 1 note-on, 2 note-off. False when the queue is full.
    bool queueGuiNote (int type, int velocity, int row);
    // [message] Room left in the GUI note queue: callers keep room for the note-offs they owe.
    int getGuiNoteFreeSpace() const noexcept        { return guiNoteFifo.getFreeSpace(); }
    // [audio] Turns the queued GUI notes into MIDI at sample 0.
    void emitQueuedNotes (juce::MidiBuffer& midi, const PatternBankData& playCopy) noexcept;
    // [audio] Notes played while recording: a note is recorded on release at its start step.
    void recordMidiInput (const juce::MidiBuffer& recorded) noexcept;
    // [message] Writes the recorded notes into the current pattern; returns the rows touched.
    juce::BigInteger writeRecordedNotes();

    //==========================================================================================
    // MIDI files [message]. Both return false on failure and then change nothing.
    bool exportPatternToMidiFile (int pattern, const juce::File& file);
    // "Pattern " + the pattern's number as the user sees it (1..16) + ".mid"
    static juce::String exportFileNameFor (int pattern) { return "Pattern " + juce::String (pattern + 1) + ".mid"; }
    bool importMidiFileToPattern (int pattern, const juce::File& file);

    //==========================================================================================
    // The indexed draw of a stream (bound > 0).
    static int randomAt (SeqRandomStream& stream, std::int64_t drawIndex, int bound) noexcept { return stream.at (drawIndex, bound); }

    //==========================================================================================
    // Listeners and timer [message]
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void timerCallback() override;

    //==========================================================================================
    // The audio-processor operations that differ from a bare parameter host
    const juce::String getName() const override                          { return "SequencerProcessor"; }
    bool acceptsMidi() const override                                    { return true; }
    bool producesMidi() const override                                   { return true; }

private:
    struct RowParameters
    {
        std::atomic<float>* ownFeel = nullptr;
        std::atomic<float>* shuffle = nullptr;
        std::atomic<float>* velocityHuman = nullptr;
        std::atomic<float>* positionHuman = nullptr;
    };

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (bool standalone);
    void rebuildSequencerTree();
    void refreshCachedPatternLength();
    // [message] Plays the pattern "guiActivePattern" shows (the next one, while playing).
    void takeShownPattern();
    void signal (const juce::Identifier& key);
    void setAndSignal (const juce::Identifier& key, const juce::var& value);
    void setParameterPlain (const juce::String& id, double plainValue);
    SeqStepRules::Feel feelForRow (int row) const noexcept;

    // Audio-thread block parts.
    void runScheduler (const juce::AudioPlayHead::PositionInfo& position, double ppq, int numSamples, double bpm,
                       double quartersPerBar, bool followsHost, const PatternBankData& playCopy) noexcept;
    void evaluateStep (int samplesPerStep, std::int64_t step, int offset, bool isMuted, const PatternBankData& playCopy) noexcept;
    void publishStepValues() noexcept;
    void stopAllNotes (juce::MidiBuffer& out) noexcept;
    void restartOwnClock() noexcept;
    void reseedPlaybackStream() noexcept;

    juce::ValueTree appState, prefTree;
    PadStepValues* const stepValues;
    const bool standalone;

    PatternStore store;
    juce::ValueTree sequencerTree { "Sequencer" };
    UntimedParameterState parameters;   // no flush timer: nothing reads its tree

    std::atomic<float>* syncValue = nullptr;
    std::atomic<float>* playManualValue = nullptr;
    std::atomic<float>* recordValue = nullptr;
    std::atomic<float>* bpmManualValue = nullptr;
    std::atomic<float>* shuffleValue = nullptr;
    std::atomic<float>* velocityHumanValue = nullptr;
    std::atomic<float>* positionHumanValue = nullptr;
    RowParameters rowParameters[numRows];
    juce::RangedAudioParameter* recordParameter = nullptr;

    // Shared with the message thread.
    std::atomic<int> currentPattern { 0 };
    std::atomic<int> schedulerPattern { 0 };
    std::atomic<int> cachedPatternLength { 16 };
    std::atomic<double> speed { 1.0 };
    std::atomic<bool> muted { false };
    std::atomic<bool> wasPlaying { false };
    std::atomic<int> guiStep { -1 };
    std::atomic<int> rowSteps[numRows];
    std::atomic<int> internalTransport { 0 };   // 0 stopped, 1 start requested, 2 running
    std::atomic<bool> stopSignal { false };
    std::atomic<bool> patternSwitchedByNote { false };
    std::atomic<bool> recordStateChanged { false };
    std::atomic<bool> stoppedSinceRecordArmed { false };
    std::atomic<int> recordGeneration { 0 };
    std::atomic<std::uint64_t> silencedSnapshot { 0 };

    // Audio thread only.
    double sampleRate = 44100.0;
    double publishBase = 0.70;
    bool justStarted = false;
    double internalPpq = 0.0;      // the own clock: quarter notes counted from the start, by samples
    juce::int64 ownClockSamples = 0;   // samples counted since the own clock's last tempo change
    double ownClockBasePpq = 0.0;      // its position at that change (0: none since the start)
    double ownClockBpm = 0.0;          // the tempo it counts at (0: not yet counting)
    double lastPpq = 0.0;
    double positionSteps = -1.0;
    // The block's start as the host's whole sample position, when the host's musical position
    // agrees with it; step offsets are then counted in whole samples (see process).
    juce::int64 blockStartSample = 0;
    bool blockStartIsWholeSample = false;
    double previousPositionSteps = 0.0;
    std::int64_t lastStep = noStep;
    bool rowFires[numRows] {};
    juce::BigInteger silencedRows;
    juce::MidiBuffer outMidi, recordMidi;
    SeqNoteTable noteTable;
    SeqRandomStream playbackStream;
    juce::Random playbackSeedSource;
    std::int64_t lastPlaybackSeed = 0;
    int audioRecordGeneration = 0;
    std::int32_t heldStep[128] {};
    std::uint8_t heldVelocity[128] {};
    std::uint8_t heldFraction[128] {};

    static constexpr std::int64_t noStep = -9999;

    // Message thread only.
    SeqRandomStream exportStream;
    juce::Random exportSeedSource;

    // Queues: capacity 17 so that 16 records fit (the FIFO keeps one slot free).
    juce::AbstractFifo guiNoteFifo { queueSize + 1 };
    SeqGuiNote guiNotes[queueSize + 1];
    juce::AbstractFifo recordFifo { queueSize + 1 };
    SeqRecordedNote recordedNotes[queueSize + 1];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerProcessor)
};
