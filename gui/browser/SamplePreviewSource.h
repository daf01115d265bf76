// The audition source that the browser attaches to the processor. The processor renders it
// on the audio thread into the output bus chosen by "BrowserOutput" and never deletes it.
// Threads: prepareToPlay/releaseResources on the message thread (or while no block runs);
// renderPreview and isPreviewActive on the audio thread.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class SamplePreviewSource
{
public:
    virtual ~SamplePreviewSource() = default;

    virtual void prepareToPlay (int blockSize, double sampleRate) = 0;    // [message]
    virtual void releaseResources() = 0;                                   // [message]
    // Fills the 2-channel view when a file plays; leaves it untouched otherwise.
    virtual void renderPreview (juce::AudioBuffer<float>& view) = 0;      // [audio]
    virtual bool isPreviewActive() const = 0;                              // [audio]
};
