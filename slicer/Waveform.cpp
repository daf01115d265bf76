/*
 * Keeps a waveform picture as pairs of signed bytes, the minimum and maximum of each run of
 * samplesPerLevel samples, and draws it. The levels come from a LevelDataSource working through a
 * reader on the cache's background thread, from addBlock, or from a stored picture; the first two
 * meet in setLevels. Drawing turns levels into one column per pixel and keeps the columns until
 * the view or the data changes. The member lock guards levels and columns, while each source has a
 * readerLock for its reader; where both are needed, lock is taken first.
 */
#include "Waveform.h"
#include "AudioBufferReader.h"

#include <cmath>

namespace tavi
{

namespace
{
    // Bounds the work of one background turn: at 512 samples per level a turn reads at most 131072
    // samples, so other clients of the thread get their share.
    constexpr int levelsPerSlice = 256;
    constexpr juce::int64 maxStoredChannels = 64;
}

//==============================================================================================
Waveform::LevelDataSource::LevelDataSource (Waveform& w, juce::AudioFormatReader* newReader, juce::int64 h)
    : owner (w), hash (h), reader (newReader)
{
}

// A source built this way can reopen its stream, so its reader may be closed when idle. One built
// from a bare reader has to keep it.
Waveform::LevelDataSource::LevelDataSource (Waveform& w, juce::InputSource* newSource)
    : owner (w), hash (newSource != nullptr ? newSource->hashCode() : 0), inputSource (newSource)
{
}

Waveform::LevelDataSource::~LevelDataSource()
{
    // Waits for a slice in progress, so nothing reads after this.
    owner.cache.getTimeSliceThread().removeTimeSliceClient (this);
}

// Opens the reader on demand and does nothing if one is there. The callers hold readerLock. When
// the stream or its format can't be opened the reader stays null, and the next call tries again.
void Waveform::LevelDataSource::createReader()
{
    if (reader == nullptr && inputSource != nullptr)
        if (auto* stream = inputSource->createInputStream())
            reader.reset (owner.formatManager.createReaderFor (std::unique_ptr<juce::InputStream> (stream)));
}

void Waveform::LevelDataSource::initialise (juce::int64 alreadyFinished)
{
    const juce::ScopedLock sl (readerLock);
    samplesFinished = alreadyFinished;
    createReader();

    if (reader != nullptr)
    {
        lengthInSamples = reader->lengthInSamples;
        numChannels = reader->numChannels;
        sampleRate = reader->sampleRate;

        // Nothing is left to scan, so the file need not stay open; readDirect reopens it if a
        // close zoom asks for samples.
        if (samplesFinished >= lengthInSamples && inputSource != nullptr)
            reader.reset();
    }
}

void Waveform::LevelDataSource::startReading()
{
    // Only once the owner has made room for the levels: they may arrive at once.
    if (samplesFinished < lengthInSamples)
        owner.cache.getTimeSliceThread().addTimeSliceClient (this);
}

// The return value is the delay in milliseconds before the thread calls again: 0 means as soon as
// possible, and a negative value removes this client.
int Waveform::LevelDataSource::useTimeSlice()
{
    if (isFinished())
    {
        if (inputSource != nullptr && reader != nullptr)
        {
            // The reader stays open for three seconds after its last use. readDirect renews that
            // time, so drawing at close zoom doesn't reopen the file for each column.
            if (juce::Time::getApproximateMillisecondCounter() < lastReaderUse + 3000)
                return 200;

            const juce::ScopedLock sl (readerLock);
            reader.reset();
        }

        return -1;
    }

    std::vector<std::vector<Level>> levels;
    int firstLevel = 0, numLevels = 0;
    juce::int64 endSample = 0;

    {
        const juce::ScopedLock sl (readerLock);
        createReader();

        if (reader == nullptr)
            return 200;

        const int perLevel = owner.samplesPerLevel;
        // Work restarts on a level boundary: with 256 samples per level and 1000 finished, level 3
        // is rebuilt from sample 768, so a partly covered level is never kept as it was.
        firstLevel = (int) (samplesFinished / perLevel);
        const juce::int64 start = (juce::int64) firstLevel * perLevel;
        const auto remaining = lengthInSamples - start;
        // Rounded up so that the tail gets a level of its own: 1000 remaining samples at 256 per
        // level make 4 levels, the last covering 232.
        numLevels = (int) juce::jmin ((juce::int64) levelsPerSlice, (remaining + perLevel - 1) / perLevel);
        const int readChannels = (int) juce::jmin ((juce::int64) numChannels, maxStoredChannels);
        levels.assign ((size_t) readChannels, std::vector<Level> ((size_t) numLevels));
        juce::HeapBlock<juce::Range<float>> ranges ((size_t) juce::jmax (1, readChannels));

        for (int i = 0; i < numLevels; ++i)
        {
            const auto levelStart = start + (juce::int64) i * perLevel;
            const int count = (int) juce::jmin ((juce::int64) perLevel, lengthInSamples - levelStart);
            reader->readMaxLevels (levelStart, count, ranges, readChannels);

            for (int ch = 0; ch < readChannels; ++ch)
                levels[(size_t) ch][(size_t) i] = makeLevel (ranges[ch].getStart(), ranges[ch].getEnd());
        }

        endSample = juce::jmin (lengthInSamples, start + (juce::int64) numLevels * perLevel);
        lastReaderUse = juce::Time::getApproximateMillisecondCounter();
    }

    // Called after readerLock is released. Drawing holds the owner's lock when it enters
    // readDirect and takes readerLock, so calling setLevels with readerLock held would take the
    // two in the opposite order and could deadlock.
    owner.setLevels (levels, firstLevel, numLevels, endSample);
    samplesFinished = endSample;

    if (! isFinished())
        return 0;

    // Reached once per scan, in the turn that completes it; later turns take the branch at the
    // top. Returning 200 keeps the client registered so that the reader can be closed later.
    owner.cache.storeThumb (owner, hash);
    return 200;
}

// Reads the exact range of a few samples straight from the reader, for zooms finer than the stored
// levels. Returns false and leaves perChannel alone when no reader can be opened; otherwise
// perChannel is resized to the channels read.
bool Waveform::LevelDataSource::readDirect (juce::int64 startSample, int numSamples, std::vector<Level>& perChannel)
{
    const juce::ScopedLock sl (readerLock);
    createReader();

    if (reader == nullptr)
        return false;

    const int readChannels = (int) juce::jmin ((juce::int64) numChannels, maxStoredChannels);
    juce::Range<float> ranges[2];
    juce::HeapBlock<juce::Range<float>> many;
    juce::Range<float>* results = ranges;

    // Mono and stereo use the two ranges on the stack, which avoids an allocation for every pixel
    // column.
    if (readChannels > 2)
    {
        many.allocate ((size_t) readChannels, true);
        results = many;
    }

    reader->readMaxLevels (startSample, juce::jmax (1, numSamples), results, readChannels);
    perChannel.resize ((size_t) readChannels);

    for (int ch = 0; ch < readChannels; ++ch)
        perChannel[(size_t) ch] = makeLevel (results[ch].getStart(), results[ch].getEnd());

    lastReaderUse = juce::Time::getApproximateMillisecondCounter();
    return true;
}

//==============================================================================================
Waveform::Waveform (int perLevel, juce::AudioFormatManager& formats, juce::AudioThumbnailCache& thumbnailCache)
    : formatManager (formats), cache (thumbnailCache), samplesPerLevel (juce::jmax (1, perLevel))
{
}

Waveform::~Waveform()
{
    // The source goes before the lock is taken. Its destructor waits for a running slice, and that
    // slice may itself be waiting for the lock in setLevels.
    source.reset();
    const juce::ScopedLock sl (lock);
    channels.clear();
}

Waveform::Level Waveform::makeLevel (float lo, float hi) noexcept
{
    auto toByte = [] (float v)
    {
        return std::isfinite (v) ? juce::jlimit (-128, 127, juce::roundToInt (v * 127.0f)) : 0;
    };

    int minValue = toByte (lo), maxValue = toByte (hi);

    // Equal bytes are pulled one step apart, so a constant signal still draws a bar.
    if (minValue == maxValue)
    {
        if (maxValue < 127)
            ++maxValue;
        else
            --minValue;
    }

    return { (juce::int8) minValue, (juce::int8) maxValue };
}

juce::int64 Waveform::makeBufferHash() noexcept
{
    // Tagged so a counter value never equals the small hashes of other sources by accident.
    static std::atomic<juce::int64> counter { 0 };
    // The atomic increment gives concurrent callers different values. Counting starts again with
    // each run, so the hash identifies a buffer within one run only.
    return (juce::int64) 0x7a5e000000000000LL + ++counter;
}

void Waveform::clear()
{
    // Dropping the source first ensures that no background slice can write levels into the picture
    // after it has been wiped.
    source.reset();
    hashCode = 0;
    clearChannelData();
}

void Waveform::clearChannelData()
{
    {
        const juce::ScopedLock sl (lock);
        window.needsRefill = true;
        channels.clear();
        totalSamples = 0;
        samplesFinished = 0;
        numChannels = 0;
        sampleRate = 0.0;
    }

    sendChangeMessage();
}

// Keeps the levels and totals but gives up the reader. Later drawing works from stored levels at
// every zoom, and the refill discards columns that came from direct reads.
void Waveform::releaseSource()
{
    source.reset();

    const juce::ScopedLock sl (lock);
    window.needsRefill = true;
}

bool Waveform::setSource (juce::InputSource* newSource)
{
    // The old picture is cleared even when the new source is null, in which case the result is
    // false.
    clear();
    return newSource != nullptr && setDataSource (new LevelDataSource (*this, newSource));
}

void Waveform::setReader (juce::AudioFormatReader* newReader, juce::int64 hash)
{
    clear();

    if (newReader != nullptr)
        setDataSource (new LevelDataSource (*this, newReader, hash));
}

void Waveform::setBuffer (const juce::AudioBuffer<float>& buffer, double rate, juce::int64 hash)
{
    // A buffer takes the same route as a file: its levels are scanned in the background through a
    // reader.
    setReader (new AudioBufferReader<float> (buffer, rate), hash);
}

// Expects the caller to hold the lock. The extra level makes room for a partial one: 1000 samples
// at 256 per level need 4, while exactly 1024 get 5, one of them spare.
void Waveform::createChannels (int count, juce::int64 numSamples)
{
    channels.clear();
    channels.resize ((size_t) juce::jlimit (0, (int) maxStoredChannels, count));

    for (auto& channel : channels)
        channel.levels.assign ((size_t) (1 + juce::jmax ((juce::int64) 0, numSamples) / samplesPerLevel), Level());
}

bool Waveform::setDataSource (LevelDataSource* newSource)
{
    // Ownership is taken at once, so every path out of here either stores the source or deletes
    // it.
    std::unique_ptr<LevelDataSource> incoming (newSource);

    if (incoming == nullptr)
        return false;

    samplesFinished = 0;
    hashCode = incoming->getHash();

    // On a hit the cache has filled this object through loadFrom. The source then just receives
    // the totals and is not queued for scanning; it remains for direct reads and opens its reader
    // when one is needed. A partial picture fails the second test and is scanned again from the
    // start.
    if (cache.loadThumb (*this, hashCode) && isFullyLoaded())
    {
        source = std::move (incoming);
        source->lengthInSamples = totalSamples;
        source->sampleRate = sampleRate;
        source->numChannels = (unsigned int) numChannels.load();
        source->samplesFinished = samplesFinished;
        return sampleRate > 0.0 && totalSamples > 0;
    }

    source = std::move (incoming);

    {
        const juce::ScopedLock sl (lock);
        window.needsRefill = true;
        channels.clear();
        samplesFinished = 0;
    }

    // Opening a file can be slow and takes readerLock, so it happens outside the lock. The totals
    // are copied, and the levels sized from them, in the block that follows.
    source->initialise (0);

    {
        const juce::ScopedLock sl (lock);
        totalSamples = source->lengthInSamples;
        sampleRate = source->sampleRate;
        numChannels = (int) juce::jmin ((juce::int64) source->numChannels, maxStoredChannels);
        createChannels (numChannels, totalSamples);
    }

    source->startReading();
    return sampleRate > 0.0 && totalSamples > 0;
}

// Stores a run of levels from the background scan or from addBlock, growing the channel and level
// arrays where they are too small. The peak of -1 tells getApproximatePeak to measure that channel
// again.
void Waveform::setLevels (const std::vector<std::vector<Level>>& newLevels, int firstLevel, int numLevels, juce::int64 endSample)
{
    {
        const juce::ScopedLock sl (lock);

        if ((int) channels.size() < (int) newLevels.size())
            channels.resize (newLevels.size());

        for (size_t ch = 0; ch < newLevels.size(); ++ch)
        {
            auto& levels = channels[ch].levels;

            if ((int) levels.size() < firstLevel + numLevels)
                levels.resize ((size_t) (firstLevel + numLevels));

            std::copy (newLevels[ch].begin(), newLevels[ch].begin() + numLevels, levels.begin() + firstLevel);
            channels[ch].peak = -1;
        }

        const juce::int64 startSample = (juce::int64) firstLevel * samplesPerLevel;

        // Progress moves only when the run touches the finished part. With 256 samples per level
        // and 512 finished, a run from level 2 to sample 768 advances it to 768; a run starting at
        // level 4 is stored but leaves it at 512.
        if (startSample <= samplesFinished && endSample > samplesFinished)
            samplesFinished = endSample;

        // Data arriving past the announced length extends the total, so a recording may outgrow
        // the size given to reset.
        totalSamples = juce::jmax (totalSamples.load(), samplesFinished.load());
        window.needsRefill = true;
    }

    sendChangeMessage();
}

// Sets up an empty picture without a source, to be filled through addBlock.
void Waveform::reset (int newNumChannels, double newSampleRate, juce::int64 newTotalSamples)
{
    clear();
    const juce::ScopedLock sl (lock);
    numChannels = juce::jlimit (0, (int) maxStoredChannels, newNumChannels);
    sampleRate = newSampleRate;
    totalSamples = juce::jmax ((juce::int64) 0, newTotalSamples);
    createChannels (numChannels, totalSamples);
}

void Waveform::addBlock (juce::int64 startSample, const juce::AudioBuffer<float>& block, int startOffset, int numSamples)
{
    if (numSamples <= 0 || startSample < 0)
        return;

    // Levels are counted from the start of the block, so they match the time axis when startSample
    // is a multiple of samplesPerLevel.
    const int firstLevel = (int) (startSample / samplesPerLevel);
    // A block of 600 samples at 256 per level gives 3 levels, the last made from 88 samples.
    const int numLevels = (numSamples + samplesPerLevel - 1) / samplesPerLevel;
    const int count = juce::jmin (block.getNumChannels(), (int) maxStoredChannels);
    std::vector<std::vector<Level>> levels ((size_t) count, std::vector<Level> ((size_t) numLevels));

    for (int ch = 0; ch < count; ++ch)
    {
        for (int i = 0; i < numLevels; ++i)
        {
            const int offset = i * samplesPerLevel;
            const int n = juce::jmin (samplesPerLevel, numSamples - offset);
            const auto range = juce::FloatVectorOperations::findMinAndMax (block.getReadPointer (ch, startOffset + offset), n);
            levels[(size_t) ch][(size_t) i] = makeLevel (range.getStart(), range.getEnd());
        }
    }

    setLevels (levels, firstLevel, numLevels, startSample + numSamples);
}

//==============================================================================================
bool Waveform::loadFrom (juce::InputStream& input)
{
    // The fields in order are tag, samples per level, total, finished, level count, channel count
    // and rate, then 16 bytes that saveTo writes as zeros and nothing here interprets: 52 bytes in
    // all. Any change has to be made in saveTo as well.
    constexpr int headerSize = 4 + 4 + 8 + 8 + 4 + 4 + 4 + 16;
    juce::MemoryBlock header;

    if (input.readIntoMemoryBlock (header, headerSize) != (size_t) headerSize
         || std::memcmp (header.getData(), "jatm", 4) != 0)
        return false;

    juce::MemoryInputStream fields (header, false);
    fields.skipNextBytes (4);
    const int perLevel = fields.readInt();
    const auto total = fields.readInt64();
    const auto finished = fields.readInt64();
    const int levelCount = fields.readInt();
    const int channelCount = fields.readInt();
    const int rate = fields.readInt();

    // A picture of another resolution or with absurd sizes is not ours to use.
    if (perLevel != samplesPerLevel || total < 0 || finished < 0 || levelCount < 0 || rate < 0
         || channelCount < 0 || channelCount > maxStoredChannels
         || (juce::int64) levelCount > total / samplesPerLevel + 1)
        return false;

    // Two bytes per level and channel. The tests above keep this in proportion to the stated
    // length, with the same limit of one extra level that createChannels uses.
    const auto levelBytes = (size_t) levelCount * (size_t) channelCount * 2;
    juce::MemoryBlock data;

    if (levelBytes > 0 && input.readIntoMemoryBlock (data, (juce::int64) levelBytes) != levelBytes)
        return false;

    // The picture is built in a local vector and moved in under the lock at the end, so a short or
    // rejected stream leaves the current one untouched.
    std::vector<Channel> loaded ((size_t) channelCount);
    const auto* bytes = static_cast<const juce::int8*> (data.getData());

    for (size_t ch = 0; ch < loaded.size(); ++ch)
    {
        auto& levels = loaded[ch].levels;
        levels.resize ((size_t) levelCount);

        for (size_t i = 0; i < levels.size(); ++i)
        {
            // Channels are interleaved within each level: with 2 channels, level 3 of channel 1
            // starts at byte (3 x 2 + 1) x 2 = 14.
            const auto at = (i * (size_t) channelCount + ch) * 2;
            levels[i] = { bytes[at], bytes[at + 1] };
        }
    }

    {
        const juce::ScopedLock sl (lock);
        channels = std::move (loaded);
        numChannels = channelCount;
        sampleRate = (double) rate;
        totalSamples = total;
        samplesFinished = juce::jmin (finished, total);
        window.needsRefill = true;
    }

    sendChangeMessage();
    return true;
}

void Waveform::saveTo (juce::OutputStream& output) const
{
    const juce::ScopedLock sl (lock);
    // The first channel sets the count for all. A shorter channel is padded with default levels
    // and a longer one is cut, since the format has a single level count.
    const int levelCount = channels.empty() ? 0 : (int) channels.front().levels.size();

    output.write ("jatm", 4);
    output.writeInt (samplesPerLevel);
    output.writeInt64 (totalSamples);
    output.writeInt64 (samplesFinished);
    output.writeInt (levelCount);
    output.writeInt ((int) channels.size());
    output.writeInt ((int) sampleRate.load());
    output.writeInt64 (0);
    output.writeInt64 (0);

    for (int i = 0; i < levelCount; ++i)
    {
        for (const auto& channel : channels)
        {
            const auto level = i < (int) channel.levels.size() ? channel.levels[(size_t) i] : Level();
            output.writeByte ((char) level.minValue);
            output.writeByte ((char) level.maxValue);
        }
    }
}

//==============================================================================================
int Waveform::getNumChannels() const noexcept               { return numChannels; }
juce::int64 Waveform::getNumSamplesFinished() const noexcept { return samplesFinished; }
juce::int64 Waveform::getHashCode() const                    { return hashCode; }

double Waveform::getTotalLength() const noexcept
{
    const double rate = sampleRate;
    return rate > 0.0 ? (double) totalSamples / rate : 0.0;
}

bool Waveform::isFullyLoaded() const noexcept
{
    // One level of slack is allowed: 10000 samples at 256 per level count as loaded from 9744 on.
    // An empty waveform also passes, which is why setDataSource tests rate and length separately.
    return samplesFinished >= totalSamples - samplesPerLevel;
}

float Waveform::getApproximatePeak() const
{
    const juce::ScopedLock sl (lock);
    int peak = 0;

    for (const auto& channel : channels)
    {
        // A negative peak means not measured since the last setLevels. The result is kept, so
        // repeated calls don't walk all the levels again.
        if (channel.peak < 0)
        {
            int channelPeak = 0;

            for (const auto& level : channel.levels)
                channelPeak = juce::jmax (channelPeak, std::abs ((int) level.minValue), std::abs ((int) level.maxValue));

            channel.peak = channelPeak;
        }

        peak = juce::jmax (peak, channel.peak);
    }

    // A level of -128 has magnitude 128, so the clamp keeps the result at 1.0 or below.
    return (float) juce::jlimit (0, 127, peak) / 127.0f;
}

void Waveform::getApproximateMinMax (double startTime, double endTime, int channelIndex, float& minValue, float& maxValue) const noexcept
{
    const juce::ScopedLock sl (lock);
    minValue = maxValue = 0.0f;
    const double rate = sampleRate;

    if (! juce::isPositiveAndBelow (channelIndex, (int) channels.size()) || rate <= 0.0)
        return;

    const auto& levels = channels[(size_t) channelIndex].levels;
    // Level indices are worked out in double and clamped to the stored levels before they
    // become ints: a stored rate or a caller's time may put them far past any int.
    const double lastLevel = (double) levels.size() - 1.0;
    const auto toLevel = [lastLevel] (double index)
    {
        // The result runs from -1 to one past the last level, so times outside the picture produce
        // an empty range. With 10 levels a huge index becomes 10, and NaN becomes -1.
        return std::isnan (index) ? -1 : (int) juce::jlimit (-1.0, juce::jmax (-1.0, lastLevel) + 1.0, std::floor (index));
    };
    const double perLevel = (double) juce::jmax (1, samplesPerLevel);
    // At 44100 Hz and 256 samples per level, 0.01 s to 0.02 s covers samples 441 to 882: the first
    // level is 1 (1.72 rounded down) and the last, included, is 4 (4.44 rounded down).
    const int first = juce::jmax (0, toLevel (startTime * rate / perLevel));
    const int last = juce::jmin ((int) levels.size() - 1, toLevel ((endTime * rate + perLevel - 1.0) / perLevel));
    int lo = 127, hi = -128;

    for (int i = first; i <= last; ++i)
    {
        lo = juce::jmin (lo, (int) levels[(size_t) i].minValue);
        hi = juce::jmax (hi, (int) levels[(size_t) i].maxValue);
    }

    // An empty range gives a minimum just above the maximum, unlike the two zeros returned for a
    // bad channel or rate.
    if (first > last)
    {
        minValue = 1.0f / 128.0f;
        maxValue = 0.0f;
        return;
    }

    // Levels were scaled by 127 but are divided by 128 here, so a full-scale 1.0 reads back as
    // about 0.992.
    minValue = (float) lo / 128.0f;
    maxValue = (float) hi / 128.0f;
}

std::pair<int, int> Waveform::getLevel (int channel, int index) const
{
    const juce::ScopedLock sl (lock);

    if (! juce::isPositiveAndBelow (channel, (int) channels.size())
         || ! juce::isPositiveAndBelow (index, (int) channels[(size_t) channel].levels.size()))
        return { 0, 0 };

    const auto level = channels[(size_t) channel].levels[(size_t) index];
    return { (int) level.minValue, (int) level.maxValue };
}

int Waveform::getNumLevels (int channel) const
{
    const juce::ScopedLock sl (lock);
    return juce::isPositiveAndBelow (channel, (int) channels.size()) ? (int) channels[(size_t) channel].levels.size() : 0;
}

//==============================================================================================
void Waveform::refillDrawingCache (int width, double startTime, double secondsPerPixel)
{
    // Runs under the lock held by drawChannel. All channels are filled together, so drawing the
    // others with the same view reuses the result.
    const int channelCount = (int) channels.size();
    const double rate = sampleRate;
    window.columns.assign ((size_t) channelCount, std::vector<Level> ((size_t) width));
    window.startTime = startTime;
    window.secondsPerPixel = secondsPerPixel;
    window.numChannels = channelCount;
    window.numColumns = width;
    window.needsRefill = false;

    // Stored levels are too coarse once a pixel spans no more than one of them. At 0.001 s per
    // pixel and 44100 Hz a pixel is 44.1 samples, so with 256 per level the samples are read
    // directly.
    const bool direct = secondsPerPixel * rate <= samplesPerLevel && source != nullptr;
    std::vector<Level> perChannel;

    for (int x = 0; x < width; ++x)
    {
        const double t0 = startTime + x * secondsPerPixel;

        if (direct)
        {
            const auto s0 = (juce::int64) std::llround (t0 * rate);
            const auto s1 = (juce::int64) std::llround ((t0 + secondsPerPixel) * rate);

            // At least one sample is read, so when a sample is wider than a pixel neighbouring
            // columns repeat it. Columns before the start or past the end keep their default
            // level.
            if (s0 >= 0 && s0 < totalSamples && source->readDirect (s0, (int) juce::jmax ((juce::int64) 1, s1 - s0), perChannel))
                for (int ch = 0; ch < juce::jmin (channelCount, (int) perChannel.size()); ++ch)
                    window.columns[(size_t) ch][(size_t) x] = perChannel[(size_t) ch];

            continue;
        }

        const auto l0 = (juce::int64) std::llround (t0 * rate / samplesPerLevel);
        // Each column ends where the next begins, so no level falls between two. At 512 samples
        // per pixel and 256 per level, column 3 of a view from zero takes levels 6 and 7; the
        // minimum of one level covers rounding at finer zooms.
        const auto l1 = juce::jmax (l0 + 1, (juce::int64) std::llround ((t0 + secondsPerPixel) * rate / samplesPerLevel));

        for (int ch = 0; ch < channelCount; ++ch)
        {
            const auto& levels = channels[(size_t) ch].levels;
            int lo = 127, hi = -128;

            for (auto i = juce::jmax ((juce::int64) 0, l0); i < juce::jmin (l1, (juce::int64) levels.size()); ++i)
            {
                lo = juce::jmin (lo, (int) levels[(size_t) i].minValue);
                hi = juce::jmax (hi, (int) levels[(size_t) i].maxValue);
            }

            if (lo <= hi)
                window.columns[(size_t) ch][(size_t) x] = { (juce::int8) lo, (juce::int8) hi };
        }
    }
}

void Waveform::drawChannel (juce::Graphics& g, const juce::Rectangle<int>& area, double startTime, double endTime,
                            int channel, float verticalZoom)
{
    const juce::ScopedLock sl (lock);
    const int width = area.getWidth();
    const double secondsPerPixel = width > 0 ? (endTime - startTime) / width : 0.0;

    if (secondsPerPixel <= 0.0 || width <= 0 || sampleRate <= 0.0)
        return;

    // Exact comparison of the doubles suits repaints that pass the same view again. Height and
    // vertical zoom are not compared because they are applied while drawing, not stored in the
    // columns.
    if (window.needsRefill || window.numColumns != width || window.numChannels != (int) channels.size()
         || window.startTime != startTime || window.secondsPerPixel != secondsPerPixel)
        refillDrawingCache (width, startTime, secondsPerPixel);

    if (! juce::isPositiveAndBelow (channel, window.numChannels))
        return;

    const auto visible = g.getClipBounds().getIntersection (area);

    if (visible.isEmpty())
        return;

    // Restricts the loop to the part being repainted: an area at x 10 with a clip starting at x
    // 110 begins at column 100.
    const int firstColumn = visible.getX() - area.getX();
    const int lastColumn = juce::jmin (window.numColumns, visible.getRight() - area.getX());
    const auto top = (float) area.getY(), bottom = (float) area.getBottom();
    const float midY = (top + bottom) * 0.5f;
    // The 256 byte steps span the full height at zoom 1: in a row 128 pixels high each step is
    // half a pixel, so 127 reaches 63.5 pixels above the middle.
    const float scale = verticalZoom * (bottom - top) / 256.0f;
    const auto& columns = window.columns[(size_t) channel];
    const float x0 = (float) (area.getX() + firstColumn);

    juce::RectangleList<float> bars;
    juce::Path upper, lower;
    bool outlineStarted = false;

    for (int column = firstColumn; column < lastColumn; ++column)
    {
        const auto level = columns[(size_t) column];

        if (level.minValue >= level.maxValue)
            continue;

        const auto x = (float) (area.getX() + column);
        // The extra 0.3 pixel at each end keeps quiet passages visible: levels 0 and 1 at half a
        // pixel per step give a bar 1.1 pixels high. Both ends are clamped to the row.
        const float barTop = juce::jmax (midY - level.maxValue * scale - 0.3f, top);
        const float barBottom = juce::jmin (midY - level.minValue * scale + 0.3f, bottom);

        if (barBottom > barTop)
            bars.addWithoutMerging ({ x, barTop, 0.7f, barBottom - barTop });

        if (! outlineStarted)
        {
            // The outline begins one pixel in from the first visible column, at the height of the
            // first drawable column beyond that point. If there is none, only the bars appear.
            if (x > x0 + 1.0f)
            {
                upper.startNewSubPath (x0 + 1.0f, barTop);
                lower.startNewSubPath (x0 + 1.0f, barBottom);
                upper.lineTo (x, barTop);
                lower.lineTo (x, barBottom);
                outlineStarted = true;
            }
        }
        else
        {
            upper.lineTo (x, barTop);
            lower.lineTo (x, barBottom);
        }
    }

    g.fillRectList (bars);
    // Joining the two edges into one path lets a single stroke draw both.
    upper.addPath (lower);
    g.strokePath (upper, juce::PathStrokeType (1.5f));
}

void Waveform::drawChannels (juce::Graphics& g, const juce::Rectangle<int>& area, double startTime, double endTime,
                             float verticalZoom)
{
    const int n = numChannels;

    for (int i = 0; i < n; ++i)
    {
        // Row edges are computed from the channel index, so they meet without gaps and fill the
        // area: 101 pixels for two channels split into 50 and 51. With no channels the loop never
        // runs, so nothing is divided by zero.
        const int y0 = area.getY() + i * area.getHeight() / n;
        const int y1 = area.getY() + (i + 1) * area.getHeight() / n;
        drawChannel (g, { area.getX(), y0, area.getWidth(), y1 - y0 }, startTime, endTime, i, verticalZoom);
    }
}

} // namespace tavi
