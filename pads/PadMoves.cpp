/*
 * Moves pads to new numbers in two stages. swapPads works out a new number for each affected pad
 * and saves its parameters, then reorderPads gives the pads their new ids and has the vector
 * sorted, on the spot or by the audio thread. reconnectPadControllers finishes once the order is
 * right: it writes the saved values back under the new ids and unblocks the layers. Between the
 * stages, padStates holds what each pad still needs, and a pendingActivePad of zero or more marks
 * a move as unfinished.
 */
#include "pads/PadMoves.h"
#include "pads/PadsManager.h"
#include "core/RimbaltoAudioProcessor.h"
#include "layers/LayerPadBinding.h"

PadMoves::PadMoves (PadsManager& m, RimbaltoAudioProcessor& p)
    : manager (m), processor (p)
{
}

PadMoves::~PadMoves()
{
    // Stopped here, while the members that timerCallback reads still exist.
    stopTimer();
}

bool PadMoves::swapPads (const juce::BigInteger& draggedPads, int targetStart, int limit)
{
    auto appState = processor.getAppState();
    // A missing property counts as false, so the move is refused unless swapping was switched on.
    if (! (bool) appState.getProperty (StateIds::isSwap, false))
        return false;
    if (! juce::isPositiveAndBelow (targetStart, PadsManager::numPads))
        return false;

    // Surplus dragged pads are dropped from the high end: five pads dropped at 14 with a limit of
    // 16 give 2, so the two lowest-numbered ones move. A limit at or below targetStart gives zero
    // or less and is refused below.
    const int count = juce::jmin (draggedPads.countNumberOfSetBits(),
                                  juce::jmin (limit, PadsManager::numPads) - targetStart);
    if (count <= 0)
        return false;

    // A move changes every moved pad's ids: it waits for running edits and loads, and for the
    // previous move to complete.
    if (manager.isMoveInFlight())
        return false;
    for (auto& pad : manager.pads)
        if (pad->isBusy (false))
        {
            processor.settings.showAlert (PadController::busyText, true, 0);
            return false;
        }

    juce::Array<int> moved, targets, freed;
    for (int i = 0; i < PadsManager::numPads && moved.size() < count; ++i)
        if (draggedPads[i])
            moved.add (i);
    for (int k = 0; k < count; ++k)
        targets.add (targetStart + k);

    // Every pad whose index changes keeps its parameter values under its old ids first.
    for (int i = 0; i < PadsManager::numPads; ++i)
        if (moved.contains (i) || targets.contains (i))
            saveParametersForMove (*manager.pads[(size_t) i]);

    // Notes and channels stay with the numbers: a pad takes those of the pad now at its target.
    for (int k = 0; k < count; ++k)
    {
        auto& target = *manager.pads[(size_t) targets[k]];
        setPendingIndex (*manager.pads[(size_t) moved[k]], targets[k], target.getMidiNote(), target.getMidiChannel());
        if (! targets.contains (moved[k]))
            freed.add (moved[k]);
    }

    // Pads pushed off the targets take the numbers left empty, both in ascending order. Dragging
    // pads 0 and 1 to 1 gives targets 1 and 2 and frees 0, so 0 goes to 1, 1 to 2 and the
    // displaced 2 to 0. Both lists hold count distinct numbers, so as many are freed as are
    // displaced.
    int nextFree = 0;
    for (int t : targets)
    {
        if (moved.contains (t))
            continue;
        jassert (nextFree < freed.size());
        const int number = freed[nextFree++];
        auto& holder = *manager.pads[(size_t) number];
        setPendingIndex (*manager.pads[(size_t) t], number, holder.getMidiNote(), holder.getMidiChannel());
    }

    juce::BigInteger selection;
    for (int t : targets)
        selection.setBit (t);
    reorderPads (selection);
    return true;
}

// The order of steps matters: locks are looked up by the old index, so they are carried over
// before applyPendingIndex changes it.
void PadMoves::reorderPads (const juce::BigInteger& selectionAfterwards)
{
    // Locks belong to what is on a pad: they follow the pads to their new numbers.
    juce::BigInteger locks = manager.PadLockSet;
    // Reads come from the untouched set and writes go to the copy; in place, a swap would read a
    // lock it had just overwritten. Pads that stay put get a state with pendingIndex -1 and are
    // skipped.
    for (auto& pad : manager.pads)
    {
        auto& state = padStates[pad.get()];
        if (juce::isPositiveAndBelow (state.pendingIndex, PadsManager::numPads))
            locks.setBit (state.pendingIndex, manager.PadLockSet[pad->getIndex()]);
    }
    manager.PadLockSet = locks;

    for (auto& pad : manager.pads)
        applyPendingIndex (*pad);

    pendingSelection = selectionAfterwards;
    // An empty selection yields -1 from the search; raising it to 0 keeps the value from reading
    // as no move pending.
    pendingActivePad = juce::jmax (0, selectionAfterwards.findNextSetBit (0));

    // With no audio block to do the sorting, waiting for the flag could leave the move hanging, so
    // the vector is sorted here.
    if (processor.isSuspendedForLoad() || processor.settings.audioWasRunning.load() == 0)
    {
        std::sort (manager.pads.begin(), manager.pads.end(),
                   [] (const auto& a, const auto& b) { return a->getIndex() < b->getIndex(); });
        reconnectPadControllers();
        return;
    }

    // From here on only the audio thread changes the order of the pads, until it clears the flag.
    manager.reorderPending.exchange (true);
    startTimer (5);
}

void PadMoves::timerCallback()
{
    if (pendingActivePad < 0 || manager.reorderPending.load())
        return;
    stopTimer();
    reconnectPadControllers();
}

void PadMoves::reconnectPadControllers()
{
    // A selection of one pad or none leaves PadSelection alone; only the active pad is set then.
    if (pendingSelection.countNumberOfSetBits() > 1)
        manager.PadSelection = pendingSelection;
    pendingSelection.clear();

    // Re-sent even when the number stays: another pad has it now, and every view of the active
    // pad must take that one.
    auto appState = processor.getAppState();
    processor.settings.setActivePad (pendingActivePad);
    pendingActivePad = -1;

    // Layers are unblocked only after their pad's values and bindings are back. The loop covers
    // every pad, and those that did not move return early from the restore.
    for (auto& pad : manager.pads)
    {
        restoreParametersAfterMove (*pad);
        setLayersSuspended (*pad, false);
    }

    appState.sendPropertyChangeMessage (StateIds::guiReconnectToPadControllers);
    appState.sendPropertyChangeMessage (StateIds::guiRepaintPads);
}

//==============================================================================
// The pad's side

void PadMoves::saveParametersForMove (PadController& pad)
{
    auto& state = padStates[&pad];
    state.savedParameters = juce::ValueTree (StateIds::spv);
    pad.writeParameters (state.savedParameters);
}

// Only records the plan. The pad keeps its note, channel and index until applyPendingIndex, so
// swapPads can still read the old values of pads it has already assigned.
void PadMoves::setPendingIndex (PadController& pad, int newIndex, int note, int channel)
{
    auto& state = padStates[&pad];
    state.pendingIndex = newIndex;
    state.pendingNote = note;
    state.pendingChannel = channel;
}

void PadMoves::applyPendingIndex (PadController& pad)
{
    auto& state = padStates[&pad];
    if (! juce::isPositiveAndBelow (state.pendingIndex, PadsManager::numPads))
        return;

    // Must come before the ids change: afterwards getParamId would name the new parameter and the
    // listener would stay on the old one.
    pad.parameters.removeParameterListener (pad.getParamId (ParamKeys::Mute), &pad);
    pad.stopAllVoices();
    setLayersSuspended (pad, true);

    pad.applyingMove = true;
    pad.index.store (state.pendingIndex);
    pad.idSuffix = juce::String (state.pendingIndex);
    pad.initialiseIds();

    pad.setMidiNote (state.pendingNote);
    pad.midiChannel.store (state.pendingChannel);
    for (int i = 0; i < pad.getNumLayers(); ++i)
        if (auto* sound = pad.getLayerSound (i))
            sound->setMidiChannel (state.pendingChannel);

    // The sequencer's per-step values are kept per pad number.
    pad.stepValues = &pad.dataManager.padStepValues[(size_t) state.pendingIndex];
    // The filter stage has its own pointer to the step record; left behind, it would follow the
    // steps of the pad's old number.
    pad.filterModulation.stepValues = pad.stepValues;
    pad.applyingMove = false;
}

void PadMoves::restoreParametersAfterMove (PadController& pad)
{
    auto found = padStates.find (&pad);
    if (found == padStates.end() || ! juce::isPositiveAndBelow (found->second.pendingIndex, PadsManager::numPads))
        return;

    // The tree is taken out before the entry is erased. Erasing also drops the pending index, so
    // the next move does not apply it again.
    auto saved = found->second.savedParameters;
    padStates.erase (found);

    pad.applyingMove = true;
    if (saved.isValid())
        pad.readParameters (saved);
    pad.applyingMove = false;
    pad.cacheParameters();

    // Built after the ids and step record have changed, so the layers' sounds are bound to the new
    // number's parameters.
    const auto binding = LayerPadBinding::forPad (pad.parameters, pad.idSuffix, pad.stepValues);
    for (int i = 0; i < pad.getNumLayers(); ++i)
        if (auto* sound = pad.getLayerSound (i))
            sound->bindPadParameters (binding);

    pad.parameters.addParameterListener (pad.getParamId (ParamKeys::Mute), &pad);
}

// A plain flag, not a count: a single call with false unblocks the layers however often they were
// blocked.
void PadMoves::setLayersSuspended (PadController& pad, bool shouldBeSuspended)
{
    for (int i = 0; i < pad.getNumLayers(); ++i)
        if (auto* layer = pad.getLayer (i))
            layer->getSynth().blocked.store (shouldBeSuspended);
}
