#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

#include "../pads/LevelMeterSource.h"
#include "LayerSound.h"
#include "LayerSynth.h"

class DataManager;
struct SliceInfo;
class RimbaltoAudioProcessor;

// One sample layer of a pad: a headless audio processor (never shown to a host) that owns the
// layer's twenty parameters ("LayerApvts"), its state tree ("Layer", also the "Layer" element
// of pad and kit files), its LayerSynth with the layer's one LayerSound, and the layer meter.
// The pad creates it, prepares it, loads a sound into it and calls processBlock once per block
// with the pad's cleared buffer, into which every layer adds its voices.
// Threads: processBlock and setDirectTriggerBlocked on the audio thread; everything else on
// the message thread (parameterChanged runs on the thread that changes the parameter, which is
// the message thread for every writer of layer parameters).
class LayerProcessor final : public juce::AudioProcessor,
                             public juce::ValueTree::Listener,
                             public juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr int numParameters = 20;

    // The parameter ids in layout order (also the property names of the stored form).
    static const juce::StringArray& getParameterIds();

    // [message] A layer of the instrument: run-time tree and parameter owner of the processor.
    explicit LayerProcessor (RimbaltoAudioProcessor& processor);

    // [message] A layer that reports to the given "AppState" tree. dataManager may be null;
    // when given, the destructor empties its control attachment lists first.
    explicit LayerProcessor (juce::ValueTree appState, DataManager* dataManager = nullptr);
    ~LayerProcessor() override;

    // juce::AudioProcessor ------------------------------------------------------------------
    const juce::String getName() const override                { return {}; }
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    void releaseResources() override                           {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;   // [audio]
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override               { return 0.0; }
    bool acceptsMidi() const override                          { return false; }
    bool producesMidi() const override                         { return false; }
    juce::AudioProcessorEditor* createEditor() override        { return nullptr; }
    bool hasEditor() const override                            { return false; }
    int getNumPrograms() override                              { return 0; }
    int getCurrentProgram() override                           { return 0; }
    void setCurrentProgram (int) override                      {}
    const juce::String getProgramName (int) override           { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override     {}
    void setStateInformation (const void*, int) override       {}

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
    void setDirectTriggerBlocked (bool shouldBlock) noexcept   { synth->directTriggerBlocked.store (shouldBlock); }  // [audio]
    void triggerNote (int midiChannel, int midiNote, float velocity);   // [message] direct note
    void resetMeterAndPlayhead();                                      // [message]

    // Offline render (render thread): voice mode 1 one layer, 2 part of a pad render.
    int startOfflineNote (int voiceMode, int offlineBlockSize);
    int renderOffline (juce::AudioBuffer<float>& buffer);

    // Listeners -----------------------------------------------------------------------------------
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Read directly by the pad engine, the note-on layer choice and the layer pages.
    juce::Range<double> totalRange, visibleRange;
    juce::Value numBeats { juce::var (0.0) };
    int currentSlice = -1;
    std::vector<double> slicePoints;
    juce::AudioParameterFloat* velocityMinParam = nullptr;
    juce::AudioParameterFloat* velocityMaxParam = nullptr;
    bool waveformLoading = false;
    bool treeReactive = true;
    bool beatsSynced = false;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayerParameterLayout();

private:
    void initStateTree();
    void addParameterListeners();
    void raiseHiddenChange();
    bool isKitLoading() const;
    void applySoundInfoToState (LayerSound& sound);

    juce::ValueTree appState;
    DataManager* dataManager = nullptr;
    std::unique_ptr<juce::AudioProcessorValueTreeState> apvts;
    juce::ValueTree layerState { "Layer" };
    tavi::LevelMeterSource meterSource;
    std::unique_ptr<LayerSynth> synth;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerProcessor)
};
