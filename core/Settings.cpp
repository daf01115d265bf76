/*
 * Holds the program's settings in three value trees: the user's preferences, the browser's
 * favourites and the state of the running session. Preferences pass through one table, which gives
 * type, default and limits, into prefTree; changes there come back through the tree listener and
 * are saved after a delay. Favourites are merged into their own file one change at a time, because
 * several instances share it. Flags raised elsewhere are atomics that two polling timers turn into
 * messages of appState. The constructor must load preferences and favourites before it builds the
 * session state, and it attaches the listeners after that. File choosers and the update check
 * answer later, so both go through weak references.
 */
#include "core/Settings.h"
#include "core/StoredPath.h"
#include "files/KitImportReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <limits>

#ifndef RIMBALTO_UPDATE_SERVER
 #define RIMBALTO_UPDATE_SERVER ""
#endif

#ifndef RIMBALTO_PRODUCT_PAGE
 #define RIMBALTO_PRODUCT_PAGE ""
#endif

//==============================================================================
juce::File getMakerDataFolder()
{
   #if JUCE_LINUX || JUCE_BSD
    // This folder and the options in loadPreferences must name the same place. On Linux the
    // options take their folder name from this path, made relative to the home folder.
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
               .getChildFile (".config").getChildFile ("Tavimora").getChildFile (StateIds::productFolderName);
   #elif JUCE_MAC
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
               .getChildFile ("Library/Application Support/Tavimora").getChildFile (StateIds::productFolderName);
   #else
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
               .getChildFile ("Tavimora").getChildFile (StateIds::productFolderName);
   #endif
}

juce::File getMakerDataFile (const juce::String& name)
{
    // Nothing is created here: a caller that writes must make the parent folder first, as
    // saveFavourites does.
    return getMakerDataFolder().getChildFile (name);
}

bool getBoolProperty (const juce::ValueTree& tree, const juce::Identifier& key)
{
    // A key that is absent reads as false, whatever default the preference table gives it, so
    // prefTree should be loaded before this is asked.
    return static_cast<bool> (tree.getProperty (key, false));
}

//==============================================================================
namespace
{
    // A binaryInt is stored as a number, 0 or 1, and not as a bool, so that code can compare it as
    // an int, as initialiseAppState does with DefaultPadsView.
    enum class PrefType { boolean, binaryInt, integer, real, text };

    struct Preference
    {
        // Held by reference, so the identifier must outlive the table. The rows below use the
        // identifiers of StateIds; a temporary passed to flag() or text() would dangle.
        const juce::Identifier& key;
        PrefType type;
        juce::var defaultValue;          // folders and the pad colour are filled in at run time
        // Limits are kept as doubles for both number types; loadPreferences casts them back to int
        // for an integer row.
        double minimum = 0.0, maximum = 0.0;
        // While this is false the two limits are ignored and a number is taken as read, as with
        // UpdateCheckDate.
        bool ranged = false;
    };

    Preference flag (const juce::Identifier& key, bool def)          { return { key, PrefType::boolean, def }; }
    Preference binary (const juce::Identifier& key, int def)         { return { key, PrefType::binaryInt, def }; }
    Preference text (const juce::Identifier& key, juce::String def)  { return { key, PrefType::text, def }; }
    Preference whole (const juce::Identifier& key, int def)          { return { key, PrefType::integer, def }; }
    // This overload sets the ranged flag, so a value from the file is pulled to the nearest limit:
    // ShowOnPad with 9 in the file loads as 4.
    Preference whole (const juce::Identifier& key, int def, int lo, int hi)
    {
        return { key, PrefType::integer, def, (double) lo, (double) hi, true };
    }
    Preference real (const juce::Identifier& key, double def, double lo, double hi)
    {
        return { key, PrefType::real, def, lo, hi, true };
    }

    // The 60 preferences in reading order. The two smoothing bounds are single-precision
    // numbers widened to double, as the smoothing code compares them.
    const std::vector<Preference>& preferenceTable()
    {
        using namespace StateIds;
        // Built on the first call and kept for the life of the process. Each row sets how the
        // value is read from the file and what replaces a missing one. The limit of
        // SlicerFillPadsWay follows the list of names: with four names the highest index would be
        // 3.
        static const std::vector<Preference> table {
            flag (ShowTips, true),
            binary (DragAndDropDefault, 0),
            flag (SelectPadWithArrowKeys, true),
            flag (PreviewLayerOnClick, true),
            binary (DefaultPadsView, 0),
            flag (Alternate32PadLayout, false),
            whole (ShowOnPad, 3, 0, 4),
            flag (ShowOutputOnPad, false),
            whole (OctaveForMiddleC, 2, 0, 4),
            flag (HideCursorOnKnobs, false),
            flag (ApplyPadColorToControls, false),
            text (DefaultPadColor, {}),
            whole (PlayheadVisibility, 2, 0, 2),
            binary (SaveKitButtonAction, 0),
            flag (ClearPadResetOutput, false),
            real (LayerStartSmoothing, 0.0, 0.0, (double) 0.0005f),
            real (LayerEndSmoothing, 0.0, 0.0, (double) 0.01f),
            whole (DefaultLayerMode, 4, 0, 4),
            flag (OutputMidi, false),
            whole (SeqDefaultNoteVelocity, 127, 1, 127),
            flag (MidiNoteSelectPadOnHostPlay, false),
            flag (ShowPatternNamesInHost, true),
            real (VelocityCurve, 0.0, -1.0, 1.0),
            whole (SeqRowEditorRandom, 1, 1, 5),
            text (DefaultSampleKitDir, {}),
            text (DragDropRenderDir, {}),
            flag (SfzGroupAsLayers, false),
            flag (UpdateAutoCheck, false),
            whole (UpdateCheckDate, 0),
            text (ExternalEditor, {}),
            flag (SlicerThruMode, false),
            flag (SlicerAutoplay, true),
            // The slicer's gain and fades: the ranges of their controls, so that a stray value
            // in the file cannot turn the audition into a blast.
            real (SlicerVolume, 1.0, 0.0, 1.0),
            whole (SlicerOutput, 0, 0, 15),
            whole (SlicerFillPadsWay, 0, 0, slicerFillPadsNames.size() - 1),
            real (SlicerAttack, 0.0, 0.0, 0.003),
            real (SlicerDecay, 0.0, 0.0, 0.045),
            flag (guiMixerViewBuses, false),
            flag (guiMixerSyncPadsView, false),
            whole (guiSeqActiveAction, 0, 0, 5),
            whole (guiSeqRandomMode, 0, 0, 17),
            flag (BrowserAutoplay, true),
            real (BrowserAutoplayVolume, 0.7, 0.0, 1.0),
            whole (BrowserOutput, 0, 0, 15),
            flag (BrowserAutoload, false),
            flag (BrowserInfo, false),
            flag (BrowserHideFolders, false),
            binary (BrowserDefaultTab, 0),
            flag (KitLoadSeqState, true),
            flag (KitLoadTriggerMap, false),
            flag (KitLoadCCMap, false),
            whole (DefaultHeight, 750, 375, 1500),
            flag (MidiNoteSelectPad, true),
            flag (PlayPadOnClick, true),
            text (DefaultTriggerMap, "Chromatic"),
            text (DefaultMidiCcMap, "Empty"),
            text (DefaultSkin, "Dark"),
            flag (KitSaveAsSamples, false),
            flag (KitSaveAsCoverArt, false),
            flag (ExpOpenGL, false),
        };
        // Checked in debug builds only. A new preference needs a row here, an entry in saveOrder()
        // and a new value of numPreferences.
        jassert ((int) table.size() == Settings::numPreferences);
        return table;
    }

    // The order in which the preferences are copied into the file.
    const std::vector<juce::Identifier>& saveOrder()
    {
        using namespace StateIds;
        // savePreferences() walks this list and not the table, so a key missing here would load
        // but not be written. The count below catches a forgotten key, but not one listed twice in
        // place of another.
        static const std::vector<juce::Identifier> order {
            ShowTips, DragAndDropDefault, PlayPadOnClick, PreviewLayerOnClick, SelectPadWithArrowKeys,
            DefaultPadsView, Alternate32PadLayout, ShowOnPad, ShowOutputOnPad, OctaveForMiddleC,
            HideCursorOnKnobs, ApplyPadColorToControls, DefaultPadColor, PlayheadVisibility,
            SaveKitButtonAction, ClearPadResetOutput, LayerStartSmoothing, LayerEndSmoothing,
            DefaultLayerMode, OutputMidi, SeqDefaultNoteVelocity, MidiNoteSelectPadOnHostPlay,
            ShowPatternNamesInHost, VelocityCurve, SeqRowEditorRandom, DefaultSampleKitDir,
            DragDropRenderDir, SfzGroupAsLayers, UpdateAutoCheck, UpdateCheckDate, ExternalEditor,
            DefaultHeight, MidiNoteSelectPad, DefaultTriggerMap, DefaultMidiCcMap, DefaultSkin,
            SlicerThruMode, SlicerAutoplay, SlicerVolume, SlicerOutput, SlicerFillPadsWay,
            SlicerAttack, SlicerDecay, guiMixerViewBuses, guiMixerSyncPadsView, guiSeqActiveAction,
            guiSeqRandomMode, BrowserAutoplayVolume, BrowserAutoplay, BrowserOutput, BrowserAutoload,
            BrowserInfo, BrowserHideFolders, BrowserDefaultTab, KitLoadSeqState, KitLoadTriggerMap,
            KitLoadCCMap, KitSaveAsSamples, KitSaveAsCoverArt, ExpOpenGL,
        };
        jassert ((int) order.size() == Settings::numPreferences);
        return order;
    }

    juce::String documentsFolderChild()
    {
        // This text is the default sample folder and also the stem of the render folder, to which
        // the constructor appends "/Renders".
        return StoredPath::of (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                       .getChildFile ("Rimbalto"));
    }

    // A colour text is six (opaque RRGGBB) or eight (AARRGGBB) hexadecimal digits.
    bool isColourText (const juce::String& s)
    {
        // The length has to be tested as well, because containsOnly() is also true for an empty
        // text. "F15252" passes; "#F15252" fails with its seven characters.
        return (s.length() == 6 || s.length() == 8) && s.containsOnly ("0123456789abcdefABCDEF");
    }

    // The update server that tests may swap for a local one.
    juce::SpinLock updateServerLock;
    // Read and written under updateServerLock, as is the flag below, so a reader gets a text and a
    // flag that belong together.
    juce::String updateServerOverride;
    // A flag of its own lets getUpdateServer() tell an override in force from the built-in server.
    bool updateServerOverridden = false;
}

//==============================================================================
struct Settings::UpdateResult
{
    bool downloaded = false;        // a version list arrived, parsed and named this product
    // May hold text that failed the version test, as readVersion() fills it before testing it.
    // Read it only when downloaded is true.
    juce::String remoteVersion;
    // Carried through the thread to finishUpdateCheck(), which keeps quiet about a failure or an
    // up-to-date version when the check was automatic.
    bool automatic = true;
};

// Downloads the version list off the message thread with a time-out and a size cap, takes
// only the product's version number from it, and hands the result to the message thread.
class Settings::UpdateCheckThread final : public juce::Thread
{
public:
    UpdateCheckThread (juce::URL urlToRead, bool isAutomatic, juce::WeakReference<Settings> ownerRef)
        : juce::Thread ("UpdateCheck"), url (std::move (urlToRead)), automatic (isAutomatic),
          owner (std::move (ownerRef))
    {
    }

    // [message] Called before the owner waits for the thread: breaks off a download in progress.
    void cancel()
    {
        // The flag goes up before the lock is taken. If download() has not yet published its
        // stream, it finds the flag under the same lock and gives up; if it has, the pointer is
        // set and the stream is cancelled here. Either way the request does not slip through.
        signalThreadShouldExit();
        const juce::ScopedLock sl (streamLock);

        if (activeStream != nullptr)
            activeStream->cancel();
    }

    void run() override
    {
        // All that run() learns travels in this copy; the thread itself does not touch the
        // Settings object.
        UpdateResult result;
        result.automatic = automatic;

        juce::MemoryBlock reply;

        // downloaded stays false both when the transfer fails and when its content is no usable
        // version list, so the two cases get the same answer.
        if (download (reply))
            result.downloaded = readVersion (reply, result.remoteVersion);

        // A cancelled check posts nothing, since its owner is waiting in stopUpdateCheck() to drop
        // it.
        if (threadShouldExit())
            return;

        // The weak reference is resolved on the message thread when the message arrives. If the
        // Settings object has been destroyed by then, it gives null and the result is dropped.
        juce::MessageManager::callAsync ([weakOwner = owner, result]
        {
            if (auto* settings = weakOwner.get())
                settings->finishUpdateCheck (result);
        });
    }

private:
    bool download (juce::MemoryBlock& reply)
    {
        // JUCE opens libcurl on the first request and cannot go on without it: a machine that
        // lacks the library gets a failed check, not a crash.
        if (! networkLibraryPresent())
            return false;

        // The second argument asks for a GET request and not a POST.
        juce::WebInputStream stream (url, false);
        // With no redirects followed, a 301 or 302 reply fails the status test in readWhole(). The
        // address checked in getVersionListUrl() is therefore the one that answers.
        stream.withConnectionTimeout (updateTimeoutMs).withNumRedirectsToFollow (0);

        {
            // The lock covers just the hand-over of the pointer. Held during the read, it would
            // make cancel() wait for the very download it has to break off.
            const juce::ScopedLock sl (streamLock);

            if (threadShouldExit())
                return false;

            activeStream = &stream;
        }

        const auto ok = readWhole (stream, reply);

        // The stream is a local object, so the pointer must be cleared under the lock before the
        // function returns. A cancel() that is using it holds the lock, and the stream outlives
        // that call.
        const juce::ScopedLock sl (streamLock);
        activeStream = nullptr;
        return ok;
    }

    // The names JUCE tries, in its order. The library found stays open for the process, as
    // JUCE's own handle to it does.
    static bool networkLibraryPresent()
    {
        static juce::DynamicLibrary library;
        // The search runs once per process and its answer is kept, so a library installed later is
        // found after a restart. Initialising a local static is thread-safe, so two instances may
        // arrive here together.
        static const bool present = []
        {
            for (auto* name : { "libcurl.so", "libcurl.so.4", "libcurl.so.3" })
                if (library.open (name))
                    return true;

            return false;
        }();
        return present;
    }

    bool readWhole (juce::WebInputStream& stream, juce::MemoryBlock& reply)
    {
        // Taken before connecting, so the time spent on the connection counts towards the same
        // total. A server that sends a few bytes at a time cannot stretch the download beyond it
        // for long.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) updateDeadlineMs;

        // Any status but 200 counts as a failure, so the body of an error page is not read.
        if (! stream.connect (nullptr) || stream.getStatusCode() != 200)
            return false;

        char chunk[4096];

        while (! threadShouldExit())
        {
            // Tested between reads: one that is already waiting is not cut short by the deadline,
            // but by the stream's own time-out or by cancel().
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;

            const auto numRead = stream.read (chunk, (int) sizeof (chunk));

            // Zero is the end of the data and a negative number an error. A reply that ends
            // without a single byte is also a failure.
            if (numRead <= 0)
                return ! stream.isError() && reply.getSize() > 0;

            // Tested before the chunk is added, so the reply does not grow past the cap. A reply
            // of exactly maxVersionListBytes is still accepted.
            if (reply.getSize() + (size_t) numRead > (size_t) maxVersionListBytes)
                return false;

            reply.append (chunk, (size_t) numRead);
        }

        // Reached when the thread was told to exit; a partial reply is thrown away.
        return false;
    }

    // Only the product's version number is taken from the reply, and only when it is a plain
    // dotted number.
    static bool readVersion (const juce::MemoryBlock& reply, juce::String& version)
    {
        // A reply that the guarded parse refuses comes back as a null document and counts as a
        // failed check.
        const auto document = KitImportReader::parseXmlText (reply.toString());

        if (document == nullptr)
            return false;

        // The product's element must be a direct child of the root; one nested deeper is not
        // found.
        const auto* product = document->getChildByName (StateIds::Rimbalto2.toString());

        if (product == nullptr)
            return false;

        // An element without the attribute reads as "0". That is a plain version and not newer
        // than any installed one, so the check succeeds and announces no update.
        version = product->getStringAttribute ("ver", "0").trim();
        return isPlainVersion (version);
    }

    // This and the two fields below are set before the thread starts and do not change afterwards,
    // so run() reads them without a lock.
    const juce::URL url;
    const bool automatic;
    const juce::WeakReference<Settings> owner;
    // Guards activeStream, which download() sets and clears on the thread and cancel() reads from
    // outside.
    juce::CriticalSection streamLock;
    // Not owned: it points at the local stream of download() while a transfer runs and is null
    // otherwise.
    juce::WebInputStream* activeStream = nullptr;
};

//==============================================================================
Settings::Settings()
    : hostType ((int) juce::PluginHostType().type),
      defaultSampleKitDir (documentsFolderChild()),
      defaultRenderDir (defaultSampleKitDir + "/Renders")
{
    // The palette must be filled before loadPreferences(), which takes the default pad colour from
    // it. The numbers carry no alpha, so 0xff000000 is added: 0xF15252 becomes the opaque
    // 0xFFF15252.
    for (auto rgb : { 0xF15252, 0xF57138, 0xF99C10, 0xECD613, 0x7FE61A, 0x16C232,
                      0x00E9C2, 0x0DB9F2, 0x3D8EFF, 0x7C5EFF, 0xBB54FF, 0xEA47EA })
        padPalette.add (juce::Colour ((juce::uint32) (0xff000000u | (juce::uint32) rgb)));

    // The order matters. The folders come from the loaded preferences, and initialiseAppState()
    // reads both the preferences and the first favourite of each list to find the browser's start
    // folders.
    loadPreferences();
    initialiseDefaultFolders();
    loadFavourites();
    initialiseAppState();

    // No listener is attached yet, so loading has not passed these two values on. They are copied
    // here once; later changes arrive through valueTreePropertyChanged().
    outputMidi.store (getBoolProperty (prefTree, StateIds::OutputMidi));
    velocityTable.initialise ((float) static_cast<double> (prefTree.getProperty (StateIds::VelocityCurve, 0.0)));

    // Values that were missing, unreadable or out of range go back to the file (after the
    // usual save delay, or when the settings close).
    savePreferences (true);

    // Attached after loading, so that filling the trees does not set off a save for every value.
    prefTree.addListener (this);
    favouritesTree.addListener (this);

    publishPoll.onTick = [this] { publishTempoAndKitState(); };
    audioWatchPoll.onTick = [this] { if (watchAudioBlocks()) audioWatchPoll.foundWork(); };
    publishPoll.startTimer (timer0IntervalMs);
    audioWatchPoll.startTimer (timer1IntervalMs);

    // The order of the two tests matters: isAutoUpdateCheckDue() also records today as checked.
    // Asked first, it would use up the day even where no check can be made.
    if (isUpdateCheckAvailable() && isAutoUpdateCheckDue())
        startTimer (autoUpdateTimer, autoUpdateCheckDelayMs);
}

Settings::~Settings()
{
    // The timers stop first, so no callback meets a half-destroyed object. stopUpdateCheck() then
    // waits until the download thread has ended.
    publishPoll.stopTimer();
    audioWatchPoll.stopTimer();
    stopTimer (autoUpdateTimer);
    stopUpdateCheck();

    prefTree.removeListener (this);
    favouritesTree.removeListener (this);

    // A change may still be waiting for its delayed save, so it is written now, while userSettings
    // is valid.
    if (userSettings != nullptr && userSettings->needsToBeSaved())
        savePreferences (false);

    fileChooser.reset();
    // This deletes the properties file that userSettings points to, so it comes after the last
    // save.
    appProperties.closeFiles();
}

//==============================================================================
// Preferences
juce::File Settings::getPreferencesFile() const
{
    // An empty File means that the settings file could not be opened, so there is no path to show.
    return userSettings != nullptr ? userSettings->getFile() : juce::File();
}

// Leaves a file alone when it parses and holds no processing instruction after its declaration. In
// the other cases, an unreadable text among them, it is exchanged for an empty document. This must
// run before the framework opens the file.
void Settings::makePreferencesFileReadable (const juce::File& file)
{
    // A missing file needs no repair: the framework starts with no values and the defaults apply.
    if (! file.exists())
        return;

    // The framework's reader sees the file as it is, so a processing instruction after the
    // declaration (which the guarded parse would strip) makes the file unreadable too.
    const auto text = KitImportReader::readDocumentText (file);
    if (text.has_value() && KitImportReader::parseXmlText (*text) != nullptr)
    {
        // The declaration at the top is cut off first, since it begins with the same two
        // characters as the instructions looked for.
        auto body = text->trimStart();
        if (body.startsWith ("<?xml"))
            body = body.fromFirstOccurrenceOf ("?>", false, false);
        // A plain text search, so "<?" inside a comment also counts and leads to a new, empty
        // file.
        if (! body.contains ("<?"))
            return;
    }

    // The new content is written beside the old file and then put in its place, so a failed write
    // leaves the old file as it was.
    juce::TemporaryFile replacement (file);
    if (replacement.getFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES/>\n"))
    {
        // exists() is also true for a folder of this name, which must not be overwritten.
        if (! file.isDirectory())
            replacement.overwriteTargetFileWithTemporary();
    }
}

// Works in two ways. Without a source it opens the user's file and keeps it in userSettings; with
// one, as in resetAllSettings(), it reads from that and leaves userSettings alone. In both cases
// every value is checked against its table row before it enters prefTree.
void Settings::loadPreferences (juce::PropertiesFile* source)
{
    if (source == nullptr)
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "rb2";
        options.filenameSuffix = ".settings";
       #if JUCE_LINUX || JUCE_BSD
        // The framework puts this under "~"; keep every user file in one folder instead.
        options.folderName = getMakerDataFolder().getRelativePathFrom (juce::File::getSpecialLocation (juce::File::userHomeDirectory));
       #else
        options.folderName = "Tavimora/" + StateIds::productFolderName;
       #endif
        // Used on macOS, where the file then lands in the same folder as getMakerDataFolder()
        // gives.
        options.osxLibrarySubFolder = "Application Support";
        options.commonToAllUsers = false;
        options.ignoreCaseOfKeyNames = false;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        // Each changed value restarts this delay in the framework, so a quick run of changes ends
        // in one write.
        options.millisecondsBeforeSaving = preferencesSaveDelayMs;

        // The framework's own reader trusts the file's XML (it hangs or overruns on some damaged
        // files): a file the guarded parse refuses is replaced by an empty one first, so it
        // reads as defaults and is rewritten.
        makePreferencesFileReadable (options.getDefaultFile());

        appProperties.setStorageParameters (options);
        // Owned by appProperties; the pointer holds until closeFiles() in the destructor.
        userSettings = appProperties.getUserSettings();
        source = userSettings;

        // Without a file prefTree gets no values from here, and readers fall back on the defaults
        // they pass to getProperty().
        if (source == nullptr)
            return;
    }

    for (const auto& pref : preferenceTable())
    {
        const auto name = pref.key.toString();
        juce::var value;

        switch (pref.type)
        {
            case PrefType::boolean:
                value = source->getBoolValue (name, (bool) pref.defaultValue);
                break;

            case PrefType::binaryInt:
                // Any positive number becomes 1 and the rest 0: 7 loads as 1 and -2 as 0.
                value = source->getIntValue (name, (int) pref.defaultValue) > 0 ? 1 : 0;
                break;

            case PrefType::integer:
            {
                // Text that is no number reads as 0 and not as the default. For
                // SeqDefaultNoteVelocity "abc" gives 0, which the limits lift to 1, while a
                // missing entry gives 127.
                auto v = source->getIntValue (name, (int) pref.defaultValue);

                if (pref.ranged)
                    v = juce::jlimit ((int) pref.minimum, (int) pref.maximum, v);

                value = v;
                break;
            }

            case PrefType::real:
            {
                auto v = source->getDoubleValue (name, (double) pref.defaultValue);

                // This has to come before the limits. NaN compares false with both ends and would
                // pass through them, and an infinite value would end up at a limit instead of the
                // default.
                if (! std::isfinite (v))
                    v = (double) pref.defaultValue;

                if (pref.ranged)
                    v = juce::jlimit (pref.minimum, pref.maximum, v);

                value = v;
                break;
            }

            case PrefType::text:
            {
                // The table cannot hold these three defaults, since they depend on the palette and
                // on folders found at run time. The other texts use the default of their row.
                auto def = pref.defaultValue.toString();

                if (pref.key == StateIds::DefaultPadColor)
                    def = padPalette[defaultPadColourIndex].toString();
                else if (pref.key == StateIds::DefaultSampleKitDir)
                    def = defaultSampleKitDir;
                else if (pref.key == StateIds::DragDropRenderDir)
                    def = defaultRenderDir;

                // The other texts, such as ExternalEditor and DefaultSkin, are taken as they
                // stand; what they name is not looked up here.
                auto v = source->getValue (name, def);

                // A folder must be a full path and a colour must be a colour; anything else
                // from the file gives the default.
                if (pref.key == StateIds::DefaultPadColor && ! isColourText (v))
                    v = def;
                else if ((pref.key == StateIds::DefaultSampleKitDir || pref.key == StateIds::DragDropRenderDir)
                         && ! juce::File::isAbsolutePath (v))
                    v = def;

                value = v;
                break;
            }
        }

        // During a reset the listener is attached, so each value that really changes is also
        // passed on to the velocity table, the MIDI flag and the repaint messages.
        prefTree.setProperty (pref.key, value, nullptr);
    }
}

// With deferWrite the result true means that the values were handed over, not that they are on
// disk. Without it the result tells whether the file was written.
bool Settings::savePreferences (bool deferWrite)
{
    if (userSettings == nullptr)
        return false;

    // The framework marks the file as changed only for a value that differs from the one it holds,
    // so copying all of them each time does not force a write.
    for (const auto& key : saveOrder())
        userSettings->setValue (key.toString(), prefTree.getProperty (key));

    if (deferWrite)
        return true;

    return userSettings->save();
}

void Settings::initialiseDefaultFolders()
{
    // The folder named in the preferences is the one created; the default stands in when the key
    // has no value.
    for (auto [key, def] : { std::pair<juce::Identifier, juce::String> { StateIds::DefaultSampleKitDir, defaultSampleKitDir },
                             std::pair<juce::Identifier, juce::String> { StateIds::DragDropRenderDir, defaultRenderDir } })
    {
        const auto path = prefTree.getProperty (key, def).toString();

        // juce::File expects a full path, so anything else is skipped.
        if (juce::File::isAbsolutePath (path))
            juce::File (path).createDirectory();   // a failure is not worth an alert here
    }
}

void Settings::resetAllSettings()
{
    // A properties file with no file behind it: every key reads as its default.
    juce::PropertiesFile::Options options;
    // With no delayed save and doNotSave set, this object cannot write anything when it is
    // destroyed at the end of the function.
    options.millisecondsBeforeSaving = -1;
    options.doNotSave = true;
    auto empty = std::make_unique<juce::PropertiesFile> (juce::File(), options);

    // The user's own file stays open in userSettings throughout, so the save below writes the
    // defaults into it. Favourites and the session state are not reset.
    loadPreferences (empty.get());
    prefTree.setProperty (StateIds::DefaultPadColor, padPalette[defaultPadColourIndex].toString(), nullptr);
    savePreferences (false);
}

//==============================================================================
// Favourites
juce::ValueTree Settings::readFavourites (const juce::File& file)
{
    // An invalid tree stands for "nothing usable"; callers test isValid() to tell that from a file
    // with empty lists.
    if (! file.existsAsFile())
        return {};

    // The guarded parse: refuses text that is no valid UTF-8, entity declarations, absurd
    // nesting and processing instructions that would keep JUCE's parser going round.
    auto xml = KitImportReader::parseXmlDocument (file);

    if (xml == nullptr || ! xml->hasTagName (StateIds::BrowserFavorites.toString()))
        return {};

    auto loaded = juce::ValueTree::fromXml (*xml);

    for (const auto& listType : { StateIds::BrowserFavKits, StateIds::BrowserFavSamples })
    {
        auto list = loaded.getChildWithName (listType);

        if (! list.isValid())
        {
            // Both lists exist in every tree that is returned, so later code can look them up by
            // type.
            list = juce::ValueTree (listType);
            loaded.appendChild (list, nullptr);
        }

        // Each list holds only "Fav" entries that name a folder.
        for (int i = list.getNumChildren(); --i >= 0;)
        {
            // Counting down keeps the index right: removing entry 3 moves entries 4 and up, which
            // have already been looked at.
            const auto entry = list.getChild (i);

            if (! entry.hasType (StateIds::Fav) || entry[StateIds::Folder].toString().isEmpty())
                list.removeChild (i, nullptr);
        }
    }

    return loaded;
}

void Settings::loadFavourites()
{
    const auto file = getFavouritesFile();

    // On a first start an empty file is made. It holds no document, so the read below gives an
    // invalid tree and favouritesTree stays as it is.
    if (! file.existsAsFile())
    {
        file.getParentDirectory().createDirectory();
        file.create();
    }

    if (auto loaded = readFavourites (file); loaded.isValid())
        favouritesTree = loaded;

    // Needed when nothing could be read; a tree from readFavourites() already has both lists.
    for (const auto& listType : { StateIds::BrowserFavKits, StateIds::BrowserFavSamples })
        if (! favouritesTree.getChildWithName (listType).isValid())
            favouritesTree.appendChild (juce::ValueTree (listType), nullptr);
}

// Writes this instance's whole list over the file, including what another instance has added
// since. For a single change use saveFavouriteChange(), which keeps such entries.
bool Settings::saveFavourites()
{
    const auto file = getFavouritesFile();

    if (! file.getParentDirectory().createDirectory())
        return false;

    const auto xml = favouritesTree.createXml();

    // Written through a temporary file: a failed write leaves the previous list intact.
    return xml != nullptr && xml->writeTo (file);
}

// Reads the file again, applies one change to that copy and writes it back, so what other
// instances have stored stays. The tree in memory is not updated from the file.
bool Settings::saveFavouriteChange (const std::function<void (juce::ValueTree&)>& applyChange)
{
    const auto file = getFavouritesFile();

    if (! file.getParentDirectory().createDirectory())
        return false;

    // Instances in other processes do the same read, change and write: one at a time. (The
    // lock's file lies in the system's temporary folder: named after this user's file.)
    juce::InterProcessLock lock ("Rimbalto2-favourites-" + juce::String::toHexString (file.getFullPathName().hashCode64()));
    // Waits two seconds at most. If the lock is still held elsewhere the change is written all the
    // same, and the result is kept so that exit() is called only for a lock we hold.
    const bool locked = lock.enter (2000);

    // A file nobody wrote yet (or one nobody can read) holds nothing to keep but this tree.
    auto onDisk = readFavourites (file);
    // The listeners call this after the tree has changed, so our copy already contains the change
    // and applyChange is not run on it.
    const bool empty = ! onDisk.isValid();

    if (empty)
        onDisk = favouritesTree.createCopy();
    else
        applyChange (onDisk);

    const auto xml = onDisk.createXml();
    const bool written = xml != nullptr && xml->writeTo (file);   // through a temporary file

    // Released after the write has finished, so the next process reads the complete file.
    if (locked)
        lock.exit();

    return written;
}

namespace
{
    // The list of the file's tree that matches a list of ours, and its entry for a folder.
    juce::ValueTree matchingList (juce::ValueTree& onDisk, const juce::ValueTree& ourList)
    {
        // A ValueTree is a handle on shared data: what a caller does to the returned list changes
        // onDisk itself.
        auto list = onDisk.getChildWithName (ourList.getType());

        if (! list.isValid())
        {
            list = juce::ValueTree (ourList.getType());
            onDisk.appendChild (list, nullptr);
        }

        return list;
    }

    juce::ValueTree entryFor (const juce::ValueTree& list, const juce::var& folder)
    {
        // The folder is what identifies an entry; name and colour may differ between instances.
        // The first match is returned, as a handle that can be edited in place.
        for (auto entry : list)
            if (entry.hasType (StateIds::Fav) && entry[StateIds::Folder] == folder)
                return entry;

        return {};
    }
}

//==============================================================================
// Run-time tree
void Settings::initialiseAppState()
{
    using namespace StateIds;

    auto set = [this] (const juce::Identifier& key, const juce::var& value)
    {
        // No undo manager is passed: session state is not part of any undo history.
        appState.setProperty (key, value, nullptr);
    };

    set (guiSizeHeight, (int) prefTree.getProperty (DefaultHeight, 750));
    set (guiActivePage, 0);
    // The preference has two values and the layout more: 1 opens layout 4, the other value layout
    // 0.
    set (guiActivePadsLayout, (int) prefTree.getProperty (DefaultPadsView, 0) == 1 ? 4 : 0);
    set (guiActivePad, 0);
    set (guiActivePattern, 0);
    set (guiActiveBus, 0);
    set (guiActiveBottomTab, 0);
    set (guiActivePreferencesTab, 0);
    set (guiVisibleFX, 0);
    set (guiVisibleVH, 0);
    set (guiVisibleEnvAF, 0);
    set (guiSeqEditorSlidersMode, 0);
    // Patterns and rows count from 0, so -1 stands for no source chosen.
    set (guiSeqSourcePattern, -1);
    set (guiSeqSourcePatternForRow, -1);
    set (guiSeqSourceRow, -1);
    set (guiSeqMirrorEditMode, 0);
    set (guiRepaintSeqGridRow, -1);
    set (guiSeqRowUnderMousePointer, -1);
    set (SeqIsRecStandby, false);
    set (SeqLastEditVelocity, (int) prefTree.getProperty (SeqDefaultNoteVelocity, 127));
    set (guiSeqNoteEditSource, 0);
    set (guiBrowserActive, false);
    set (guiFileToSelectInBrowser, juce::String());
    // Tab 0 is the kits list and tab 1 the samples list. Each starts at its first favourite if
    // that folder exists, so the favourites must be loaded by now.
    set (guiBrowserKitsCurrentFolder, getBrowserStartFolder (0));
    set (guiBrowserKitsCurrentSelected, juce::String());
    set (guiBrowserSamplesCurrentFolder, getBrowserStartFolder (1));
    set (guiBrowserSamplesCurrentSelected, juce::String());
    set (guiAboutPageToggle, false);
    set (guiSaveAsDialogToggle, false);
    set (guiLoadkitDialogToggle, false);
    set (guiAlertPopupText, juce::String());
    set (stateBackgroundProcessing, false);
    set (stateSearchingSamples, false);
    set (stateRendering, false);
    set (stateLearningMidiNote, false);
    set (stateKitLoading, false);
    set (stateKitSaving, false);
    set (stateFileWritten, juce::String());
    // The same sign that setLoadedKitFile() uses for an empty File.
    set (loadedDrumKitName, "*");
    set (stateHostBpm, 0.0);

    // Some of these, such as guiRepaintPads, are announced with sendPropertyChangeMessage(), which
    // leaves the value alone. Listeners should react to the message and not wait for the value to
    // turn true.
    for (const auto& signal : { guiRepaintPads, guiRepaintSelectedPads, guiRepaintLayerView, guiRepaintSlicerWaveform,
                                guiUpdateLayersMuteSoloIndicators, layerMuteSoloChanged, guiPadColorChanged,
                                guiPadPlayModeChanged })
        set (signal, false);

    set (stateKitChanged, false);
    set (stateHiddenParamChanged, false);

    for (const auto& signal : { ResetRoundRobins, StopAllSounds, guiReconnectToPadControllers, pluginBypassed })
        set (signal, false);

    set (guiSeqRowActiveStepsChanged, -1);
    set (layerButtonClicked, -1);

    for (const auto& key : { layerButtonDelete, layerButtonSelectAll, layerButtonMultiSelectToggle,
                             isSwap, isDragAlreadyStarted, dragingFromInternalBrowser })
        set (key, false);
}

void Settings::setLoadedKitFile (const juce::File& file)
{
    // Set before the name, so a listener of loadedDrumKitName already finds the new file.
    // "Jazz.xml" shows as "Jazz".
    loadedKitFile = file;
    appState.setProperty (StateIds::loadedDrumKitName,
                          file == juce::File() ? juce::String ("*") : file.getFileNameWithoutExtension(),
                          nullptr);
}

juce::File Settings::getDefaultSampleKitDirectory() const
{
    // A preference can be changed during the session without the checks of loadPreferences(), so
    // the path is tested again. Whether the folder exists is not tested.
    const auto path = prefTree.getProperty (StateIds::DefaultSampleKitDir, defaultSampleKitDir).toString();
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File (defaultSampleKitDir);
}

juce::File Settings::getRenderDirectory() const
{
    const auto path = prefTree.getProperty (StateIds::DragDropRenderDir, defaultRenderDir).toString();
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File (defaultRenderDir);
}

juce::File Settings::getLastUsedDirectory (bool forSave) const
{
    auto existingFolder = [this] (const juce::Identifier& key) -> juce::File
    {
        // A key that has not been set reads as an empty text, which is no full path, so it counts
        // as no folder.
        const auto path = appState.getProperty (key).toString();

        if (juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
            return juce::File (path);

        return {};
    };

    // Saving tries its own last folder first, then the one used for loading, then the default.
    // Loading skips the first step. A folder that no longer exists is passed over.
    if (forSave)
        if (auto dir = existingFolder (StateIds::LastUsedDirSave); dir != juce::File())
            return dir;

    if (auto dir = existingFolder (StateIds::LastUsedDirLoad); dir != juce::File())
        return dir;

    return getDefaultSampleKitDirectory();
}

void Settings::setLastUsedDirectory (const juce::File& dir, bool forSave)
{
    // Anything that is not an existing folder, a file included, is replaced by the default sample
    // folder.
    const auto folder = dir.isDirectory() ? dir : getDefaultSampleKitDirectory();
    appState.setProperty (forSave ? StateIds::LastUsedDirSave : StateIds::LastUsedDirLoad,
                          folder.getFullPathName(), nullptr);
}

juce::String Settings::getBrowserStartFolder (int tab) const
{
    const auto fallback = prefTree.getProperty (StateIds::DefaultSampleKitDir, defaultSampleKitDir).toString();

    if (tab != 0 && tab != 1)
        return fallback;

    const auto list = favouritesTree.getChildWithName (tab == 0 ? StateIds::BrowserFavKits : StateIds::BrowserFavSamples);

    if (list.getNumChildren() > 0)
    {
        // Only the first entry is considered: if its folder has gone, the default is used and not
        // the second favourite.
        const auto folder = list.getChild (0)[StateIds::Folder].toString();

        if (juce::File::isAbsolutePath (folder) && juce::File (folder).isDirectory())
            return folder;
    }

    return fallback;
}

void Settings::setActivePad (int pad)
{
    // Setting a property to the value it has sends no message, so picking the active pad again is
    // announced by hand. hasProperty() is needed because a missing property reads as -1 here,
    // which would match pad -1.
    if ((int) appState.getProperty (StateIds::guiActivePad, -1) == pad && appState.hasProperty (StateIds::guiActivePad))
        appState.sendPropertyChangeMessage (StateIds::guiActivePad);
    else
        appState.setProperty (StateIds::guiActivePad, pad, nullptr);
}

void Settings::setPadsView (int view)
{
    // Begin is included and end is not: view 2 covers pads 32 to 47, and view 5 covers 32 to 63.
    static constexpr int ranges[6][2] { { 0, 16 }, { 16, 32 }, { 32, 48 }, { 48, 64 }, { 0, 32 }, { 32, 64 } };

    // An unknown view leaves the visible range as it was.
    if (view < 0 || view > 5)
        return;

    visiblePadsBegin = ranges[view][0];
    visiblePadsEnd = ranges[view][1];
}

// Raises just an atomic flag, so it does not touch the tree; watchAudioBlocks() sends the message
// on its next tick. Requests made between two ticks become one, and other keys are ignored.
void Settings::postGuiRepaint (const juce::Identifier& key)
{
    if (key == StateIds::guiRepaintPads)
        repaintPadsRequested.store (true);
}

void Settings::setGuiSize (int width, int height)
{
    // The sizes scale with the height, and 750 is 100 percent: it gives a block size of 3.33 and a
    // font height of 14.25, while 1125 gives 150 percent. Listeners of the width or height find
    // both sizes already updated.
    appState.setProperty (StateIds::guiKnobsBlockDiv, (double) ((float) height * 0.00444f), nullptr);
    appState.setProperty (StateIds::guiFontHight, (double) ((float) height * 0.019f), nullptr);
    appState.setProperty (StateIds::guiSizeWidth, width, nullptr);
    appState.setProperty (StateIds::guiSizeHeight, height, nullptr);
    appState.setProperty (StateIds::guiSizePercent, juce::roundToInt ((double) height / 750.0 * 100.0), nullptr);
}

void Settings::storeHeightAsDefault()
{
    // This goes through the listener on prefTree, which starts the delayed save.
    prefTree.setProperty (StateIds::DefaultHeight, (int) appState.getProperty (StateIds::guiSizeHeight, 0), nullptr);
}

void Settings::requestEditorResize()
{
    publishPoll.startTimer (timer0IntervalMs);
    // Picked up by publishTempoAndKitState(), so several requests before one tick lead to one
    // message.
    resizeRequested = true;
}

void Settings::launchFileChooser (const FileChooserRequest& request, FileChooserCallback callback)
{
    // One chooser at a time: an earlier one is closed and its callback is not called any more.
    closeFileChooser();

    auto fixed = request;
    auto start = request.initialFileOrDirectory;
    const bool wantsFolder = (request.flags & juce::FileBrowserComponent::canSelectDirectories) != 0
                          && (request.flags & juce::FileBrowserComponent::canSelectFiles) == 0;

    // A remembered folder that has gone (a removed drive, a deleted project) starts at home.
    if (wantsFolder ? ! start.isDirectory() : ! (start.isDirectory() || start.getParentDirectory().isDirectory()))
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        // A file request keeps its name: "Kit.xml" in a lost folder is offered as "Kit.xml" in the
        // home folder. The condition before the question mark is the whole "or" expression.
        fixed.initialFileOrDirectory = wantsFolder || start.getFileName().isEmpty() ? home : home.getChildFile (start.getFileName());
    }

    // The number travels with the request. closeFileChooser() and every new launch raise the
    // counter, which makes an older answer recognisable.
    const int generation = ++chooserGeneration;
    chooserOpen = true;
    juce::WeakReference<Settings> weakThis (this);

    // Answers in place of a dialog. The result is still posted, so a caller gets its callback
    // after this function has returned, just as with a real dialog.
    if (chooserAnswerer != nullptr)
    {
        auto chosen = chooserAnswerer (fixed);
        juce::MessageManager::callAsync ([weakThis, generation, fixed, chosen, callback]
        {
            if (weakThis != nullptr)
                weakThis->finishFileChooser (generation, fixed, chosen, callback);
        });
        return;
    }

    // Kept in a member because the chooser must live for as long as its dialog is open.
    fileChooser = std::make_unique<juce::FileChooser> (fixed.title, fixed.initialFileOrDirectory, fixed.filePatterns, true);
    fileChooser->launchAsync (fixed.flags, [weakThis, generation, fixed, callback] (const juce::FileChooser& chooser)
    {
        if (weakThis != nullptr)
            weakThis->finishFileChooser (generation, fixed, chooser.getResults(), callback);
    });
}

void Settings::finishFileChooser (int generation, const FileChooserRequest& request, juce::Array<juce::File> chosen,
                                  const FileChooserCallback& callback)
{
    if (generation != chooserGeneration)
        return;   // replaced or closed meanwhile

    chooserOpen = false;

    const bool saving = (request.flags & juce::FileBrowserComponent::saveMode) != 0;

    // The extension is added only when saving, to a single name that lacks it. An empty list, as
    // after a cancelled dialog, passes straight through to the callback.
    if (saving && request.extensionToAdd.isNotEmpty() && chosen.size() == 1
        && ! chosen.getReference (0).hasFileExtension (request.extensionToAdd))
    {
        const auto asChosen = chosen.getReference (0);
        // The new extension is appended and not swapped in: with ".xml" to add, "kit.v2" becomes
        // "kit.v2.xml" and not "kit.xml".
        const auto withExtension = asChosen.withFileExtension (asChosen.getFileExtension() + request.extensionToAdd);

        // The dialog asked about the name the user typed, not this one: ask again on it.
        if (withExtension.exists())
        {
            auto again = request;
            again.initialFileOrDirectory = withExtension;
            again.flags |= juce::FileBrowserComponent::warnAboutOverwriting;
            // Posted, because a new launch destroys the chooser whose callback may be running at
            // this moment. The callback waits for the second answer, whose suggested name already
            // has the extension.
            juce::MessageManager::callAsync ([weakThis = juce::WeakReference<Settings> (this), again, callback]
            {
                if (weakThis != nullptr)
                    weakThis->launchFileChooser (again, callback);
            });
            return;
        }

        chosen.set (0, withExtension);
    }

    if (callback != nullptr)
        callback (chosen);
}

void Settings::closeFileChooser()
{
    // Also outdates an answer that is already in the message queue, which deleting the dialog
    // alone would not stop.
    ++chooserGeneration;
    chooserOpen = false;
    fileChooser.reset();
}

void Settings::showAlert (const juce::String& text, bool autoHide, int kind)
{
    if (text.isEmpty())
        return;

    // These three are set before the property, since its listeners run at once and need the kind
    // and the auto-hide flag that go with the text.
    alertText = text;
    alertAutoHide = autoHide;
    alertKind = kind;
    appState.setProperty (StateIds::guiAlertPopupText, text, nullptr);
}

//==============================================================================
// Timers and listeners
void Settings::timerCallback (int timerId)
{
    switch (timerId)
    {
        case autoUpdateTimer:
            // The timer would repeat; stopping it makes this a single check after the start.
            stopTimer (autoUpdateTimer);
            checkForUpdates (true);
            break;

        default: break;
    }
}

void Settings::publishTempoAndKitState()
{
    auto tempo = hostTempo.load();

    // Written this way round so that NaN, which is not greater than zero, is replaced as well.
    if (! (tempo > 0.0))
        tempo = 120.0;

    const auto shown = static_cast<double> (appState.getProperty (StateIds::stateHostBpm, 0.0));
    // The difference of two equal infinities is NaN and would count as a change on every tick, so
    // such values are compared directly.
    const auto bothFinite = std::isfinite (tempo) && std::isfinite (shown);
    const auto unchanged = bothFinite ? std::abs (tempo - shown) <= 0.0001 : (tempo == shown);

    if (! unchanged)
        appState.setProperty (StateIds::stateHostBpm, tempo, nullptr);

    // exchange() reads and clears in one step: a change reported right after it stays set for the
    // next tick, where a separate read and write could lose it.
    if (kitChanged.exchange (false))
        appState.setProperty (StateIds::stateKitChanged, true, nullptr);

    if (resizeRequested)
    {
        // Cleared before the message goes out, so a resize requested by a listener is kept for the
        // next tick.
        resizeRequested = false;
        appState.sendPropertyChangeMessage (StateIds::guiResizeEditorChildren);
    }
}

bool Settings::watchAudioBlocks()
{
    bool published = false;

    if (repaintPadsRequested.exchange (false))
    {
        appState.sendPropertyChangeMessage (StateIds::guiRepaintPads);
        published = true;
    }

    // A block seen since the last tick means that audio is running. Seen, not seen, not seen
    // gives: remember 1, send pluginBypassed and go back to 0, then nothing. So each stop is
    // announced once.
    if (audioBlockSeen.exchange (false))
    {
        audioWasRunning.store (1);
        return published;
    }

    if (audioWasRunning.exchange (0) != 0)
    {
        appState.sendPropertyChangeMessage (StateIds::pluginBypassed);
        published = true;
    }

    return published;
}

void Settings::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    using namespace StateIds;

    // This comparison asks whether both handles refer to the same data, not whether the contents
    // are equal.
    if (tree == prefTree)
    {
        if (key == ShowOnPad || key == OctaveForMiddleC || key == Alternate32PadLayout || key == ShowOutputOnPad)
            appState.sendPropertyChangeMessage (guiRepaintPads);
        else if (key == ApplyPadColorToControls)
            appState.sendPropertyChangeMessage (guiPadColorChanged);
        else if (key == VelocityCurve)
            velocityTable.setCurve ((float) static_cast<double> (tree.getProperty (key, 0.0)));
        else if (key == OutputMidi)
            outputMidi.store (static_cast<bool> (tree.getProperty (key, false)));

        // Every preference is handed over, and the delay gathers a series of changes into one
        // write.
        savePreferences (true);
    }
    else if (tree.hasType (Fav) && tree.getParent().isValid())
    {
        // Renamed or recoloured; one that another instance removed comes back with the change.
        saveFavouriteChange ([&] (juce::ValueTree& onDisk)
        {
            auto list = matchingList (onDisk, tree.getParent());
            // The entry is looked up by its folder, since the tree from the file is a different
            // object and shares no nodes with ours.
            auto entry = entryFor (list, tree[Folder]);

            if (! entry.isValid())
                list.appendChild (tree.createCopy(), nullptr);
            else if (tree.hasProperty (key))
                entry.setProperty (key, tree[key], nullptr);
            else
                entry.removeProperty (key, nullptr);
        });
    }
}

void Settings::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // Adding a whole list also ends up here, and needs no save of its own.
    if (! child.hasType (StateIds::Fav))
        return;

    saveFavouriteChange ([&] (juce::ValueTree& onDisk)
    {
        // The lambda may capture by reference because saveFavouriteChange() runs it before it
        // returns.
        auto list = matchingList (onDisk, parent);

        // Another instance may have stored the same folder already; its entry is then left as it
        // is.
        if (! entryFor (list, child[StateIds::Folder]).isValid())
            list.appendChild (child.createCopy(), nullptr);
    });
}

void Settings::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (! child.hasType (StateIds::Fav))
        return;

    saveFavouriteChange ([&] (juce::ValueTree& onDisk)
    {
        auto list = matchingList (onDisk, parent);

        // Removes every entry for this folder, not just the first. Each pass takes one away, so
        // the loop ends.
        for (auto entry = entryFor (list, child[StateIds::Folder]); entry.isValid(); entry = entryFor (list, child[StateIds::Folder]))
            list.removeChild (entry, nullptr);
    });
}

//==============================================================================
// Update check
juce::String Settings::getUpdateServer()
{
    {
        // The text is copied out while the lock is held, so a swap on another thread cannot change
        // it halfway.
        const juce::SpinLock::ScopedLockType sl (updateServerLock);

        if (updateServerOverridden)
            return updateServerOverride;
    }

    return juce::String (RIMBALTO_UPDATE_SERVER).trim();
}

void Settings::setUpdateServerForTesting (const juce::String& baseUrl)
{
    const juce::SpinLock::ScopedLockType sl (updateServerLock);
    updateServerOverride = baseUrl.trim();
    // An empty text removes the override and brings back the built-in server.
    updateServerOverridden = baseUrl.isNotEmpty();
}

juce::URL Settings::getVersionListUrl()
{
    auto server = getUpdateServer();

    if (server.isEmpty())
        return {};

    const juce::URL base (server);
    // Without "://" the whole text comes back as the scheme. It matches neither name, so a server
    // given without a scheme is refused.
    const auto scheme = server.upToFirstOccurrenceOf ("://", false, true).toLowerCase();
    const auto host = base.getDomain().toLowerCase();
    // The whole host name must match; a longer name that merely begins with "localhost" is treated
    // as remote.
    const auto isLoopback = host == "127.0.0.1" || host == "localhost" || host == "[::1]";

    // A remote server is asked over HTTPS only; plain HTTP is for a server on this machine.
    if (! (scheme == "https" || (scheme == "http" && isLoopback)))
        return {};

    // The base may be given with or without its last slash; both lead to the same address.
    if (! server.endsWithChar ('/'))
        server << '/';

    return juce::URL (server + "versions/versions.xml");
}

bool Settings::isUpdateCheckAvailable()
{
    // Asks for the finished address, so a server refused for its scheme counts as no server.
    return ! getVersionListUrl().isEmpty();
}

juce::String Settings::getProductPageUrl()
{
    const juce::String page (RIMBALTO_PRODUCT_PAGE);
    return page.isNotEmpty() ? page : getUpdateServer();
}

bool Settings::isPlainVersion (const juce::String& text)
{
    if (text.isEmpty() || text.length() > 32)
        return false;

    juce::StringArray parts;
    // Empty parts are kept, which is how "2..1" and "2.1." are found out in the loop below.
    parts.addTokens (text, ".", {});

    for (const auto& part : parts)
        if (part.isEmpty() || part.length() > 9 || ! part.containsOnly ("0123456789"))
            return false;

    return true;
}

int Settings::compareVersions (const juce::String& a, const juce::String& b)
{
    juce::StringArray left, right;
    left.addTokens (a, ".", {});
    right.addTokens (b, ".", {});

    for (int i = 0; i < juce::jmax (left.size(), right.size()); ++i)
    {
        // Parts are compared as numbers, so 2.10 is newer than 2.9. A part beyond the end reads as
        // 0, which makes 2.1 equal to 2.1.0.
        const auto x = left[i].getLargeIntValue();
        const auto y = right[i].getLargeIntValue();

        if (x != y)
            return x < y ? -1 : 1;
    }

    return 0;
}

int Settings::dayNumber (juce::Time time)
{
    // Rounded and not cut off, so the number changes at noon UTC: 1.4 days give 1 and 1.6 days
    // give 2. Compare it only with other results of this function.
    return (int) std::llround ((double) time.toMilliseconds() / 86400000.0);
}

// More than a question: when the answer is yes it also marks today as checked, so a second call on
// the same day says no.
bool Settings::isAutoUpdateCheckDue()
{
    if (! getBoolProperty (prefTree, StateIds::UpdateAutoCheck))
        return false;

    const auto today = dayNumber (juce::Time::getCurrentTime());

    // Any other day counts as due, also a later one left behind by a clock that has since been set
    // back.
    if ((int) prefTree.getProperty (StateIds::UpdateCheckDate, 0) == today)
        return false;

    // Stored before the check runs, so a failing automatic check is not repeated today, and
    // written at once, so another instance starting a moment later does not check again.
    prefTree.setProperty (StateIds::UpdateCheckDate, today, nullptr);
    savePreferences (false);
    return true;
}

bool Settings::isUpdateCheckRunning() const
{
    return updateThread != nullptr && updateThread->isThreadRunning();
}

void Settings::checkForUpdates (bool automatic)
{
    // Worked out on each call, so a server swapped in by a test takes effect with the next check.
    const auto url = getVersionListUrl();

    if (url.isEmpty())
    {
        if (! automatic)
            showAlert (updateCheckUnavailableText, true, 0);

        return;
    }

    if (isUpdateCheckRunning())
    {
        // One download at a time; a request from the menu still gets its answer.
        if (! automatic)
            updateCheckShowsResult = true;

        return;
    }

    // The earlier thread has ended by now, so deleting it does not wait for a download.
    updateThread.reset();
    updateCheckShowsResult = false;
    updateThread = std::make_unique<UpdateCheckThread> (url, automatic, juce::WeakReference<Settings> (this));
    updateThread->startThread();
}

void Settings::finishUpdateCheck (const UpdateResult& result)
{
    // A check that the timer started counts as requested once someone has asked during it, and
    // then its result is shown in full.
    const auto automatic = result.automatic && ! updateCheckShowsResult;
    updateCheckShowsResult = false;

    if (! result.downloaded)
    {
        if (! automatic)
            showAlert (updateCheckFailedText, true, 0);

        return;
    }

    // Installed 2.1.0 against 2.2 gives -1 and announces the update, also after an automatic
    // check. The hiding flag is set only for a requested one.
    if (compareVersions (installedVersion, result.remoteVersion) < 0)
        showAlert (updateAvailableText, ! automatic, 1);
    else if (! automatic)
        showAlert (latestVersionText, true, 0);

    // Reached only after a successful download, so a successful check from the menu also stands in
    // for today's automatic one.
    prefTree.setProperty (StateIds::UpdateCheckDate, dayNumber (juce::Time::getCurrentTime()), nullptr);
}

void Settings::stopUpdateCheck()
{
    if (updateThread == nullptr)
        return;

    // Cancelling comes before the wait, because stopThread() alone would not wake a read that is
    // blocked on the network.
    updateThread->cancel();
    // The download has its own time-outs and has just been cancelled, so this wait is short;
    // the thread is never killed.
    updateThread->stopThread (-1);
    // Deleted after run() has returned, since run() uses the lock and the address stored in this
    // object.
    updateThread.reset();
}
