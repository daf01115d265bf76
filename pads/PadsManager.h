// The kit's 64 pads: one PadController each, rendered once per block in index order into the
// master, the four buses or host outputs; the selection, locks and the "Pads" tree; the
// spectrum analyser of the shown pad; the solo and view-state listeners.
// Threads: constructor, finishPreparation, tree listeners and createPadsTree on the message
// thread; prepareToPlay on any thread while no block runs, never waiting for the message thread
// (see PadController::prepareToPlay); collectSilencedPads and process on the audio thread (no locks, no allocation);
// parameterChanged on whatever thread changed a "Solo" parameter.
#pragma once

#include <atomic>
#include <memory>
#include <vector>
#include <juce_audio_processors/juce_audio_processors.h>

#include "pads/PadController.h"
#include "pads/PadMoves.h"
#include "pads/PadRenderer.h"
#include "pads/PadSelectionActions.h"
#include "pads/PadClipboardEntry.h"

class RimbaltoAudioProcessor;
class Settings;
class MasterSendsManager;
namespace tavi { class SpectrumAnalyzerProcessor; }

class PadsManager : public juce::AudioProcessorValueTreeState::Listener,
                    public juce::ValueTree::Listener,
                    private juce::Timer
{
public:
    static constexpr int numPads = 64;

    explicit PadsManager (RimbaltoAudioProcessor& processor);
    ~PadsManager() override;

    // [any, no block running] False when a pad is left for finishPreparation (it is silent).
    bool prepareToPlay (double sampleRate, int maximumBlockSize);
    // [message] What prepareToPlay left to the message thread; false while a pad is still held
    // by an edit (then called again later).
    bool finishPreparation();
    // [any] True while a pad waits for finishPreparation.
    bool isAwaitingPreparation() const noexcept;
    void collectSilencedPads (juce::BigInteger& silencedPads) noexcept;                       // [audio]
    void process (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi, bool playing) noexcept;  // [audio]

    // The pad's "Output": 0 master, 1 to 4 bus, 5 to 20 host output bus 0 to 15.  [any]
    int getPadOutput (int padIndex) const noexcept;

    // Selects pads first .. first + count - 1 (the view-state group buttons).  [message]
    void selectPadRange (int first, int count);

    // The "Pads" tree: 64 "Pad" children in pad order. Sample paths are relative to the current
    // kit file; copying samples beside a kit is the load-save manager's (KitFileSampleCopier).  [message]
    juce::ValueTree createPadsTree (bool withParameters);

    // [message] One pad of a loaded kit, pad file or state: a pad outside 0..63 is ignored.
    // False when the pad was busy and kept its state.
    bool applyLoadedPad (bool stateRestore, int padIndex, const juce::ValueTree& padTree,
                         std::vector<std::unique_ptr<LoadedSound>>& loadedSounds);
    // [message] Files dropped or browsed onto a pad / into one of its layers.
    void addFilesToPad (int padIndex, const juce::Array<juce::File>& files);
    // [message] The waveform editor and its view stop listening to every layer of every pad
    // (nothing happens when either is null).
    void removeChangeListenerFromLayers (juce::ChangeListener* editor, juce::ChangeListener* view);
    void loadFileIntoPadLayer (int padIndex, const juce::File& file, int layerIndex, bool playAfterLoad,
                               double rangeStart, double rangeEnd);

    // Actions on the selected pads (or the active pad), see PadSelectionActions.  [message]
    void deselectAllPads();
    void resetPad (int padIndex);
    void resetSelectedPads();
    void resetUnlockedPads();
    void setParameterOnSelectedPads (int sourcePad, const char* key, float normalisedValue);
    void setPropertyOnSelectedPads (int sourcePad, const juce::Identifier& key, const juce::var& value);
    void setNormalizeTypeOnSelectedPads (int type);
    void setChannelsModeOnSelectedPads (int mode);
    void stopAllSounds();
    void resetRoundRobins();
    int countEmptyPads() const;
    bool isAnyPadBusy() const;
    // From a move's start until it has completed (the audio thread has taken the new pad order
    // and the moved pads read their new numbers' parameters): pad numbers, vector places and
    // parameter ids disagree meanwhile, and only the audio thread may change the order.
    bool isMoveInFlight() const noexcept;
    void putSliceOnPad (int padIndex, const SliceInfo& slice);
    void dropSlicesOnPads (const std::vector<SliceInfo>& slices, int firstPad, int padCount, bool altDown);
    void slicesToPads (const std::vector<SliceInfo>& slices, int fillWay);
    void copySelectedLayersToPad (int targetPad);

    // Clipboard and moves, see PadClipboard and PadMoves.  [message]
    bool copyPads (bool cut);
    bool pastePads (int firstPad);
    void deleteClipboardEntries() { clipboard.clear(); }
    bool swapPads (const juce::BigInteger& draggedPads, int targetStart, int limit);

    // Renders to WAV files, see PadRenderer.  [message]
    bool renderToFile (const juce::File& target, int padIndex, int layerIndex, bool replace);
    juce::File renderToRenderFolder (int padIndex, int layerIndex, bool replace);

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    PadController* getPad (int padIndex) const noexcept
    {
        return juce::isPositiveAndBelow (padIndex, (int) pads.size()) ? pads[(size_t) padIndex].get() : nullptr;
    }
    tavi::SpectrumAnalyzerProcessor& getSpectrumAnalyser() noexcept { return *spectrumAnalyser; }
    double getSampleRate() const noexcept { return sampleRate.load(); }

    juce::BigInteger PadSelection;
    juce::BigInteger PadLockSet;
    std::vector<std::unique_ptr<PadController>> pads;
    std::atomic<bool> reorderPending { false };
    int skipPadOnce = -1;
    std::vector<std::unique_ptr<PadClipboardEntry>> clipboard;

private:
    void timerCallback() override;

    RimbaltoAudioProcessor& processor;
    Settings& settings;
    juce::ValueTree appState, prefTree;
    juce::AudioProcessorValueTreeState& mainApvts;
    MasterSendsManager& masterSends;
    std::atomic<int> analysedPad { 0 };
    std::unique_ptr<tavi::SpectrumAnalyzerProcessor> spectrumAnalyser;
    std::atomic<double> sampleRate { 44100.0 };   // the host's latest preparation

public:
    PadMoves padMoves { *this, processor };
    PadRenderer padRenderer { *this, processor };
    PadSlicerTarget slicerTarget { *this, processor };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadsManager)
};
