// The load-save manager's view of the running instrument: every KitFileEngine operation
// forwarded to the processor's pad manager, mixer, sequencer, MIDI manager, parameters and
// slicer. Pad operations that the pad engine offers under their documented names are used as
// soon as they exist; until then a plain fallback keeps files readable and writable (pad
// properties and parameter values, no layers). Message thread only.
#pragma once

#include "files/KitFileEngine.h"

class RimbaltoAudioProcessor;

class KitFileProcessorEngine : public KitFileEngine
{
public:
    explicit KitFileProcessorEngine (RimbaltoAudioProcessor& processor);

    void suspendProcessing (bool shouldSuspend) override;

    juce::ValueTree createPadsTree (const juce::File& kitFile, bool withParameters) override;
    juce::ValueTree createPadFileTree (int pad) override;
    bool isPadBusy (int pad, bool showAlert) override;
    bool isAnyPadBusy() override;
    juce::BigInteger getLockedPads() override;
    void clearPadSelection() override;
    void deselectAllPads() override;
    void resetUnlockedPads() override;
    void applyLoadedPad (bool restoringState, int pad, const juce::ValueTree& padTree, LoadedSounds& sounds) override;
    int getNumLayers (int pad) override;
    int getActiveLayerIndex (int pad) override;
    void addFilesToPad (int pad, const juce::Array<juce::File>& files) override;
    void loadFileIntoPadLayer (int pad, const juce::File& file, int layer, bool playAfterLoad,
                               double rangeStart, double rangeEnd) override;
    void relinkLayerSample (int pad, int layer, const juce::ValueTree& writtenLayer) override;

    juce::ValueTree getSendsState (bool withParameters) override;
    juce::ValueTree getBusesState (bool withParameters) override;
    void loadSendsState (const juce::ValueTree& sends, bool withParameters) override;
    void loadBusesState (const juce::ValueTree& buses, bool withParameters) override;
    void resetSendsToDefault() override;
    void resetBusesToDefault() override;

    juce::ValueTree getSequencerState() override;
    void setSequencerState (const juce::ValueTree& sequencer) override;
    void resetSequencer() override;
    juce::ValueTree getPatternTree (int pattern) override;
    void setPatternTree (int pattern, const juce::ValueTree& patternTree) override;
    juce::ValueTree getPatternBankTree() override;
    void setPatternBankTree (const juce::ValueTree& bank) override;

    juce::ValueTree getActiveTriggerMap() override;
    juce::ValueTree getCustomTriggerMap() override;
    void setCustomTriggerMap (const juce::ValueTree& map) override;
    juce::ValueTree getCcMap() override;
    void setCcMapTree (const juce::ValueTree& map, bool rebuildLookup) override;

    juce::ValueTree copyMainParameters() override;
    void replaceMainParameters (const juce::ValueTree& state) override;

    void loadSlicerFile (const juce::File& loop, bool autoSlice) override;

protected:
    RimbaltoAudioProcessor& processor;
};
