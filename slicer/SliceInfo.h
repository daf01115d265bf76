#pragma once

#include "files/LoadedSound.h"
#include "layers/LayerEnvelopeSnapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <cstdint>
#include <vector>

// One sample layer handed between subsystems by value on the message thread: a slice from the
// slicer (to pads, or dragged as "Sli") or a copied pad layer (to another pad). Texts are copied,
// the tree handle refers to the same tree, and the buffer, list and parameter pointers are shared
// and not owned: the receiver copies what they point at while it builds its sound, so the source
// must stay loaded until the delivery ends.
struct SliceInfo
{
    LayerEnvelopeSnapshot envelope {};          // the source layer's envelope; empty for a slice
    double sampleRate = 0.0;
    double lengthSeconds = 0.0;
    double startMarker = 0.0, endMarker = 0.0;  // the source layer's markers, seconds
    float peak = 0.0f;                          // absolute peak of the audio as read
    int32_t bitsPerSample = 0;
    int32_t numChannels = 0;                    // 1 or 2
    int32_t lengthSamples = 0;
    // Normalisation state of the source: peak as read, current level, gain of the last
    // normalisation (-1: never normalised).
    float normalisePeak = 0.0f, normaliseLevel = 0.0f, normaliseGain = -1.0f;
    bool stretchedValid = false;                // the stretched buffer matches the settings
    juce::AudioProcessorValueTreeState* parameterState = nullptr;   // layer copies only
    juce::ValueTree layerTree;                  // the source layer's state tree (layer copies)
    juce::Range<double> totalRange, viewRange;  // seconds, of the source layer
    double lengthBeforeJob = 0.0;
    double tempoValue = 0.0;                    // the source layer's tempo display
    bool markerResetPending = false, beatsSynced = false;   // the source layer's job state
    bool stretchOn = false;
    int32_t stretchMode = 0;                    // 0 to 2
    float stretchRatio = 1.0f;
    float stretchPitch = 0.0f;                  // semitones
    juce::AudioBuffer<float>* normalBuffer = nullptr;
    juce::AudioBuffer<float>* stretchedBuffer = nullptr;
    juce::String filePath;                      // absolute path of the audio file
    juce::String checksum;                      // MD5 of the file
    const SampleFolderList* folderList = nullptr;
    int32_t sliceStart = 0, sliceEnd = 0;       // frames of the unstretched audio
    int32_t kind = 0;                           // 1 copy of a layer, 2 slice
    // Filled by the receiving side: layer to replace (-1 new), target pad, MIDI note and channel.
    int32_t targetLayer = -1, padIndex = -1, midiNote = -1, midiChannel = -1;
    int32_t normaliseType = 0, channelsMode = 0;   // layer copies
    bool isSlice = false;
    int32_t sliceIndex = -1;                    // index in the loop; -1 in thru mode and for layers
    const std::vector<double>* sliceMarkers = nullptr;   // the loop's markers (seconds), or null
    float fadeIn = 0.0f, fadeOut = 0.0f;        // seconds, for the receiving layer's fade envelope

    static constexpr int32_t kindLayerCopy = 1;
    static constexpr int32_t kindSlice = 2;
};
