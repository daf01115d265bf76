/*
 * Runs the MIDI side of each audio block and keeps pad notes, trigger maps and CC maps in step
 * with the app and preference trees. A block goes first to the sequencer, then through the input
 * pass, and last into the keyboard state, whose callbacks reach the pads. The audio thread never
 * writes to a tree here: it leaves its findings in atomics, and publishPending moves them into the
 * trees on the message thread. Most trigger map changes take effect through the tree listener,
 * where a new "active map" value leads to applyActiveTriggerMap. The constructor therefore
 * registers the listeners before it builds the maps, and starts the timer last.
 */
#include "midi/MidiManager.h"
#include "core/HandOverInterval.h"
#include "midi/ProcessorMidiHost.h"
#include "core/RimbaltoAudioProcessor.h"
#include "core/StateIds.h"

namespace
{
    constexpr int repeatedNoteWindow = 3; // samples within which the same note-on counts as a repeat
    constexpr int maxShortEventBytes = 8; // what a MidiMessage holds without allocating

    // The status byte's low half is the channel and is masked off, so 0x90 to 0x9f all match. A
    // note-on with velocity 0 means note-off in MIDI and is not counted, which keeps it out of
    // learning, selection and the repeat filter.
    bool isNoteOnBytes (const juce::uint8* data, int numBytes) noexcept
    {
        return numBytes >= 3 && (data[0] & 0xf0) == 0x90 && data[2] > 0;
    }

    bool isControllerBytes (const juce::uint8* data, int numBytes) noexcept
    {
        return numBytes >= 3 && (data[0] & 0xf0) == 0xb0;
    }

    // A missing property reads as false, so trees without these settings start with the options
    // off.
    bool getBool (const juce::ValueTree& tree, const juce::Identifier& key)
    {
        return (bool) tree.getProperty (key, false);
    }
}

//==============================================================================
MidiManager::MidiManager (RimbaltoAudioProcessor& processor)
    : MidiManager (std::make_unique<ProcessorMidiHost> (processor), nullptr,
                   processor.settings.getAppState(), processor.settings.getPrefTree(), getMakerDataFolder())
{
}

// The host is kept by reference and not owned, so it must outlive the manager.
MidiManager::MidiManager (MidiManagerHost& h, juce::ValueTree app, juce::ValueTree prefs, const juce::File& userFolder)
    : MidiManager (nullptr, &h, std::move (app), std::move (prefs), userFolder)
{
}

// Both public constructors end here, and exactly one of owned and externalHost is set. The host
// reference is taken from ownedHost, as owned has already been moved from; this relies on
// ownedHost being declared before host. Likewise host and the two flags given to ccControl are
// declared before it.
MidiManager::MidiManager (std::unique_ptr<MidiManagerHost> owned, MidiManagerHost* externalHost,
                          juce::ValueTree app, juce::ValueTree prefs, const juce::File& userFolder)
    : TickTimer (Pace::idling),
      ownedHost (std::move (owned)),
      host (externalHost != nullptr ? *externalHost : *ownedHost),
      appState (std::move (app)),
      prefTree (std::move (prefs)),
      ccControl (host.getCcTargets(), selectPadByNote, playPadOnClick,
                 [this] (const juce::String& text) { host.showAlert (text); }),
      triggerMapsTree (TriggerMaps::mapsType),
      triggerMapsFolder (userFolder.getChildFile (StateIds::triggerMapsFolderName)),
      ccMapsFolder (userFolder.getChildFile (StateIds::ccMapsFolderName))
{
    // Room is reserved up front so that filling these buffers in the audio callback does not
    // allocate for ordinary blocks.
    scratchMidi.ensureSize (8192);
    keyboardMidi.ensureSize (8192);

    // Gives pads 0 to 63 the notes 36 to 99. Every entry is thereby a valid note, which
    // rebuildNoteToPadTable needs because a map may leave some pads without one.
    for (int pad = 0; pad < TriggerMaps::numPads; ++pad)
        padNotes[(size_t) pad] = 36 + pad; // the pads' own start notes

    // Tree listeners report changes only, so the values already present are read once here.
    selectPadByNote.store (getBool (prefTree, StateIds::MidiNoteSelectPad));
    selectPadOnHostPlay.store (getBool (prefTree, StateIds::MidiNoteSelectPadOnHostPlay));
    playPadOnClick.store (getBool (prefTree, StateIds::PlayPadOnClick));
    noteLearnArmed.store (getBool (appState, StateIds::stateLearningMidiNote));
    activeBus.store ((int) appState.getProperty (StateIds::guiActiveBus, 0));

    keyboardState.addListener (this);
    prefTree.addListener (this);
    appState.addListener (this);
    triggerMapsTree.addListener (this);

    createTriggerMaps();
    createCcLearnTable();

    startTimer (engineHandOverIntervalMs);
}

MidiManager::~MidiManager()
{
    // The timer goes first so that no poll runs while the listeners are being taken off and the
    // members destroyed.
    stopTimer();
    keyboardState.removeListener (this);
    triggerMapsTree.removeListener (this);
    appState.removeListener (this);
    prefTree.removeListener (this);
}

//==============================================================================
void MidiManager::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // Forgets the held keys without sending note-offs to the listeners.
    keyboardState.reset();
    host.prepareSequencer (sampleRate, maximumBlockSize);
}

std::atomic<float>* MidiManager::getSequencerParameter (const juce::String& parameterId) noexcept
{
    return host.getSequencerParameter (parameterId);
}

juce::BigInteger& MidiManager::getSilencedPads() noexcept
{
    return host.getSilencedPads();
}

SequencerProcessor* MidiManager::getSequencer() noexcept
{
    // The cast holds because the only constructor that passes an owned host creates a
    // ProcessorMidiHost.
    return ownedHost != nullptr ? static_cast<ProcessorMidiHost&> (*ownedHost).getSequencer() : nullptr;
}

void MidiManager::process (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi,
                           juce::AudioPlayHead* playHead, bool hostPlaying) noexcept
{
    // The sequencer has to run before the rest so that its notes pass the repeat filter and reach
    // the pads through the keyboard state in the same block.
    host.processSequencer (block, midi, playHead);

    bool transportPlaying = false;
    bool runInputPass = true;

    // Without a usable host transport, the caller's flag or the manual play switch decides whether
    // playback counts as running.
    if (playHead == nullptr || host.isStandalone())
    {
        transportPlaying = hostPlaying || host.isManualPlayOn();
    }
    else if (auto position = playHead->getPosition())
    {
        transportPlaying = position->getIsPlaying();
    }
    else
    {
        runInputPass = false; // a host that reports no position gets no filtering or learning
    }

    if (runInputPass)
        processMidiInput (midi, transportPlaying);

    // Only this thread feeds the keyboard state, so its internal lock is never contended. The
    // keyboard state builds a MidiMessage per event, which for a long system-exclusive message
    // would allocate; such blocks give it a copy without those (it ignores them anyway).
    bool hasLongEvents = false;

    for (const auto metadata : midi)
        if (metadata.numBytes > maxShortEventBytes)
            hasLongEvents = true;

    if (! hasLongEvents)
    {
        // With true, notes queued by calling the keyboard state directly, such as from an
        // on-screen keyboard, are also merged into the block's MIDI.
        keyboardState.processNextMidiBuffer (midi, 0, block.getNumSamples(), true);
        return;
    }

    keyboardMidi.clear();

    for (const auto metadata : midi)
        if (metadata.numBytes <= maxShortEventBytes)
            keyboardMidi.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);

    // The copy is used for the callbacks only and then dropped, so nothing is injected into it.
    // The block's own buffer keeps its long events.
    keyboardState.processNextMidiBuffer (keyboardMidi, 0, block.getNumSamples(), false);
}

void MidiManager::processMidiInput (juce::MidiBuffer& midi, bool transportPlaying) noexcept
{
    // The audio thread must not wait for the message thread. If the CC lock is taken, this block
    // gets no filtering, learning, selection or CC control, but its notes still reach the keyboard
    // state afterwards.
    const juce::ScopedTryLock tryLock (ccControl.getLock());

    if (! tryLock.isLocked())
        return;

    // Done under the lock and before the events are read, also in blocks without MIDI, so a
    // request does not have to wait for the next message.
    ccControl.handlePendingRequests();

    bool selectionSuppressed = false;

    if (! midi.isEmpty())
    {
        if (! midiActivity.load (std::memory_order_relaxed))   // until the editor takes it
            midiActivity.store (true);
        // Suppression covers note learn and pad selection only. The repeat filter and CC control
        // go on while the transport plays.
        selectionSuppressed = transportPlaying && ! selectPadOnHostPlay.load();
    }

    // These values are read once and hold for the whole block. If notes 40 and 43 arrive in one
    // block while learning, both are stored and 43 remains; a pad selected by a note receives
    // controllers only from the next block on.
    const bool learningNote = noteLearnArmed.load();
    const bool selectByNote = selectPadByNote.load();
    const int padForCc = activePad.load();
    const int busForCc = activeBus.load();
    const int mode = ccControl.getCcMode();

    int lastNote = -1, lastPosition = -1;
    bool droppedAny = false;
    auto& pads = host.getPadSet();

    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;
        const auto numBytes = metadata.numBytes;
        const auto position = metadata.samplePosition;

        if (isNoteOnBytes (data, numBytes))
        {
            const int note = data[1];

            // Controllers that send one hit twice within a few samples would flam the pad.
            if (note == lastNote && std::abs (position - lastPosition) <= repeatedNoteWindow)
            {
                // Only marked here, because the buffer must not be changed while it is being
                // iterated. The repeat still takes part in learning and selection below.
                droppedAny = true;
            }
            else
            {
                // Only a kept note moves the reference point. The same note at samples 100, 102
                // and 104 loses the one at 102, while 104 is 4 samples from 100 and stays. Another
                // note in between, as in 36, 38, 36, also ends the comparison.
                lastNote = note;
                lastPosition = position;
            }

            if (! selectionSuppressed)
            {
                if (learningNote)
                {
                    learnedNote.store (note);
                    // Disarmed at once, since the tree's learning flag is cleared only later on
                    // the message thread and the next block would otherwise learn again.
                    noteLearnArmed.store (false);
                }
                else if (selectByNote)
                {
                    const auto numPads = pads.getNumPads();

                    // When several pads share the note, the lowest pad number is selected.
                    for (int i = 0; i < numPads; ++i)
                    {
                        if (auto* pad = pads.getPad (i); pad != nullptr && pad->getMidiNote() == note)
                        {
                            activePad.store (i);
                            break;
                        }
                    }
                }
            }
        }
        else if (isControllerBytes (data, numBytes))
        {
            ccControl.handleController (data[1], data[2], mode, padForCc, busForCc);
        }
    }

    if (droppedAny)
        removeRepeatedNotes (midi);
}

void MidiManager::removeRepeatedNotes (juce::MidiBuffer& midi) noexcept
{
    // Rare (a controller's double hits), so the block is rebuilt: the kept events go to the
    // scratch buffer and back, which never needs more room than the block's buffer had.
    scratchMidi.clear();
    // The test below must stay the same as in processMidiInput, which uses it to decide whether
    // this rebuild is needed. Note-offs and other events are copied as they are.
    int lastNote = -1, lastPosition = -1;

    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;
        const auto position = metadata.samplePosition;

        if (isNoteOnBytes (data, metadata.numBytes))
        {
            if (data[1] == lastNote && std::abs (position - lastPosition) <= repeatedNoteWindow)
                continue;

            lastNote = data[1];
            lastPosition = position;
        }

        scratchMidi.addEvent (data, metadata.numBytes, position);
    }

    midi.clear();
    // Start 0 and length -1 take all events from sample 0 on, and the offset 0 keeps their
    // positions.
    midi.addEvents (scratchMidi, 0, -1, 0);
}

//==============================================================================
void MidiManager::handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    noteHandler.handleNoteOn (host.getPadSet(), midiChannel, midiNoteNumber, velocity);
}

void MidiManager::handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    noteHandler.handleNoteOff (host.getPadSet(), midiChannel, midiNoteNumber, velocity);
}

//==============================================================================
bool MidiManager::publishPending()
{
    bool handedOver = false;

    // The active pad: a pad chosen by note wins over the GUI's value, the GUI's value otherwise.
    const int guiPad = (int) appState.getProperty (StateIds::guiActivePad, 0);
    const int audioPad = activePad.load();

    // publishedActivePad tells which side moved. If it is 2 and the audio thread now has 5, the 5
    // goes to the tree. If the audio thread still has 2 and the tree says 7, the 7 is taken over;
    // recording it as published keeps the next poll from sending it back. Tree values outside 0 to
    // 63 are ignored.
    if (audioPad != publishedActivePad)
    {
        publishedActivePad = audioPad;
        appState.setProperty (StateIds::guiActivePad, audioPad, nullptr);
        handedOver = true;
    }
    else if (guiPad != audioPad && juce::isPositiveAndBelow (guiPad, 64))
    {
        publishedActivePad = guiPad;
        activePad.store (guiPad);
        handedOver = true;
    }

    const int note = learnedNote.load();

    if (note >= 0)
    {
        // Setting the property calls learnMidiNote through the listener before this line returns.
        // The active pad has been brought up to date above, so the note goes to the pad now
        // selected.
        triggerMapsTree.setProperty (TriggerMaps::noteToLearnId, note, nullptr);
        learnedNote.exchange (-1);
        handedOver = true;
    }

    // The call stands on the left of the || so that CC changes are published even when a pad or
    // note was already handed over.
    return ccControl.publishPending (appState, prefTree, this) || handedOver;
}

void MidiManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Trees compare by identity, so a change inside a child map, such as a pad's note, matches
    // none of the branches and does not apply the map again.
    if (tree == appState)
    {
        if (property == StateIds::stateLearningMidiNote)
            noteLearnArmed.store (getBool (appState, property));
        else if (property == StateIds::guiActiveBus)
            activeBus.store (juce::jlimit (0, 4, (int) appState.getProperty (property, 0)));
    }
    else if (tree == prefTree)
    {
        if (property == StateIds::MidiNoteSelectPad)
            selectPadByNote.store (getBool (prefTree, property));
        else if (property == StateIds::MidiNoteSelectPadOnHostPlay)
            selectPadOnHostPlay.store (getBool (prefTree, property));
        else if (property == StateIds::PlayPadOnClick)
            playPadOnClick.store (getBool (prefTree, property));
    }
    else if (tree == triggerMapsTree)
    {
        if (property == TriggerMaps::noteToLearnId)
        {
            // learnMidiNote itself resets the property to -1, which calls this listener again; the
            // test for a negative note ends that round.
            const int note = (int) triggerMapsTree.getProperty (property, -1);

            if (note >= 0)
                learnMidiNote (note);
        }
        else if (property == TriggerMaps::activeMapId)
        {
            applyActiveTriggerMap();
        }
    }
}

//==============================================================================
void MidiManager::createTriggerMaps()
{
    triggerMapsFolder.createDirectory();

    // Built without "ActiveTriggerMap", so that loading the default map always applies it.
    auto built = TriggerMaps::createTree();
    built.removeProperty (TriggerMaps::activeMapId, nullptr);
    triggerMapsTree.copyPropertiesAndChildrenFrom (built, nullptr);

    loadDefaultTriggerMap();

    // The flag is still true only if loading the default did not lead to an apply. The pads would
    // then lack their map's notes, so it is applied directly.
    if (firstTriggerMapApply)
        applyActiveTriggerMap();
}

juce::ValueTree MidiManager::getActiveMap()
{
    return triggerMapsTree.getChild ((int) triggerMapsTree.getProperty (TriggerMaps::activeMapId, 0));
}

void MidiManager::loadDefaultTriggerMap()
{
    const auto name = prefTree.getProperty (StateIds::DefaultTriggerMap, juce::String()).toString();
    const auto file = TriggerMaps::resolvePlainName (triggerMapsFolder, name);

    // A file with the stored name comes first. If there is none or it cannot be loaded, the name
    // chooses between built-in maps 1 and 0, with 0 for any unknown name.
    if (file.existsAsFile() && loadTriggerMapFile (file))
        return;

    triggerMapsTree.setProperty (TriggerMaps::activeMapId, name == TriggerMaps::generalMidiName ? 1 : 0, nullptr);
}

bool MidiManager::loadTriggerMapFile (const juce::File& file)
{
    auto map = TriggerMaps::readFile (file);

    if (! map.isValid())
    {
        // A missing file fails silently; the alert is for a file that exists but holds no valid
        // map.
        if (file.exists())
            host.showAlert ("Invalid trigger map file!");

        return false;
    }

    // The map is named after its file, so "Set as Default" finds the file again.
    map.setProperty (TriggerMaps::mapNameId, file.getFileNameWithoutExtension(), nullptr);
    triggerMapsTree.getChild (TriggerMaps::customMapIndex).copyPropertiesAndChildrenFrom (map, nullptr);
    makeCustomMapActive();
    return true;
}

bool MidiManager::setCustomTriggerMap (const juce::ValueTree& map)
{
    if (! TriggerMaps::isValidMap (map))
        return false;

    triggerMapsTree.getChild (TriggerMaps::customMapIndex).copyPropertiesAndChildrenFrom (map, nullptr);
    makeCustomMapActive();
    return true;
}

void MidiManager::makeCustomMapActive()
{
    // A ValueTree does not notify when a property is set to the value it already has. With the
    // custom map already active, its new content would not reach the pads, so the message is sent
    // by hand.
    if ((int) triggerMapsTree.getProperty (TriggerMaps::activeMapId, -1) == TriggerMaps::customMapIndex)
        triggerMapsTree.sendPropertyChangeMessage (TriggerMaps::activeMapId);
    else
        triggerMapsTree.setProperty (TriggerMaps::activeMapId, TriggerMaps::customMapIndex, nullptr);
}

void MidiManager::reportHiddenChange()
{
    // Changes made while a kit is loading are not reported as hidden parameter changes.
    if (! getBool (appState, StateIds::stateKitLoading))
        appState.setProperty (StateIds::stateHiddenParamChanged, true, nullptr);
}

void MidiManager::applyActiveTriggerMap()
{
    auto map = getActiveMap();

    // Notes outside 0..127 (a damaged state) leave their pad and row as they are.
    for (int pad = 0; pad < TriggerMaps::numPads; ++pad)
    {
        const auto note = TriggerMaps::getNoteForPad (map, pad);

        if (note >= 0)
        {
            setPadNote (pad, note);
            host.setSequencerRowNote (pad, note);
        }
    }

    // The row notes are committed once after the loop rather than per pad. The table is rebuilt
    // here too, as it reads the notes that setPadNote has just stored.
    host.commitSequencerRowNotes();
    rebuildNoteToPadTable();
    appState.sendPropertyChangeMessage (StateIds::guiRepaintPads);

    // The first apply sets up the start map during construction and is not reported as a change.
    if (! firstTriggerMapApply)
        reportHiddenChange();

    firstTriggerMapApply = false;
}

void MidiManager::learnMidiNote (int note)
{
    if (! juce::isPositiveAndBelow (note, 128))
    {
        // Resetting to -1 lets the same value count as a change the next time it is set.
        triggerMapsTree.setProperty (TriggerMaps::noteToLearnId, -1, nullptr);
        return;
    }

    const int active = (int) triggerMapsTree.getProperty (TriggerMaps::activeMapId, 0);
    auto custom = triggerMapsTree.getChild (TriggerMaps::customMapIndex);

    // Learning on a built-in map edits a copy of it.
    if (active == 0 || active == 1)
        custom.copyPropertiesAndChildrenFrom (triggerMapsTree.getChild (active), nullptr);

    const int padForLearn = activePad.load();

    // The note goes to the active pad and to every selected pad. With pad 3 active and 5 and 6
    // selected, learning 40 puts all three on 40, and getPadForNote (40) then returns 3 unless a
    // lower pad has that note too.
    for (int pad = 0; pad < TriggerMaps::numPads; ++pad)
    {
        if (pad != padForLearn && ! host.isPadSelected (pad))
            continue;

        setPadNote (pad, note);
        host.setSequencerRowNote (pad, note);
        TriggerMaps::getOrCreatePadChild (custom, pad).setProperty (TriggerMaps::midiNoteId, note, nullptr);
    }

    host.commitSequencerRowNotes();
    rebuildNoteToPadTable();

    triggerMapsTree.setProperty (TriggerMaps::noteToLearnId, -1, nullptr);
    // The custom name marks the map as unsaved, so setTriggerMapAsDefault will ask for a file.
    custom.setProperty (TriggerMaps::mapNameId, TriggerMaps::customName, nullptr);
    appState.setProperty (StateIds::stateLearningMidiNote, false, nullptr);
    reportHiddenChange();

    // This comes last because it can apply the map at once, which must then hold the new note. If
    // the custom map was already active, nothing is triggered, which is why pads, rows and table
    // were updated directly above.
    triggerMapsTree.setProperty (TriggerMaps::activeMapId, TriggerMaps::customMapIndex, nullptr);
}

// The note must be 0 to 127, since rebuildNoteToPadTable uses it as an index; both callers check
// this first.
void MidiManager::setPadNote (int pad, int note)
{
    padNotes[(size_t) pad] = note;
    host.setPadMidiNote (pad, note);
}

void MidiManager::rebuildNoteToPadTable()
{
    for (auto& entry : noteToPad)
        entry.store (-1);

    // Going from pad 63 down to 0 lets the lowest pad write last. If pads 2 and 9 are both on note
    // 40, entry 40 ends up as 2.
    for (int pad = TriggerMaps::numPads; --pad >= 0;)
        noteToPad[(size_t) padNotes[(size_t) pad]].store (pad);
}

int MidiManager::getPadForNote (int note) const noexcept
{
    return juce::isPositiveAndBelow (note, 128) ? noteToPad[(size_t) note].load() : -1;
}

void MidiManager::restoreTriggerMapState (const juce::ValueTree& customMap, int activeMap)
{
    // The custom map is filled before the active index is set, as setting the index applies the
    // map.
    if (customMap.hasType (TriggerMaps::mapType))
        triggerMapsTree.getChild (TriggerMaps::customMapIndex).copyPropertiesAndChildrenFrom (customMap, nullptr);

    const int active = juce::isPositiveAndBelow (activeMap, 3) ? activeMap : 0;

    // Restoring the index that is already active would not notify, so the message is sent
    // explicitly to apply the restored notes.
    if ((int) triggerMapsTree.getProperty (TriggerMaps::activeMapId, -1) == active)
        triggerMapsTree.sendPropertyChangeMessage (TriggerMaps::activeMapId);
    else
        triggerMapsTree.setProperty (TriggerMaps::activeMapId, active, nullptr);
}

void MidiManager::setTriggerMapAsDefault()
{
    const int active = (int) triggerMapsTree.getProperty (TriggerMaps::activeMapId, 0);
    const auto name = getActiveMap().getProperty (TriggerMaps::mapNameId).toString();

    // A built-in map needs no file: its plain name is stored, whereas a custom map is stored as a
    // file name with extension.
    if (active == 0 || active == 1)
    {
        prefTree.setProperty (StateIds::DefaultTriggerMap, name, nullptr);
        return;
    }

    // A custom map is only a default when a file holds it; otherwise it is saved first.
    const auto fileName = name + TriggerMaps::fileExtension;
    const auto file = TriggerMaps::resolvePlainName (triggerMapsFolder, fileName);

    if (name == TriggerMaps::customName || ! file.existsAsFile())
        saveTriggerMap (true);
    else
        prefTree.setProperty (StateIds::DefaultTriggerMap, fileName, nullptr);
}

void MidiManager::saveTriggerMap (bool setAsDefault)
{
    // The dialog reports back later, when the manager may already be gone; the weak reference then
    // turns the callback into a no-op. An empty file means that nothing was chosen.
    juce::WeakReference<MidiManager> weakThis (this);

    host.launchSaveDialog ("Save Trigger Map", triggerMapsFolder, "*" + TriggerMaps::fileExtension,
                           [weakThis, setAsDefault] (const juce::File& file)
                           {
                               if (weakThis != nullptr && file != juce::File())
                                   weakThis->saveTriggerMapToFile (file, setAsDefault);
                           });
}

bool MidiManager::saveTriggerMapToFile (const juce::File& chosen, bool setAsDefault)
{
    if (chosen == juce::File())
        return false;

    // A missing extension is added, but a different one is replaced from the last dot on, so "Kit
    // 1.5" is saved as "Kit 1" plus the map extension.
    const auto file = chosen.hasFileExtension (TriggerMaps::fileExtension)
                          ? chosen : chosen.withFileExtension (TriggerMaps::fileExtension);

    if (! TriggerMaps::writeFile (getActiveMap(), file))
    {
        host.showAlert ("Saving trigger map failed!");
        return false;
    }

    // Only the custom map takes the file's name. A built-in map can be saved too, but keeps its
    // own name in the tree.
    if ((int) triggerMapsTree.getProperty (TriggerMaps::activeMapId, 0) == TriggerMaps::customMapIndex)
        getActiveMap().setProperty (TriggerMaps::mapNameId, file.getFileNameWithoutExtension(), nullptr);

    // Reached only after a successful write. The bare file name is stored, which
    // loadDefaultTriggerMap looks up in triggerMapsFolder.
    if (setAsDefault)
        prefTree.setProperty (StateIds::DefaultTriggerMap, file.getFileName(), nullptr);

    return true;
}

//==============================================================================
void MidiManager::createCcLearnTable()
{
    ccMapsFolder.createDirectory();
    loadDefaultCcMap();
}

void MidiManager::loadDefaultCcMap()
{
    // Without a stored preference the name is "Empty", which takes the same path through the
    // folder and the loader as a user's map.
    const auto name = prefTree.getProperty (StateIds::DefaultMidiCcMap, "Empty").toString();

    // The lookup is built as well, so a default map works from the first block on.
    ccControl.loadCcMapFile (TriggerMaps::resolvePlainName (ccMapsFolder, name), true);
}

void MidiManager::setCcMapAsDefault()
{
    const auto name = getCcMapTree().getProperty (CcMapTree::mapNameId).toString();
    const auto fileName = name + CcMapTree::fileExtension;
    const auto file = TriggerMaps::resolvePlainName (ccMapsFolder, fileName);

    // Unlike trigger maps, CC maps have no built-in exception here: without a file of the map's
    // name, the save dialog opens and the default is set after saving.
    if (name == CcMapTree::customName || ! file.existsAsFile())
        saveCcMap (true);
    else
        prefTree.setProperty (StateIds::DefaultMidiCcMap, fileName, nullptr);
}

void MidiManager::saveCcMap (bool setAsDefault)
{
    juce::WeakReference<MidiManager> weakThis (this);

    host.launchSaveDialog ("Save CC Map", ccMapsFolder, "*" + CcMapTree::fileExtension,
                           [weakThis, setAsDefault] (const juce::File& file)
                           {
                               if (weakThis != nullptr && file != juce::File())
                                   weakThis->saveCcMapToFile (file, setAsDefault);
                           });
}

bool MidiManager::saveCcMapToFile (const juce::File& chosen, bool setAsDefault)
{
    if (chosen == juce::File())
        return false;

    const auto file = chosen.hasFileExtension (CcMapTree::fileExtension)
                          ? chosen : chosen.withFileExtension (CcMapTree::fileExtension);

    // ccControl writes the file. On failure the default preference stays as it was.
    if (! ccControl.saveCcMapToFile (file))
        return false;

    if (setAsDefault)
        prefTree.setProperty (StateIds::DefaultMidiCcMap, file.getFileName(), nullptr);

    return true;
}
