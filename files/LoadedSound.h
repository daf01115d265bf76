#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <atomic>
#include <memory>

// The audio files that sit next to a sample, so the user can step to the previous or next
// sample of its folder. Filled by the sample loaders on their worker thread and read on the
// message thread once the loaded sound has been handed over.
struct SampleFolderList
{
    juce::String folder;        // full path of the folder that `files` lists
    juce::StringArray files;    // file names with extension, sorted ignoring case
    int currentIndex = 0;       // position of the sound's own file in `files`

    // [background] Lists the sample's folder (only when it differs from `folder`), then finds
    // the sample in the list. `currentIndex` stays unchanged when the sample is not listed.
    void scan (const juce::File& sample, const juce::String& wildcard);
};

// One decoded sample and the facts the rest of the instrument needs about it. A loader makes
// it on a worker thread; a layer sound (or the slicer's sound) then takes it over by moving the
// owning pointer and owns it for good. Nothing here is shared between threads while it is
// being filled: the hand-over happens only after the worker has finished.
struct LoadedSound
{
    juce::File file;
    juce::String checksum;          // MD5 of the file as 32 lower-case hex digits, or empty
    SampleFolderList folderList;
    juce::String fileName;
    juce::String formatText;        // "(44100 Hz, 16 bits) "
    juce::Range<int> sampleRange;   // part of the file that was read; (0, 0) for the whole file
    float currentPeak = 0.0f;
    float normaliseGain = -1.0f;    // -1 means no normalisation applied yet
    bool isProcessed = false;       // processedAudio holds the audio to play (time-stretched)
    int lengthInSamples = 0;        // samples in `audio`
    double lengthInSeconds = 0.0;
    double sampleRate = 0.0;
    int numChannels = 0;            // at most 2
    int bitsPerSample = 0;
    float peak = 0.0f;              // largest absolute sample of `audio` as decoded
    int numBeats = 0;
    double bpm = 0.0;
    std::unique_ptr<juce::AudioBuffer<float>> audio;
    std::unique_ptr<juce::AudioBuffer<float>> processedAudio;

    // The audio file types the instrument reads (also the folder-list wildcard).
    static constexpr const char* audioFileWildcard = "*.wav;*.aiff;*.aif;*.flac;*.mp3;*.ogg;*.wma";

    // Sets fileName and formatText from file, sampleRate and bitsPerSample.
    void updateDescription();

    // [background] Decodes a file into a new record, as the sample loaders do. A non-empty
    // `wantedRange` reads that range of frames (an end below the start gives an empty sound);
    // an empty one reads the whole file plus four silent samples past its end. Returns null
    // when no registered format can open the file, or when its size is implausible (see
    // sizeIsPlausible). A file that opens but reports no samples
    // (or a rate of 0) gives a record of length 0 with empty buffers.
    static std::unique_ptr<LoadedSound> decodeFile (juce::AudioFormatManager& formats,
                                                    const juce::File& file,
                                                    juce::Range<int> wantedRange = {},
                                                    bool withChecksum = true,
                                                    bool withFolderList = true);

    // Most samples (frames times kept channels) one decode may allocate: 2^28 floats, 1 GB.
    static constexpr juce::int64 maxDecodedSamples = (juce::int64) 1 << 28;

    // [any] False when a reader's claimed length (or the wanted range) would decode more than
    // maxDecodedSamples. A WAV or AIFF file cut short, or whose header claims more than its
    // bytes, is not refused: its readers report the frames it really holds (SampleFileLayout),
    // and those are decoded. decodeFile refuses a file that fails this (returns null).
    static bool sizeIsPlausible (const juce::AudioFormatReader& reader, juce::Range<int> wantedRange) noexcept;

    // Largest |sample| over every channel of a buffer (0 for none or a buffer marked clear).
    static float bufferPeak (const juce::AudioBuffer<float>& buffer) noexcept;

    // [message or background, while no voice reads the buffers] Notes whether audio and
    // processedAudio each hold two channels of the very same samples (a mono recording saved as
    // stereo, common in drum libraries), so voices read such a buffer once for both sides.
    // Whoever installs a buffer or changes one in place calls this again.
    void findEqualChannels() noexcept;

    // [any] True when `buffer` is audio or processedAudio and findEqualChannels found its two
    // channels bit for bit equal.
    bool hasEqualChannels (const juce::AudioBuffer<float>* buffer) const noexcept
    {
        return buffer != nullptr && (buffer == equalChannelsAudio.get() || buffer == equalChannelsProcessed.get());
    }

private:
    // A buffer pointer read and written atomically that still lets a record be moved (the
    // buffers themselves do not move with it, so the pointer stays right).
    struct BufferMark
    {
        BufferMark() = default;
        BufferMark (BufferMark&& other) noexcept : buffer (other.get()) {}
        BufferMark& operator= (BufferMark&& other) noexcept  { set (other.get()); return *this; }

        const juce::AudioBuffer<float>* get() const noexcept      { return buffer.load (std::memory_order_relaxed); }
        void set (const juce::AudioBuffer<float>* b) noexcept     { buffer.store (b, std::memory_order_relaxed); }

        std::atomic<const juce::AudioBuffer<float>*> buffer { nullptr };
    };

    BufferMark equalChannelsAudio, equalChannelsProcessed;
};
