#include "LayerSynth.h"
#include <optional>

namespace
{
    // The voice is sounding the note on the channel (channel 127: on any channel).
    bool isSoundingNote (const LayerVoice& voice, int midiChannel, int midiNoteNumber)
    {
        return voice.isVoiceActive() && voice.getCurrentlyPlayingNote() == midiNoteNumber
               && (midiChannel == 127 || voice.isPlayingChannel (midiChannel));
    }
}

LayerSynth::LayerSynth (juce::AudioProcessorValueTreeState& parameters)
    : layerParameters (parameters)
{
    for (int i = 0; i < numVoices; ++i)
    {
        auto* voice = new LayerVoice();
        voice->setSharedScratch (&voiceScratch);
        addVoice (voice);
    }

    extraVoice = std::make_unique<LayerVoice>();
    setMinimumRenderingSubdivisionSize (minimumSubBlock, false);
}

LayerSynth::~LayerSynth()
{
    lastStartedVoice = nullptr;
    extraVoice.reset();
}

bool LayerSynth::isCalledFromAudioSide() const noexcept
{
    // Notes that JUCE's block loop passes on while this thread renders are on the audio side
    // without asking the message manager, whose answer takes a lock the message thread takes
    // all the time.
    if (renderingThread.load (std::memory_order_relaxed) == juce::Thread::getCurrentThreadId())
        return true;

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager == nullptr || ! messageManager->isThisTheMessageThread();
}

LayerSound* LayerSynth::getLayerSound() const
{
    if (getNumSounds() == 0)
        return nullptr;

    auto* sound = dynamic_cast<LayerSound*> (getSound (0).get());
    return sound != nullptr && sound->hasAudioRecord() ? sound : nullptr;
}

//==============================================================================
void LayerSynth::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    if (isBlocked())
        return;

    if (! isCalledFromAudioSide())
    {
        if (handOver ({ HandOver::Kind::note, { midiChannel, midiNoteNumber, velocity, true, layerArmed.load(), false } }))
            return;

        const juce::ScopedLock sl (lock);
        playHandOvers();
        startNoteLocked (midiChannel, midiNoteNumber, velocity, layerArmed.load(), false);
        return;
    }

    const juce::ScopedTryLock stl (lock);

    if (stl.isLocked())
    {
        startNoteLocked (midiChannel, midiNoteNumber, velocity, layerArmed.load(), false);
    }
    else if (numPendingNotes < pendingCapacity)
    {
        pendingNotes[numPendingNotes++] = { midiChannel, midiNoteNumber, velocity, true, layerArmed.load(), false };
        wake();
    }
}

void LayerSynth::noteOff (int midiChannel, int midiNoteNumber, float, bool)
{
    if (! isCalledFromAudioSide())
    {
        const bool force = forceNoteOff.exchange (false);

        if (handOver ({ HandOver::Kind::note, { midiChannel, midiNoteNumber, 0.0f, false, true, force } }))
            return;

        const juce::ScopedLock sl (lock);
        playHandOvers();
        noteOffLocked (midiChannel, midiNoteNumber, force);
        return;
    }

    const juce::ScopedTryLock stl (lock);

    if (stl.isLocked())
    {
        noteOffLocked (midiChannel, midiNoteNumber, forceNoteOff.exchange (false));
    }
    else if (numPendingNotes < pendingCapacity)
    {
        pendingNotes[numPendingNotes++] = { midiChannel, midiNoteNumber, 0.0f, false, true,
                                            forceNoteOff.exchange (false) };
        wake();
    }
}

void LayerSynth::triggerDirect (int midiChannel, int midiNoteNumber, float velocity)
{
    const PendingNote note { midiChannel, midiNoteNumber, velocity, true, layerArmed.load(), false };

    if (handOver ({ HandOver::Kind::direct, note }))
        return;

    const juce::ScopedLock sl (lock);
    playHandOvers();
    lastStartedVoice = nullptr;

    if (getLayerSound() != nullptr && ! isBlocked())
        startNoteLocked (midiChannel, midiNoteNumber, velocity, note.armed, true);

    publishPlayPosition();
}

bool LayerSynth::handOver (const HandOver& item) noexcept
{
    {
        auto scope = handOverFifo.write (1);

        if (scope.blockSize1 < 1)
            return false;

        handOvers[scope.startIndex1] = item;
    }

    // Only once the item is readable: a block that sees the layer awake finds it queued.
    wake();
    return true;
}

void LayerSynth::playHandOvers()
{
    if (playheadResetRequested.load() && playheadResetRequested.exchange (false) && lastStartedVoice != nullptr)
        lastStartedVoice->resetPlayPosition();

    if (handOverFifo.getNumReady() == 0)
        return;

    handOverFifo.read (handOverFifo.getNumReady()).forEach ([this] (int index)
    {
        const auto& item = handOvers[index];
        const auto& n = item.note;

        switch (item.kind)
        {
            case HandOver::Kind::note:
                if (! n.on)
                    noteOffLocked (n.channel, n.note, n.force);
                else if (! isBlocked())
                    startNoteLocked (n.channel, n.note, n.velocity, n.armed, false);
                break;

            case HandOver::Kind::direct:
                lastStartedVoice = nullptr;
                if (getLayerSound() != nullptr && ! isBlocked())
                    startNoteLocked (n.channel, n.note, n.velocity, n.armed, true);
                break;

            case HandOver::Kind::stopAll:
                stopAllVoicesLocked (true);
                break;
        }
    });
}

void LayerSynth::publishPlayPosition() noexcept
{
    double seconds = -1.0;

    if (lastStartedVoice != nullptr && lastStartedVoice->isVoiceActive())
    {
        const int position = lastStartedVoice->getPlayPosition();
        auto* sound = lastStartedVoice->getPlayingLayerSound();
        const double soundRate = sound != nullptr ? sound->getSampleRate() : getSampleRate();

        if (position > 0)
            seconds = soundRate > 0.0 ? position / soundRate : 0.0;
    }

    // Plain stores: the editor only shows these, and a fence per layer and block costs the
    // audio thread more than the rest of this.
    playPosition.store (seconds, std::memory_order_release);
    sounding.store (isAnyVoiceActive(), std::memory_order_relaxed);
}

void LayerSynth::markIdleIfAtRest() noexcept
{
    const bool atRest = numPendingNotes == 0 && ! sounding.load (std::memory_order_relaxed)
                        && ! playheadResetRequested.load();

    // A sounding layer stays awake: it leaves the flag as it is, unfenced.
    if (! atRest && ! idle.load (std::memory_order_relaxed))
        return;

    idle.store (atRest);

    // A hand-over queued between the checks above and the mark would otherwise wait for the
    // next MIDI event: its writer wakes the layer after queueing, so either it cleared the mark
    // after it was set, or its item is visible here.
    if (atRest && (handOverFifo.getNumReady() > 0 || playheadResetRequested.load()))
        idle.store (false);
}

void LayerSynth::startNoteLocked (int midiChannel, int midiNoteNumber, float velocity, bool armed, bool direct)
{
    auto* sound = getLayerSound();

    if (sound == nullptr || ! sound->appliesToNote (midiNoteNumber) || ! sound->appliesToChannel (midiChannel))
        return;

    if (direct && directTriggerBlocked.load())
        return;

    // Retrigger: every voice still playing this note fades in 5 ms, also in a layer that is
    // not armed for the new note. A direct trigger does so on a polyphonic pad as well.
    if (direct || ! poly.load())
        noteOffLocked (midiChannel, midiNoteNumber, true);

    if (! armed)
    {
        layerArmed.store (true);   // skipped exactly this one note
        return;
    }

    auto* voice = dynamic_cast<LayerVoice*> (findFreeVoice (sound, midiChannel, midiNoteNumber, isNoteStealingEnabled()));

    if (voice == nullptr)
        return;

    lastStartedVoice = voice;
    voice->setNoteChannel (midiChannel);

    // JUCE keeps per-channel tables of 16 entries: "any channel" (127) and other values
    // outside 1..16 are handed to it as channel 1; the voice itself keeps the real channel.
    const int frameworkChannel = juce::isPositiveAndNotGreaterThan (midiChannel, 16) && midiChannel > 0 ? midiChannel : 1;
    startVoice (voice, sound, frameworkChannel, midiNoteNumber, velocity);
    wake();
}

void LayerSynth::noteOffLocked (int midiChannel, int midiNoteNumber, bool force)
{
    if (! (force || noteOffsEnabled.load()))
        return;

    for (auto* v : voices)
    {
        auto* voice = static_cast<LayerVoice*> (v);

        if (! isSoundingNote (*voice, midiChannel, midiNoteNumber))
            continue;

        auto* sound = voice->getCurrentlyPlayingSound().get();

        if (sound == nullptr || ! sound->appliesToNote (midiNoteNumber)
            || (midiChannel != 127 && ! sound->appliesToChannel (midiChannel)))
            continue;

        voice->setKeyDown (false);

        if (force)
            voice->setForcedRelease (true);

        stopVoice (voice, 0.0f, true);
    }
}

void LayerSynth::stopVoicesForNote (int midiChannel, int midiNoteNumber, bool allowTailOff)
{
    const juce::ScopedLock sl (lock);
    playHandOvers();
    const bool force = forceNoteOff.load();

    for (auto* v : voices)
    {
        auto* voice = static_cast<LayerVoice*> (v);

        if (! isSoundingNote (*voice, midiChannel, midiNoteNumber))
            continue;

        voice->setKeyDown (false);

        if (force)
            voice->setForcedRelease (true);

        stopVoice (voice, 0.0f, allowTailOff);
    }
}

void LayerSynth::stopAllVoices (bool allowTailOff)
{
    // A stop that lets the notes fade (mute, solo) goes to the audio thread: the tails sound on.
    if (allowTailOff && ! isCalledFromAudioSide() && handOver ({ HandOver::Kind::stopAll, {} }))
        return;

    const juce::ScopedLock sl (lock);
    playHandOvers();
    stopAllVoicesLocked (allowTailOff);
}

void LayerSynth::stopAllVoicesLocked (bool allowTailOff)
{
    if (getLayerSound() == nullptr)
        return;

    for (auto* v : voices)
    {
        auto* voice = static_cast<LayerVoice*> (v);

        if (! voice->isVoiceActive())
            continue;

        voice->setKeyDown (false);

        if (allowTailOff)
            voice->setForcedRelease (true);

        stopVoice (voice, 1.0f, allowTailOff);
    }
}

void LayerSynth::stopAllAndClearSounds()
{
    const juce::ScopedLock sl (lock);
    playHandOvers();

    if (getLayerSound() == nullptr)
        return;

    stopAllVoicesLocked (false);
    lastStartedVoice = nullptr;
    publishPlayPosition();
    clearSounds();
}

bool LayerSynth::setSoundFromRecord (const SliceInfo& record, const LayerPadBinding& padBinding)
{
    return installSound (new LayerSound (record), padBinding);
}

bool LayerSynth::setSoundFromLoaded (std::unique_ptr<LoadedSound> record, int midiNote, int midiChannel,
                                     const LayerPadBinding& padBinding)
{
    if (record == nullptr)
        return false;

    return installSound (new LayerSound (std::move (record), midiNote, midiChannel), padBinding);
}

bool LayerSynth::installSound (LayerSound* newSound, const LayerPadBinding& padBinding)
{
    LayerSound::Ptr sound (newSound);
    sound->bindLayerParameters (layerParameters);
    sound->bindPadParameters (padBinding);
    sound->noteOffEnabled.store (noteOffsEnabled.load());

    const juce::ScopedLock sl (lock);
    playHandOvers();

    for (auto* voice : voices)
        if (voice->isVoiceActive())
            stopVoice (voice, 0.0f, false);

    lastStartedVoice = nullptr;
    publishPlayPosition();
    clearSounds();
    return addSound (sound.get()) != nullptr;
}

std::unique_ptr<LoadedSound> LayerSynth::replaceLoadedSound (std::unique_ptr<LoadedSound> record)
{
    const juce::ScopedLock sl (lock);
    playHandOvers();

    if (getNumSounds() == 0)
        return record;

    for (auto* voice : voices)
        if (voice->isVoiceActive())
            stopVoice (voice, 0.0f, false);

    publishPlayPosition();

    auto* sound = static_cast<LayerSound*> (getSound (0).get());
    return sound->exchangeLoadedSound (std::move (record));
}

bool LayerSynth::prepare (double newSampleRate, int blockSize, bool mayWait)
{
    const juce::ScopedTryLock tried (lock);
    if (! tried.isLocked() && ! mayWait)
        return false;
    std::optional<juce::ScopedLock> waited;
    if (! tried.isLocked())
        waited.emplace (lock);

    setCurrentPlaybackSampleRate (newSampleRate);

    if (voiceScratch.getNumChannels() != 2 || voiceScratch.getNumSamples() != juce::jmax (1, blockSize))
        voiceScratch.setSize (2, juce::jmax (1, blockSize));

    for (auto* voice : voices)
        static_cast<LayerVoice*> (voice)->prepare (blockSize);
    return true;
}

void LayerSynth::setVelocityTable (const VelocityLookupTable* table)
{
    // The voices read it at their next note: no lock.
    for (auto* voice : voices)
        static_cast<LayerVoice*> (voice)->setVelocityTable (table);

    extraVoice->setVelocityTable (table);
}

void LayerSynth::setNoteOffEnabled (bool enabled)
{
    noteOffsEnabled.store (enabled);

    if (auto* sound = getLayerSound())
        sound->noteOffEnabled.store (enabled);
}

//==============================================================================
bool LayerSynth::renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi)
{
    const juce::ScopedTryLock stl (lock);

    if (! stl.isLocked())
        return false;

    renderingThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
    const juce::ScopeGuard renderingEnds { [this] { renderingThread.store (nullptr, std::memory_order_relaxed); } };
    clearPeaks();
    playHandOvers();
    playPendingNotes();

    // Without MIDI the voices render straight away (JUCE's block loop would only take the
    // lock a second time); a layer without a voice asks none to render.
    if (! midi.isEmpty())
        renderWithMidi (buffer, midi);
    else if (isAnyVoiceActive())
        renderVoices (buffer, 0, buffer.getNumSamples());

    publishPlayPosition();
    markIdleIfAtRest();
    return true;
}

bool LayerSynth::concernsLayer (const juce::MidiMessageMetadata& event, int soundNote, int soundChannel,
                                bool anyNoteOff) const noexcept
{
    if (event.numBytes != 3)
        return true;

    const auto status = event.data[0] & 0xf0;
    const bool noteOn = status == 0x90 && event.data[2] != 0;
    const bool noteOff = status == 0x80 || (status == 0x90 && event.data[2] == 0);

    if (! (noteOn || noteOff))
        return true;

    // A note-off takes a pending forced release, whatever its note.
    if (noteOff && anyNoteOff)
        return true;

    const int channel = (event.data[0] & 0x0f) + 1;
    return event.data[1] == soundNote && (soundChannel == 127 || channel == soundChannel);
}

void LayerSynth::renderWithMidi (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi)
{
    // Another pad's note changes nothing here: a note-on of a note the sound does not answer
    // starts nothing, and a note-off reaches only voices playing the sound's own note. Such
    // events are passed over; every other event is handled where JUCE's block loop
    // (Synthesiser::processNextBlock) handles it, since events near a split move to it.
    // The voices render up to each split, passed-over events' splits included: where a voice's
    // render is cut decides how its envelope steps are grouped, which rounds differently.
    const int numSamples = buffer.getNumSamples();
    const bool renders = buffer.getNumChannels() > 0;
    auto* sound = sounds.isEmpty() ? nullptr : static_cast<LayerSound*> (sounds.getObjectPointerUnchecked (0));
    const int soundNote = sound != nullptr ? sound->getMidiNote() : -1;
    const int soundChannel = sound != nullptr ? sound->getMidiChannel() : 0;
    int split = 0;        // where JUCE's loop would stand
    int rendered = 0;     // how far the voices have rendered
    bool firstEvent = true;

    const auto renderTo = [&] (int end)
    {
        if (renders && end > rendered)
            renderVoices (buffer, rendered, end - rendered);

        rendered = juce::jmax (rendered, end);
    };

    const auto handle = [&] (const juce::MidiMessageMetadata& event)
    {
        if (concernsLayer (event, soundNote, soundChannel, forceNoteOff.load (std::memory_order_relaxed)))
            handleMidiEvent (event.getMessage());
    };

    for (auto it = midi.findNextSamplePosition (0); it != midi.cend(); ++it)
    {
        const auto event = *it;
        const int toEvent = event.samplePosition - split;

        if (toEvent >= numSamples - split)
        {
            // Past the block: JUCE renders the rest, handles this event, then every event from
            // this one on (this one a second time).
            renderTo (numSamples);
            handle (event);

            for (; it != midi.cend(); ++it)
                handle (*it);

            return;
        }

        if (toEvent >= (firstEvent ? 1 : minimumSubBlock))
        {
            firstEvent = false;
            split = event.samplePosition;
            renderTo (split);
        }

        handle (event);
    }

    renderTo (numSamples);
}

void LayerSynth::playPendingNotes()
{
    for (int i = 0; i < numPendingNotes; ++i)
    {
        const auto& n = pendingNotes[i];

        if (! n.on)
            noteOffLocked (n.channel, n.note, n.force);
        else if (! isBlocked())
            startNoteLocked (n.channel, n.note, n.velocity, n.armed, false);
    }

    numPendingNotes = 0;
}

void LayerSynth::renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // Each voice asks for its audio one voice ahead: it arrives while the one before renders.
    LayerVoice* ready = nullptr;

    // The voices here are active, as renderNextBlock would check first.
    auto render = [&] (LayerVoice& voice)
    {
        voice.renderLayerBlock (buffer, startSample, numSamples);
        peaks[0] = juce::jmax (peaks[0], voice.getPeak (0));
        peaks[1] = juce::jmax (peaks[1], voice.getPeak (1));
    };

    for (auto* v : voices)
    {
        auto* voice = static_cast<LayerVoice*> (v);

        if (! voice->isVoiceActive())
            continue;

        voice->prefetchBlock (numSamples);

        if (ready != nullptr)
            render (*ready);

        ready = voice;
    }

    if (ready != nullptr)
        render (*ready);
}

bool LayerSynth::isAnyVoiceActive() const
{
    for (auto* voice : voices)
        if (voice->isVoiceActive())
            return true;

    return false;
}

int LayerSynth::getNumActiveVoices() const noexcept
{
    int count = 0;

    for (auto* voice : voices)
        count += voice->isVoiceActive() ? 1 : 0;

    return count;
}

void LayerSynth::resetPlayhead()
{
    // The audio thread applies it before its next block; the position reads as none from now.
    playheadResetRequested.store (true);
    playPosition.store (-1.0);
    wake();
}

int LayerSynth::startExtraVoice (int mode, int blockSize)
{
    auto* sound = getLayerSound();

    if (sound == nullptr)
        return 0;

    const int length = extraVoice->startDirect (mode, *sound, getSampleRate(), blockSize);

    if (length <= 0 || ! extraVoice->setupLayerNote (*sound, 1.0f))
        return 0;

    return length;
}

bool LayerSynth::renderExtraVoice (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    return extraVoice->renderLayerBlock (buffer, startSample, numSamples);
}
