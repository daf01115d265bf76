// Renders a pad (all its sounding layers through its own chain: layer-sum gain, pan law, effect
// chain, equaliser, volume) or one layer on its own offline into a 2-channel 24-bit WAV file at
// the current sample rate, and optionally replaces what was rendered by the file 250 ms later.
// The WAV is written to a temporary file beside the target and moved into place. While a pad
// renders, its offline flag keeps the audio thread out of the pad's chain; the render starts
// only once the audio thread has left the pad (its audio-side entry count is zero after the
// flag was raised), so the effect objects are never run by both threads.
// Threads: message thread only (synchronous). The pad manager owns one and forwards to it.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

class PadsManager;
class PadController;
class LayerProcessor;
class RimbaltoAudioProcessor;

class PadRenderer
{
public:
    static constexpr const char* failedText = "Rendering failed!";
    static constexpr int offlineChunk = 2048;
    static constexpr int replaceDelayMs = 250;

    PadRenderer (PadsManager& manager, RimbaltoAudioProcessor& processor);

    // The whole pad when layer is negative, else that layer. False, with "Rendering failed!",
    // when nothing sounds or nothing can be written; false without alert while a render runs.
    bool renderToFile (const juce::File& target, int padIndex, int layerIndex, bool replace);

    // The drag of a pad out of the instrument: renders into the render folder under a name made
    // of the pad's name (or "Pad N"), the layer and the date and time. The written file, or an
    // empty File when the render failed.
    juce::File renderToRenderFolder (int padIndex, int layerIndex, bool replace);

    // A legal file name for a render of the pad: never a path, never hidden, never empty.
    static juce::String makeRenderFileName (const juce::String& padName, int padIndex, int layerIndex,
                                            juce::Time when);

    bool renderPadToFile (const juce::File& target, int padIndex);
    bool renderLayerToFile (const juce::File& target, int padIndex, int layerIndex);
    bool writeWavFile (const juce::File& target, const juce::AudioBuffer<float>& buffer, int numSamples);

    bool isRendering() const noexcept { return renderInProgress; }

    // The pad's offline render: prepares every layer's offline voice (the longest length), then
    // renders into a cleared 2-channel buffer of that length; the rendered length, 0 for none.
    // renderLayers receives the layers that will sound.
    static int prepareOfflineRender (PadController& pad, int voiceMode, int blockSize, juce::BigInteger& renderLayers);
    static int renderOffline (PadController& pad, juce::AudioBuffer<float>& buffer, const juce::BigInteger& renderLayers);
    static void processOfflineBlock (PadController& pad, juce::AudioBuffer<float>& block);

private:
    // [message] Raises the pad's offline flag, then waits until no audio-side call is inside the
    // pad: a call that enters later sees the flag (both sides fence between their mark and their
    // look) and leaves the pad's chain alone. False when the audio thread does not leave within
    // the bound.
    static bool keepAudioThreadOut (PadController& pad);
    void replaceAfterRender (const juce::File& file, int padIndex, int layerIndex);
    // Renders one layer's offline voice in chunks; the last, partial chunk counts as rendered.
    static int renderLayerVoice (LayerProcessor& layer, juce::AudioBuffer<float>& buffer);

    PadsManager& manager;
    RimbaltoAudioProcessor& processor;
    bool renderInProgress = false;
};
