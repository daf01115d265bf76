// Actions on the pads the user works on: the selected pads, or the active pad ("guiActivePad")
// alone when nothing is selected. Resets that respect locks, a parameter or property change of
// the active pad copied to the other selected pads, layer-wide settings, whole-kit actions, and
// slices or layers dropped onto pads. Holds no state of its own: the selection, the locks and
// the pads are the pad manager's; PadsManager forwards its selection actions here.
// Threads: message thread only.
#pragma once

#include <vector>
#include <juce_audio_processors/juce_audio_processors.h>

#include "slicer/SliceInfo.h"
#include "slicer/SlicePadTarget.h"

class PadsManager;
class PadController;
class RimbaltoAudioProcessor;
class Settings;

class PadSelectionActions
{
public:
    static constexpr const char* lockedText = "The Pad is locked!";

    PadSelectionActions (PadsManager& manager, RimbaltoAudioProcessor& processor);

    int getActivePad() const;
    void deselectAllPads();

    // Resets: a locked pad refuses with "The Pad is locked!" and stays as it was.
    void resetPad (int padIndex);
    void resetSelectedPads();
    void resetUnlockedPads();

    // Copies the source pad's change to every other selected pad (each in one host gesture).
    void setParameterOnSelectedPads (int sourcePad, const char* key, float normalisedValue);
    void setPropertyOnSelectedPads (int sourcePad, const juce::Identifier& key, const juce::var& value);
    void setNormalizeTypeOnSelectedPads (int type);
    void setChannelsModeOnSelectedPads (int mode);

    void stopAllSounds();
    void resetRoundRobins();
    int countEmptyPads() const;
    // Any pad in a structural edit or load, or a pad move still completing.
    bool isAnyPadBusy() const;

    // Slices and layers onto pads.
    void putSliceOnPad (int padIndex, const SliceInfo& slice);
    void dropSlicesOnPads (const std::vector<SliceInfo>& slices, int firstPad, int padCount, bool altDown);
    void slicesToPads (const std::vector<SliceInfo>& slices, int fillWay);
    void copySelectedLayersToPad (int targetPad);

    // The selected pads in ascending order, or the active pad alone when nothing is selected.
    juce::Array<int> padsToActOn() const;

private:
    PadController* pad (int padIndex) const;
    void recomputeAnySolo();

    PadsManager& manager;
    Settings& settings;
    juce::AudioProcessorValueTreeState& mainApvts;
    juce::ValueTree appState, prefTree;
};

// The pads as the slicer sees them when it lays slices out (SlicerProcessor::setPadTarget).
class PadSlicerTarget final : public SlicePadTarget
{
public:
    PadSlicerTarget (PadsManager& m, RimbaltoAudioProcessor& p) : manager (m), processor (p) {}

    int countSelectedPadsSelectingActive (int activePad) override;
    int countEmptyPads() override;
    void slicesToPads (const std::vector<SliceInfo>& slices, int fillWay) override;

private:
    PadsManager& manager;
    RimbaltoAudioProcessor& processor;
};
