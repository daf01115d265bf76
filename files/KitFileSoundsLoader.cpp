#include "files/KitFileSoundsLoader.h"
#include "files/KitFileReader.h"
#include "files/SampleFormats.h"
#include "core/StateIds.h"
#include "files/SoundsLoadingDataBase.h"
#include "slicer/BufferProcessor.h"
#include "slicer/SampleJobRunner.h"

#include <atomic>
#include <thread>

KitFileSoundsLoader::KitFileSoundsLoader (juce::AudioFormatManager& f, juce::ValueTree pads, const juce::File& folder)
    : juce::Thread ("SampleLoader"), formats (f), padsTree (pads), workingFolder (folder)
{
}

KitFileSoundsLoader::~KitFileSoundsLoader()
{
    // Asked to stop, then waited for (the loader checks between layers); never killed.
    stopTimer();
    signalThreadShouldExit();
    waitForThreadToExit (-1);
    cancelPendingUpdate();
}

bool KitFileSoundsLoader::collectMissingSounds()
{
    return missingSounds.collect (padsTree, workingFolder);
}

void KitFileSoundsLoader::startLoading (std::function<void()> callback)
{
    if (started)
        return;

    started = true;
    onLoaded = std::move (callback);
    loadedSounds.clear();
    startThread (juce::Thread::Priority::normal);
    startTimer (10);
}

void KitFileSoundsLoader::timerCallback()
{
    if (isThreadRunning())
        return;

    stopTimer();
    finished = true;

    // The owner may start another load from here; nothing of this object is touched after.
    if (auto callback = std::move (onLoaded))
        callback();
}

void KitFileSoundsLoader::handleAsyncUpdate()
{
    // Posted as the thread's last act: it has ended or is about to; look again very soon if not.
    if (isThreadRunning())
        startTimer (1);
    else
        timerCallback();
}

void KitFileSoundsLoader::run()
{
    decodeAll();
    triggerAsyncUpdate();
}

void KitFileSoundsLoader::decodeAll()
{
    // The tree is read and written on this thread only, in the kit's order; the decoding in
    // between (the slow part: reading, converting, checksums) runs on a few helpers at once.
    std::vector<DecodeJob> jobs;
    const int numPads = juce::jmin (padsTree.getNumChildren(), KitFileMissingSounds::maxPads);

    for (int p = 0; p < padsTree.getNumChildren(); ++p)
    {
        auto pad = padsTree.getChild (p);
        int layersSeen = 0;

        for (int i = 0; i < pad.getNumChildren(); ++i)
        {
            if (threadShouldExit())
                return;

            auto layer = pad.getChild (i);

            if (! layer.hasType (StateIds::Layer))
                continue;

            // Pads beyond the 64th and layers beyond a pad's 16th are never built: they are
            // marked so no reader takes them for loaded, and nothing is decoded for them.
            if (p >= numPads || ++layersSeen > KitFileMissingSounds::maxLayersPerPad)
                layer.setProperty (sampleLoadIndex, missingSample, nullptr);
            else
                prepareLayer (layer, jobs);
        }
    }

    decodeJobs (jobs);

    for (auto& job : jobs)
    {
        if (threadShouldExit())
            return;

        finishLayer (job);
    }
}

void KitFileSoundsLoader::prepareLayer (juce::ValueTree layer, std::vector<DecodeJob>& jobs)
{
    const auto absPath = layer.getProperty (StateIds::SampleFileAbsolute).toString();
    const auto relPath = layer.getProperty (StateIds::SampleFile).toString();

    // Only a regular file is a sample: a pipe, device or folder of that name is missing.
    auto file = KitFileMissingSounds::resolveRelative (workingFolder, relPath);

    if (! KitFileReader::isRegularFile (file))
        file = juce::File::isAbsolutePath (absPath) ? juce::File (absPath) : juce::File();

    if (! KitFileReader::isRegularFile (file))
    {
        layer.setProperty (sampleLoadIndex, missingSample, nullptr);
        return;
    }

    if (absPath.isEmpty())
        layer.setProperty (StateIds::SampleFileAbsolute, file.getFullPathName(), nullptr);

    DecodeJob job;
    job.layer = layer;
    job.file = file;
    job.isSlice = (bool) layer.getProperty (StateIds::IsSlice, false);
    job.sliceStart = (double) layer.getProperty (StateIds::SliceStart, 0);
    job.sliceEnd = (double) layer.getProperty (StateIds::SliceEnd, 0);
    job.withChecksum = layer.getProperty (StateIds::Checksum).toString().isEmpty();
    jobs.push_back (std::move (job));
}

void KitFileSoundsLoader::decodeJob (DecodeJob& job) const
{
    // The stored slice bounds are range-checked against the file before anything is allocated.
    juce::int64 fileLength = 0;
    {
        if (! KitFileReader::isRegularFile (job.file))
            return;

        auto reader = SampleFormats::openReader (formats, job.file);

        if (reader == nullptr)
            return;

        fileLength = reader->lengthInSamples;
    }

    const auto limit = (double) juce::jlimit ((juce::int64) 0, (juce::int64) std::numeric_limits<int>::max() - 8, fileLength);
    const auto bound = [limit] (double value) { return (int) juce::jlimit (0.0, limit, std::isfinite (value) ? value : 0.0); };
    const int sliceStart = bound (job.sliceStart);
    const int sliceEnd = bound (job.sliceEnd);
    job.range = juce::Range<int> (sliceStart, juce::jmax (sliceStart, sliceEnd));

    // The same checks as a pad's own loads: regular files only, and no absurd decode sizes.
    job.sound = SoundsLoadingDataBase::decodeCapped (formats, job.file, job.isSlice ? job.range : juce::Range<int>(), job.withChecksum);
}

void KitFileSoundsLoader::decodeJobs (std::vector<DecodeJob>& jobs)
{
    std::atomic<size_t> next { 0 };
    layersQueued.store ((int) jobs.size());

    auto work = [this, &jobs, &next]
    {
        for (size_t i = next++; i < jobs.size() && ! threadShouldExit(); i = next++)
        {
            decodeJob (jobs[i]);
            ++layersDecoded;
        }
    };

    // This thread works too; the helpers are always joined before the records are used.
    const int wanted = juce::jlimit (0, maxHelpers, juce::jmin ((int) jobs.size(), juce::SystemStats::getNumCpus()) - 1);
    std::vector<std::thread> helpers;

    for (int h = 0; h < wanted; ++h)
    {
        try
        {
            helpers.emplace_back (work);
        }
        catch (...)
        {
            break;   // no thread to be had: fewer helpers, the same result
        }
    }

    work();

    for (auto& helper : helpers)
        helper.join();
}

void KitFileSoundsLoader::finishLayer (DecodeJob& job)
{
    auto& layer = job.layer;
    auto sound = std::move (job.sound);

    if (sound == nullptr)
    {
        layer.setProperty (sampleLoadIndex, unreadableSample, nullptr);
        return;
    }

    // Every record lists its folder; a kit's samples mostly share a few folders, so each
    // folder is listed once per load and the list copied (a large sample folder would
    // otherwise be read once for every one of its samples).
    const auto& file = job.file;
    const auto parent = file.getParentDirectory().getFullPathName();
    auto listed = folderLists.find (parent);

    if (listed == folderLists.end())
    {
        SampleFolderList list;
        list.scan (file, LoadedSound::audioFileWildcard);
        listed = folderLists.emplace (parent, std::move (list)).first;
    }

    sound->folderList = listed->second;
    sound->folderList.scan (file, LoadedSound::audioFileWildcard);   // same folder: finds the index only

    sound->sampleRange = job.range;

    if (sound->lengthInSamples > 0)
        processLayerSound (*sound, layer);

    layer.setProperty (sampleLoadIndex, (int) loadedSounds.size(), nullptr);
    loadedSounds.push_back (std::move (sound));
}

void KitFileSoundsLoader::processLayerSound (LoadedSound& sound, const juce::ValueTree& layer)
{
    if (sound.audio == nullptr || sound.processedAudio == nullptr || sound.lengthInSamples <= 0)
        return;

    // Values from a file may be anything: non-numbers take the layer's defaults (as the layer
    // reads them, so the decoded audio matches the layer's settings), the rest is limited to
    // what the stretcher accepts (ratio 0.25..4, pitch scale 0.5..2 = -12..12 semitones).
    const auto finiteOr = [] (double value, double fallback) { return std::isfinite (value) ? value : fallback; };
    const auto number = [&layer, &finiteOr] (const juce::Identifier& key, double fallback)
    {
        return finiteOr ((double) layer.getProperty (key, fallback), fallback);
    };

    SampleJobRunner::LayerSettings settings;
    settings.normaliseType = (int) juce::jlimit (0.0, 3.0, number (StateIds::NormalizeType, 0.0));
    settings.reverse = number ("IsReverse", 0.0) >= 0.5;
    settings.stretchOn = number ("StretchIsOn", 0.0) >= 0.5;
    settings.stretchMode = (int) juce::jlimit (0.0, 2.0, number (StateIds::StretchMode, 0.0));
    settings.stretchRatio = juce::jlimit (0.25, 4.0, finiteOr ((double) layer.getProperty ("StretchRatio", 0.0), 1.0));
    settings.stretchPitch = juce::jlimit (-12.0, 12.0, finiteOr ((double) layer.getProperty ("StretchPitch", 0.0), 0.0));

    BufferProcessor processor;
    processor.setBuffers (sound.audio.get(), sound.processedAudio.get());
    processor.setSampleRate (sound.sampleRate);
    processor.setNormalisationState (sound.peak, 0.0f, -1.0f);
    processor.process (SampleJobRunner::makeSettings (settings));

    sound.isProcessed = settings.stretchOn && processor.isStretchedValid();
    sound.currentPeak = processor.getCurrentLevel();
    sound.normaliseGain = processor.getNormaliseGain();
}
