/*
 * Passes each load or save operation on to the part of the processor that owns the data; the only
 * member it uses is the processor reference. Results come back as trees by value, some filled in
 * by a manager and the trigger and CC maps as detached copies. Calls that look up a pad, a layer
 * or the sequencer check for null first, then do nothing or return an empty or neutral result. The
 * few rules of its own are clamped indices, the quiet relinking of a layer's sample and the type
 * check on main parameters.
 */
#include "files/KitFileProcessorEngine.h"
#include "files/LoadedSound.h"
#include "core/RimbaltoAudioProcessor.h"
#include "midi/SequencerProcessor.h"
#include "midi/TriggerMaps.h"

// Keeps a reference, so the processor must outlive this object.
KitFileProcessorEngine::KitFileProcessorEngine (RimbaltoAudioProcessor& p) : processor (p) {}

void KitFileProcessorEngine::suspendProcessing (bool shouldSuspend)
{
    processor.suspendForLoad (shouldSuspend);
}

//==============================================================================
juce::ValueTree KitFileProcessorEngine::createPadsTree (const juce::File&, bool withParameters)
{
    // The kit file argument is unnamed and unused: the tree does not depend on where the kit will
    // be written.
    return processor.padsManager.createPadsTree (withParameters);
}

juce::ValueTree KitFileProcessorEngine::createPadFileTree (int padIndex)
{
    auto* pad = processor.padsManager.getPad (padIndex);

    // A missing pad gives an invalid tree, which a caller can tell from a pad without content by
    // isValid().
    if (pad == nullptr)
        return {};

    juce::ValueTree out (StateIds::Pad);
    pad->writePadTree (out, true, true);
    return out;
}

bool KitFileProcessorEngine::isPadBusy (int padIndex, bool showAlert)
{
    auto* pad = processor.padsManager.getPad (padIndex);
    // A missing pad counts as not busy, and the short circuit means no alert is asked for either.
    return pad != nullptr && pad->isBusy (showAlert);
}

bool KitFileProcessorEngine::isAnyPadBusy()
{
    return processor.padsManager.isAnyPadBusy();
}

juce::BigInteger KitFileProcessorEngine::getLockedPads()
{
    // Returned by value, so the caller holds a snapshot: locks changed later do not show in it.
    return processor.padsManager.PadLockSet;
}

void KitFileProcessorEngine::clearPadSelection()
{
    processor.padsManager.PadSelection.clear();
}

void KitFileProcessorEngine::deselectAllPads()
{
    processor.padsManager.deselectAllPads();
}

void KitFileProcessorEngine::resetUnlockedPads()
{
    processor.padsManager.resetUnlockedPads();
}

void KitFileProcessorEngine::applyLoadedPad (bool restoringState, int padIndex, const juce::ValueTree& padTree,
                                             LoadedSounds& sounds)
{
    // An index outside 0 to numPads - 1 is dropped, and the decoded records then stay untouched in
    // sounds.
    if (juce::isPositiveAndBelow (padIndex, numPads))
        processor.padsManager.applyLoadedPad (restoringState, padIndex, padTree, sounds);
}

int KitFileProcessorEngine::getNumLayers (int padIndex)
{
    if (auto* pad = processor.padsManager.getPad (padIndex))
        return pad->getNumLayers();
    // 0 also stands for a pad that does not exist.
    return 0;
}

int KitFileProcessorEngine::getActiveLayerIndex (int padIndex)
{
    // The LayerIndex property wins; the pad's atomic activeLayer is used only when the property is
    // absent. The clamp keeps the result within 16 layers plus -1: a stored 20 becomes 15, a
    // stored -7 becomes -1.
    if (auto* pad = processor.padsManager.getPad (padIndex))
        return juce::jlimit (-1, 15, (int) pad->getPadTree().getProperty (StateIds::LayerIndex, pad->activeLayer.load()));
    return -1;
}

void KitFileProcessorEngine::addFilesToPad (int padIndex, const juce::Array<juce::File>& files)
{
    processor.padsManager.addFilesToPad (padIndex, files);
}

void KitFileProcessorEngine::loadFileIntoPadLayer (int padIndex, const juce::File& file, int layer, bool playAfterLoad,
                                                   double rangeStart, double rangeEnd)
{
    processor.padsManager.loadFileIntoPadLayer (padIndex, file, layer, playAfterLoad, rangeStart, rangeEnd);
}

void KitFileProcessorEngine::relinkLayerSample (int padIndex, int layerIndex, const juce::ValueTree& writtenLayer)
{
    auto* pad = processor.padsManager.getPad (padIndex);
    // Guards the layer lookup against a missing pad, so the one null test below covers both cases.
    auto* layer = pad != nullptr ? pad->getLayer (layerIndex) : nullptr;

    if (layer == nullptr)
        return;

    // Where the sample is stored is no edit of the layer: it is not reported as one.
    const bool wasReactive = layer->treeReactive;
    layer->treeReactive = false;
    auto live = layer->getStateTree (false);

    // Only properties present in writtenLayer are copied; an absent one leaves the live value
    // alone. The null undo manager keeps the change out of any undo history.
    for (const auto* key : { &StateIds::SampleFile, &StateIds::SampleFileAbsolute, &StateIds::Checksum })
        if (writtenLayer.hasProperty (*key))
            live.setProperty (*key, writtenLayer[*key], nullptr);

    // Puts back the earlier value rather than true, so a layer that was already non-reactive stays
    // so.
    layer->treeReactive = wasReactive;
}

//==============================================================================
juce::ValueTree KitFileProcessorEngine::getSendsState (bool withParameters)
{
    // Starts as an invalid tree, which can hold neither properties nor children, so the manager
    // has to assign a whole tree to it.
    juce::ValueTree out;
    processor.masterSendsManager.getSendsState (out, withParameters);
    return out;
}

juce::ValueTree KitFileProcessorEngine::getBusesState (bool withParameters)
{
    juce::ValueTree out;
    processor.masterSendsManager.getBusesState (out, withParameters);
    return out;
}

void KitFileProcessorEngine::loadSendsState (const juce::ValueTree& sends, bool withParameters)
{
    processor.masterSendsManager.loadSendsState (sends, withParameters);
}

void KitFileProcessorEngine::loadBusesState (const juce::ValueTree& buses, bool withParameters)
{
    processor.masterSendsManager.loadBusesState (buses, withParameters);
}
void KitFileProcessorEngine::resetSendsToDefault()                          { processor.masterSendsManager.resetSendsToDefault(); }
void KitFileProcessorEngine::resetBusesToDefault()                          { processor.masterSendsManager.resetBusesToDefault(); }

//==============================================================================
juce::ValueTree KitFileProcessorEngine::getSequencerState()
{
    // Given its type up front: without a sequencer the caller still gets a valid, empty Sequencer
    // tree.
    juce::ValueTree out (StateIds::Sequencer);
    if (auto* sequencer = processor.midiManager.getSequencer())
        sequencer->getSequencerState (out);
    return out;
}

void KitFileProcessorEngine::setSequencerState (const juce::ValueTree& sequencer)
{
    // Without a sequencer the state is dropped silently.
    if (auto* s = processor.midiManager.getSequencer())
        s->setSequencerState (sequencer);
}

void KitFileProcessorEngine::resetSequencer()
{
    if (auto* s = processor.midiManager.getSequencer())
        s->resetToDefault();
}

juce::ValueTree KitFileProcessorEngine::getPatternTree (int pattern)
{
    juce::ValueTree out (StateIds::Pattern);
    if (auto* s = processor.midiManager.getSequencer())
        s->getPatternTree (pattern, out);
    return out;
}

void KitFileProcessorEngine::setPatternTree (int pattern, const juce::ValueTree& patternTree)
{
    if (auto* s = processor.midiManager.getSequencer())
        s->setPatternTree (pattern, patternTree, true);
}

juce::ValueTree KitFileProcessorEngine::getPatternBankTree()
{
    if (auto* s = processor.midiManager.getSequencer())
        return s->getPatternBankTree();
    // Same type with no content, so callers can treat a missing sequencer like an empty bank.
    return juce::ValueTree (StateIds::PatternBank);
}

void KitFileProcessorEngine::setPatternBankTree (const juce::ValueTree& bank)
{
    if (auto* s = processor.midiManager.getSequencer())
        s->setPatternBankTree (bank);
}

//==============================================================================
juce::ValueTree KitFileProcessorEngine::getActiveTriggerMap()
{
    auto& maps = processor.midiManager.getTriggerMapsTree();
    // Clamps the stored index to the existing maps: with 3 maps, 7 becomes 2 and -1 becomes 0. The
    // inner jmax keeps the upper bound from falling below 0 when there are no maps; getChild (0)
    // then yields an invalid tree, and so does its copy.
    const int active = juce::jlimit (0, juce::jmax (0, maps.getNumChildren() - 1),
                                     (int) maps.getProperty (TriggerMaps::activeMapId, 0));
    // ValueTree handles share their data, so without the deep copy a caller's edits would reach
    // the live map.
    return maps.getChild (active).createCopy();
}

juce::ValueTree KitFileProcessorEngine::getCustomTriggerMap()
{
    // Reads the fixed custom slot, whichever map is active.
    return processor.midiManager.getTriggerMapsTree().getChild (TriggerMaps::customMapIndex).createCopy();
}

void KitFileProcessorEngine::setCustomTriggerMap (const juce::ValueTree& map)
{
    processor.midiManager.setCustomTriggerMap (map);
}

juce::ValueTree KitFileProcessorEngine::getCcMap()
{
    return processor.midiManager.getCcMapTree().createCopy();
}

void KitFileProcessorEngine::setCcMapTree (const juce::ValueTree& map, bool rebuildLookup)
{
    processor.midiManager.setCcMapTree (map, rebuildLookup);
}

//==============================================================================
juce::ValueTree KitFileProcessorEngine::copyMainParameters()
{
    // copyState writes the current parameter values into the tree before copying it, so recent
    // changes are included.
    return processor.getMainApvts().copyState();
}

// A tree of another type, including an invalid one, is ignored and the current parameters stay.
void KitFileProcessorEngine::replaceMainParameters (const juce::ValueTree& state)
{
    // Each value range-checked on its way in: a damaged state never reaches the audio.
    if (state.hasType (StateIds::MainApvts))
        processor.dataManager.applyStoredParameters (state);
}

void KitFileProcessorEngine::loadSlicerFile (const juce::File& loop, bool autoSlice)
{
    processor.slicerProcessor.loadFile (loop.getFullPathName(), autoSlice);
}
