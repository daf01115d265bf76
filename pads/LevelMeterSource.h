// Meter data that an audio object publishes and the GUI's level meters read: per channel a
// level bar that rises at once and falls by 0.825 per measurement after a 10 ms hold, a
// 500 ms peak hold, the overall maximum, a clip flag, a gain-reduction factor and a window of
// squared RMS values, plus a repaint counter that tells the widgets how long to keep redrawing.
//
// Threads: the owner's audio thread writes (measureBlock, setLevels, setReductionLevel,
// markRepaint); widgets on the message thread read through a juce::WeakReference without any
// lock: every value they read is an atomic. resize() runs in the owner's prepare while no block
// runs. The channel records live in a fixed array, so a widget that reads while prepare
// resizes never sees a vector being reallocated; only the writer-side RMS rings are resized.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <vector>

namespace tavi
{

class LevelMeterSource final
{
public:
    static constexpr int maxChannels = 8;
    static constexpr float levelFallFactor = 0.825f;

    // One channel's meter values.
    class ChannelLevels final
    {
    public:
        ChannelLevels() = default;

        // One measurement at time nowMs (ms): clip, overall maximum, level bar with its
        // short hold and geometric fall, peak hold, RMS window.  [audio]
        void setLevels (juce::int64 nowMs, float peak, float rms,
                        juce::int64 peakHoldMs, juce::int64 levelHoldMs) noexcept;

        float getLevel() const noexcept          { return level.load (std::memory_order_relaxed); }
        float getPeakHold() const noexcept       { return peakHold.load (std::memory_order_relaxed); }
        float getOverallMaximum() const noexcept { return overallMaximum.load (std::memory_order_relaxed); }
        bool getClip() const noexcept            { return clip.load (std::memory_order_relaxed); }
        void clearClip() noexcept                { clip.store (false, std::memory_order_relaxed); }
        float getReduction() const noexcept      { return reduction.load (std::memory_order_relaxed); }
        void setReduction (float r) noexcept     { reduction.store (r, std::memory_order_relaxed); }

        // RMS over the window (square root of the mean of the stored squared values), kept
        // from the first measurement after the source's keepRmsLevel; 0 before.  [any]
        float getRmsLevel() const noexcept       { return rmsLevel.load (std::memory_order_relaxed); }

    private:
        friend class LevelMeterSource;

        void resetValues() noexcept;            // everything 0, reduction 1
        // A silent measurement on a record already at rest (no level, no hold, a ring of zeros)
        // changes nothing a reader sees: only the ring's position moves on, counted here and
        // applied when a value is next written. False, and nothing done, when the record is
        // not at rest.
        bool takeSilenceAtRest() noexcept
        {
            if (! resting && ! settlesAtRest())
                return false;

            ++restingMeasurements;
            return true;
        }
        bool settlesAtRest() noexcept;
        void catchUpRing() noexcept;            // moves the ring past the counted silent measurements
        void resizeRing (int window);           // [message] prepare only
        void updateRmsLevel (size_t written) noexcept;   // the ring changed at index written

        std::atomic<float> level { 0.0f };
        std::atomic<float> peakHold { 0.0f };
        std::atomic<float> overallMaximum { 0.0f };
        std::atomic<bool> clip { false };
        std::atomic<float> reduction { 1.0f };
        std::atomic<juce::int64> peakHoldEnd { 0 };
        std::atomic<juce::int64> levelHoldEnd { 0 };
        std::vector<double> rmsRing;            // squared RMS per measurement; writer only
        // The running sums of the ring in index order (rmsPrefix[i] = the sum of entries 0..i):
        // a write at index k leaves the sums before k as they were, so only those from k on are
        // added again, in the same order and so to the same bits. Valid below prefixStale.
        std::vector<double> rmsPrefix;
        size_t prefixStale = 0;
        std::atomic<double> rmsSum { 0.0 };     // the single squared RMS when the ring is empty
        size_t rmsPosition = 0;
        size_t zerosWritten = 0;                // zeros written to the ring since its last other value; writer only
        bool resting = false;                   // at rest as of the last silent measurement; writer only
        size_t restingMeasurements = 0;         // silent measurements at rest the ring's position has not yet passed; writer only
        std::atomic<float> rmsLevel { 0.0f };
        std::atomic<bool> meanKept { false };   // a reader wants rmsLevel (keepRmsLevel)
    };

    static constexpr juce::int64 defaultPeakHoldMs = 500;
    static constexpr juce::int64 defaultLevelHoldMs = 10;

    explicit LevelMeterSource (int repaintMultiplier = 1);
    ~LevelMeterSource();

    // The RMS window, in measurements, for blocks of blockSize samples: the nearest integer
    // to 0.1 s worth of blocks (ties to even).
    static int rmsWindowFor (double sampleRate, int blockSize) noexcept;

    // Channel records and RMS window; existing records keep their values.  [message] prepare
    void resize (int numChannels, int rmsWindow);

    // One measurement of every channel of the buffer (up to the number of records): the peak
    // is 0 for a silent or cleared buffer, the RMS is computed only with computeRms (else the
    // peak is used). Unless silent, refreshes the repaint counter.  [audio]
    void measureBlock (const juce::AudioBuffer<float>& buffer, bool silent, bool computeRms) noexcept;

    // The same with per-channel peaks already computed by the caller (one per buffer channel).
    void measureBlock (const juce::AudioBuffer<float>& buffer, bool silent, bool computeRms,
                       const float* channelPeaks) noexcept;

    // The same at a time the caller read (ms, juce::Time::currentTimeMillis): one reading of
    // the clock serves every meter of a block.
    void measureBlock (const juce::AudioBuffer<float>& buffer, bool silent, bool computeRms,
                       const float* channelPeaks, juce::int64 nowMs) noexcept;

    // What measureBlock does for a silent block of numBufferChannels channels without RMS,
    // without the block.  [audio]
    void measureSilence (int numBufferChannels, juce::int64 nowMs) noexcept;

    // For owners that compute their own levels: stamp the time, then call setLevels on each
    // channel record, then markRepaint() when the block was not silent.  [audio]
    juce::int64 stampMeasurement() noexcept;
    // A time stamp orders nothing else: a plain store, not a fenced one, in each meter of a block.
    void stampMeasurement (juce::int64 nowMs) noexcept   { lastMeasurement.store (nowMs, std::memory_order_relaxed); }
    // The counter orders nothing else, so a plain store does, and only when the widgets have
    // counted it down since: most sounding blocks find it still full and leave its line alone.
    void markRepaint() noexcept
    {
        const int full = repaintMultiplier * 100;
        if (repaintCounter.load (std::memory_order_relaxed) != full)
            repaintCounter.store (full, std::memory_order_relaxed);
    }

    // Gain-reduction factor (1 = none) into every channel record.  [audio]
    void setReductionLevel (float reductionFactor) noexcept;

    // The RMS ring is always written, but the mean over it (getRmsLevel) is worked out only
    // once a reader asks for it here: a sum over the window for every channel of every meter
    // in every block, which no meter of the editor shows. From the next measurement on, every
    // record keeps it, to the same bits as if it had always been kept.  [any]
    void keepRmsLevel() noexcept;

    // Every record back to zero levels, no clip, no reduction.  [any]
    void clearLevels() noexcept;

    // A suspended source only stamps the time in measureBlock.  [any]
    void setSuspended (bool shouldBeSuspended) noexcept  { suspended.store (shouldBeSuspended); }
    bool isSuspended() const noexcept                     { return suspended.load(); }

    int getNumChannels() const noexcept                   { return numChannels.load(); }
    ChannelLevels& getChannel (int index) noexcept        { return channels[(size_t) juce::jlimit (0, maxChannels - 1, index)]; }
    const ChannelLevels& getChannel (int index) const noexcept { return channels[(size_t) juce::jlimit (0, maxChannels - 1, index)]; }

    // Reader conveniences (0 / false / 1 for a channel without a record).  [message]
    float getLevel (int channel) const noexcept;
    float getPeakHold (int channel) const noexcept;
    bool getClip (int channel) const noexcept;
    float getReductionLevel (int channel = 0) const noexcept;
    void clearClipFlags() noexcept;

    juce::int64 getLastMeasurement() const noexcept       { return lastMeasurement.load (std::memory_order_relaxed); }
    int getRepaintCounter() const noexcept                { return repaintCounter.load(); }
    int getRepaintMultiplier() const noexcept             { return repaintMultiplier; }

    // A widget's timer tick: counts the repaint counter down and tells whether to repaint
    // (the value before the tick was above 0). A counter driven below -1000000 goes back to 0.
    bool takeRepaintTick() noexcept;

    juce::int64 peakHoldTimeMs  = defaultPeakHoldMs;
    juce::int64 levelHoldTimeMs = defaultLevelHoldMs;

private:
    friend class juce::WeakReference<LevelMeterSource>;
    juce::WeakReference<LevelMeterSource>::Master masterReference;

    // measureBlock's channels from first on, each measured in full (a record at rest skips a
    // silent measurement there as well).
    void measureChannels (const juce::AudioBuffer<float>& buffer, int first, int count, bool silent,
                          bool computeRms, const float* channelPeaks, juce::int64 now) noexcept;

    std::array<ChannelLevels, maxChannels> channels;
    std::atomic<int> numChannels { 0 };
    std::atomic<juce::int64> lastMeasurement { 0 };
    // Apart from what the audio thread stamps every block: the editor polls it every frame.
    alignas (64) std::atomic<int> repaintCounter { 0 };
    std::atomic<bool> suspended { false };
    const int repaintMultiplier;

    JUCE_DECLARE_NON_COPYABLE (LevelMeterSource)
};

} // namespace tavi
