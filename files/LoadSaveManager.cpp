/*
 * Carries kits, pads, patterns and the host's state between files and the engine. A load moves
 * through loadingPhase: the file is parsed or imported, a KitFileSoundsLoader lists missing
 * samples, the load waits or searches if there are any, the audio is decoded, and a callback
 * applies the tree and ends the load. targetPad tells a pad file from a kit, and restoringState
 * tells a host state from a kit file. A save runs in one go, from the engine's trees through
 * rewritten sample paths to the written XML. A host state that arrives during a load waits for its
 * end.
 */
#include "files/PictureReader.h"
#include "core/StoredPath.h"
#include "files/ImageResampler.h"
#include "files/LoadSaveManager.h"
#include "files/KitFileProcessorEngine.h"
#include "files/KitFileSampleCopier.h"
#include "files/KitFileWriter.h"
#include "files/KitFileReader.h"
#include "core/RimbaltoAudioProcessor.h"
#include "core/ValueTreeStreamCheck.h"

namespace
{
    const juce::Identifier fileTypeAttribute { "FileType" };
    const juce::Identifier creatorAttribute { "creator" };
    const juce::Identifier mapNameId { "MapName" };
    const juce::Identifier kitTreeType { "Kit" };
    constexpr const char* drumKitType = "DrumKit";
    constexpr const char* creatorName = "Rimbalto";
    constexpr const char* firstGenerationPadRoot = "PulsePad";
    constexpr const char* drumkitMapName = "DrumkitMap";
    // The limit is 268435456 bytes, so a size that passes it also fits the int that
    // setStateInformation takes.
    constexpr juce::int64 maxStateFileBytes = 256 * 1024 * 1024;

    // Takes either one pad or a tree whose children are pads. The trees are passed by value but
    // share their data, so a visitor's edits reach the caller's tree.
    template <typename Visitor>
    void forEachLayer (juce::ValueTree padsOrPad, Visitor&& visit)
    {
        auto visitPad = [&] (juce::ValueTree pad)
        {
            for (int l = 0; l < pad.getNumChildren(); ++l)
            {
                auto layer = pad.getChild (l);
                if (layer.hasType (StateIds::Layer))
                    visit (layer);
            }
        };

        if (padsOrPad.hasType (StateIds::Pad))
            visitPad (padsOrPad);
        else
            for (int p = 0; p < padsOrPad.getNumChildren(); ++p)
                visitPad (padsOrPad.getChild (p));
    }
}

//==============================================================================
LoadSaveManager::LoadSaveManager (RimbaltoAudioProcessor& p)
    : LoadSaveManager (p, std::make_unique<KitFileProcessorEngine> (p))
{
}

// Takes ownership of the engine, so another implementation of KitFileEngine can be used in place
// of the default one.
LoadSaveManager::LoadSaveManager (RimbaltoAudioProcessor& p, std::unique_ptr<KitFileEngine> e)
    : processor (p),
      settings (p.settings),
      formatManager (p.formatManager),
      appState (p.settings.getAppState()),
      prefTree (p.settings.getPrefTree()),
      engine (std::move (e)),
      importer (p.settings, p.formatManager)
{
    // The engine is used everywhere below without a null check, so a debug build stops here if
    // none was passed.
    jassert (engine != nullptr);
}

LoadSaveManager::~LoadSaveManager()
{
    // The search works on the loader's groups: it goes first.
    fileSearcher.reset();
    kitLoader.reset();
}

void LoadSaveManager::setAppFlag (const juce::Identifier& key, const juce::var& value)
{
    appState.setProperty (key, value, nullptr);
}

bool LoadSaveManager::getAppFlag (const juce::Identifier& key) const
{
    // A flag that was never set reads as false, so none has to be initialised first.
    return (bool) appState.getProperty (key, false);
}

void LoadSaveManager::announceWrittenFile (const juce::File& file)
{
    // Setting a property to the value it already has does not notify listeners. A second save to
    // the same file would therefore go unnoticed, so in that case the message is sent by hand.
    const auto path = file.getFullPathName();
    if (appState.getProperty (StateIds::stateFileWritten).toString() == path)
        appState.sendPropertyChangeMessage (StateIds::stateFileWritten);
    else
        appState.setProperty (StateIds::stateFileWritten, path, nullptr);
}

//==============================================================================
bool LoadSaveManager::isActionInProgress (bool showAlert)
{
    // A pad-file load does not raise "stateKitLoading", yet it owns the loading machinery
    // just as a kit load does, so a running phase counts as busy too.
    const bool busy = getAppFlag (StateIds::stateKitLoading)
                   || getAppFlag (StateIds::stateKitSaving)
                   || getAppFlag (StateIds::stateRendering)
                   || loadingPhase != idle
                   || engine->isAnyPadBusy();

    if (busy && showAlert)
        settings.showAlert (busyText, true, 0);

    return busy;
}

// Runs as a load without a file: it raises the same flag and phase as a kit load and leaves
// through endKitLoading, which resumes processing and selects pad 0.
void LoadSaveManager::newKit()
{
    if (isActionInProgress (true))
        return;

    const auto locked = engine->getLockedPads();
    bool anyUnlocked = false;
    for (int i = 0; i < KitFileEngine::numPads; ++i)
        anyUnlocked = anyUnlocked || ! locked[i];

    // Refused before anything is touched, because the mixer and the sequencer are reset below
    // whatever pads are locked.
    if (! anyUnlocked)
    {
        settings.showAlert (allPadsLockedText, true, 0);
        return;
    }

    beginKitLoading();
    engine->suspendProcessing (true);
    engine->clearPadSelection();
    settings.setLoadedKitFile (juce::File());

    engine->resetUnlockedPads();
    engine->resetSendsToDefault();
    engine->resetBusesToDefault();
    engine->resetSequencer();

    endKitLoading (false);
}

//==============================================================================
// Kit saving
void LoadSaveManager::prepareLayersForWriting (juce::ValueTree padsOrPad, const juce::File& baseFolder, bool forwardSlashes)
{
    // Without a base folder, as for a host state when no kit file is loaded, both path keys get
    // the full path.
    const bool hasBase = baseFolder.getFullPathName().isNotEmpty();

    forEachLayer (padsOrPad, [&] (juce::ValueTree layer)
    {
        // The load index belongs to one run of the loader and must not end up in a file.
        layer.removeProperty (KitFileSoundsLoader::sampleLoadIndex, nullptr);

        const auto absPath = layer.getProperty (StateIds::SampleFileAbsolute).toString();

        // A layer with an empty or relative path keeps both of its path keys as they are, since
        // there is no full path to derive new ones from.
        if (! juce::File::isAbsolutePath (absPath))
            return;

        const juce::File sample (absPath);
        auto relPath = hasBase ? sample.getRelativePathFrom (baseFolder) : sample.getFullPathName();
        auto fullPath = sample.getFullPathName();

        if (forwardSlashes)
        {
            relPath = StoredPath::withForwardSlashes (relPath);
            fullPath = StoredPath::withForwardSlashes (fullPath);
        }

        // With the base folder /Kits, a sample at /Kits/Drums/kick.wav is stored as Drums/kick.wav
        // here and with its full path in the key below.
        layer.setProperty (StateIds::SampleFile, relPath, nullptr);
        layer.setProperty (StateIds::SampleFileAbsolute, fullPath, nullptr);
    });
}

// Copies each layer's sample and points the layer at the copy. The first failure stops the copying
// and leaves the tree partly rewritten, so the caller has to give the tree up, as saveKit does.
bool LoadSaveManager::copySamplesInto (juce::ValueTree pads, const juce::File& folder)
{
    if (! folder.createDirectory() || ! folder.isDirectory())
        return false;

    bool allCopied = true;

    forEachLayer (pads, [&] (juce::ValueTree layer)
    {
        if (! allCopied)
            return;

        const auto absPath = layer.getProperty (StateIds::SampleFileAbsolute).toString();

        if (absPath.isEmpty())
            return;     // a layer without a sample file has nothing to copy

        if ((int) layer.getProperty (KitFileSoundsLoader::sampleLoadIndex, 0) < 0)
            return;     // a sample missing here: the kit keeps naming it where it was

        const auto result = KitFileSampleCopier::copyIntoFolder (juce::File (absPath), folder,
                                                                 layer.getProperty (StateIds::Checksum).toString());
        if (! result.succeeded)
        {
            allCopied = false;
            return;
        }

        layer.setProperty (StateIds::SampleFileAbsolute, result.file.getFullPathName(), nullptr);
        // An empty checksum in the result leaves the layer's own checksum in place.
        if (result.checksum.isNotEmpty())
            layer.setProperty (StateIds::Checksum, result.checksum, nullptr);
    });

    return allCopied;
}

void LoadSaveManager::writeKitPicture (const juce::File& kitFile, const juce::File& picture)
{
    // A damaged or hostile picture is refused rather than handed to a decoder that may crash.
    const auto image = PictureReader::readFile (picture);

    // A picture that cannot be read is left out without an alert, and the kit is still saved.
    if (! image.isValid())
        return;

    const auto scaled = ImageResampler (image, pictureSize, pictureSize);
    // The picture takes the kit's name and keeps its own extension: for a kit named Rock,
    // cover.png is written next to it as Rock.png.
    const auto target = kitFile.getParentDirectory().getChildFile (kitFile.getFileNameWithoutExtension()
                                                                   + picture.getFileExtension());
    KitFileWriter::writeImage (scaled, target);
}

// Once the saving flag is raised, every exit goes through finish, which lowers it again. An early
// return that bypassed it would leave the manager busy and block later loads and saves.
bool LoadSaveManager::saveKit (const juce::File& kitFile, bool copySamples, const KitFileInfo* info)
{
    if (isActionInProgress (true))
        return false;

    setAppFlag (StateIds::stateKitSaving, true);
    // An edit made just before is in what is saved now, though the settings' tick may not yet
    // have raised it into "AppState": it must not come back as unsaved after the save.
    settings.kitChanged.store (false);
    // The tree is a member that is reused by each save, so the children of the previous one have
    // to go first.
    kitTree.removeAllChildren (nullptr);

    auto finish = [this, &kitFile] (bool saved)
    {
        if (saved)
        {
            settings.setLoadedKitFile (kitFile);
            setAppFlag (StateIds::stateKitChanged, false);
        }
        else
        {
            settings.showAlert (saveKitFailedText, true, 0);
        }

        // The flag is lowered before the file is announced, so a listener that reacts to the new
        // file no longer finds a save in progress.
        setAppFlag (StateIds::stateKitSaving, false);
        if (saved)
            announceWrittenFile (kitFile);
        return saved;
    };

    // Tested with the flag already raised, so that this refusal leaves through finish too and
    // shows the same alert as a failed write.
    if (kitFile.getFullPathName().isEmpty() || kitFile.isDirectory())
        return finish (false);

    auto pads = engine->createPadsTree (kitFile, true);

    // A sample that cannot be copied fails the whole save: the kit would otherwise name a
    // copy that does not exist.
    if (copySamples && ! copySamplesInto (pads, KitFileSampleCopier::samplesFolderFor (kitFile)))
        return finish (false);

    // This has to follow the copying. It removes the load index by which copySamplesInto
    // recognises missing samples, and it derives the relative paths from the absolute ones, which
    // by now name the copies.
    prepareLayersForWriting (pads, kitFile.getParentDirectory(), true);

    auto triggerMap = engine->getActiveTriggerMap();
    triggerMap.setProperty (mapNameId, drumkitMapName, nullptr);
    auto ccMap = engine->getCcMap();
    ccMap.setProperty (mapNameId, drumkitMapName, nullptr);

    kitTree.appendChild (pads, nullptr);
    kitTree.appendChild (engine->getSendsState (true), nullptr);
    kitTree.appendChild (engine->getBusesState (true), nullptr);
    kitTree.appendChild (engine->getSequencerState(), nullptr);
    kitTree.appendChild (triggerMap, nullptr);
    kitTree.appendChild (ccMap, nullptr);

    if (info != nullptr)
    {
        kitTree.setProperty (StateIds::KitInfo, info->text, nullptr);
        writeKitPicture (kitFile, info->picture);
    }
    else if (kitFile.existsAsFile())
    {
        // A save without new info keeps the text already stored in the kit. It has to be read
        // here, before the file is overwritten.
        if (auto existing = KitFileReader::parseXml (kitFile))
            kitTree.setProperty (StateIds::KitInfo, existing->getStringAttribute (StateIds::KitInfo.toString()), nullptr);
    }

    auto xml = kitTree.createXml();

    if (xml == nullptr)
        return finish (false);

    // These attributes exist only in the XML, not in kitTree. loadKitFile checks the file type and
    // the version before it accepts a kit.
    xml->setAttribute (fileTypeAttribute, drumKitType);
    xml->setAttribute (StateIds::Version, juce::String (kitFileVersion));
    xml->setAttribute (creatorAttribute, creatorName);

    if (! KitFileWriter::writeXml (*xml, kitFile))
        return finish (false);

    // Only once the kit exists do the layers point at their copies (a later quick save then
    // keeps referring to the kit's own samples).
    if (copySamples)
    {
        for (int p = 0; p < pads.getNumChildren(); ++p)
        {
            const auto pad = pads.getChild (p);
            int layerIndex = 0;

            // Only layers are numbered, so other children do not shift the index: a pad holding
            // another child and then two layers gives 0 and 1.
            for (const auto& layer : pad)
                if (layer.hasType (StateIds::Layer))
                    engine->relinkLayerSample (p, layerIndex++, layer);
        }
    }

    return finish (true);
}

//==============================================================================
// Kit loading
void LoadSaveManager::loadDrumKit (const juce::File& file)
{
    if (isActionInProgress (true))
        return;

    const auto extension = file.getFileExtension();

    // The number passed to importKit selects the importer's format. Kind 0 is not chosen by
    // extension: loadKitFile uses it for a file that does not have today's format.
    if (extension == StateIds::kitFileExt)              loadKitFile (file);
    else if (extension == StateIds::legacyKitFileExt)   importKit (1, file);
    else if (extension == StateIds::legacyBeatFileExt)  importKit (2, file);
    else if (extension == StateIds::poiseKitFileExt)    importKit (3, file);
    else if (extension == StateIds::geistKitFileExt)    importKit (4, file);
    else if (extension == StateIds::sfzFileExt)         importKit (5, file);
}

void LoadSaveManager::loadKitFile (const juce::File& file)
{
    // Tested first, so that a file arriving during another load never disturbs it.
    if (isActionInProgress (true))
        return;

    auto xml = KitFileReader::parseXmlIfTagMatches (file, StateIds::Rimbalto2.toString());

    // The extension alone does not prove the format. A file with another root or file type goes to
    // the importer, and the user sees an alert only if that refuses it as well.
    if (xml == nullptr || xml->getStringAttribute (fileTypeAttribute) != drumKitType)
    {
        importKit (0, file);
        return;
    }

    auto tree = juce::ValueTree::fromXml (*xml);

    // Refused before anything starts: the current kit stays exactly as it is.
    if (xml->getIntAttribute (StateIds::Version.toString(), 0) != kitFileVersion
        || ! tree.isValid() || ! tree.getChildWithName (StateIds::Pads).isValid())
    {
        settings.showAlert (invalidKitText, true, 0);
        return;
    }

    beginKitLoading();
    startKitSoundsLoading (file, tree);
}

void LoadSaveManager::importKit (int kind, const juce::File& file)
{
    if (isActionInProgress (true))
        return;

    // An import that succeeds still needs a "Pads" child, because the sounds loader is built on
    // it. The check comes before beginKitLoading, so a refused file leaves the current kit alone.
    const bool imported = importer.importKit (kind, convertedKit, file)
                          && convertedKit.getChildWithName (StateIds::Pads).isValid();

    if (! imported)
    {
        settings.showAlert (invalidKitText, true, 0);
        return;
    }

    beginKitLoading();
    startKitSoundsLoading (file, convertedKit);
}

// Each call has to be followed by endKitLoading sooner or later, since that lowers the flag and
// returns the phase to idle. Without it, later loads would be refused as busy.
void LoadSaveManager::beginKitLoading()
{
    setAppFlag (StateIds::stateKitLoading, true);
    loadingPhase = started;
    loadingTree = juce::ValueTree();
}

// The common end of a new kit, a kit load, a pad load and a restore. It clears the marks of that
// load, resumes processing and posts a host state that arrived meanwhile.
void LoadSaveManager::endKitLoading (bool keepActivePad)
{
    // Both marks go back to those of a plain kit load. A leftover targetPad would send the next
    // kit into a single pad, and a leftover restoringState would make it count as a host state.
    targetPad = -1;
    restoringState = false;
    setAppFlag (StateIds::missingSamplesOnLoadState, false);
    setAppFlag (StateIds::guiLoadkitDialogToggle, false);
    loadingPhase = idle;
    setAppFlag (StateIds::stateKitLoading, false);
    engine->suspendProcessing (false);

    // Records that no pad took (locked pads, layers left out) are not kept for nothing.
    if (kitLoader != nullptr && kitLoader->hasFinished())
        kitLoader->loadedSounds.clear();

    // A pad file passes true, so the user stays on the pad that is selected.
    if (! keepActivePad)
        settings.setActivePad (0);

    appState.sendPropertyChangeMessage (StateIds::guiPadColorChanged);

    // The state stays pending until it runs, so that nothing takes the loaded kit for the
    // host's state in between.
    if (pendingRestoreState.isValid())
    {
        // The manager may be gone by the time the message runs. The weak reference is then null
        // and the callback does nothing.
        juce::WeakReference<LoadSaveManager> weakThis (this);
        juce::MessageManager::callAsync ([weakThis]
        {
            if (auto* manager = weakThis.get())
                manager->runPendingRestore();
        });
    }
}

void LoadSaveManager::runPendingRestore()
{
    // Another load that began meanwhile posts this again when it ends.
    if (! pendingRestoreState.isValid() || isLoading())
        return;

    // Both members are emptied before the restore starts; otherwise endKitLoading would find the
    // same state still pending at its end and post it again.
    auto kit = std::exchange (pendingRestoreKit, juce::File());
    auto state = std::exchange (pendingRestoreState, juce::ValueTree());

    // A handler that has been set takes over completely and receives the state without the kit
    // file.
    if (deferredRestoreHandler != nullptr)
        deferredRestoreHandler (state);
    else
        restoreState (kit, state);
}

void LoadSaveManager::setDeferredRestoreHandler (std::function<void (const juce::ValueTree&)> handler)
{
    deferredRestoreHandler = std::move (handler);
}

// Narrower than isActionInProgress: saving, rendering and busy pads do not count, because only a
// running load makes a restore wait. The phase is tested too, as a pad file does not raise the
// flag.
bool LoadSaveManager::isLoading() const
{
    return loadingPhase != idle || getAppFlag (StateIds::stateKitLoading);
}

void LoadSaveManager::setMissingSamplesDialogAttached (bool attached)
{
    missingSamplesDialogAttached = attached;

    // A dialog replaced by a new one in the same step is no reason to go on without asking.
    if (! attached)
    {
        juce::WeakReference<LoadSaveManager> weakThis (this);
        juce::MessageManager::callAsync ([weakThis]
        {
            if (auto* manager = weakThis.get())
                manager->continueRestoreUnlessAnswered();
        });
    }
}

// A restore must not wait for an answer that nobody can give, so without an attached dialog it
// goes on without the missing samples. A kit opened from a file keeps waiting in the same phase.
void LoadSaveManager::continueRestoreUnlessAnswered()
{
    // The state keeps naming the samples left out (the pads keep their references).
    if (restoringState && loadingPhase == missingListed && ! missingSamplesDialogAttached)
        startLoadingAudio();
}

void LoadSaveManager::startKitSoundsLoading (const juce::File& loadedFile, juce::ValueTree tree)
{
    loadingTree = tree;
    // The searcher works on the groups of the current loader, so it has to go before that loader
    // is replaced below.
    fileSearcher.reset();

    // A restore without an existing kit file passes an empty file, which gives an empty working
    // folder.
    const auto workingFolder = loadedFile.getFullPathName().isNotEmpty() ? loadedFile.getParentDirectory() : juce::File();

    kitLoader = std::make_unique<KitFileSoundsLoader> (formatManager, loadingTree.getChildWithName (StateIds::Pads),
                                                       workingFolder);

    // targetPad is in range only while a pad file loads. The name of the loaded kit must then
    // stay, as the rest of the kit does.
    if (! juce::isPositiveAndBelow (targetPad, KitFileEngine::numPads))
        settings.setLoadedKitFile (loadedFile);

    settings.setWorkingDirectory (workingFolder.getFullPathName());

    // With missing samples the load pauses at missingListed until a search, a decision to ignore
    // them or continueRestoreUnlessAnswered moves it on. Otherwise decoding starts at once.
    if (kitLoader->collectMissingSounds())
    {
        loadingPhase = missingListed;
    }
    else
    {
        loadingPhase = decoding;
        startLoadingAudio();
    }

    setAppFlag (StateIds::guiLoadkitDialogToggle, true);
}

void LoadSaveManager::startLoadingAudio()
{
    // From the missing list ("Ignore missing") or straight after collecting; never while a
    // search still runs, and a loader is started only once.
    if (kitLoader == nullptr || kitLoader->hasStarted()
        || (loadingPhase != missingListed && loadingPhase != decoding))
        return;

    // The searcher is finished with and refers to the loader's data, so it is dropped before
    // decoding begins.
    fileSearcher.reset();
    loadingPhase = decoding;
    kitLoader->startLoading ([this] { soundsLoadedAndProcessed(); });
}

void LoadSaveManager::soundsLoadedAndProcessed()
{
    // targetPad is -1 outside a pad-file load, so the range check is what separates a pad from a
    // kit.
    if (juce::isPositiveAndBelow (targetPad, KitFileEngine::numPads))
        applyLoadedPad();
    else
        applyLoadedKit();
}

void LoadSaveManager::applyLoadedKit()
{
    if (kitLoader == nullptr)
        return;

    loadingPhase = applying;
    engine->suspendProcessing (true);
    engine->deselectAllPads();

    auto pads = loadingTree.getChildWithName (StateIds::Pads);

    if (pads.isValid())
    {
        // A shorter kit is filled up with empty pads, so that each unlocked pad is handed a tree
        // and not just those the file holds.
        while (pads.getNumChildren() < KitFileEngine::numPads)
            pads.appendChild (juce::ValueTree (StateIds::Pad), nullptr);

        const auto locked = engine->getLockedPads();

        for (int i = 0; i < KitFileEngine::numPads; ++i)
        {
            auto child = pads.getChild (i);

            // A locked pad is skipped and keeps its sound. What was decoded for it is released in
            // endKitLoading.
            if (! locked[i] && child.isValid())
                engine->applyLoadedPad (restoringState, i, child, kitLoader->loadedSounds);
        }
    }

    // A host state holds the mixer's parameters in "MainApvts" only, and the host set them on
    // its own thread already (it may read them back at any moment): as with the pads, the
    // restore takes only the mixer's trees and leaves its parameters as they are.
    const bool withParameters = ! restoringState;
    const auto sends = loadingTree.getChildWithName (StateIds::Sends);
    // A kit without sends resets them, so nothing of the previous kit's mixer stays behind. The
    // buses below follow the same rule.
    if (sends.isValid())  engine->loadSendsState (sends, withParameters);
    else                  engine->resetSendsToDefault();

    const auto buses = loadingTree.getChildWithName (StateIds::Buses);
    if (buses.isValid())  engine->loadBusesState (buses, withParameters);
    else                  engine->resetBusesToDefault();

    // A host state takes its sequencer whatever the preference says; a kit file does so only if
    // the user allows it. If the tree has no sequencer, the current one stays.
    if (restoringState || getBoolProperty (prefTree, StateIds::KitLoadSeqState))
    {
        const auto sequencer = loadingTree.getChildWithName (StateIds::Sequencer);
        if (sequencer.isValid())
            engine->setSequencerState (sequencer);
    }

    if (restoringState)
    {
        // The trigger and CC maps of a host state were restored before this load began.
        const auto parameters = loadingTree.getChildWithName (StateIds::MainApvts);
        if (restoringParameters && parameters.isValid())
            engine->replaceMainParameters (parameters);
    }
    else
    {
        const auto triggerMap = loadingTree.getChildWithName (StateIds::TriggerMap);
        // Both the preference and a map in the kit are needed; if either is lacking, the current
        // map stays. The CC map below is treated the same way.
        if (getBoolProperty (prefTree, StateIds::KitLoadTriggerMap) && triggerMap.isValid())
            engine->setCustomTriggerMap (triggerMap);

        const auto ccMap = loadingTree.getChildWithName (StateIds::MidiCcMap);
        if (getBoolProperty (prefTree, StateIds::KitLoadCCMap) && ccMap.isValid())
            engine->setCcMapTree (ccMap, true);
    }

    // Layers whose samples were not found here keep their references in their pads, so every
    // later save still names those samples while it writes the current state.
    endKitLoading (false);
    // Cleared once everything has been applied, so that changes reported on the way do not leave
    // the new kit marked as unsaved.
    setAppFlag (StateIds::stateKitChanged, false);
}

//==============================================================================
// Missing samples
const KitFileMissingSounds* LoadSaveManager::getMissingSounds() const
{
    // The pointer leads into the current loader and becomes invalid when the next load replaces
    // it, so callers should not keep it. It is null before the first load.
    return kitLoader != nullptr ? &kitLoader->getMissingSounds() : nullptr;
}

juce::String LoadSaveManager::getMissingFilesText() const
{
    return kitLoader != nullptr ? kitLoader->getMissingSounds().describe() : juce::String();
}

void LoadSaveManager::searchMissingInFolder (const juce::File& folder)
{
    // A search starts only while the missing list is waiting. During a search the phase is
    // searching, so a second folder is refused until the first one is done.
    if (kitLoader == nullptr || loadingPhase != missingListed || ! folder.isDirectory())
        return;

    fileSearcher.reset();
    fileSearcher = std::make_unique<SoundFileSearcher> (kitLoader->getMissingSounds(), kitLoader->getPadsTree(), folder);
    fileSearcher->addListener (this);
    loadingPhase = searching;
}

void LoadSaveManager::cancelSearch()
{
    // This only asks the searcher to stop. The phase changes when soundFileSearchFinished is
    // called.
    if (fileSearcher != nullptr)
        fileSearcher->requestCancel();
}

void LoadSaveManager::soundFileSearchFinished (bool cancelled)
{
    if (kitLoader == nullptr)
        return;

    // With samples still missing, or after a cancel, the load returns to the list, where another
    // folder can be searched or the rest ignored. A cancel does so even if nothing is missing any
    // more.
    if (kitLoader->getMissingSounds().anyMissing() || cancelled)
    {
        loadingPhase = missingListed;
        return;
    }

    // Called from inside the searcher: decoding (which destroys the searcher) starts just after.
    loadingPhase = decoding;
    juce::WeakReference<LoadSaveManager> weakThis (this);
    juce::MessageManager::callAsync ([weakThis]
    {
        if (auto* manager = weakThis.get())
            manager->startLoadingAudio();
    });
}

//==============================================================================
// Host state
void LoadSaveManager::writeState (juce::ValueTree& fullState, bool withParameters)
{
    // The caller's tree is emptied of its children first. No "StateVars" child is added here, yet
    // restoreState refuses a state without one, so the caller has to supply it.
    fullState.removeAllChildren (nullptr);
    // Raised while the pads' trees are read (what that writes is no edit of the kit) and left as
    // it was found: a host state written while something else is marked as saving never ends
    // that mark, so the busy checks keep refusing what would cross it.
    const bool savingAlready = getAppFlag (StateIds::stateKitSaving);
    if (! savingAlready)
        setAppFlag (StateIds::stateKitSaving, true);

    auto pads = engine->createPadsTree (juce::File(), false);
    const auto currentKit = settings.getLoadedKitFile();
    // Paths are relative to the folder of the loaded kit; without a loaded kit they are written in
    // full.
    prepareLayersForWriting (pads, currentKit.getFullPathName().isNotEmpty() ? currentKit.getParentDirectory() : juce::File(), true);

    // Without parameters, an empty tree of the same type takes their place, so the child is
    // present in either case.
    fullState.appendChild (withParameters ? engine->copyMainParameters() : juce::ValueTree (StateIds::MainApvts), nullptr);
    fullState.appendChild (pads, nullptr);
    fullState.appendChild (engine->getSendsState (false), nullptr);
    fullState.appendChild (engine->getBusesState (false), nullptr);
    fullState.appendChild (engine->getSequencerState(), nullptr);
    fullState.appendChild (engine->getCustomTriggerMap(), nullptr);

    if (! savingAlready)
        setAppFlag (StateIds::stateKitSaving, false);
}

void LoadSaveManager::restoreState (const juce::File& kitFile, const juce::ValueTree& fullState, bool withParameters)
{
    const auto stateVars = fullState.getChildWithName (StateIds::StateVars);

    // The version must match exactly; a state without the child or without a version is refused
    // before anything changes.
    if (! stateVars.isValid() || (int) stateVars.getProperty (StateIds::Version, 0) != stateVersion)
    {
        settings.showAlert (stateProblemText, false, 0);
        return;
    }

    // The host's state wins, but never by tearing down a load that is running: it follows
    // as soon as that load has ended.
    if (isLoading())
    {
        // There is one pending slot, so a later state replaces one that is still waiting, and only
        // the last is restored.
        pendingRestoreKit = kitFile;
        pendingRestoreState = fullState;
        setAppFlag (StateIds::missingSamplesOnLoadState, true);
        return;
    }

    setAppFlag (StateIds::missingSamplesOnLoadState, true);
    // These marks are set before the load starts, because samples may already be decoded and
    // applied by the calls below, and applyLoadedKit reads both.
    restoringState = true;
    restoringParameters = withParameters;
    beginKitLoading();

    // The loader writes run-time properties into the tree it loads: it gets a copy, so the
    // state that the host handed over stays untouched.
    startKitSoundsLoading (kitFile.existsAsFile() ? kitFile : juce::File(), fullState.createCopy());
    // If nothing is missing, the phase is no longer missingListed and this call does nothing.
    // Otherwise the restore goes on at once unless a dialog is attached.
    continueRestoreUnlessAnswered();
}

bool LoadSaveManager::saveStateFile (const juce::File& file)
{
    juce::MemoryBlock block;
    // The file gets the same block that the host would store, so loadStateFile can hand it back
    // through setStateInformation.
    processor.getStateInformation (block);

    if (block.getSize() == 0 || ! KitFileWriter::writeData (block.getData(), block.getSize(), file))
    {
        settings.showAlert (writeFailedText, true, 0);
        return false;
    }

    announceWrittenFile (file);
    return true;
}

bool LoadSaveManager::loadStateFile (const juce::File& file)
{
    juce::MemoryBlock block;

    // The cheap checks come first: the kind and size of the file are tested before it is read into
    // memory, and the block is tested before the processor sees it. An empty file is refused too.
    if (! KitFileReader::isRegularFile (file) || file.getSize() > maxStateFileBytes || ! file.loadFileAsData (block) || block.getSize() == 0
         || ! ValueTreeStreamCheck::isReadable (block.getData(), block.getSize()))
    {
        settings.showAlert (readFailedText, true, 0);
        return false;
    }

    processor.setStateInformation (block.getData(), (int) block.getSize());
    // True means that the state was handed over, not that it has been restored; its samples may
    // still be loading or waiting in the missing list.
    return true;
}

//==============================================================================
// Pad files
bool LoadSaveManager::savePadFile (int pad, const juce::File& file)
{
    if (! juce::isPositiveAndBelow (pad, KitFileEngine::numPads))
        return false;

    if (isActionInProgress (true) || engine->isPadBusy (pad, true))
        return false;

    auto padTree = engine->createPadFileTree (pad);

    if (! padTree.isValid())
        return false;

    // Sample paths relative to the pad file itself, so a pad file moved together with its
    // samples still finds them.
    prepareLayersForWriting (padTree, file.getParentDirectory(), false);

    // The pad is wrapped in the root tag by which loadPadFile recognises today's pad files.
    juce::ValueTree root (StateIds::PulsPad2);
    root.appendChild (padTree, nullptr);

    auto xml = root.createXml();

    if (xml == nullptr || ! KitFileWriter::writeXml (*xml, file))
    {
        settings.showAlert (writeFailedText, true, 0);
        return false;
    }

    announceWrittenFile (file);
    return true;
}

void LoadSaveManager::loadPadFile (int pad, const juce::File& file)
{
    if (! juce::isPositiveAndBelow (pad, KitFileEngine::numPads))
        return;

    if (isActionInProgress (true))
        return;

    // Tested before the file is opened, so a locked pad never starts a load.
    if (engine->getLockedPads()[pad])
    {
        settings.showAlert (padLockedText, true, 0);
        return;
    }

    auto xml = KitFileReader::parseXml (file);

    if (xml != nullptr && xml->hasTagName (StateIds::PulsPad2.toString()))
    {
        auto root = juce::ValueTree::fromXml (*xml);
        auto padTree = root.getChildWithName (StateIds::Pad);

        if (root.isValid() && padTree.isValid())
        {
            // A ValueTree can have only one parent, so the pad has to leave the file's root before
            // it joins the new "Pads" tree.
            root.removeChild (padTree, nullptr);

            // The pad is dressed up as a kit with a single pad, so it can use the same loader as a
            // whole kit. It becomes child 0, where applyLoadedPad looks for it.
            juce::ValueTree pads (StateIds::Pads);
            pads.appendChild (padTree, nullptr);
            juce::ValueTree kit (kitTreeType);
            kit.appendChild (pads, nullptr);

            // Has to be set before the next call, which reads it to leave the name of the loaded
            // kit alone.
            targetPad = pad;
            startKitSoundsLoading (file, kit);
            return;
        }
    }

    // The first-generation root is told apart only to show a more fitting message; neither case
    // changes the pad.
    if (xml != nullptr && xml->hasTagName (firstGenerationPadRoot))
        settings.showAlert (oldPadFileText, true, 0);
    else
        settings.showAlert (invalidPadFileText, true, 0);
}

void LoadSaveManager::applyLoadedPad()
{
    if (kitLoader == nullptr)
        return;

    loadingPhase = applying;
    engine->deselectAllPads();

    const auto padTree = loadingTree.getChildWithName (StateIds::Pads).getChild (0);

    // The false marks this as a pad from a file rather than from a host state.
    if (padTree.isValid())
        engine->applyLoadedPad (false, targetPad, padTree, kitLoader->loadedSounds);

    // The true keeps the current pad selected, whereas a kit load goes back to pad 0.
    endKitLoading (true);
}

//==============================================================================
// Patterns and banks
int LoadSaveManager::resolvePatternIndex (int pattern) const
{
    // Indices 0 to 15 are used as they are. Any other value, such as -1, stands for the active
    // pattern, which is itself limited to that range in case the stored number is not.
    if (juce::isPositiveAndBelow (pattern, 16))
        return pattern;

    return juce::jlimit (0, 15, (int) appState.getProperty (StateIds::guiActivePattern, 0));
}

bool LoadSaveManager::savePatternFile (int pattern, const juce::File& file)
{
    auto tree = engine->getPatternTree (resolvePatternIndex (pattern));
    auto xml = tree.createXml();

    // A null document skips the attributes and falls into the check below, so it gets the same
    // alert as a failed write.
    if (xml != nullptr)
    {
        xml->setAttribute (StateIds::Version, 1);
        xml->setAttribute (creatorAttribute, creatorName);
    }

    if (xml == nullptr || ! KitFileWriter::writeXml (*xml, file))
    {
        settings.showAlert (writeFailedText, true, 0);
        return false;
    }

    announceWrittenFile (file);
    return true;
}

void LoadSaveManager::loadPatternFile (int pattern, const juce::File& file)
{
    if (isActionInProgress (true))
        return;

    // A file that is not XML, or whose root is not a pattern, leaves the current pattern as it is,
    // without an alert.
    if (auto xml = KitFileReader::parseXml (file))
    {
        const auto tree = juce::ValueTree::fromXml (*xml);

        if (tree.hasType (StateIds::Pattern))
            engine->setPatternTree (resolvePatternIndex (pattern), tree);
    }
}

bool LoadSaveManager::savePatternBankFile (const juce::File& file)
{
    auto xml = engine->getPatternBankTree().createXml();

    if (xml != nullptr)
        xml->setAttribute (creatorAttribute, creatorName);

    // The file is announced only after a complete write; a failure leaves here with an alert.
    if (xml == nullptr || ! KitFileWriter::writeXml (*xml, file))
    {
        settings.showAlert (writeFailedText, true, 0);
        return false;
    }

    announceWrittenFile (file);
    return true;
}

void LoadSaveManager::loadPatternBankFile (const juce::File& file)
{
    if (isActionInProgress (true))
        return;

    if (auto xml = KitFileReader::parseXml (file))
    {
        const auto tree = juce::ValueTree::fromXml (*xml);

        // The root type is what separates a bank from a single pattern, so a pattern file opened
        // here changes nothing.
        if (tree.hasType (StateIds::PatternBank))
            engine->setPatternBankTree (tree);
    }
}

//==============================================================================
// Drops
void LoadSaveManager::loadFileOnPad (int pad, const juce::File& file, bool playAfterLoad, double rangeStart, double rangeEnd)
{
    if (! juce::isPositiveAndBelow (pad, KitFileEngine::numPads))
        return;

    // A negative index means that no layer is active; the file is then added to the pad if it has
    // fewer than 16 layers. playAfterLoad and the range apply only when an active layer takes the
    // file.
    const int activeLayer = engine->getActiveLayerIndex (pad);

    // A full pad without an active layer has nowhere to put the file: nothing happens.
    if (activeLayer >= 0)
        engine->loadFileIntoPadLayer (pad, file, activeLayer, playAfterLoad, rangeStart, rangeEnd);
    else if (engine->getNumLayers (pad) < 16)
        engine->addFilesToPad (pad, juce::Array<juce::File> { file });
}

void LoadSaveManager::addLayersToPad (int pad, const juce::Array<juce::File>& files)
{
    // A pad that already has 16 layers, an index out of range or an empty list is ignored without
    // an alert.
    if (juce::isPositiveAndBelow (pad, KitFileEngine::numPads) && engine->getNumLayers (pad) < 16 && ! files.isEmpty())
        engine->addFilesToPad (pad, files);
}

void LoadSaveManager::addLayersToPad (int pad, const juce::StringArray& paths)
{
    juce::Array<juce::File> files;
    for (const auto& path : paths)
        files.add (juce::File (path));
    // Passed on to the other overload, so the checks stay in one place.
    addLayersToPad (pad, files);
}

void LoadSaveManager::loadFilesOnPads (int firstPad, int maxPads, const juce::StringArray& paths,
                                       const juce::Array<juce::File>& extraFiles)
{
    // Files given directly take precedence; the paths are used only when there are none, and the
    // two lists are never mixed.
    juce::Array<juce::File> files (extraFiles);

    if (files.isEmpty())
        for (const auto& path : paths)
            files.add (juce::File (path));

    // One file goes to each pad in turn until the files or maxPads run out: with firstPad 3,
    // maxPads 4 and six files, pads 3 to 6 are visited and two files are left over.
    for (int i = 0; i < files.size() && i < maxPads; ++i)
    {
        const int pad = firstPad + i;

        // The pad numbers only rise, so past the last pad no later file could find a place. A
        // negative firstPad ends the loop at once.
        if (! juce::isPositiveAndBelow (pad, KitFileEngine::numPads))
            break;

        if (engine->getActiveLayerIndex (pad) >= 0)
            engine->loadFileIntoPadLayer (pad, files[i], 0, false, 0.0, 0.0);
        else if (engine->getNumLayers (pad) <= 15)
            engine->addFilesToPad (pad, juce::Array<juce::File> { files[i] });
    }
}

void LoadSaveManager::loadSlicerFile (const juce::File& loop, bool autoSlice)
{
    engine->loadSlicerFile (loop, autoSlice);
}
