#pragma once

#include <juce_core/juce_core.h>
#include <memory>

// A sample file as its reader should see it: a header made in memory, followed by one range
// of another stream's bytes (the audio). SampleFileLayout uses it to hand JUCE's readers a
// file whose lying or broken chunks are left out, without copying the audio. Owns the other
// stream unless released. Used by one reader at a time on whichever thread decodes.
class SplicedSampleStream final : public juce::InputStream
{
public:
    SplicedSampleStream (juce::MemoryBlock header, juce::InputStream* source, bool ownsSource,
                         juce::int64 sourceStart, juce::int64 sourceLength);
    ~SplicedSampleStream() override;

    // Gives up ownership of the source stream (for a caller that keeps it when opening fails).
    void releaseSource() noexcept    { ownsSource = false; }

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;

private:
    juce::MemoryBlock header;
    juce::InputStream* source;
    bool ownsSource;
    juce::int64 sourceStart, sourceLength;
    juce::int64 position = 0;
};
