// The instrument's MIDI front end. Owns the keyboard state, the trigger maps ("TriggerMaps"),
// the CC map with its learn table and CC control, and (through its host) the step sequencer.
// Once per block the processor hands it the block's MIDI: the sequencer adds its notes, the
// input pass filters repeated note-ons, selects pads by note, catches note and CC learn and
// applies learnt CCs, and the keyboard state's note callbacks arm and trigger the pads. What the
// audio thread finds for the GUI travels through atomics and is published by an idling poll on the
// shared tick (core/HandOverInterval.h), slowed while nothing arrives.
// Threads: process, handleNoteOn/Off [audio]; everything else [message].
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include "core/TickTimer.h"
#include "midi/CcControl.h"
#include "midi/MidiManagerHost.h"
#include "midi/PadNoteHandler.h"
#include "midi/TriggerMaps.h"

class RimbaltoAudioProcessor;
class SequencerProcessor;

class MidiManager final : private juce::MidiKeyboardState::Listener,
                          private juce::ValueTree::Listener,
                          private TickTimer
{
public:
    // The processor's MIDI manager: maps and CC maps in the user folder
    // (~/.config/Tavimora/Rimbalto2/TriggerMaps and CCMaps).
    explicit MidiManager (RimbaltoAudioProcessor& processor);

    // A MIDI manager over any host, its maps kept in userFolder's "TriggerMaps" and "CCMaps".
    MidiManager (MidiManagerHost& host, juce::ValueTree appState, juce::ValueTree prefTree, const juce::File& userFolder);

    ~MidiManager() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize);                   // [any, no block running]
    void process (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi,
                  juce::AudioPlayHead* playHead, bool hostPlaying) noexcept;      // [audio]

    // Raw value of a sequencer parameter ("SeqSync", "SeqPlayManual", "SeqBpmManual").
    std::atomic<float>* getSequencerParameter (const juce::String& parameterId) noexcept;
    juce::BigInteger& getSilencedPads() noexcept;
    // The step sequencer; nullptr for a manager built over a test host.
    SequencerProcessor* getSequencer() noexcept;

    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }
    juce::ValueTree& getTriggerMapsTree() noexcept { return triggerMapsTree; }
    juce::ValueTree& getCcMapTree() noexcept { return ccControl.getCcMapTree(); }
    const juce::File& getTriggerMapsFolder() const noexcept { return triggerMapsFolder; }
    const juce::File& getCcMapsFolder() const noexcept { return ccMapsFolder; }

    // The header's MIDI LED: true when any event passed since the last call. [any]
    bool exchangeMidiActivity() noexcept { return midiActivity.exchange (false); }
    int getActivePad() const noexcept { return activePad.load(); }
    bool isSelectPadByNoteOn() const noexcept { return selectPadByNote.load(); }
    bool isPlayPadOnClickOn() const noexcept { return playPadOnClick.load(); }

    //==============================================================================
    // Trigger maps
    void loadDefaultTriggerMap();
    bool loadTriggerMapFile (const juce::File& file);     // refused with an alert when invalid
    bool setCustomTriggerMap (const juce::ValueTree& map); // a kit's map; refused when invalid
    void applyActiveTriggerMap();
    void learnMidiNote (int note);
    void setTriggerMapAsDefault();
    void saveTriggerMap (bool setAsDefault);               // opens the save dialog
    bool saveTriggerMapToFile (const juce::File& file, bool setAsDefault); // the dialog's result

    // The host state: restores the custom map (a "TriggerMap" tree; anything else keeps the current
    // custom map) and applies the stored active map (0..2, else 0), also when it is already active.
    void restoreTriggerMapState (const juce::ValueTree& customMap, int activeMap);

    // The first pad (0..63) that the applied map puts on the note, -1 when none: host note names.
    // [any] reads a table that is rebuilt whenever a map is applied or a note learnt.
    int getPadForNote (int note) const noexcept;

    //==============================================================================
    // CC maps and learn (group numbers as in CcGroup)
    void startCcLearn (const juce::String& key, int group)        { ccControl.startCcLearn (key, group); }
    void removeCcAssignment (const juce::String& key, int group)  { ccControl.removeCcAssignment (key, group); }
    int getCcForParameter (const juce::String& key, int group) const { return ccControl.getCcForParameter (key, group); }
    int findLearnEntry (const juce::String& key, int group) const { return ccControl.findLearnEntry (key, group); }
    void clearCcMap()                                             { ccControl.clearCcMap(); }
    void clearCcMapTree()                                         { ccControl.clearCcMapTree(); }
    bool setCcMapTree (const juce::ValueTree& map, bool rebuildLookup) { return ccControl.setCcMapTree (map, rebuildLookup); }
    bool loadCcMapFile (const juce::File& file, bool rebuildLookup)    { return ccControl.loadCcMapFile (file, rebuildLookup); }
    void loadDefaultCcMap();
    void setCcMapAsDefault();
    void saveCcMap (bool setAsDefault);                    // opens the save dialog
    bool saveCcMapToFile (const juce::File& file, bool setAsDefault); // the dialog's result

    CcControl& getCcControl() noexcept { return ccControl; }

    // What the hand-over timer does: publish the active pad, hand a learnt note to note learn, store a
    // learnt CC and announce CC changes. Public so tests can drive it without a message loop.
    // True when it found something to hand over.
    bool publishPending();

    // The MIDI input pass of one block (filter, selection, learn, CC control). [audio]
    void processMidiInput (juce::MidiBuffer& midi, bool transportPlaying) noexcept;

private:
    MidiManager (std::unique_ptr<MidiManagerHost> ownedHost, MidiManagerHost* externalHost,
                 juce::ValueTree appState, juce::ValueTree prefTree, const juce::File& userFolder);

    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void timerCallback() override   { if (publishPending()) foundWork(); }

    void removeRepeatedNotes (juce::MidiBuffer& midi) noexcept;
    void createTriggerMaps();
    void createCcLearnTable();
    void makeCustomMapActive();
    void reportHiddenChange();
    void setPadNote (int pad, int note);
    void rebuildNoteToPadTable();
    juce::ValueTree getActiveMap();

    std::unique_ptr<MidiManagerHost> ownedHost;
    MidiManagerHost& host;
    juce::ValueTree appState, prefTree;
    juce::MidiKeyboardState keyboardState;
    PadNoteHandler noteHandler;

    std::atomic<int> activePad { 0 };
    std::atomic<int> activeBus { 0 };
    int publishedActivePad = 0;
    std::atomic<int> learnedNote { -1 };
    std::atomic<bool> midiActivity { false };
    std::atomic<bool> selectPadByNote { false };
    std::atomic<bool> selectPadOnHostPlay { false };
    std::atomic<bool> playPadOnClick { false };
    std::atomic<bool> noteLearnArmed { false };
    bool firstTriggerMapApply = true;

    CcControl ccControl;
    juce::ValueTree triggerMapsTree;
    juce::File triggerMapsFolder, ccMapsFolder;
    juce::MidiBuffer scratchMidi, keyboardMidi;
    std::array<int, 64> padNotes {};                    // the notes this manager gave the pads
    std::array<std::atomic<int>, 128> noteToPad {};

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiManager)
    JUCE_DECLARE_NON_COPYABLE (MidiManager)
};
