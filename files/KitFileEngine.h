// What the load-save manager needs of the rest of the instrument to write and apply kits,
// pads, patterns and the host state: the pads, the mixer, the sequencer, the MIDI maps, the
// main parameters, the slicer and the processor's suspend switch. KitFileProcessorEngine
// implements it over the running processor; tests may substitute parts of it.
// Message thread only.
#pragma once

#include <memory>
#include <vector>
#include <juce_data_structures/juce_data_structures.h>

struct LoadedSound;

class KitFileEngine
{
public:
    using LoadedSounds = std::vector<std::unique_ptr<LoadedSound>>;
    static constexpr int numPads = 64;

    virtual ~KitFileEngine() = default;

    virtual void suspendProcessing (bool shouldSuspend) = 0;

    // Pads
    // The "Pads" tree of 64 "Pad" trees in kit form (paths with "/"), with or without the
    // pads' parameter values; no samples are copied here.
    virtual juce::ValueTree createPadsTree (const juce::File& kitFile, bool withParameters) = 0;
    // One pad in the pad-file form, with its parameter values.
    virtual juce::ValueTree createPadFileTree (int pad) = 0;
    virtual bool isPadBusy (int pad, bool showAlert) = 0;
    virtual bool isAnyPadBusy() = 0;
    virtual juce::BigInteger getLockedPads() = 0;
    virtual void clearPadSelection() = 0;
    virtual void deselectAllPads() = 0;
    virtual void resetUnlockedPads() = 0;
    virtual void applyLoadedPad (bool restoringState, int pad, const juce::ValueTree& padTree, LoadedSounds& sounds) = 0;
    virtual int getNumLayers (int pad) = 0;
    virtual int getActiveLayerIndex (int pad) = 0;     // "LayerIndex": -1 or 0..15
    virtual void addFilesToPad (int pad, const juce::Array<juce::File>& files) = 0;
    virtual void loadFileIntoPadLayer (int pad, const juce::File& file, int layer, bool playAfterLoad,
                                       double rangeStart, double rangeEnd) = 0;
    // After a kit was written with copied samples: the live layer takes the sample references
    // ("SampleFile", "SampleFileAbsolute", "Checksum") that the kit stored for it.
    virtual void relinkLayerSample (int pad, int layer, const juce::ValueTree& writtenLayer)
    {
        juce::ignoreUnused (pad, layer, writtenLayer);
    }

    // Mixer
    virtual juce::ValueTree getSendsState (bool withParameters) = 0;
    virtual juce::ValueTree getBusesState (bool withParameters) = 0;
    // A host state's mixer trees come without their parameters (withParameters false): those
    // stay as the host set them.
    virtual void loadSendsState (const juce::ValueTree& sends, bool withParameters) = 0;
    virtual void loadBusesState (const juce::ValueTree& buses, bool withParameters) = 0;
    virtual void resetSendsToDefault() = 0;
    virtual void resetBusesToDefault() = 0;

    // Sequencer
    virtual juce::ValueTree getSequencerState() = 0;
    virtual void setSequencerState (const juce::ValueTree& sequencer) = 0;
    virtual void resetSequencer() = 0;
    virtual juce::ValueTree getPatternTree (int pattern) = 0;
    virtual void setPatternTree (int pattern, const juce::ValueTree& patternTree) = 0;
    virtual juce::ValueTree getPatternBankTree() = 0;
    virtual void setPatternBankTree (const juce::ValueTree& bank) = 0;

    // MIDI maps
    virtual juce::ValueTree getActiveTriggerMap() = 0;      // a copy
    virtual juce::ValueTree getCustomTriggerMap() = 0;      // a copy of child 2 of "TriggerMaps"
    virtual void setCustomTriggerMap (const juce::ValueTree& map) = 0;
    virtual juce::ValueTree getCcMap() = 0;                 // a copy
    virtual void setCcMapTree (const juce::ValueTree& map, bool rebuildLookup) = 0;

    // Main parameters ("MainApvts")
    virtual juce::ValueTree copyMainParameters() = 0;
    virtual void replaceMainParameters (const juce::ValueTree& state) = 0;

    // Slicer
    virtual void loadSlicerFile (const juce::File& loop, bool autoSlice) = 0;
};
