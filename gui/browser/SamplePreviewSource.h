// The audition source that the browser attaches to the processor. The processor renders it
// on the audio thread into the output bus chosen by "BrowserOutput" and never deletes it.
// Threads: prepareToPlay/releaseResources on the message thread (or while no block runs);
// renderPreview and dropPendingFade on the audio thread.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class SamplePreviewSource
{
public:
    virtual ~SamplePreviewSource() = default;

    virtual void prepareToPlay (int blockSize, double sampleRate) = 0;    // [message]
    virtual void releaseResources() = 0;                                   // [message]
    // Fills the whole 2-channel view and returns true when a file plays or fades out; returns
    // false and leaves the view untouched otherwise. Whether a file plays is known only within this
    // call: the source may let go of what it plays at any moment outside it.
    virtual bool renderPreview (juce::AudioBuffer<float>& view) = 0;      // [audio]
    // Called before the first render after the host prepared or released the processor again:
    // no block came between, so a fade of what stopped before (kept from the last block, maybe
    // at another rate) would play out of its time. What still plays goes on.
    virtual void dropPendingFade() noexcept = 0;                           // [audio]
};
