#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <atomic>
#include <memory>
#include <vector>

namespace tavi
{

// The reduced picture of a sample for drawing: per channel the smallest and largest value of
// every 512 source samples as two signed bytes. Levels are read in the background on the
// time-slice thread of the processor's thumbnail cache, finished pictures are kept in that
// cache by a 64-bit hash, and channels are drawn as thin bars with stroked outlines.
// Threads: sources are installed, queried and drawn on the message thread; levels arrive on the
// cache's thread. The lock guards the channels and counters; change messages are asynchronous.
class Waveform final : public juce::AudioThumbnailBase
{
public:
    class LevelDataSource;

    Waveform (int samplesPerLevel, juce::AudioFormatManager& formatManager, juce::AudioThumbnailCache& cache);
    ~Waveform() override;

    void clear() override;
    bool setSource (juce::InputSource* newSource) override;
    void setReader (juce::AudioFormatReader* newReader, juce::int64 hash) override;
    bool loadFrom (juce::InputStream& input) override;
    void saveTo (juce::OutputStream& output) const override;
    int getNumChannels() const noexcept override;
    double getTotalLength() const noexcept override;
    void drawChannel (juce::Graphics&, const juce::Rectangle<int>& area, double startTime, double endTime,
                      int channel, float verticalZoom) override;
    void drawChannels (juce::Graphics&, const juce::Rectangle<int>& area, double startTime, double endTime,
                       float verticalZoom) override;
    bool isFullyLoaded() const noexcept override;
    juce::int64 getNumSamplesFinished() const noexcept override;
    float getApproximatePeak() const override;
    void getApproximateMinMax (double startTime, double endTime, int channel, float& minValue, float& maxValue) const noexcept override;
    juce::int64 getHashCode() const override;

    // Writer side (threaded writers feed it while recording).
    void reset (int numChannels, double sampleRate, juce::int64 totalSamples) override;
    void addBlock (juce::int64 startSample, const juce::AudioBuffer<float>& block, int startOffset, int numSamples) override;

    // [message] Reads an in-memory buffer; it must stay alive and unchanged until the next
    // setBuffer, releaseSource or clear.
    void setBuffer (const juce::AudioBuffer<float>& buffer, double sampleRate, juce::int64 hash);
    // A new hash for a picture of an in-memory buffer, unique in this process (every waveform
    // built from a buffer takes one, so the shared thumbnail cache never mixes two pictures).
    static juce::int64 makeBufferHash() noexcept;

    // [message] Installs a level source (takes ownership); true when it has audio.
    bool setDataSource (LevelDataSource* newSource);
    // [message] Drops all levels and counters and sends a change message.
    void clearChannelData();
    // [message] Stops reading and forgets the source, keeping the levels read so far: call it
    // before the buffer behind the source is resized or rewritten.
    void releaseSource();

    // The (min, max) bytes of level index of a channel; (0, 0) outside (tests and views).
    std::pair<int, int> getLevel (int channel, int index) const;
    int getNumLevels (int channel) const;

private:
    friend class LevelDataSource;
    struct Level { juce::int8 minValue = 0, maxValue = 0; };
    struct Channel { std::vector<Level> levels; mutable int peak = -1; };

    static Level makeLevel (float lo, float hi) noexcept;
    void setLevels (const std::vector<std::vector<Level>>& newLevels, int firstLevel, int numLevels,
                    juce::int64 endSample);
    void createChannels (int numChannels, juce::int64 numSamples);
    void refillDrawingCache (int width, double startTime, double secondsPerPixel);

    juce::AudioFormatManager& formatManager;
    juce::AudioThumbnailCache& cache;
    std::unique_ptr<LevelDataSource> source;
    const int samplesPerLevel;

    std::vector<Channel> channels;
    std::atomic<juce::int64> totalSamples { 0 }, samplesFinished { 0 };
    std::atomic<int> numChannels { 0 };
    std::atomic<double> sampleRate { 0.0 };
    juce::int64 hashCode = 0;
    juce::CriticalSection lock;

    struct DrawingCache
    {
        std::vector<std::vector<Level>> columns;   // [channel][column]
        double startTime = 0.0, secondsPerPixel = 0.0;
        int numChannels = 0, numColumns = 0;
        bool needsRefill = true;
    } window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Waveform)
};

//==============================================================================================
// The background reader of one waveform: a reader (or an input source that makes one), read in
// slices of up to 256 levels on the cache's time-slice thread.
class Waveform::LevelDataSource final : public juce::TimeSliceClient
{
public:
    LevelDataSource (Waveform& owner, juce::AudioFormatReader* newReader, juce::int64 hash);
    LevelDataSource (Waveform& owner, juce::InputSource* newSource);
    ~LevelDataSource() override;

    int useTimeSlice() override;
    juce::int64 getHash() const noexcept { return hash; }

private:
    friend class Waveform;
    void initialise (juce::int64 alreadyFinished);
    void startReading();
    void createReader();
    bool isFinished() const noexcept { return samplesFinished >= lengthInSamples; }
    // [message] (min, max) per channel of a span of samples, read straight from the reader.
    bool readDirect (juce::int64 startSample, int numSamples, std::vector<Level>& perChannel);

    Waveform& owner;
    juce::int64 lengthInSamples = 0, samplesFinished = 0;
    double sampleRate = 0.0;
    unsigned int numChannels = 0;
    juce::int64 hash = 0;
    std::unique_ptr<juce::InputSource> inputSource;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::CriticalSection readerLock;
    juce::uint32 lastReaderUse = 0;
};

} // namespace tavi
