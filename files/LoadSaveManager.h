// The one place where the instrument's content goes to disk and comes back: kit files
// (".pulsekit", and the kits that the importer converts), pad files (".pulsepad"), pattern
// files (".pulsepat"), pattern banks (".pulsebank"), whole-state files (".pulsestate"), the
// instrument's part of the host state, and audio files dropped onto pads or the slicer.
//
// Every load that brings samples in (kit, converted kit, pad file, host state) runs the same
// phases: the file becomes a loading tree; the samples that cannot be found are listed
// (phase 2) and may be searched for in a folder (phase 3, thread "FileSearch"); the samples are
// decoded on "SampleLoader" (phase 4); then the tree is applied in one step (phase 5), for a
// kit with audio processing suspended. Only one load or save runs at a time; a refused action
// changes nothing. Every file is written through a temporary file.
//
// Threads: everything on the message thread (the processor hands host calls over to it).
#pragma once

#include <functional>
#include <memory>
#include <juce_audio_processors/juce_audio_processors.h>

#include "files/KitFileEngine.h"
#include "files/KitFileSoundsLoader.h"
#include "files/SoundFileSearcher.h"
#include "files/KitImporter.h"

class RimbaltoAudioProcessor;
class Settings;

// The kit-information choice of the save-as dialog: the text written to "KitInfo" and the
// picture that is written beside the kit at 200 x 200 (it may name no existing file).
struct KitFileInfo
{
    juce::String text;
    juce::File picture;
};

class LoadSaveManager final : private SoundFileSearcher::Listener
{
public:
    // Alert texts.
    static constexpr const char* busyText = "Another action already in progress";
    static constexpr const char* allPadsLockedText = "All Pads are locked!";
    static constexpr const char* invalidKitText = "Invalid kit file!";
    static constexpr const char* saveKitFailedText = "Saving drumkit file failed!";
    static constexpr const char* stateProblemText = "Problem with saved state!";
    static constexpr const char* padLockedText = "Pad is locked!";
    static constexpr const char* oldPadFileText = "Only Rimbalto2 .pulsepad is supported!";
    static constexpr const char* invalidPadFileText = "Not a valid PulsePad!";
    static constexpr const char* writeFailedText = "Couldn't write to the specified file!";
    static constexpr const char* readFailedText = "Couldn't read from the specified file!";

    static constexpr int kitFileVersion = 5;
    static constexpr int stateVersion = 2000;
    static constexpr int pictureSize = 200;

    // Loading phases, read by the kit-loading dialog.
    enum Phase { idle = 0, started = 1, missingListed = 2, searching = 3, decoding = 4, applying = 5 };

    explicit LoadSaveManager (RimbaltoAudioProcessor& processor);
    // Same, with the pads, mixer, sequencer and maps reached through the given engine.
    LoadSaveManager (RimbaltoAudioProcessor& processor, std::unique_ptr<KitFileEngine> engine);
    ~LoadSaveManager() override;

    //==============================================================================
    // True while a kit or state load, a pad-file load, a save or a render runs or a pad is
    // busy; with showAlert the alert "Another action already in progress".
    bool isActionInProgress (bool showAlert);

    void newKit();

    // Writes the kit; copySamples copies every sample into "<kit name> samples" beside it.
    // Returns false (after the alert) when the kit or a sample copy could not be written; the
    // previous file and the current kit stay as they were.
    bool saveKit (const juce::File& kitFile, bool copySamples, const KitFileInfo* info);

    // Loads or imports a kit by its extension (exact, case-sensitive): ".pulsekit", ".pulsek",
    // ".pulsekb", ".dkt", ".geistkit", ".sfz"; anything else is ignored.
    void loadDrumKit (const juce::File& file);
    void loadKitFile (const juce::File& file);
    void importKit (int kind, const juce::File& file);

    // The host state: the children of "FullStateTree" that belong to the kit, and back. A
    // state that arrives while another load runs waits for it, then comes back through the
    // deferred-restore handler (restoreState itself when none is set). A restore never waits
    // for an answer about missing samples unless a kit-loading dialog is attached to ask.
    // Without the host parameters, their child "MainApvts" is written empty, for a writer that
    // has their entries at hand. A restore withParameters false leaves the host parameters as
    // they are (the host set them from the state already and may have moved them since); one
    // that waits for another load and comes back without a handler sets them again.
    void writeState (juce::ValueTree& fullState, bool withParameters = true);
    void restoreState (const juce::File& kitFile, const juce::ValueTree& fullState, bool withParameters = true);
    void setDeferredRestoreHandler (std::function<void (const juce::ValueTree& fullState)> handler);
    bool hasPendingRestore() const noexcept             { return pendingRestoreState.isValid(); }

    // The kit-loading dialog attaches while it is open and can answer the missing-sample list
    // ("Search in folder...", "Ignore missing"). Without it a host-state restore that lists
    // missing samples goes on without them at once: a host cannot wait for an answer.
    // Detaching while such a restore waits lets it go on.
    void setMissingSamplesDialogAttached (bool attached);
    bool isMissingSamplesDialogAttached() const noexcept { return missingSamplesDialogAttached; }

    // Whole-state files (the host state block as a file).
    bool saveStateFile (const juce::File& file);
    bool loadStateFile (const juce::File& file);

    //==============================================================================
    // Pad, pattern and bank files. A pattern index outside 0..15 (the menus pass -1) stands
    // for the active pattern.
    bool savePadFile (int pad, const juce::File& file);
    void loadPadFile (int pad, const juce::File& file);
    bool savePatternFile (int pattern, const juce::File& file);
    void loadPatternFile (int pattern, const juce::File& file);
    bool savePatternBankFile (const juce::File& file);
    void loadPatternBankFile (const juce::File& file);

    // Audio files onto pads, layers and the slicer. Equal range ends mean the whole file.
    void loadFileOnPad (int pad, const juce::File& file, bool playAfterLoad, double rangeStart = 0.0, double rangeEnd = 0.0);
    void addLayersToPad (int pad, const juce::Array<juce::File>& files);
    void addLayersToPad (int pad, const juce::StringArray& paths);
    void loadFilesOnPads (int firstPad, int maxPads, const juce::StringArray& paths, const juce::Array<juce::File>& files);
    void loadSlicerFile (const juce::File& loop, bool autoSlice);

    //==============================================================================
    // The loading phases (the kit-loading dialog drives phases 2 and 3 through these).
    void beginKitLoading();
    void endKitLoading (bool keepActivePad);
    void startKitSoundsLoading (const juce::File& loadedFile, juce::ValueTree tree);
    void startLoadingAudio();                           // also the dialog's "Ignore missing"
    void searchMissingInFolder (const juce::File& folder);
    void cancelSearch();                                // the dialog's Cancel during a search
    void applyLoadedKit();
    void applyLoadedPad();

    int getLoadingPhase() const noexcept                { return loadingPhase; }
    bool isLoading() const;                             // a kit, state or pad file is loading
    int getTargetPad() const noexcept                   { return targetPad; }
    bool isRestoringState() const noexcept              { return restoringState; }
    juce::ValueTree getLoadingTree() const              { return loadingTree; }
    KitFileSoundsLoader* getKitLoader() const noexcept  { return kitLoader.get(); }
    const KitFileMissingSounds* getMissingSounds() const;
    juce::String getMissingFilesText() const;           // one missing file per line
    KitFileEngine& getEngine() noexcept                 { return *engine; }

private:
    void soundFileSearchFinished (bool cancelled) override;
    void soundsLoadedAndProcessed();

    // Makes a written "Pads" tree self-consistent: run-time properties dropped, "SampleFile"
    // relative to baseFolder (the folder of the file being written) and "SampleFileAbsolute"
    // absolute; forwardSlashes for kits and the host state, the platform's own for pad files.
    static void prepareLayersForWriting (juce::ValueTree padsOrPad, const juce::File& baseFolder, bool forwardSlashes);
    bool copySamplesInto (juce::ValueTree pads, const juce::File& folder);
    void writeKitPicture (const juce::File& kitFile, const juce::File& picture);
    int resolvePatternIndex (int pattern) const;
    void continueRestoreUnlessAnswered();
    void runPendingRestore();
    void setAppFlag (const juce::Identifier& key, const juce::var& value);
    bool getAppFlag (const juce::Identifier& key) const;
    // Tells "AppState" ("stateFileWritten") which file a save has just written, also when the
    // same file is written again, so a browser showing its folder lists it at once.
    void announceWrittenFile (const juce::File& file);

    RimbaltoAudioProcessor& processor;
    Settings& settings;
    juce::AudioFormatManager& formatManager;
    juce::ValueTree appState, prefTree;
    std::unique_ptr<KitFileEngine> engine;
    KitImporter importer;

    int loadingPhase = idle;
    juce::ValueTree loadingTree;
    juce::ValueTree kitTree { "Rimbalto2" };
    juce::ValueTree convertedKit { "ConvertedKit" };
    std::unique_ptr<KitFileSoundsLoader> kitLoader;
    std::unique_ptr<SoundFileSearcher> fileSearcher;
    bool restoringState = false;
    bool restoringParameters = false;   // the running restore sets the host parameters
    int targetPad = -1;

    // A host state that arrived while another load ran: restored when that load has ended.
    juce::File pendingRestoreKit;
    juce::ValueTree pendingRestoreState;
    std::function<void (const juce::ValueTree&)> deferredRestoreHandler;
    bool missingSamplesDialogAttached = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LoadSaveManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadSaveManager)
};
