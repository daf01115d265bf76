#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

#include "../core/ParameterTreeHost.h"
#include "../core/UntimedParameterState.h"
#include "../pads/LevelMeterSource.h"
#include "../slicer/BufferProcessor.h"
#include "../slicer/SampleJobRunner.h"
#include "../slicer/Waveform.h"
#include "LayerSound.h"
#include "LayerSynth.h"
#include "../files/SampleFormats.h"

class DataManager;
struct SliceInfo;
class RimbaltoAudioProcessor;

// One sample layer of a pad: a headless audio processor (never shown to a host) that owns the
// layer's twenty parameters ("LayerApvts", without a flush timer: read its tree through
// copyState()), its state tree ("Layer", also the "Layer" element
// of pad and kit files), its LayerSynth with the layer's one LayerSound, and the layer meter.
// The pad creates it, prepares it, loads a sound into it and calls processBlock once per block
// with the pad's cleared buffer, into which every layer adds its voices.
//
// It also owns the layer's sample jobs (normalise, reverse, crop, time-stretch and pitch-shift,
// run one after another on its BufferProcessor's thread "BgBuffProc") and its waveform level
// cache. A job never touches the buffers that voices or the waveform reader use: the first job
// of a batch works on private copies of the layer's audio, later requests queue behind it on the
// same copies, and once the last job has ended the new buffers are swapped in on the message
// thread under the synthesiser's lock (which the audio thread only ever tries) with the voices
// stopped; the old buffers are freed here, never on the audio thread.
// Threads: processBlock and setDirectTriggerBlocked on the audio thread; everything else on
// the message thread (parameterChanged runs on the thread that changes the parameter, which is
// the message thread for every writer of layer parameters).
class LayerProcessor final : public ParameterTreeHost,
                             public juce::ValueTree::Listener,
                             public juce::AudioProcessorValueTreeState::Listener,
                             public juce::ChangeListener
{
public:
    // The kinds of re-processing a layer asks for.
    enum LayerBufferJobType
    {
        jobChannelsMode = 1,   // applied at once, no background job
        jobCrop = 2,
        jobNormalise = 3,
        jobReverse = 4,
        jobStretch = 5,        // stretch again with the current settings
        jobStretchToggled = 6  // stretching switched on or off
    };

    // "The waveform is still being read": set by a waveform refresh, and false again as soon as
    // the waveform holds every level (it asks the waveform itself, so readers never wait for the
    // change message that also clears it).
    class WaveformReadState
    {
    public:
        WaveformReadState& operator= (bool reading) noexcept   { flag = reading; return *this; }
        operator bool() const noexcept   { return flag && waveform != nullptr && ! waveform->isFullyLoaded(); }

    private:
        friend class LayerProcessor;
        bool flag = false;
        const tavi::Waveform* waveform = nullptr;
    };

    static constexpr int numParameters = 20;

    // The parameter ids in layout order (also the property names of the stored form).
    static const juce::StringArray& getParameterIds();

    // [message] A layer of the instrument: run-time tree and parameter owner of the processor.
    explicit LayerProcessor (RimbaltoAudioProcessor& processor);

    // [message] A layer that reports to the given "AppState" tree. dataManager may be null;
    // when given, the destructor empties its control attachment lists first.
    explicit LayerProcessor (juce::ValueTree appState, DataManager* dataManager = nullptr);

    // [message] The same, drawing its waveform with the given formats and level cache (they
    // must outlive the layer).
    LayerProcessor (juce::ValueTree appState, DataManager* dataManager,
                    juce::AudioFormatManager& formats, juce::AudioThumbnailCache& levelCache);
    ~LayerProcessor() override;

    // juce::AudioProcessor (the rest are ParameterTreeHost's no-ops) -------------------------
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    // The same from the pad's preparation, which may run on a host's thread inside the pad
    // (while no block runs): with mayWait false it never waits for the synthesiser's lock and
    // returns false, nothing prepared, while the message thread holds it.
    bool prepareLayer (double newSampleRate, int maximumBlockSize, bool mayWait);
    // Whether the last preparation was for these figures (read by the pad's owner inside the
    // suspend hand-over, or before the layer joins the pad).
    bool isPreparedFor (double rate, int maximumBlockSize) const noexcept
    {
        return preparedRate == rate && preparedBlockSize == maximumBlockSize;
    }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;   // [audio]
    using ParameterTreeHost::processBlock;

    // [audio] The same with the meter's time given: the pad reads the clock once for all of
    // its layers' meters.
    void processBlock (juce::AudioBuffer<float>&, const juce::MidiBuffer&, juce::int64 meterTimeMs) noexcept;

    // [audio] What processBlock does for an idle layer in a block without MIDI: nothing
    // rendered, the meter measuring silence.
    bool isIdle() const noexcept                               { return synth->isIdle(); }
    void restBlock (juce::int64 meterTimeMs) noexcept
    {
        synth->clearPeaks();
        meterSource.measureSilence (2, meterTimeMs);
    }
    int getNumPrograms() override                              { return 0; }

    // Sound ---------------------------------------------------------------------------------
    LayerSound* getLayerSound() const                          { return synth->getLayerSound(); }
    LayerSynth& getSynth() noexcept                            { return *synth; }
    juce::AudioProcessorValueTreeState& getParameters() noexcept { return *apvts; }
    tavi::LevelMeterSource& getMeterSource() noexcept          { return meterSource; }

    // [message] Takes a decoded sound as the layer's sound (the pad's note, channel and
    // parameter binding). With a stored "Layer" tree its parameters and state are applied;
    // with an invalid tree the layer plays the whole sound with the default envelope.
    // False, with nothing changed, when record is null.
    bool loadFromLoadedSound (std::unique_ptr<LoadedSound> record, const juce::ValueTree& storedLayer,
                              int midiNote, int midiChannel, const LayerPadBinding& padBinding);

    // [message] Builds the layer's sound from a slice (kind 2: the slice's range, stretch
    // settings, markers over the whole slice and its fade envelope) or from a copied layer
    // (kind 1: the source's parameters, state tree, markers and envelope). False when the
    // record gives no sound.
    bool loadFromSoundRecord (const SliceInfo& record, const LayerPadBinding& padBinding);

    // [message] Describes this layer as a layer copy (kind 1). The record points into this
    // layer and must be used while the layer exists.
    void fillSoundRecord (SliceInfo& record);

    // [message] The first loaded sound of the list becomes the layer's sample (the slot is
    // emptied); the layer keeps its mix parameters, its sample parameters and channel mode go
    // back to their defaults, and the markers span the new sound. Nothing for an empty list.
    void replaceSampleFromLoaded (std::vector<std::unique_ptr<LoadedSound>>& loadedSounds);

    // [message] Markers in seconds of the layer audio: into the sound and the state tree; with
    // resetEnvelope the sound's envelope becomes the default one.
    void setMarkers (double start, double end, bool resetEnvelope);

    // Slice navigation (message thread) ------------------------------------------------------
    bool hasSliceRange() const;                                  // the sound is a frame range of its file
    std::pair<double, double> getSliceRangeSamples (int sliceIndex) const;   // (0, 0) outside
    void setReplaceMarkers (bool keepSlices, double start, double end);      // for the next replacement

    // Sample jobs (message thread) -------------------------------------------------------------
    // Starts a job of the given kind with the layer's current settings; nothing without a
    // sound. Voices stop at once and note-ons are ignored until the result is applied. A job
    // asked for while others wait or run is queued behind them, so every change reaches the
    // audio (a waiting stretch only takes the newer settings).
    void requestBufferJob (int jobType);
    // Crops the audio to the markers: false (nothing done) while busy, for markers 0.01 s apart
    // or less, for markers spanning the whole sound, or when the range holds no audio of the
    // file. On a stretched or reversed layer the markers are mapped onto the original audio.
    bool cropToMarkers();
    // True while a job waits or runs, or the waveform is still being read.
    bool isBusy() const;
    bool isJobOutstanding() const;
    // The kit loader's beat sync: re-stretches to the stored "NumBeats" at the host tempo.
    void refreshStretchFromBeats();
    // Rebuilds the waveform from the sample file (whole unprocessed files only) or from the
    // audio the layer plays; ends a load (tree reactions on again).
    void refreshWaveform (bool fromFile);
    // Length of the played audio into the sound record, and the beat count at the host tempo.
    void updateLengthAndBeats (LayerSound& sound);

    tavi::Waveform& getWaveform() noexcept                     { return *waveform; }
    const BufferProcessor& getBufferProcessor() const noexcept { return bufferProcessor; }

    // State tree and parameters (message thread) ----------------------------------------------
    juce::ValueTree getStateTree (bool refresh);
    void writeParametersToTree (juce::ValueTree& target) const;
    void applyParametersFromTree (const juce::ValueTree& stored);
    void applyStateFromTree (const juce::ValueTree& stored);
    void resetParametersToDefaults (bool keepMixSettings);
    void resetSampleParameters();
    int getChannelsMode() const;
    void setStretchRatioForBeats (double beats, bool roundBeats);
    static double getStateDouble (const juce::ValueTree& tree, const juce::Identifier& key);

    // Pad hooks ---------------------------------------------------------------------------------
    // The audio thread is the flag's only writer: it writes (and fences) only when it changes.
    void setDirectTriggerBlocked (bool shouldBlock) noexcept                                  // [audio]
    {
        if (synth->directTriggerBlocked.load (std::memory_order_relaxed) != shouldBlock)
            synth->directTriggerBlocked.store (shouldBlock);
    }
    void triggerNote (int midiChannel, int midiNote, float velocity);   // [message] direct note
    void resetMeterAndPlayhead();                                      // [message]

    // Offline render (render thread): voice mode 1 one layer, 2 part of a pad render.
    int startOfflineNote (int voiceMode, int offlineBlockSize);
    int renderOffline (juce::AudioBuffer<float>& buffer);

    // Listeners -----------------------------------------------------------------------------------
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // Read directly by the pad engine, the note-on layer choice and the layer pages.
    juce::Range<double> totalRange, visibleRange;
    juce::Value numBeats { juce::var (0.0) };
    int currentSlice = -1;
    std::vector<double> slicePoints;
    juce::AudioParameterFloat* velocityMinParam = nullptr;
    juce::AudioParameterFloat* velocityMaxParam = nullptr;
    WaveformReadState waveformLoading;
    // [message] Set once the layer is one of a pad's layers. Only such a layer can have editor
    // controls attached, so only its deletion empties the editor's attachment lists: a copy
    // kept on a clipboard comes and goes without unbinding the layer the editor shows.
    bool joinedPad = false;
    bool treeReactive = true;
    bool beatsSynced = false;
    bool markerResetPending = false;
    double lengthBeforeJob = 0.0;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayerParameterLayout();

private:
    void initStateTree();
    void addParameterListeners();
    void raiseHiddenChange();
    bool isKitLoading() const;
    void applySoundInfoToState (LayerSound& sound);
    void createWaveform (juce::AudioFormatManager& formats, juce::AudioThumbnailCache& levelCache);
    BufferProcessingSettings collectJobSettings (LayerSound& sound);
    SampleJobRunner::LayerSettings currentJobSettings() const;
    bool startJobBatch (LayerSound& sound);
    void applyProcessedBuffer();
    void finishSoundRecord (LayerSound& sound);
    void stopWaveformReading();
    bool isStretchOn() const;
    bool isReverseOn() const;

    juce::ValueTree appState;
    DataManager* dataManager = nullptr;
    std::unique_ptr<UntimedParameterState> apvts;
    juce::ValueTree layerState { "Layer" };
    tavi::LevelMeterSource meterSource;
    double preparedRate = 0.0;      // the last preparation's figures (isPreparedFor)
    int preparedBlockSize = 0;
    std::unique_ptr<LayerSynth> synth;

    // Job buffers: private copies the queued jobs work on until they are swapped in. Declared
    // before the BufferProcessor so its thread has ended before they go.
    std::unique_ptr<juce::AudioBuffer<float>> jobAudio, jobProcessedAudio;
    BufferProcessor bufferProcessor;
    SampleJobRunner jobRunner { bufferProcessor };
    bool reversedAfterJobs = false;   // "IsReverse" that the audio will match once the queue ran
    int jobRequestCount = 0;
    bool stretchStale = false;        // stretch settings changed while stretching was off
    bool cropInBatch = false;         // the running jobs include a crop

    // Waveform: formats and level cache of the instrument, or ones shared by every layer made
    // outside the instrument (one cache thread for all of them).
    struct StandaloneWaveformServices
    {
        StandaloneWaveformServices()   { SampleFormats::registerAll (formats); }
        juce::AudioFormatManager formats;
        juce::AudioThumbnailCache levelCache { 64 };
    };
    std::unique_ptr<juce::SharedResourcePointer<StandaloneWaveformServices>> standaloneServices;
    std::unique_ptr<tavi::Waveform> waveform;
    juce::AudioBuffer<float> monoWaveformBuffer;

    std::pair<double, double> pendingMarkers { 0.0, 0.0 };
    bool keepSliceList = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerProcessor)
};
