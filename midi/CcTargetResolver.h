#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Finds the parameter a learnt CC moves, looked up anew for every message: a pad's, a layer's,
// a bus's, a send's or a global one, by the control's key. Every method returns nullptr when the
// owner or the parameter does not exist. Called on the audio thread (CC control, without
// allocating or locking) and on the message thread (announcing the change to the host).
class CcTargetResolver
{
public:
    virtual ~CcTargetResolver() = default;

    virtual juce::AudioProcessorParameter* getPadParameter (int pad, const juce::Identifier& key) noexcept = 0;

    // The pad's active layer ("LayerIndex"), or -1 when it has none or its layers are being
    // rebuilt (a busy or suspended pad): CC control then leaves its layers alone.
    virtual int getActiveLayer (int pad) noexcept = 0;

    // A parameter of the layer's own parameter tree (its id is the key); nullptr also while the
    // pad's layers are being rebuilt.
    virtual juce::AudioProcessorParameter* getLayerParameter (int pad, int layer, const juce::Identifier& key) noexcept = 0;

    virtual juce::AudioProcessorParameter* getBusParameter (int bus, const juce::Identifier& key) noexcept = 0;  // 0 master, 1..4
    virtual juce::AudioProcessorParameter* getSendParameter (int send, const juce::Identifier& key) noexcept = 0; // 0, 1
    virtual juce::AudioProcessorParameter* getGlobalParameter (const juce::Identifier& key) noexcept = 0;
};
