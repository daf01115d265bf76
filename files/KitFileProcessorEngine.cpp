#include "files/KitFileProcessorEngine.h"
#include "files/LoadedSound.h"
#include "core/RimbaltoAudioProcessor.h"
#include "midi/SequencerProcessor.h"
#include "midi/TriggerMaps.h"

#include <type_traits>

// The pad engine grows its kit and pad-file operations (writePadTree, applyLoadedPad, isBusy,
// addFilesToPad ...) under the names below. Each call is made through a detector, so this
// file builds against the pad engine before and after those operations exist, and uses them
// from the moment they do.
namespace
{
    using LoadedSounds = KitFileEngine::LoadedSounds;

    template <typename T, typename = void> struct HasWritePadTree : std::false_type {};
    template <typename T> struct HasWritePadTree<T, std::void_t<decltype (std::declval<T&>().writePadTree (
        std::declval<juce::ValueTree&>(), std::declval<const juce::File&>(), true, true))>> : std::true_type {};

    template <typename T, typename = void> struct HasPadIsBusy : std::false_type {};
    template <typename T> struct HasPadIsBusy<T, std::void_t<decltype (std::declval<T&>().isBusy (true))>> : std::true_type {};

    template <typename T, typename = void> struct HasIsAnyPadBusy : std::false_type {};
    template <typename T> struct HasIsAnyPadBusy<T, std::void_t<decltype (std::declval<T&>().isAnyPadBusy())>> : std::true_type {};

    template <typename T, typename = void> struct HasResetUnlockedPads : std::false_type {};
    template <typename T> struct HasResetUnlockedPads<T, std::void_t<decltype (std::declval<T&>().resetUnlockedPads())>> : std::true_type {};

    template <typename T, typename = void> struct HasDeselectAllPads : std::false_type {};
    template <typename T> struct HasDeselectAllPads<T, std::void_t<decltype (std::declval<T&>().deselectAllPads())>> : std::true_type {};

    template <typename T, typename = void> struct HasApplyLoadedPad : std::false_type {};
    template <typename T> struct HasApplyLoadedPad<T, std::void_t<decltype (std::declval<T&>().applyLoadedPad (
        true, 0, std::declval<juce::ValueTree&>(), std::declval<LoadedSounds&>()))>> : std::true_type {};

    template <typename T, typename = void> struct HasAddFileArray : std::false_type {};
    template <typename T> struct HasAddFileArray<T, std::void_t<decltype (std::declval<T&>().addFilesToPad (
        0, std::declval<const juce::Array<juce::File>&>()))>> : std::true_type {};

    template <typename T, typename = void> struct HasAddFilePaths : std::false_type {};
    template <typename T> struct HasAddFilePaths<T, std::void_t<decltype (std::declval<T&>().addFilesToPad (
        0, std::declval<const juce::StringArray&>()))>> : std::true_type {};

    template <typename T, typename = void> struct HasLoadIntoLayerDoubles : std::false_type {};
    template <typename T> struct HasLoadIntoLayerDoubles<T, std::void_t<decltype (std::declval<T&>().loadFileIntoPadLayer (
        0, std::declval<const juce::File&>(), 0, true, 0.0, 0.0))>> : std::true_type {};

    template <typename T, typename = void> struct HasLoadIntoLayerRange : std::false_type {};
    template <typename T> struct HasLoadIntoLayerRange<T, std::void_t<decltype (std::declval<T&>().loadFileIntoPadLayer (
        0, std::declval<const juce::File&>(), 0, true, juce::Range<double>()))>> : std::true_type {};

    template <typename T, typename = void> struct HasLayerStateAccess : std::false_type {};
    template <typename T> struct HasLayerStateAccess<T, std::void_t<decltype (std::declval<T&>().getLayer (0)->getStateTree (false)),
                                                                    decltype (std::declval<T&>().getLayer (0)->treeReactive)>> : std::true_type {};

    // The pad's parameter values by key, as a "Pad" tree stores them.
    void addPadParameters (PadController& pad, juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& out)
    {
        for (const auto& [key, id] : pad.paramIdMap)
            if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters.getParameter (id)))
                out.setProperty (juce::Identifier (key), parameter->convertFrom0to1 (parameter->getValue()), nullptr);
    }

    template <typename Pad>
    juce::ValueTree writePadTree (Pad& pad, juce::AudioProcessorValueTreeState& parameters, bool padFile, bool withParameters)
    {
        juce::ValueTree out (StateIds::Pad);

        if constexpr (HasWritePadTree<Pad>::value)
        {
            pad.writePadTree (out, juce::File(), padFile, withParameters);
        }
        else
        {
            out = pad.getPadTree().createCopy();

            if (withParameters)
                addPadParameters (pad, parameters, out);
        }

        return out;
    }

    // Until the pads read their own trees: properties onto the live pad tree, parameter
    // values (unless the host state brings them) through the parameters, layers not at all.
    void applyPadTreeFallback (PadController& pad, juce::AudioProcessorValueTreeState& parameters,
                               const juce::ValueTree& padTree, bool restoringState)
    {
        std::map<juce::String, juce::String> idsByKey;
        for (const auto& [key, id] : pad.paramIdMap)
            idsByKey[juce::String (key)] = id;

        auto& live = pad.getPadTree();

        for (int i = 0; i < padTree.getNumProperties(); ++i)
        {
            const auto name = padTree.getPropertyName (i);
            const auto& value = padTree.getProperty (name);
            const auto found = idsByKey.find (name.toString());

            if (found == idsByKey.end())
            {
                if (name.toString() != "sampleLoadIndex")
                    live.setProperty (name, value, nullptr);
                continue;
            }

            if (restoringState)
                continue;

            const auto plain = (double) value;

            if (! std::isfinite (plain))
                continue;

            if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters.getParameter (found->second)))
                parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) plain));
        }
    }
}

KitFileProcessorEngine::KitFileProcessorEngine (RimbaltoAudioProcessor& p) : processor (p) {}

void KitFileProcessorEngine::suspendProcessing (bool shouldSuspend)
{
    processor.suspendProcessing (shouldSuspend);
}

//==============================================================================
juce::ValueTree KitFileProcessorEngine::createPadsTree (const juce::File& kitFile, bool withParameters)
{
    auto pads = processor.padsManager.createPadsTree (kitFile, false, withParameters);

    if constexpr (! HasWritePadTree<PadController>::value)
        if (withParameters)
            for (int i = 0; i < pads.getNumChildren(); ++i)
                if (auto* pad = processor.padsManager.getPad (i))
                {
                    auto child = pads.getChild (i);
                    addPadParameters (*pad, processor.getMainApvts(), child);
                }

    return pads;
}

juce::ValueTree KitFileProcessorEngine::createPadFileTree (int padIndex)
{
    if (auto* pad = processor.padsManager.getPad (padIndex))
        return writePadTree (*pad, processor.getMainApvts(), true, true);
    return {};
}

template <typename Pad>
static bool padBusy (Pad* pad, bool showAlert)
{
    if constexpr (HasPadIsBusy<Pad>::value)
        return pad != nullptr && pad->isBusy (showAlert);
    else
        return juce::ignoreUnused (pad, showAlert), false;
}

bool KitFileProcessorEngine::isPadBusy (int padIndex, bool showAlert)
{
    return padBusy (processor.padsManager.getPad (padIndex), showAlert);
}

template <typename Manager>
static bool anyPadBusy (Manager& manager)
{
    if constexpr (HasIsAnyPadBusy<Manager>::value)
        return manager.isAnyPadBusy();
    else
        return false;
}

bool KitFileProcessorEngine::isAnyPadBusy()
{
    return anyPadBusy (processor.padsManager);
}

juce::BigInteger KitFileProcessorEngine::getLockedPads()
{
    return processor.padsManager.PadLockSet;
}

void KitFileProcessorEngine::clearPadSelection()
{
    processor.padsManager.PadSelection.clear();
}

template <typename Manager>
static void deselectPads (Manager& manager, Settings& settings)
{
    if constexpr (HasDeselectAllPads<Manager>::value)
    {
        manager.deselectAllPads();
        juce::ignoreUnused (settings);
    }
    else
    {
        manager.PadSelection.clear();
        settings.postGuiRepaint (StateIds::guiRepaintPads);
    }
}

void KitFileProcessorEngine::deselectAllPads()
{
    deselectPads (processor.padsManager, processor.settings);
}

template <typename Manager>
static void resetPads (Manager& manager)
{
    if constexpr (HasResetUnlockedPads<Manager>::value)
    {
        manager.resetUnlockedPads();
    }
    else
    {
        for (int i = 0; i < PadsManager::numPads; ++i)
            if (! manager.PadLockSet[i])
                if (auto* pad = manager.getPad (i))
                    pad->resetToDefaults (true);
    }
}

void KitFileProcessorEngine::resetUnlockedPads()
{
    resetPads (processor.padsManager);
}

template <typename Manager>
static void applyPad (Manager& manager, juce::AudioProcessorValueTreeState& parameters, bool restoringState,
                      int padIndex, const juce::ValueTree& padTree, LoadedSounds& sounds)
{
    if constexpr (HasApplyLoadedPad<Manager>::value)
    {
        juce::ValueTree tree (padTree);
        manager.applyLoadedPad (restoringState, padIndex, tree, sounds);
        juce::ignoreUnused (parameters);
    }
    else
    {
        juce::ignoreUnused (sounds);
        if (auto* pad = manager.getPad (padIndex))
            applyPadTreeFallback (*pad, parameters, padTree, restoringState);
    }
}

void KitFileProcessorEngine::applyLoadedPad (bool restoringState, int padIndex, const juce::ValueTree& padTree,
                                             LoadedSounds& sounds)
{
    if (juce::isPositiveAndBelow (padIndex, numPads))
        applyPad (processor.padsManager, processor.getMainApvts(), restoringState, padIndex, padTree, sounds);
}

int KitFileProcessorEngine::getNumLayers (int padIndex)
{
    if (auto* pad = processor.padsManager.getPad (padIndex))
        return pad->getNumLayers();
    return 0;
}

int KitFileProcessorEngine::getActiveLayerIndex (int padIndex)
{
    if (auto* pad = processor.padsManager.getPad (padIndex))
        return juce::jlimit (-1, 15, (int) pad->getPadTree().getProperty (StateIds::LayerIndex, pad->activeLayer.load()));
    return -1;
}

template <typename Manager>
static void addFiles (Manager& manager, int padIndex, const juce::Array<juce::File>& files)
{
    if constexpr (HasAddFileArray<Manager>::value)
    {
        manager.addFilesToPad (padIndex, files);
    }
    else if constexpr (HasAddFilePaths<Manager>::value)
    {
        juce::StringArray paths;
        for (const auto& file : files)
            paths.add (file.getFullPathName());
        manager.addFilesToPad (padIndex, paths);
    }
    else
    {
        juce::ignoreUnused (manager, padIndex, files);
    }
}

void KitFileProcessorEngine::addFilesToPad (int padIndex, const juce::Array<juce::File>& files)
{
    addFiles (processor.padsManager, padIndex, files);
}

template <typename Manager>
static void loadIntoLayer (Manager& manager, int padIndex, const juce::File& file, int layer, bool play,
                           double start, double end)
{
    if constexpr (HasLoadIntoLayerDoubles<Manager>::value)
        manager.loadFileIntoPadLayer (padIndex, file, layer, play, start, end);
    else if constexpr (HasLoadIntoLayerRange<Manager>::value)
        manager.loadFileIntoPadLayer (padIndex, file, layer, play, juce::Range<double> (start, end));
    else
        juce::ignoreUnused (manager, padIndex, file, layer, play, start, end);
}

void KitFileProcessorEngine::loadFileIntoPadLayer (int padIndex, const juce::File& file, int layer, bool playAfterLoad,
                                                   double rangeStart, double rangeEnd)
{
    loadIntoLayer (processor.padsManager, padIndex, file, layer, playAfterLoad, rangeStart, rangeEnd);
}

template <typename Pad>
static void relinkLayer (Pad* pad, int layerIndex, const juce::ValueTree& written)
{
    if constexpr (HasLayerStateAccess<Pad>::value)
    {
        if (pad == nullptr)
            return;

        if (auto* layer = pad->getLayer (layerIndex))
        {
            // Where the sample is stored is no edit of the layer: it is not reported as one.
            const bool wasReactive = layer->treeReactive;
            layer->treeReactive = false;
            auto live = layer->getStateTree (false);

            for (const auto* key : { &StateIds::SampleFile, &StateIds::SampleFileAbsolute, &StateIds::Checksum })
                if (written.hasProperty (*key))
                    live.setProperty (*key, written[*key], nullptr);

            layer->treeReactive = wasReactive;
        }
    }
    else
    {
        juce::ignoreUnused (pad, layerIndex, written);
    }
}

void KitFileProcessorEngine::relinkLayerSample (int padIndex, int layerIndex, const juce::ValueTree& writtenLayer)
{
    relinkLayer (processor.padsManager.getPad (padIndex), layerIndex, writtenLayer);
}

//==============================================================================
juce::ValueTree KitFileProcessorEngine::getSendsState (bool withParameters)
{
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

void KitFileProcessorEngine::loadSendsState (const juce::ValueTree& sends)  { processor.masterSendsManager.loadSendsState (sends); }
void KitFileProcessorEngine::loadBusesState (const juce::ValueTree& buses)  { processor.masterSendsManager.loadBusesState (buses); }
void KitFileProcessorEngine::resetSendsToDefault()                          { processor.masterSendsManager.resetSendsToDefault(); }
void KitFileProcessorEngine::resetBusesToDefault()                          { processor.masterSendsManager.resetBusesToDefault(); }

//==============================================================================
juce::ValueTree KitFileProcessorEngine::getSequencerState()
{
    juce::ValueTree out (StateIds::Sequencer);
    if (auto* sequencer = processor.midiManager.getSequencer())
        sequencer->getSequencerState (out);
    return out;
}

void KitFileProcessorEngine::setSequencerState (const juce::ValueTree& sequencer)
{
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
    const int active = juce::jlimit (0, juce::jmax (0, maps.getNumChildren() - 1),
                                     (int) maps.getProperty (TriggerMaps::activeMapId, 0));
    return maps.getChild (active).createCopy();
}

juce::ValueTree KitFileProcessorEngine::getCustomTriggerMap()
{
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
    return processor.getMainApvts().copyState();
}

void KitFileProcessorEngine::replaceMainParameters (const juce::ValueTree& state)
{
    auto& parameters = processor.getMainApvts();
    if (state.hasType (parameters.state.getType()))
        parameters.replaceState (state);
}

void KitFileProcessorEngine::loadSlicerFile (const juce::File& loop, bool autoSlice)
{
    processor.slicerProcessor.loadFile (loop.getFullPathName(), autoSlice);
}
