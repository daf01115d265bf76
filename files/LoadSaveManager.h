// Kit, pad, pattern and state files, the host-state write and restore, and the loader and
// search threads. Message thread unless a method says otherwise.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class RimbaltoAudioProcessor;

class LoadSaveManager
{
public:
    explicit LoadSaveManager (RimbaltoAudioProcessor& processor);

    void beginKitLoading();
    void endKitLoading (bool loaded);

private:
    RimbaltoAudioProcessor& processor;
};
