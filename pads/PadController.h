// One of the 64 pads: its "Pad" tree, its sample layers, working buffer, effect chain,
// equaliser (made when first used or loaded with settings), output stage (mute/solo gate, pan,
// volume, sends), meters and note-side state.
// Its 51 parameters live in "MainApvts" under ids "<Key><index>".
// Threads: construction, destruction, property and structural edits on the message thread;
// prepareToPlay on any thread while no block runs (a host's own thread included: it enters the
// pad as the audio side does and never waits); process() and the note-side calls (setHumanizeOffsets, setLayersArmed, triggerNote,
// stopAllVoices) on the audio thread; parameterChanged on whatever thread changed "Mute".
// Everything the audio thread shares with other threads is an atomic.
//
// The layer list changes only inside the suspend hand-over: the message thread blocks the
// layers' note-ons, releases the pad's note, asks the audio thread to fade the pad out (at
// most 500 ms) and then also makes sure no audio-side call is inside the pad any more (every
// audio-side entry announces itself, on an atomic counter or as the block pass of every pad,
// and backs off when the pad is suspended), so a layer is never read while it is replaced or
// deleted. While blocks arrive and the pad does not answer in time, the edit is refused
// ("Another action already in progress") and nothing changes.
#pragma once


#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "core/LiveParameterValue.h"
#include "core/ParamKeys.h"
#include "files/SoundsLoadingData.h"
#include "layers/LayerProcessor.h"
#include "slicer/SliceInfo.h"
#include "core/PadStepValues.h"
#include "core/VelocityLookupTable.h"
#include "pads/EffectChain.h"
#include "pads/IDCarrier.h"
#include "pads/LevelMeterSource.h"
#include "layers/EQ4Processor.h"

class RimbaltoAudioProcessor;
class Settings;
class DataManager;
class MasterSendsManager;
namespace tavi { class SpectrumAnalyzerProcessor; }

// What a pad hands a new layer so that it takes one sound of a loader's result list.
struct LayerLoadRequest
{
    juce::ValueTree storedLayer;     // the stored "Layer" tree; invalid = the layer's defaults
    juce::String text;
    juce::int64 number = 0;
    int soundIndex = -1;             // index into the loaded-sound list
    int first = -1, second = -1;
    int midiNote = 36;
    int midiChannel = 127;
    bool flag = false;
};

struct PadClipboardEntry;
class PadMoves;

class PadController : public IDCarrier,
                      public juce::AudioProcessorValueTreeState::Listener,
                      public juce::ValueTree::Listener,
                      public SoundsLoadingDataBase::Listener
{
public:
    static constexpr int maxLayers = 16;
    static constexpr int anyChannel = 127;
    static constexpr int suspendTimeoutMs = 500;
    static constexpr const char* busyText = "Another action already in progress";

    PadController (RimbaltoAudioProcessor& processor, int index);
    ~PadController() override;

    void initialiseIds() override;
    void cacheParameters();                                                   // [message]

    // Playback
    // [any thread, while no block runs] Prepares the pad for the host's rate and block size on
    // the calling thread, never waiting for the message thread: it enters the pad as the audio
    // side does, so an edit can neither be inside nor begin meanwhile, and it prepares the
    // layers the audio side plays. A pad it cannot prepare at once (an edit or an offline
    // render holds it, or the message thread holds its equaliser or a layer's synthesiser right
    // then) renders silence until finishPreparation has prepared it: false.
    bool prepareToPlay (double sampleRate, int blockSize);
    // [message] After prepareToPlay: prepares a pad it had to leave (taking the pad from the
    // audio side), and gives the equaliser's curves the new rate. False when the pad cannot be
    // taken now (an edit holds it): the caller comes back later.
    bool finishPreparation();
    // [any] True while a preparation waits for finishPreparation.
    bool isAwaitingPreparation() const noexcept
    {
        return preparationsDone.load (std::memory_order_relaxed) != preparationsAsked.load (std::memory_order_relaxed);
    }
    void process (juce::AudioBuffer<float>& destination, juce::MidiBuffer& midi, bool transportPlaying) noexcept  // [audio]
    {
        process (destination, midi, transportPlaying, juce::Time::currentTimeMillis());
    }

    // [audio] The same with the meters' time given (juce::Time::currentTimeMillis, read once
    // per block for every pad).
    void process (juce::AudioBuffer<float>& destination, juce::MidiBuffer& midi, bool transportPlaying,
                  juce::int64 meterTimeMs) noexcept;

    // [audio] The pads manager's pass over every pad in one block, which announces itself
    // without a locked instruction per pad: it marks every pad with a plain store, then one
    // fence serves them all (announceBlockPass, then std::atomic_thread_fence), and each pad
    // then plays its block through processInBlockPass, which leaves the pad as it returns. An
    // edit's hand-over waits for that mark as it waits for the counted entries.
    void announceBlockPass() noexcept   { inBlockPass.store (true, std::memory_order_relaxed); }
    void processInBlockPass (juce::AudioBuffer<float>& destination, juce::MidiBuffer& midi, bool transportPlaying,
                             juce::int64 meterTimeMs) noexcept;
    void leaveBlockPass() noexcept      { inBlockPass.store (false, std::memory_order_release); }
    int getOutput() const noexcept { return output.load(); }                  // [any]
    bool isSilenced() const noexcept;                                         // [any]
    void resetMeters() noexcept;                                              // [message]

    // Properties and note side
    void resetToDefaults (bool resetOutput);                                  // [message]
    bool getFlash (bool noteHeld) noexcept;                                   // [message]
    void setMidiNote (int note);                                              // [message]
    int getMidiNote() const noexcept { return midiNote.load(); }
    int getMidiChannel() const noexcept { return midiChannel.load(); }
    void setOtherPadSoloed (bool soloed) noexcept { otherPadSoloed.store (soloed); }
    void setLayerStartSmoothing (double value);
    void setLayerEndSmoothing (double value);

    void setHumanizeOffsets (float a, float b, float c, float d, float e) noexcept;   // [audio]
    void setLayersArmed (const juce::BigInteger& layers) noexcept;                    // [audio]
    void triggerNote (bool on, float velocity) noexcept;                              // [audio]
    void stopAllVoices() noexcept;                                                    // [audio or message]

    int getIndex() const noexcept { return index.load(); }
    const juce::String& getIdSuffix() const noexcept { return idSuffix; }
    juce::ValueTree& getPadTree() noexcept { return padTree; }
    int getNumLayers() const noexcept { return numLayers.load(); }
    bool isEmpty() const noexcept { return getNumLayers() == 0; }
    juce::Colour getColour() const noexcept { return colour; }
    // [message] The pad's own velocity curve (drawn by the layer page's curve editor).
    VelocityLookupTable* getOwnVelocityTable() const noexcept { return ownVelocityTable.get(); }
    tavi::LevelMeterSource& getMeter() noexcept { return padMeter; }
    tavi::LevelMeterSource& getGainReductionMeter() noexcept { return fxChain.getGainReductionMeter(); }
    // [message] The pad's equaliser, made (and prepared, when the pad is) on first use: a pad
    // whose equaliser was never used or loaded with settings plays exactly as one with every band
    // off, so most of a kit's pads never need one.
    EQ4Processor& getEqualiser();
    void setSpectrumAnalyser (tavi::SpectrumAnalyzerProcessor* analyser) noexcept
    {
        // Written every block by the audio thread: stored (and fenced) only when it changes.
        if (spectrumAnalyser.load (std::memory_order_relaxed) != analyser)
            spectrumAnalyser.store (analyser);
    }

    // Reads a cached parameter's plain value (switches are on at 0.5 and above). [any]
    float readParameter (const char* key) const noexcept;

    // Feeds a test or generator signal into the pad's block before its chain (no layers yet).
    // [audio] The buffer must hold at least the block's samples on two channels.
    void setInjectedSignal (const juce::AudioBuffer<float>* signal) noexcept { injectedSignal.store (signal); }

    // Layers ---------------------------------------------------------------------------------
    // [any] The layer, or null outside 0 .. count-1. Outside the message thread use the result
    // only inside a ScopedAudioAccess that was granted.
    LayerProcessor* getLayer (int layerIndex) const noexcept;
    // [message] A closing waveform editor stops listening to every layer's waveform cache. Both
    // listeners are needed; with either missing nothing happens.
    void removeChangeListenerFromLayers (juce::ChangeListener* first, juce::ChangeListener* second);
    LayerProcessor* getActiveLayer() const noexcept { return getLayer (activeLayer.load()); }
    LayerSound* getLayerSound (int layerIndex) const noexcept;
    bool isLayerBusy (int layerIndex) const;                                  // [message]
    void setActiveLayer (int layerIndex, bool finishEdit);                    // [message]
    void playLayer (int layerIndex, float velocity);                          // [message]
    void setLayersNormalizeType (int type, bool allLayers);                   // [message]
    void setLayersChannelsMode (int mode, bool allLayers);                    // [message]

    // Audio-side entry into the pad's layers: granted unless the pad is suspended for an edit.
    // The MIDI manager wraps its reads of a pad's layers (count, velocity ranges) in one.
    class ScopedAudioAccess
    {
    public:
        explicit ScopedAudioAccess (const PadController& p) noexcept : pad (p) { granted = pad.enterAudioSide(); }
        ~ScopedAudioAccess() { if (granted) pad.exitAudioSide(); }
        bool isGranted() const noexcept { return granted; }
    private:
        const PadController& pad;
        bool granted = false;
        JUCE_DECLARE_NON_COPYABLE (ScopedAudioAccess)
    };

    // Structural edits (message thread) -------------------------------------------------------
    bool isBusy (bool showAlert) const;
    void resetPad();
    bool addLayersFromSliceInfos (std::vector<SliceInfo>& records);
    // keepLayerMix: the new layer takes over the replaced layer's volume, pan, pitch, mute, solo,
    // filters, offset and velocity range; without it the record's own values stay.
    bool replaceLayerFromSliceInfo (SliceInfo& record, bool keepLayerMix = true);
    void moveOrDuplicateLayer (bool swap, int from, int to);
    void removeActiveLayer();
    void removeSelectedLayers();
    void copyLayersToSliceInfos (bool selectedOnly);
    // Fresh copies of the selected layers (or the active one), or of every layer, each owning its
    // audio, state and parameters and bound to no pad; layers whose sound cannot be copied are
    // left out.
    std::vector<std::unique_ptr<LayerProcessor>> makeLayerCopies (bool selectedOnly);
    void setParameterOnSelectedLayers (const juce::String& parameterId, float normalisedValue);
    void applyPadModesToLayer (LayerProcessor* layer);
    void finishLayerEdit();

    // The pad clipboard: fill an entry from this pad (with move, the entry takes the layers and
    // the pad is cleared), and make this pad a copy of an entry (keeps the pad's "Output").
    // Reading returns false, leaving the entry's layers with it, when the pad is busy or its
    // audio does not let go in time.
    void writeClipboardTree (PadClipboardEntry* entry, bool move);
    bool readClipboardTree (PadClipboardEntry* entry);

    // Files onto the pad, decoded on a "SampleLoader" thread (message thread).
    void addLayersFromFiles (const juce::Array<juce::File>& files);
    void loadFileIntoLayer (const juce::File& file, int layerIndex, bool playAfterLoad, double rangeStart, double rangeEnd);
    void startSoundsLoading();
    void soundsLoadedAndProcessed() override;
    SoundsLoadingData* getSampleLoader() const noexcept { return sampleLoader.get(); }
    int getLoadStage() const noexcept { return loadStage; }
    void replaceWithRenderedFile (const juce::File& file);

    // Stored form (message thread, or the host's thread for the host state) ---------------------
    // Layers whose samples were missing at the last load are written too, at their places,
    // with "sampleLoadIndex" -1 (the file writers drop that run-time property).
    void writePadTree (juce::ValueTree& result, bool padFile, bool withParameters);
    int getNumMissingLayers() const noexcept { return (int) missingLayers.size(); }   // [message]
    void writeParameters (juce::ValueTree& target) const;
    void readParameters (const juce::ValueTree& source);
    void readPadProperties (const juce::ValueTree& source, bool readOutput);
    bool applyLoadedPadTree (const juce::ValueTree& stored, bool restoringState,
                             std::vector<std::unique_ptr<LoadedSound>>& loadedSounds);
    void resetParameters (bool keepSendVelocityHumanize);
    void setPadName (const juce::String& name);
    juce::String getPadName() const;
    void setAutoPadName (const juce::String& sampleFilePath);

    // Message-thread listeners
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    // Note-side state shared with the MIDI manager during the audio block.
    std::atomic<float> noteOnVelocity { 0.0f };
    std::atomic<int> roundRobinCounter { 0 };
    int lastRandomLayer = 0;
    std::atomic<bool> noteOnSignal { false };
    std::atomic<bool> noteOffSignal { false };
    std::atomic<int> flashCountdown { 0 };
    std::atomic<int> activeLayer { -1 };
    std::atomic<int> layerMode { 4 };
    std::atomic<int> cutGroup { 0 };
    std::atomic<int> chokedBy { 0 };
    std::atomic<int> linkedPad { 0 };
    std::atomic<bool> gate { false };
    std::atomic<bool> repaintRequested { false };

    // Structural-edit hand-over with the audio thread.
    std::atomic<bool> fadeOutRequested { false };
    std::atomic<bool> suspended { false };
    juce::WaitableEvent fadeDone { false };

    juce::BigInteger selectedLayers;        // [message] empty = the active layer
    std::vector<SliceInfo> layerSlices;     // [message] outgoing copies of layers
    bool busy = false;                      // [message] a structural edit or a load runs

private:

    enum CachedParam
    {
        cMute, cSolo, cVelPlusMode, cLayersSumGain, cPan, cVolume, cVelToFilterCut, cHumanizeIsOn,
        cDistortionIsOn, cBitCrusherBits, cBitCrusherRate, cWaveShaperDrive, cRingFreq, cRingDepth,
        cFilterIsOn, cFilterCut, cFilterRes, cFilterDrive, cFilterEnvIsOn, cFilterEnvAmount,
        cFilterAttack, cFilterHold, cFilterDecay, cFilterRelease,
        cCompIsOn, cCompThreshold, cCompRatio, cCompAttack, cCompRelease, cCompMakeup,
        cTransientIsOn, cTransientAttack, cTransientSustain, cTransientGain,
        cPadSend1, cPadSend2, numCachedParams
    };
    static const char* const cachedKeys[numCachedParams];

    float cached (CachedParam p) const noexcept { return cachedParams[(size_t) p].load(); }
    bool cachedSwitch (CachedParam p) const noexcept { return cached (p) >= 0.5f; }
    void fillEffectSettings() noexcept;
    bool processOutputStage (juce::AudioBuffer<float>& buffer, bool silent) noexcept;   // false: buffer untouched
    // The pan and volume targets of the block; true when neither glides, so a silent block
    // leaves the output stage untouched.  [audio]
    bool updateOutputTargets() noexcept;
    // A block in which the pad has no source, still holds zeros, and whose gains, effects and
    // output would change nothing: its layers and meter measure silence and nothing else runs.
    // False (nothing done but the gain targets, which the full block sets again) otherwise.  [audio]
    bool restBlock (bool runsLayers, int count, int numSamples, bool transportPlaying, juce::int64 meterTimeMs) noexcept;
    void applyProperty (const juce::Identifier& key, const juce::var& value);

    bool enterAudioSide() const noexcept;
    void exitAudioSide() const noexcept { audioUsers.fetch_sub (1); }
    // [audio] The block itself, once the audio side is inside the pad.
    void processEntered (juce::AudioBuffer<float>& destination, juce::MidiBuffer& midi, bool transportPlaying,
                         juce::int64 meterTimeMs) noexcept;
    // [message] Whether an audio-side call may still be inside the pad: a counted entry or
    // the block pass (read after a fence that follows the caller's own flag store).
    bool isAudioSideInside() const noexcept;

    // The suspend hand-over: block note-ons and release (steps 1 and 2), mark busy (3), take the
    // pad from the audio thread (4; false = refused, nothing taken), resume (6).
    void blockAndRelease();
    bool takeFromAudioThread();
    bool waitForAudioToLeave();
    void resumeLayers (bool silenceVoices);
    void releaseVoicesOnAudioThread() noexcept;
    // Blocks, releases and takes the pad from the audio thread for a structural edit; false
    // (with the alert, nothing changed) when the audio thread did not let go in time.
    bool suspendForEdit();
    void refuseEdit();   // after a refused hand-over: resume, not busy, alert
    void publishLayers();
    void setActiveLayerIndex (int layerIndex);
    std::unique_ptr<LayerProcessor> createPreparedLayer();
    LayerPadBinding makePadBinding() const;
    void applySmoothingPreferences (LayerSound* sound) const;
    bool takeLoadedSound (LayerProcessor& layer, const LayerLoadRequest& request,
                          std::vector<std::unique_ptr<LoadedSound>>& loadedSounds);
    bool buildLayerFromRecord (LayerProcessor& layer, SliceInfo& record);
    void fillLayerRecord (LayerProcessor& layer, SliceInfo& record);
    void updateLayerSoloFlags();
    void createLayersFromLoadedSounds();
    void replaceLayerSoundWithLoaded();
    void disposeLoaderLater();
    void applyModesToAllLayers();

    RimbaltoAudioProcessor& processor;
    Settings& settings;
    DataManager& dataManager;
    juce::AudioProcessorValueTreeState& parameters;
    PadStepValues* stepValues;
    MasterSendsManager& mixer;
    juce::ValueTree appState, prefTree;
    juce::ValueTree padTree { "Pad" };

    // The host's latest preparation: written by prepareToPlay (on any thread), read by the
    // message thread for the layers it makes and the audio side's renders.
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> blockSize { 512 };
    // Preparations asked for and the last one the pad was prepared for: they differ while
    // a preparation waits for the message thread (finishPreparation), and the pad is silent.
    std::atomic<juce::uint32> preparationsAsked { 0 }, preparationsDone { 0 };
    // Prepares everything of the pad for the latest figures; the audio side is out of the pad's
    // chain and layers (entered, or taken by the message thread). Off the message thread it
    // never waits and gives false (partly prepared) where it would have to.
    bool prepareEntered (bool onMessageThread);
    std::atomic<int> index { 0 };
    std::atomic<int> midiNote { 36 };
    std::atomic<int> midiChannel { anyChannel };
    juce::Colour colour;
    juce::String idSuffix;
    std::unique_ptr<VelocityLookupTable> ownVelocityTable;

    bool outputGateClosed = false;
    int zeroedSamples = 0;      // [audio] how many leading samples of padBuffer hold zeros only

    // [audio] The block gains of the layer sum, the volume and the two sends, and the pan law's
    // gains, worked out again only when their setting moved (in most blocks none does).
    enum GainSlot { layersSumGainSlot, volumeGainSlot, send1GainSlot, send2GainSlot, numGainSlots };
    float gainOfDecibels (GainSlot slot, float decibels) noexcept;
    std::array<float, numGainSlots> gainDecibels { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
                                                   std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN() };
    std::array<float, numGainSlots> gainValues {};
    float lastPan = std::numeric_limits<float>::quiet_NaN(), panLawLeft = 1.0f, panLawRight = 1.0f;
    juce::AudioBuffer<float> padBuffer { 2, 1024 };
    std::array<float, 2> blockLevels {};
    std::atomic<bool> offlineRenderRunning { false };
    juce::dsp::Gain<float> layersGain, volumeGain;
    juce::SmoothedValue<float> panLeft { 1.0f }, panRight { 1.0f };
    tavi::LevelMeterSource padMeter { 3 };   // repaint multiplier of a pad meter
    std::atomic<tavi::SpectrumAnalyzerProcessor*> spectrumAnalyser { nullptr };

    EffectChain fxChain { EffectChain::Owner::pad };
    // The equaliser once made (see getEqualiser); never taken away before the pad goes. The
    // audio thread reads it through the atomic, published only once it is prepared. The lock
    // keeps its making and the pad's preparation (on a host's thread) from crossing.
    std::unique_ptr<EQ4Processor> equaliserStorage;
    std::atomic<EQ4Processor*> equaliser { nullptr };
    std::mutex equaliserLock;
    double equaliserRate = 0.0;   // guarded by equaliserLock: the pad's last preparation
    int equaliserBlockSize = 0;
    // [message] Reads the equaliser's settings from a stored pad, making the equaliser only when
    // they are not those of a fresh one; writes them (a fresh one's when none was made).
    void readEqualiserState (const juce::ValueTree& stored);
    void writeEqualiserState (juce::ValueTree& destination) const;
    EffectChainSettings fxSettings;
    PadFilterModulation filterModulation;

    std::array<LiveParameterValue, numCachedParams> cachedParams {};   // set in the constructor
    std::atomic<bool> otherPadSoloed { false };
    std::atomic<int> output { 0 };
    std::atomic<int> filterMode { 0 };
    std::atomic<int> transientClipperType { 0 };
    std::atomic<int> waveShaperType { 0 };
    std::atomic<bool> holdMode { false };
    std::atomic<const juce::AudioBuffer<float>*> injectedSignal { nullptr };

    bool applyingMove = false, applyingPaste = false;

    // The layer list: owned by the message thread; the audio side reads the published copy.
    std::vector<std::unique_ptr<LayerProcessor>> layers;
    std::array<std::atomic<LayerProcessor*>, maxLayers> publishedLayers {};
    bool areLayersIdle (int count) const noexcept;   // [audio] every published layer of the first count
    std::atomic<int> numLayers { 0 };
    mutable std::atomic<int> audioUsers { 0 };
    std::atomic<bool> inBlockPass { false };   // the pads manager's block pass is in or before this pad
    std::atomic<bool> releaseRequested { false };

    // [message] Stored layers of the last kit, state or pad-file load whose samples were
    // missing or unreadable here: each tree with the place it held among the pad's layers.
    // writePadTree puts them back, so saving never loses a sample reference; a reset or a
    // paste of the pad lets them go.
    struct MissingLayer
    {
        int position = 0;
        juce::ValueTree stored;
    };
    std::vector<MissingLayer> missingLayers;
    int missingActiveLayer = -1;   // the stored active layer, written while only missing ones remain

    std::unique_ptr<SoundsLoadingData> sampleLoader;
    int loadStage = 0;
    int loadTargetLayer = -1;
    bool playAfterLoad = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PadController)

    // A pad move re-keys the pad's ids, note and channel; an offline render runs its chain
    // while the audio thread stays out (pads/PadMoves, pads/PadRenderer).
    friend class PadMoves;
    friend class PadRenderer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadController)
};

// A colour property stored as hex text ("rrggbb" or "aarrggbb") as an ARGB colour; the fallback
// text when it is malformed.
juce::Colour readColourProperty (const juce::ValueTree& tree, const juce::Identifier& key, const juce::String& fallbackText);
float readFloatProperty (const juce::ValueTree& tree, const juce::Identifier& key, float defaultValue);
