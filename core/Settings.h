// The hub through which engine and editor exchange everything that is not a host parameter.
// Owns the preferences tree "PrefTree" (mirrored in the user's "rb2.settings" file), the
// browser favourites "BrowserFavorites" (mirrored in "Rb2.favorites"), the run-time tree
// "AppState" that serves the editor as its event bus, the global velocity curve, the pad
// colour palette, the GUI's one file chooser, the default folders, the current alert and the
// update check. Two polls on the shared tick turn flags raised on other threads into "AppState"
// writes: one (250 ms) publishes tempo, kit changes and editor relayouts; the other (50 ms, an
// idling poll that slows while it finds nothing) publishes pad repaints and notices when audio
// blocks stop ("pluginBypassed").
//
// Threads: everything runs on the message thread except the members marked [audio] or
// [any]: the audio block sets audioBlockSeen, stores hostTempo, reads outputMidi and swaps
// velocityTable; parameter callbacks on any thread raise kitChanged and call postGuiRepaint.
// The update check downloads on a background thread of its own and reports back on the
// message thread; the settings never wait for it except when they are destroyed.
#pragma once

#include "core/StateIds.h"
#include "core/TickTimer.h"
#include "core/VelocityLookupTable.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

// The folder of the user's instrument files: ~/.config/Tavimora/Rimbalto2 on Linux,
// Tavimora/Rimbalto2 under the user's application-data folder on Windows and under
// ~/Library/Application Support on macOS. Not created here.
juce::File getMakerDataFolder();

// A file of the given name in getMakerDataFolder().
juce::File getMakerDataFile (const juce::String& name);

// A value-tree property read as bool; false when absent.
bool getBoolProperty (const juce::ValueTree& tree, const juce::Identifier& key);

class Settings final : private juce::ValueTree::Listener,
                       private juce::MultiTimer
{
public:
    Settings();
    ~Settings() override;

    //==============================================================================
    // Trees
    juce::ValueTree& getAppState() noexcept            { return appState; }
    juce::ValueTree& getPrefTree() noexcept            { return prefTree; }
    juce::ValueTree& getFavouritesTree() noexcept      { return favouritesTree; }

    //==============================================================================
    // Preferences file
    static constexpr int numPreferences = 60;
    static constexpr int preferencesSaveDelayMs = 3000;

    // Reads the 60 preferences into "PrefTree" with their defaults and ranges: from the
    // user's preferences file when source is null (opening it first), else from source.
    void loadPreferences (juce::PropertiesFile* source = nullptr);

    // Copies the 60 preferences from "PrefTree" into the file; writes it 3000 ms after the
    // last change when deferWrite is true, at once otherwise. Returns false when an
    // immediate write failed.
    bool savePreferences (bool deferWrite);

    // Creates the sample-and-kit folder and the render folder that the preferences name.
    void initialiseDefaultFolders();

    // Gives every preference its default and writes the file at once (editor menu).
    void resetAllSettings();

    juce::File getPreferencesFile() const;

    // [message] Replaces a preferences file that the guarded XML parse refuses with an empty
    // one, so the framework's reader never sees it; a missing file is left alone.
    static void makePreferencesFileReadable (const juce::File& file);

    //==============================================================================
    // Favourites file. Other instances share it: every change of a favourite (added, renamed,
    // recoloured, removed) is applied to the file as it is on disk right then, so what another
    // instance wrote meanwhile stays; saveFavourites writes this instance's whole tree.
    void loadFavourites();
    bool saveFavourites();
    juce::File getFavouritesFile() const                { return getMakerDataFile (StateIds::favouritesFileName); }

    //==============================================================================
    // Run-time tree and accessors
    void initialiseAppState();

    void setLoadedKitFile (const juce::File& file);
    juce::File getLoadedKitFile() const                 { return loadedKitFile; }

    juce::File getLastUsedDirectory (bool forSave) const;
    void setLastUsedDirectory (const juce::File& dir, bool forSave);
    juce::File getDefaultSampleKitDirectory() const;
    juce::File getRenderDirectory() const;
    juce::String getBrowserStartFolder (int tab) const;

    // The working folder kept in the host state ("WorkingDirPath").
    juce::String getWorkingDirectory() const            { return workingDirectory; }
    void setWorkingDirectory (const juce::String& path) { workingDirectory = path; }

    void setActivePad (int pad);
    void setPadsView (int view);
    int getVisiblePadsBegin() const noexcept            { return visiblePadsBegin; }
    int getVisiblePadsEnd() const noexcept              { return visiblePadsEnd; }

    void postGuiRepaint (const juce::Identifier& key);  // [any]
    void setGuiSize (int width, int height);
    void storeHeightAsDefault();
    void requestEditorResize();

    // Every file and folder dialog of the GUI goes through here. One chooser at a time: opening
    // another (or closeFileChooser, which the editor calls when it closes) drops the one before,
    // and its callback never runs. The callback gets the chosen files, empty when the user
    // cancelled; it runs later on the message thread, never inside this call.
    struct FileChooserRequest
    {
        juce::String title;
        juce::File initialFileOrDirectory;   // a missing folder falls back to the home folder
        juce::String filePatterns;           // "*.pulsekit;*.pulsepad"; empty: every file
        int flags = 0;                       // juce::FileBrowserComponent::FileChooserFlags
        // Save dialogs: added to a chosen name that lacks it. When that names an existing
        // file the user did not confirm, the dialog opens again on it.
        juce::String extensionToAdd;
    };
    using FileChooserCallback = std::function<void (const juce::Array<juce::File>& chosen)>;

    void launchFileChooser (const FileChooserRequest& request, FileChooserCallback callback);
    void closeFileChooser();
    bool isFileChooserOpen() const noexcept             { return chooserOpen; }

    // Tests answer choosers instead of showing a dialog: the answerer gets each request and
    // returns the files chosen (empty for a cancel). A null answerer restores the dialogs.
    using FileChooserAnswerer = std::function<juce::Array<juce::File> (const FileChooserRequest&)>;
    void setFileChooserAnswererForTesting (FileChooserAnswerer answerer) { chooserAnswerer = std::move (answerer); }

    //==============================================================================
    // Alerts: the editor shows a popup whenever "guiAlertPopupText" changes.
    // kind 0 is a plain message, kind 1 an update notice that opens getProductPageUrl().
    void showAlert (const juce::String& text, bool autoHide = true, int kind = 0);

    //==============================================================================
    // Update check
    static constexpr const char* installedVersion = "2.2.0";
    static constexpr const char* updateAvailableText = "An update is available!";
    static constexpr const char* latestVersionText = "You have the latest version.";
    static constexpr const char* updateCheckFailedText = "Update check failed!";
    static constexpr const char* updateCheckUnavailableText = "Update check is not available in this build.";
    static constexpr int autoUpdateCheckDelayMs = 5000;
    static constexpr int updateTimeoutMs = 4000;        // connection and stall time-out
    static constexpr int updateDeadlineMs = 10000;      // whole download
    static constexpr int maxVersionListBytes = 64 * 1024;

    // True when this build names an update server (the menu greys the check out otherwise).
    static bool isUpdateCheckAvailable();
    static juce::String getUpdateServer();
    static juce::URL getVersionListUrl();
    // The page an update alert opens: fixed in the build, never taken from a reply.
    static juce::String getProductPageUrl();
    // Tests point the check at a local server; an empty text returns to the build's server.
    static void setUpdateServerForTesting (const juce::String& baseUrl);

    // Compares dotted versions number by number (missing numbers count as 0):
    // negative when a is older than b, 0 when equal, positive when a is newer.
    static int compareVersions (const juce::String& a, const juce::String& b);
    // True for "1", "2.10.3" …: digits separated by single points, nothing else.
    static bool isPlainVersion (const juce::String& text);
    // Days since 1970-01-01 00:00 UTC, rounded to the nearest day (advances at 12:00 UTC).
    static int dayNumber (juce::Time time);

    bool isAutoUpdateCheckDue();
    void checkForUpdates (bool automatic);
    bool isUpdateCheckRunning() const;

    //==============================================================================
    // Shared with the audio thread and the host's parameter callbacks.
    std::atomic<bool> audioBlockSeen { false };         // [audio] set by every block
    std::atomic<double> hostTempo { 120.0 };            // [audio] stored by every block
    std::atomic<bool> outputMidi { false };             // [audio] read: mirror of "OutputMidi"
    std::atomic<bool> kitChanged { false };             // [any] raised on parameter changes
    std::atomic<int> audioWasRunning { 0 };             // 1 while blocks arrived at the last 50 ms tick
    VelocityLookupTable velocityTable;                  // the global velocity curve

    //==============================================================================
    // Message-thread state read by the editor.
    const int hostType;
    juce::Array<juce::Colour> padPalette;               // the 12 swatches of every colour selector
    juce::String alertText;
    bool alertAutoHide = true;
    int alertKind = 0;
    const juce::String defaultSampleKitDir;             // documents/Rimbalto
    const juce::String defaultRenderDir;                // documents/Rimbalto/Renders

    static constexpr int defaultPadColourIndex = 8;     // 3D8EFF
    static constexpr int timer0IntervalMs = 250;
    static constexpr int timer1IntervalMs = 50;

private:
    enum TimerIds { autoUpdateTimer = 2 };
    class UpdateCheckThread;
    struct UpdateResult;

    void timerCallback (int timerId) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    // Favourites: the file's tree (both lists present), invalid when it is missing or unreadable;
    // and one change of this instance's tree applied to the file's.
    static juce::ValueTree readFavourites (const juce::File& file);
    bool saveFavouriteChange (const std::function<void (juce::ValueTree& onDisk)>& applyChange);

    void publishTempoAndKitState();
    bool watchAudioBlocks();   // true when it published anything
    void finishUpdateCheck (const UpdateResult& result);
    void stopUpdateCheck();

    juce::ValueTree prefTree { StateIds::PrefTree };
    juce::ValueTree favouritesTree { StateIds::BrowserFavorites };
    juce::ValueTree appState { StateIds::AppState };

    juce::ApplicationProperties appProperties;
    juce::PropertiesFile* userSettings = nullptr;       // owned by appProperties

    bool resizeRequested = false;
    TickTimer publishPoll, audioWatchPoll { TickTimer::Pace::idling };
    int visiblePadsBegin = 0, visiblePadsEnd = 0;
    std::atomic<bool> repaintPadsRequested { false };
    juce::File loadedKitFile;
    juce::String workingDirectory;

    void finishFileChooser (int generation, const FileChooserRequest& request, juce::Array<juce::File> chosen,
                            const FileChooserCallback& callback);

    std::unique_ptr<juce::FileChooser> fileChooser;
    FileChooserAnswerer chooserAnswerer;
    int chooserGeneration = 0;                          // which request a late answer belongs to
    bool chooserOpen = false;

    std::unique_ptr<UpdateCheckThread> updateThread;
    bool updateCheckShowsResult = false;                // a manual request joined the running check

    JUCE_DECLARE_WEAK_REFERENCEABLE (Settings)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Settings)
};
