/*
 * Owns the pad controllers and drives them from both sides: the audio callback renders them into
 * the send buses or host outputs, and tree and parameter listeners turn view, preference and solo
 * changes into calls on them. The two sides meet in atomics: the shown pad's number goes from the
 * tree listener to process, and a pending pad order is carried out at the start of a block.
 * Preparation runs over all pads before rendering, and a pad that could not finish is completed
 * later through finishPreparation. Selection edits, clipboard work, moves and renders are
 * forwarded to helper classes that work on this object's public members.
 */
#include "pads/PadsManager.h"
#include "core/RimbaltoAudioProcessor.h"
#include "layers/SpectrumAnalyzerProcessor.h"
#include "pads/PadClipboard.h"

PadsManager::PadsManager (RimbaltoAudioProcessor& p)
    : processor (p),
      settings (p.settings),
      appState (p.getAppState()),
      prefTree (p.getPrefTree()),
      mainApvts (p.dataManager.apvts),
      masterSends (p.masterSendsManager)
{
    // The pads must exist before the listeners are added, because each Solo parameter id is asked
    // from the pad itself.
    pads.reserve (numPads);
    for (int i = 0; i < numPads; ++i)
    {
        pads.push_back (std::make_unique<PadController> (processor, i));
        mainApvts.addParameterListener (pads.back()->getParamId (ParamKeys::Solo), this);
    }

    spectrumAnalyser = std::make_unique<tavi::SpectrumAnalyzerProcessor>();
    // Nothing shows the spectrum until the equaliser page does (it resumes the analysis while
    // shown): without it the shown pad's audio would be copied and analysed for no one, on a
    // thread of its own, in every session and every offline render.
    spectrumAnalyser->setPaused (true);
    appState.addListener (this);
    prefTree.addListener (this);
}

PadsManager::~PadsManager()
{
    // Listeners go first, so no callback can reach a pad or the analyser while they are being
    // destroyed. The Solo ids are read from the pads, which is why the pads are cleared last.
    stopTimer();
    prefTree.removeListener (this);
    appState.removeListener (this);
    for (auto& pad : pads)
        mainApvts.removeParameterListener (pad->getParamId (ParamKeys::Solo), this);
    spectrumAnalyser.reset();
    pads.clear();
}

bool PadsManager::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    sampleRate.store (newSampleRate);
    spectrumAnalyser->prepare (newSampleRate);
    bool allPrepared = true;
    // The call stands left of && on purpose: the other way round, the first pad to return false
    // would stop the remaining pads from being prepared at all. finishPreparation uses the same
    // order.
    for (auto& pad : pads)
        allPrepared = pad->prepareToPlay (newSampleRate, maximumBlockSize) && allPrepared;
    return allPrepared;
}

bool PadsManager::finishPreparation()
{
    bool allDone = true;
    for (auto& pad : pads)
        allDone = pad->finishPreparation() && allDone;
    return allDone;
}

bool PadsManager::isAwaitingPreparation() const noexcept
{
    for (auto& pad : pads)
        if (pad->isAwaitingPreparation())
            return true;
    return false;
}

void PadsManager::collectSilencedPads (juce::BigInteger& silencedPads) noexcept
{
    silencedPads.clear();
    // Bits are set by place in the vector, not by getIndex(); the two agree once a pending reorder
    // has been carried out.
    for (size_t i = 0; i < pads.size(); ++i)
        if (pads[i]->isSilenced())
            silencedPads.setBit ((int) i);
}

void PadsManager::process (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi, bool playing) noexcept
{
    if (reorderPending.load())
    {
        // The indices are a permutation of 0..63: each pad is swapped straight to its place. Swaps
        // only, never a moved-from empty slot, so the editor reading the vector meanwhile always
        // finds a pad in every slot.
        for (size_t i = 0; i < pads.size(); ++i)
        {
            // Follows the chain of misplaced pads until slot i holds pad i. With pad numbers 2, 0,
            // 1 in slots 0 to 2, slot 0 swaps with slot 2 (1, 0, 2), then with slot 1 (0, 1, 2).
            // The guard bounds the work to 64 swaps per slot, so two pads with the same number
            // cannot swap for ever on the audio thread.
            for (int guard = 0; guard < numPads; ++guard)
            {
                const int place = pads[i]->getIndex();
                if (place == (int) i || ! juce::isPositiveAndBelow (place, (int) pads.size()))
                    break;
                pads[i].swap (pads[(size_t) place]);
            }
        }
        // Cleared only after the last swap, since isMoveInFlight reads this flag and must stay
        // true while slots and pad numbers disagree.
        reorderPending.exchange (false);
    }

    // Read once per block, so a change of the active pad midway cannot give the analyser to two
    // pads in the same block.
    const int shownPad = analysedPad.load();
    const int numSamples = block.getNumSamples();
    const auto meterTimeMs = juce::Time::currentTimeMillis();
    const int numOutputBuses = processor.getBusCount (false);

    // The block announces itself in every pad at once: plain stores, then one fence for all of
    // them, instead of a locked counter in each pad (a third of an empty instrument's block).
    for (auto& pad : pads)
        pad->announceBlockPass();
    std::atomic_thread_fence (std::memory_order_seq_cst);

    // Every pad was announced above, so each path through this loop has to end in leaveBlockPass
    // or processInBlockPass; a new early exit must call one of them too.
    for (auto& pad : pads)
    {
        // Set for every pad in every block, so the pad shown before loses the analyser as soon as
        // another one is shown.
        pad->setSpectrumAnalyser (pad->getIndex() == shownPad ? spectrumAnalyser.get() : nullptr);

        const int destination = pad->getOutput();
        float* channels[2] = { nullptr, nullptr };
        int numChannels = 0;

        if (destination >= 0 && destination <= 4)
        {
            // The pad gets pointers straight into the bus buffer, so nothing is copied afterwards.
            // The view built below claims numSamples samples, so the bus buffer must be at least
            // as long as the host's block.
            auto& busBuffer = masterSends.getBusBuffer (destination);
            numChannels = juce::jmin (2, busBuffer.getNumChannels());
            for (int ch = 0; ch < numChannels; ++ch)
                channels[ch] = busBuffer.getWritePointer (ch);
            masterSends.markBusUsed (destination);
        }
        else if (destination >= 5 && destination <= 20)
        {
            // Outputs 5 to 20 map to host buses 0 to 15. Output 12 is bus 7 and needs at least 8
            // output buses; with fewer, numChannels stays 0 and the pad is not heard.
            const int bus = destination - 5;
            if (bus < numOutputBuses)
            {
                const int busChannels = processor.getChannelCountOfBus (false, bus);
                // The host's block holds the channels of all buses in a row. If every bus is
                // stereo, bus 3 starts at channel 6, and the test below asks for a block of at
                // least 8 channels.
                const int first = processor.getChannelIndexInProcessBlockBuffer (false, bus, 0);
                if (busChannels == 2 && first + 1 < block.getNumChannels())
                {
                    numChannels = 2;
                    channels[0] = block.getWritePointer (first);
                    channels[1] = block.getWritePointer (first + 1);
                }
                else
                {
                    // Not stereo, or past the channels of the host's block: the pad skips this
                    // block (its channel pointers would name memory the host never gave).
                    numChannels = 0;
                }
            }
        }
        else
        {
            // An output outside 0..20 renders nothing, but the announced pass still has to be
            // ended.
            pad->leaveBlockPass();
            continue;
        }

        if (numChannels != 2)
        {
            // The pad is still called, with an empty buffer, so it receives the MIDI and playing
            // state of this block although it has nowhere to write.
            juce::AudioBuffer<float> none;
            pad->processInBlockPass (none, midi, playing, meterTimeMs);
            continue;
        }

        // Refers to the channels gathered above without owning or copying them, so it costs no
        // sample memory on the audio thread.
        juce::AudioBuffer<float> view (channels, 2, numSamples);
        pad->processInBlockPass (view, midi, playing, meterTimeMs);
    }
}

int PadsManager::getPadOutput (int padIndex) const noexcept
{
    auto* pad = getPad (padIndex);
    // An unknown pad reads as 0, which is also the number of the master output; a caller that must
    // tell them apart has to check getPad.
    return pad != nullptr ? pad->getOutput() : 0;
}

void PadsManager::selectPadRange (int first, int count)
{
    const int activePad = (int) appState.getProperty (StateIds::guiActivePad, 0);
    // The active pad moves only when it lies outside the new range: for pads 16 to 31, an active
    // pad 20 stays while 5 becomes 16. jmax keeps the end from falling below the start for a
    // negative count.
    if (activePad < first || activePad >= juce::jmax (first, first + count))
        appState.setProperty (StateIds::guiActivePad, first, nullptr);

    PadSelection.clear();
    PadSelection.setRange (first, count, true);
    // Puts the group back to -1, because a tree reports only changed values: without it, choosing
    // the same group twice in a row would do nothing the second time. This object is left out of
    // the notification, as it is what handled the request.
    appState.setPropertyExcludingListener (this, StateIds::guiPadsGroupToSelect, -1, nullptr);
    settings.postGuiRepaint (StateIds::guiRepaintPads);
}

juce::ValueTree PadsManager::createPadsTree (bool withParameters)
{
    juce::ValueTree padsTree (StateIds::Pads);

    for (auto& pad : pads)
    {
        juce::ValueTree padTree (StateIds::Pad);
        pad->writePadTree (padTree, false, withParameters);
        padsTree.appendChild (padTree, nullptr);
    }
    return padsTree;
}

bool PadsManager::applyLoadedPad (bool stateRestore, int padIndex, const juce::ValueTree& padTree,
                                  std::vector<std::unique_ptr<LoadedSound>>& loadedSounds)
{
    auto* pad = getPad (padIndex);
    if (pad == nullptr)
        return false;

    const bool applied = pad->applyLoadedPadTree (padTree, stateRestore, loadedSounds);
    // While a kit is loading, pads arrive one after another, so the colour message and the change
    // of active pad are held back. Otherwise both happen even when the pad refused the tree.
    if (! (bool) appState.getProperty (StateIds::stateKitLoading, false))
    {
        appState.sendPropertyChangeMessage (StateIds::guiPadColorChanged);
        settings.setActivePad (padIndex);
    }
    return applied;
}

void PadsManager::addFilesToPad (int padIndex, const juce::Array<juce::File>& files)
{
    // getPad does the range check; for a number outside the kit the files are ignored without a
    // message.
    if (auto* pad = getPad (padIndex))
        pad->addLayersFromFiles (files);
}

void PadsManager::removeChangeListenerFromLayers (juce::ChangeListener* editor, juce::ChangeListener* view)
{
    for (auto& pad : pads)
        pad->removeChangeListenerFromLayers (editor, view);
}

void PadsManager::loadFileIntoPadLayer (int padIndex, const juce::File& file, int layerIndex, bool playAfterLoad,
                                        double rangeStart, double rangeEnd)
{
    if (auto* pad = getPad (padIndex))
        pad->loadFileIntoLayer (file, layerIndex, playAfterLoad, rangeStart, rangeEnd);
}

void PadsManager::parameterChanged (const juce::String& parameterID, float)
{
    if (! parameterID.contains ("Solo"))
        return;

    // Same rule as PadSelectionActions::recomputeAnySolo, reached here when a Solo parameter
    // changes by any route, host automation included. All pads are read again because switching
    // one solo off must not clear the flag while another is still on.
    bool anySolo = false;
    for (auto& pad : pads)
        if (pad->readParameter (ParamKeys::Solo) >= 0.5f)
        {
            anySolo = true;
            break;
        }

    for (auto& pad : pads)
        pad->setOtherPadSoloed (anySolo);

    // Goes through settings rather than a tree message, which would call the tree's listeners
    // directly on whatever thread changed the parameter.
    settings.postGuiRepaint (StateIds::guiRepaintPads);
}

void PadsManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A tree listener also hears changes in child trees, so this comparison lets through only
    // properties of the two root trees themselves.
    if (tree == appState)
    {
        if (property == StateIds::guiActivePad)
        {
            // Hands the shown pad to the audio thread, which picks it up at its next block.
            analysedPad.exchange ((int) tree.getProperty (property, 0));
        }
        else if (property == StateIds::pluginBypassed)
        {
            // Runs on every change of the property, whether bypass goes on or off, so neither the
            // spectrum nor the meters keep old levels.
            spectrumAnalyser->pushSilence();
            for (auto& pad : pads)
                pad->resetMeters();
        }
        else if (property == StateIds::guiSelectAllPads)
        {
            selectPadRange (0, numPads);
        }
        else if (property == StateIds::guiPadsGroupToSelect)
        {
            const int group = (int) tree.getProperty (property, 0);
            // Negative means no request, the state selectPadRange leaves behind.
            if (group < 0)
                return;
            // Groups 0 to 3 are sixteen pads each and 4 and 5 are the two halves; group 2, for
            // instance, is pads 32 to 47. Any number above 5 falls to the default and selects pads
            // 0 to 15.
            switch (group)
            {
                case 1:  selectPadRange (16, 16); break;
                case 2:  selectPadRange (32, 16); break;
                case 3:  selectPadRange (48, 16); break;
                case 4:  selectPadRange (0, 32); break;
                case 5:  selectPadRange (32, 32); break;
                default: selectPadRange (0, 16); break;
            }
        }
    }
    else if (tree == prefTree)
    {
        if (property == StateIds::LayerStartSmoothing)
            for (auto& pad : pads)
                pad->setLayerStartSmoothing ((double) tree.getProperty (property, 0.0));
        else if (property == StateIds::LayerEndSmoothing)
            for (auto& pad : pads)
                pad->setLayerEndSmoothing ((double) tree.getProperty (property, 0.0));
    }
}

void PadsManager::timerCallback()
{
    stopTimer();
}

//==============================================================================
// Actions on selected pads, clipboard, moves and renders live in their own classes.

void PadsManager::deselectAllPads()                 { PadSelectionActions (*this, processor).deselectAllPads(); }
// Each of these forwards builds a temporary helper. That loses nothing between calls, because what
// must last, such as the selection, the locks and skipPadOnce, is kept in this object.
void PadsManager::resetPad (int padIndex)           { PadSelectionActions (*this, processor).resetPad (padIndex); }
void PadsManager::resetSelectedPads()               { PadSelectionActions (*this, processor).resetSelectedPads(); }
void PadsManager::resetUnlockedPads()               { PadSelectionActions (*this, processor).resetUnlockedPads(); }
void PadsManager::setParameterOnSelectedPads (int sourcePad, const char* key, float normalisedValue)
{
    PadSelectionActions (*this, processor).setParameterOnSelectedPads (sourcePad, key, normalisedValue);
}
void PadsManager::setPropertyOnSelectedPads (int sourcePad, const juce::Identifier& key, const juce::var& value)
{
    PadSelectionActions (*this, processor).setPropertyOnSelectedPads (sourcePad, key, value);
}
void PadsManager::setNormalizeTypeOnSelectedPads (int type) { PadSelectionActions (*this, processor).setNormalizeTypeOnSelectedPads (type); }
void PadsManager::setChannelsModeOnSelectedPads (int mode)  { PadSelectionActions (*this, processor).setChannelsModeOnSelectedPads (mode); }
void PadsManager::stopAllSounds()                   { PadSelectionActions (*this, processor).stopAllSounds(); }
void PadsManager::resetRoundRobins()                { PadSelectionActions (*this, processor).resetRoundRobins(); }
// The helper's constructor takes a non-const manager, hence the cast; the counting itself changes
// nothing here.
int PadsManager::countEmptyPads() const             { return PadSelectionActions (const_cast<PadsManager&> (*this), processor).countEmptyPads(); }
bool PadsManager::isMoveInFlight() const noexcept { return padMoves.isMovePending() || reorderPending.load(); }
bool PadsManager::isAnyPadBusy() const              { return PadSelectionActions (const_cast<PadsManager&> (*this), processor).isAnyPadBusy(); }
void PadsManager::putSliceOnPad (int padIndex, const SliceInfo& slice) { PadSelectionActions (*this, processor).putSliceOnPad (padIndex, slice); }
void PadsManager::dropSlicesOnPads (const std::vector<SliceInfo>& slices, int firstPad, int padCount, bool altDown)
{
    PadSelectionActions (*this, processor).dropSlicesOnPads (slices, firstPad, padCount, altDown);
}
void PadsManager::slicesToPads (const std::vector<SliceInfo>& slices, int fillWay) { PadSelectionActions (*this, processor).slicesToPads (slices, fillWay); }
void PadsManager::copySelectedLayersToPad (int targetPad) { PadSelectionActions (*this, processor).copySelectedLayersToPad (targetPad); }

bool PadsManager::copyPads (bool cut)               { return PadClipboard (*this, processor).copyPads (cut); }
bool PadsManager::pastePads (int firstPad)          { return PadClipboard (*this, processor).pastePads (firstPad); }
// Moves use a lasting member, not a temporary: a move outlives this call, and isMoveInFlight asks
// the same object later whether it is still pending.
bool PadsManager::swapPads (const juce::BigInteger& draggedPads, int targetStart, int limit)
{
    return padMoves.swapPads (draggedPads, targetStart, limit);
}

bool PadsManager::renderToFile (const juce::File& target, int padIndex, int layerIndex, bool replace)
{
    return padRenderer.renderToFile (target, padIndex, layerIndex, replace);
}
juce::File PadsManager::renderToRenderFolder (int padIndex, int layerIndex, bool replace)
{
    return padRenderer.renderToRenderFolder (padIndex, layerIndex, replace);
}
