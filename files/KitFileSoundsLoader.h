// Decodes every layer of a "Pads" tree (a kit, a one-pad kit from a pad file, or the host
// state) on its own thread "SampleLoader" (with up to seven short-lived helper threads that
// decode files side by side; only "SampleLoader" touches the tree) into LoadedSound records, applies each layer's
// stored processing (normalise, reverse, stretch) and tells each "Layer" which record is its
// own through the run-time property "sampleLoadIndex" (-1 missing, -2 unreadable). It also
// keeps the missing-sample groups that the kit-loading dialog lists and the search resolves.
// Threads: construction, collectMissingSounds, startLoading and destruction on the message
// thread; run() on "SampleLoader"; the report comes once on the message thread, after the
// thread has ended, so the records and trees change hands without a lock. The thread's last
// act posts a message that looks at once; a 10 ms poll backs it up.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include "files/LoadedSound.h"
#include "files/KitFileMissingSounds.h"

class KitFileSoundsLoader final : private juce::Thread,
                                  private juce::Timer,
                                  private juce::AsyncUpdater
{
public:
    using LoadedSounds = std::vector<std::unique_ptr<LoadedSound>>;

    static inline const juce::Identifier sampleLoadIndex { "sampleLoadIndex" };
    static constexpr int missingSample = -1;
    static constexpr int unreadableSample = -2;

    // padsTree is shared with the owner's loading tree; paths resolve against workingFolder.
    KitFileSoundsLoader (juce::AudioFormatManager& formats, juce::ValueTree padsTree, const juce::File& workingFolder);
    ~KitFileSoundsLoader() override;

    // [message] Groups the samples that cannot be found; true when any is missing.
    bool collectMissingSounds();
    KitFileMissingSounds& getMissingSounds() noexcept       { return missingSounds; }
    juce::ValueTree getPadsTree() const                     { return padsTree; }

    // [message] Drops stale records, starts the thread and the 10 ms poll; onLoaded runs once
    // on the message thread when every layer has been handled. Runs at most once.
    void startLoading (std::function<void()> onLoaded);
    bool hasStarted() const noexcept                        { return started; }
    bool hasFinished() const noexcept                       { return finished; }
    // [any] How far the decoding has come, for a report of a load that seems to hang: whether
    // the thread still runs, the layers it queued and how many of those are decoded.
    bool isDecoding() const                                 { return isThreadRunning(); }
    int getLayersQueued() const noexcept                    { return layersQueued.load(); }
    int getLayersDecoded() const noexcept                   { return layersDecoded.load(); }

    // Records in the order they were made; "sampleLoadIndex" points into it. A consumer takes
    // a record by moving it out; the slot stays null.
    LoadedSounds loadedSounds;

    // [background] Applies a layer's stored processing to a freshly decoded record.
    static void processLayerSound (LoadedSound& sound, const juce::ValueTree& layer);

private:
    void run() override;
    void timerCallback() override;
    void handleAsyncUpdate() override;

    // One layer's decode: what is read from its tree beforehand, and what it gives back.
    struct DecodeJob
    {
        juce::ValueTree layer;
        juce::File file;
        bool isSlice = false, withChecksum = false;
        double sliceStart = 0.0, sliceEnd = 0.0;
        juce::Range<int> range;
        std::unique_ptr<LoadedSound> sound;     // null: unreadable
    };

    static constexpr int maxHelpers = 7;        // threads that decode beside this one

    void decodeAll();
    void prepareLayer (juce::ValueTree layer, std::vector<DecodeJob>& jobs);   // [background] tree side
    void decodeJob (DecodeJob& job) const;                                     // [background, helpers] no tree access
    void decodeJobs (std::vector<DecodeJob>& jobs);
    void finishLayer (DecodeJob& job);                                         // [background] tree side, kit order

    juce::AudioFormatManager& formats;
    juce::ValueTree padsTree;
    const juce::File workingFolder;
    KitFileMissingSounds missingSounds;
    std::map<juce::String, SampleFolderList> folderLists;     // [background] folders listed in this run
    std::function<void()> onLoaded;
    bool started = false, finished = false;
    std::atomic<int> layersQueued { 0 }, layersDecoded { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitFileSoundsLoader)
};
