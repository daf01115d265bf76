// Moves of pads to other pad numbers (the plain drag on the pad grid). Sounds, parameters,
// properties and locks travel with the pads; MIDI notes and channels stay with the numbers.
// The pad order is handed to the audio thread: the moved pads get their new indices here, the
// pad manager's reorderPending flag is raised, the audio thread sorts the pad vector at the
// start of its next block and clears the flag, and this object's 5 ms timer then completes the
// move. Without audio (processor suspended, or no block during the last settings tick) the move
// completes at once.
// Also the pads' side of a move (saved parameters, pending index, note and channel), kept here
// per pad. Threads: message thread only; the audio side is PadsManager::process.
#pragma once

#include <map>
#include <juce_audio_processors/juce_audio_processors.h>

class PadsManager;
class PadController;
class RimbaltoAudioProcessor;

class PadMoves : private juce::Timer
{
public:
    PadMoves (PadsManager& manager, RimbaltoAudioProcessor& processor);
    ~PadMoves() override;

    // Moves the first dragged pads onto the numbers from targetStart on (at most up to limit).
    // Only while "AppState" "isSwap" is true. False when nothing moved or the move is refused
    // (a pad is busy, or another move is still completing).
    bool swapPads (const juce::BigInteger& draggedPads, int targetStart, int limit);

    // Applies the pending indices and hands the new order to the audio thread.
    void reorderPads (const juce::BigInteger& selectionAfterwards);

    bool isMovePending() const noexcept { return pendingActivePad >= 0; }

private:
    struct PadMoveState
    {
        juce::ValueTree savedParameters;
        int pendingIndex = -1, pendingNote = -1, pendingChannel = -1;
    };

    void timerCallback() override;
    void reconnectPadControllers();

    // The pad's side of a move.
    void saveParametersForMove (PadController& pad);
    void setPendingIndex (PadController& pad, int newIndex, int note, int channel);
    void applyPendingIndex (PadController& pad);
    void restoreParametersAfterMove (PadController& pad);
    static void setLayersSuspended (PadController& pad, bool shouldBeSuspended);

    PadsManager& manager;
    RimbaltoAudioProcessor& processor;
    std::map<const PadController*, PadMoveState> padStates;
    int pendingActivePad = -1;
    juce::BigInteger pendingSelection;
};
