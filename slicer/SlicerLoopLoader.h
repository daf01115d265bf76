#pragma once

#include "files/LoadedSound.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>
#include <functional>
#include <memory>

// Reads one loop file for the slicer on its own thread "SampleLoader" and reports on the
// message thread (10 ms poll) through onFinished. The decoded sound stays here until taken.
// Threads: start(), takeResult() and the destructor on the message thread; the decode on
// "SampleLoader".
class SlicerLoopLoader final : private juce::Thread,
                               private juce::Timer
{
public:
    explicit SlicerLoopLoader (juce::AudioFormatManager& formats);
    ~SlicerLoopLoader() override;

    // [message] Starts reading file; onFinished runs on the message thread when it is done
    // (also when the file could not be read: then takeResult() gives null).
    void start (const juce::File& file, std::function<void()> onFinished);

    std::unique_ptr<LoadedSound> takeResult();   // [message]
    bool isLoading() const noexcept { return isThreadRunning() || isTimerRunning(); }

    // [any] Decodes a whole loop file (without the decoder's trailing padding), null when no
    // format reads it.
    static std::unique_ptr<LoadedSound> decodeLoop (juce::AudioFormatManager& formats, const juce::File& file);

private:
    void run() override;
    void timerCallback() override;

    juce::AudioFormatManager& formatManager;
    juce::File file;
    std::unique_ptr<LoadedSound> result;     // written by the thread, read after it ended
    std::function<void()> finished;
};
