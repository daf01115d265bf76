#pragma once

#include "CcLearnTable.h"
#include "CcMapTree.h"
#include "CcTargetResolver.h"
#include <functional>

// The CC map and its control: owns the "MidiCcMap" tree, the learn table with its CC lock, the
// learn / removal / reset requests and the group-changed flags. A learnt CC moves its parameter on
// the audio thread with setValue (heard from that block on); the message thread later announces the
// change to the host inside one gesture, writes the marker values and switches, and raises the
// action signals of the "Special" group on "AppState".
// Threads: tree, learn and file functions [message]; handlePendingRequests, handleController,
// dispatchCc, applyCcToEntry [audio, inside a successful tryEnter of getLock()]; publishPending [message,
// the MIDI manager's hand-over timer].
class CcControl final : private juce::ValueTree::Listener
{
public:
    using AlertFunction = std::function<void (const juce::String&)>;

    CcControl (CcTargetResolver& targets, std::atomic<bool>& selectPadByNote, std::atomic<bool>& playPadOnClick,
               AlertFunction showAlert = {});
    ~CcControl() override;

    juce::ValueTree& getCcMapTree() noexcept { return ccMapTree; }
    const CcLearnTable& getLearnTable() const noexcept { return learnTable; }
    juce::CriticalSection& getLock() noexcept { return ccLock; }
    int getCcMode() const noexcept { return ccMode.load(); }

    // --- message thread -------------------------------------------------------------------
    void startCcLearn (const juce::String& key, int group);
    void removeCcAssignment (const juce::String& key, int group);
    int getCcForParameter (const juce::String& key, int group) const;
    int findLearnEntry (const juce::String& key, int group) const;
    bool isCcLearnArmed() const noexcept { return ccLearnArmed.load(); }

    void clearCcMap();
    void clearCcMapTree();
    bool setCcMapTree (const juce::ValueTree& map, bool rebuildLookup);

    // Takes over a ".midiCcMap" file. A file that exists but is no XML or has another root is
    // refused with an alert; the map then keeps its assignments and is named "Custom*". In every
    // case all twelve group children exist afterwards. True only when the map was taken over.
    bool loadCcMapFile (const juce::File& file, bool rebuildLookup);

    // Writes the map to the file (through a temporary file) and names the map after it; a failed
    // write gives an alert and changes nothing.
    bool saveCcMapToFile (const juce::File& file);

    // The learn result and the changed groups, in group order (called by the hand-over timer).
    // Switch preferences are written without calling prefListenerToSkip. True when there was any.
    bool publishPending (juce::ValueTree& appState, juce::ValueTree& prefTree,
                         juce::ValueTree::Listener* prefListenerToSkip);

    // --- audio thread (inside the CC lock) ------------------------------------------------
    void handlePendingRequests() noexcept;
    // Learns the controller when learning is armed, else applies it; false when it was learnt.
    bool handleController (int ccNumber, int value, int mode, int activePad, int activeBus) noexcept;
    void dispatchCc (int ccNumber, int value, int mode, int activePad, int activeBus) noexcept;
    void applyCcToEntry (int group, int entryIndex, int value, int mode, int target) noexcept;

    // Maps a CC value onto a normalised value: absolute (64 gives exactly 0.5, else value / 127) or
    // relative (1 and 65 step up by 1/127, 63 and 127 step down, limited to 0..1; others: false).
    static bool computeCcValue (float current, int value, int mode, float& result) noexcept;
    // Sets the parameter without notifying anyone; false when nothing was set.
    static bool applyCcValue (juce::AudioProcessorParameter* parameter, int value, int mode) noexcept;
    // begin gesture, value-changed with the current value, end gesture.
    static void announceParameter (juce::AudioProcessorParameter* parameter);

    static const juce::Identifier startMarkerKey, endMarkerKey;

private:
    void storeLearnedCc();
    void applyCcValues (int group, juce::ValueTree& appState, juce::ValueTree& prefTree,
                        juce::ValueTree::Listener* prefListenerToSkip);
    juce::AudioProcessorParameter* findParameter (int group, const juce::Identifier& key, int pad, int layer, int bus) noexcept;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) override;

    juce::CriticalSection ccLock;
    CcTargetResolver& targets;
    std::atomic<bool>& selectPadByNote;
    std::atomic<bool>& playPadOnClick;
    AlertFunction showAlert;

    juce::ValueTree ccMapTree { CcMapTree::mapType };
    CcLearnTable learnTable;

    std::atomic<int> ccMode { 0 };
    std::atomic<int> learnGroup { -1 };
    std::atomic<int> learnIndex { -1 };
    std::atomic<bool> ccLearnArmed { false };
    std::atomic<int> learnedCc { -1 };
    std::atomic<bool> learnResultPending { false };
    std::atomic<bool> removeCcRequested { false };
    std::atomic<bool> resetCcRequested { false };
    bool clearingCcMap = false;

    std::atomic<bool> groupChanged[CcGroups::numGroups] {};
    int lastSelectPadCcValue = 1; // audio thread only
    int lastPlayOnClickCcValue = 1;

    JUCE_DECLARE_NON_COPYABLE (CcControl)
};
