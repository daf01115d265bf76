/*
 * Builds a layer's sound from decoded audio, a slice or a copied layer, and keeps the markers and
 * envelope that voices play it with. Every envelope edit ends in a version increase under
 * envelopeLock, apart from setEnvelopeFromRecord without a bump, which relies on the version the
 * caller supplies. Voices compare that version with their own copy in tryCopyEnvelopeIfNewer to
 * learn of a change. Most edits take the current markers and lay the nodes out between them, so
 * markers have to be set before the envelope is reset, refitted, scaled or read from a tree.
 */
#include "LayerSound.h"

#include "../core/StateIds.h"
#include "../slicer/SliceInfo.h"

#include <cmath>

LayerSound::LayerSound (std::unique_ptr<LoadedSound> record, int note, int channel)
    : loadedSound (std::move (record)), midiNote (note), midiChannel (channel)
{
    for (auto& value : humanize)
        value.store (0.0f);

    if (loadedSound != nullptr)
    {
        // Runs once the buffers are in place, because rightChannelToRead later asks this record
        // whether the active buffer's two channels are equal. Every path that installs a record
        // repeats both calls.
        loadedSound->updateDescription();
        loadedSound->findEqualChannels();
    }
}

namespace
{
    // Copies frames [sourceStart, sourceStart + length) of the source's first channels into
    // a new cleared buffer of `channels` x length; frames or channels the source lacks stay
    // silent.
    std::unique_ptr<juce::AudioBuffer<float>> copyFrames (const juce::AudioBuffer<float>& source, int channels,
                                                          int sourceStart, int length)
    {
        // A negative length gives a buffer of zero frames instead of an invalid size.
        auto copy = std::make_unique<juce::AudioBuffer<float>> (channels, juce::jmax (0, length));
        copy->clear();

        // With 1000 source frames, sourceStart 900 and length 200, available is 100: frames 0..99
        // of the copy are filled and 100..199 stay silent.
        const int available = juce::jmin (length, source.getNumSamples() - sourceStart);

        // A negative start is not shifted to zero; the whole copy stays silent, at the requested
        // size.
        if (sourceStart < 0 || available <= 0)
            return copy;

        for (int ch = 0; ch < juce::jmin (channels, source.getNumChannels()); ++ch)
            copy->copyFrom (ch, 0, source, ch, sourceStart, available);

        return copy;
    }
}

// Takes only audio, format, note and channel from the record. Its markers and envelope are not
// applied here, so whoever creates the sound sets them afterwards.
LayerSound::LayerSound (const SliceInfo& record)
    : loadedSound (std::make_unique<LoadedSound>()), midiNote (record.midiNote), midiChannel (record.midiChannel)
{
    for (auto& value : humanize)
        value.store (0.0f);

    auto& sound = *loadedSound;
    // juce::File expects an absolute path, so an empty or relative one becomes an empty File.
    sound.file = record.filePath.isNotEmpty() && juce::File::isAbsolutePath (record.filePath) ? juce::File (record.filePath)
                                                                                              : juce::File();
    sound.sampleRate = record.sampleRate;
    sound.bitsPerSample = record.bitsPerSample;
    sound.numChannels = juce::jlimit (0, 2, (int) record.numChannels);
    sound.sampleRange = { record.sliceStart, record.sliceEnd };
    // Both buffers exist from the start, so getActiveBuffer returns an empty buffer, not null,
    // when the record supplies no audio for one of them.
    sound.audio = std::make_unique<juce::AudioBuffer<float>>();
    sound.processedAudio = std::make_unique<juce::AudioBuffer<float>>();

    if (record.kind == SliceInfo::kindSlice)
    {
        const int start = sound.sampleRange.getStart();
        const int length = sound.sampleRange.getLength();
        const double ratio = record.stretchRatio;
        // Counts the frames that will be heard: a slice of 1000 frames at ratio 1.5 gives 1500
        // with stretch on and 1000 with it off. The cast drops any fraction.
        sound.lengthInSamples = (int) (length * (record.stretchOn ? ratio : 1.0));
        sound.lengthInSeconds = sound.sampleRate > 0.0 ? sound.lengthInSamples / sound.sampleRate : 0.0;

        if (record.normalBuffer != nullptr)
            sound.audio = copyFrames (*record.normalBuffer, sound.numChannels, start, length);

        // Slice positions count unstretched frames, so they are scaled to find the same passage in
        // the stretched buffer: start 2000 and length 1000 at ratio 1.5 copy 1500 frames from
        // frame 3000. This does not depend on stretchOn, so the stretched audio is there when the
        // switch is turned on later.
        if (record.stretchedBuffer != nullptr && record.stretchedBuffer->getNumSamples() > 0)
            sound.processedAudio = copyFrames (*record.stretchedBuffer, sound.numChannels,
                                               (int) (ratio * start), (int) (length * ratio));

        // Measured on the slice's own unstretched frames, since the slice may be quieter than its
        // source.
        sound.peak = LoadedSound::bufferPeak (*sound.audio);
    }
    else if (record.kind == SliceInfo::kindLayerCopy)
    {
        // The record only points at buffers owned by another sound, so they are duplicated and the
        // new sound can outlive the old one.
        if (record.normalBuffer != nullptr)
            sound.audio = std::make_unique<juce::AudioBuffer<float>> (*record.normalBuffer);

        if (record.stretchedBuffer != nullptr)
            sound.processedAudio = std::make_unique<juce::AudioBuffer<float>> (*record.stretchedBuffer);

        // The frames are identical to the source layer's, so its peak and lengths are taken over
        // without measuring again.
        sound.peak = record.peak;
        sound.lengthInSamples = record.lengthSamples;
        sound.lengthInSeconds = record.lengthSeconds;
    }

    sound.updateDescription();
    sound.findEqualChannels();
}

LayerSound::~LayerSound() = default;

// Leaves the record wholly untouched when there is no audio. The kind, note, channel and stretch
// fields are never written here; the caller has to fill them before the record can build a new
// sound.
void LayerSound::copyToSoundRecord (SliceInfo& record) const
{
    if (loadedSound == nullptr)
        return;

    record.filePath = loadedSound->file.getFullPathName();
    record.normalBuffer = loadedSound->audio.get();
    record.stretchedBuffer = loadedSound->processedAudio.get();
    record.sampleRate = loadedSound->sampleRate;
    record.bitsPerSample = loadedSound->bitsPerSample;
    record.numChannels = loadedSound->numChannels;
    record.sliceStart = loadedSound->sampleRange.getStart();
    record.sliceEnd = loadedSound->sampleRange.getEnd();
    record.peak = loadedSound->peak;
    record.lengthSamples = loadedSound->lengthInSamples;
    record.lengthSeconds = loadedSound->lengthInSeconds;

    const auto [start, end] = getMarkersSeconds();
    record.startMarker = start;
    record.endMarker = end;
    copyEnvelopeSnapshot (record.envelope);
}

bool LayerSound::appliesToNote (int midiNoteNumber)
{
    return midiNoteNumber == midiNote.load();
}

// Only the sound's own 127 is a wildcard. An incoming 127 matches just a sound set to 127, which
// is why LayerSynth::noteOffLocked tests for it before asking.
bool LayerSound::appliesToChannel (int channel)
{
    // Loaded once so that both comparisons see the same value if the pad changes the channel
    // meanwhile.
    const int own = midiChannel.load();
    return channel == own || own == 127;
}

std::unique_ptr<LoadedSound> LayerSound::exchangeLoadedSound (std::unique_ptr<LoadedSound> record)
{
    // The old record leaves through the return value, so its buffers are not freed here, while the
    // synthesiser's lock is held. A null record is accepted and leaves the sound without audio.
    std::swap (record, loadedSound);

    if (loadedSound != nullptr)
    {
        loadedSound->updateDescription();
        loadedSound->findEqualChannels();
    }

    return record;
}

double LayerSound::getLengthSeconds() const noexcept
{
    if (loadedSound == nullptr || loadedSound->audio == nullptr || loadedSound->sampleRate <= 0.0)
        return 0.0;

    // Uses the buffer's real frame count, because lengthInSamples counts stretched frames for a
    // slice built with stretch on.
    return loadedSound->audio->getNumSamples() / loadedSound->sampleRate;
}

std::pair<double, double> LayerSound::getSliceBoundsSeconds() const noexcept
{
    if (loadedSound == nullptr || loadedSound->sampleRate <= 0.0)
        return { 0.0, 0.0 };

    const double start = loadedSound->sampleRange.getStart() / loadedSound->sampleRate;
    const double end = loadedSound->sampleRange.getEnd() / loadedSound->sampleRate;
    return { start, juce::jmax (start, end) };
}

// The two stores are separate, so a reader may pair the new start with the old end. Moving from
// 0..1 to 2..3 can briefly read as start 2, end 1, which getMarkersSeconds turns into the empty
// range 2..2.
void LayerSound::setMarkers (double start, double end) noexcept
{
    startMarker.store (start);
    endMarker.store (end);
}

std::pair<double, double> LayerSound::getMarkersSeconds() const noexcept
{
    const double start = startMarker.load();
    return { start, juce::jmax (endMarker.load(), start) };
}

void LayerSound::setHumanizeRandomValues (float velocity, float pitch, float time, float pan, float start) noexcept
{
    // The slot order must match getHumanizeRandomValues, which reads the same indices back into
    // named fields.
    humanize[0].store (velocity);
    humanize[1].store (pitch);
    humanize[2].store (time);
    humanize[3].store (pan);
    humanize[4].store (start);
}

LayerSound::HumanizeValues LayerSound::getHumanizeRandomValues() const noexcept
{
    return { humanize[0].load(), humanize[1].load(), humanize[2].load(), humanize[3].load(), humanize[4].load() };
}

// LayerSynth::installSound calls this before it adds the sound, so voices do not meet a partly
// bound set.
void LayerSound::bindLayerParameters (juce::AudioProcessorValueTreeState& p)
{
    layer.volume = LiveParameterValue (p, "Volume");
    layer.pan = LiveParameterValue (p, "Pan");
    layer.pitch = LiveParameterValue (p, "Pitch");
    layer.mute = LiveParameterValue (p, "Mute");
    layer.solo = LiveParameterValue (p, "Solo");
    layer.lowPass = LiveParameterValue (p, "LowPass");
    layer.highPass = LiveParameterValue (p, "HighPass");
    layer.isPhaseInvert = LiveParameterValue (p, "IsPhaseInvert");
    layer.isReverse = LiveParameterValue (p, "IsReverse");
    layer.sampleOffset = LiveParameterValue (p, "SampleOffset");
    layer.stretchIsOn = LiveParameterValue (p, "StretchIsOn");
    layer.stretchRatio = LiveParameterValue (p, "StretchRatio");
    layer.stretchPitch = LiveParameterValue (p, "StretchPitch");
    layer.pitchEnvIsOn = LiveParameterValue (p, "PitchEnvIsOn");
    layer.pitchEnvP1 = LiveParameterValue (p, "PitchEnvP1");
    layer.pitchEnvT1 = LiveParameterValue (p, "PitchEnvT1");
    layer.pitchEnvP2 = LiveParameterValue (p, "PitchEnvP2");
    layer.pitchEnvT2 = LiveParameterValue (p, "PitchEnvT2");
}

//==============================================================================
void LayerSound::copyEnvelopeSnapshot (LayerEnvelopeSnapshot& out) const
{
    const juce::ScopedLock sl (envelopeLock);
    out = envelope;
}

int LayerSound::getEnvelopeVersion() const
{
    const juce::ScopedLock sl (envelopeLock);
    return envelope.version;
}

// With bumpVersion the snapshot always wins, and its new version is written back to the caller.
// Without it, only a strictly newer one is installed: if version 5 is installed, a 5 is dropped
// and a 6 taken. The nodes are stored as given, without a new layout.
void LayerSound::setEnvelopeFromRecord (LayerEnvelopeSnapshot& snapshot, bool bumpVersion)
{
    const juce::ScopedLock sl (envelopeLock);

    if (bumpVersion)
        snapshot.version = envelope.version + 1;

    if (snapshot.version > envelope.version)
        envelope = snapshot;
}

void LayerSound::layOutAndInstall (LayerEnvelopeSnapshot& fresh)
{
    // The layout is done before locking to keep the lock short: a voice that finds it taken goes
    // on with its old envelope.
    const auto [start, end] = getMarkersSeconds();
    fresh.layOut ((float) start, (float) end);

    const juce::ScopedLock sl (envelopeLock);
    // Written into fresh as well, so resetEnvelope can hand its caller a snapshot with the
    // installed version.
    fresh.version = envelope.version + 1;
    envelope = fresh;
}

void LayerSound::refitEnvelopeToMarkers()
{
    LayerEnvelopeSnapshot fresh;
    copyEnvelopeSnapshot (fresh);

    // Four nodes are three segments plus the closing node, the same minimum that
    // readEnvelopeFromTree demands. Smaller envelopes keep their nodes and version.
    if (fresh.nodeCount >= 4)
        layOutAndInstall (fresh);
}

void LayerSound::scaleEnvelope (double ratio)
{
    // An unchanged ratio leaves the version alone, so voices have nothing to copy.
    if (ratio == 1.0)
        return;

    const auto [start, end] = getMarkersSeconds();
    const juce::ScopedLock sl (envelopeLock);
    // Set directly because layOut is skipped below four nodes.
    envelope.start = (float) start;
    envelope.end = (float) end;

    for (int i = 0; i < envelope.nodeCount; ++i)
        envelope.nodes[(size_t) i].length = (float) (envelope.nodes[(size_t) i].length * ratio);

    if (envelope.nodeCount >= 4)
        envelope.layOut ((float) start, (float) end);

    ++envelope.version;
}

void LayerSound::resetEnvelope (LayerEnvelopeSnapshot* result)
{
    const auto [start, end] = getMarkersSeconds();
    auto fresh = LayerEnvelopeSnapshot::makeDefault ((float) start, (float) end);
    layOutAndInstall (fresh);

    if (result != nullptr)
        *result = fresh;
}

void LayerSound::setFadeEnvelope (float fadeIn, float fadeOut)
{
    const auto [start, end] = getMarkersSeconds();
    auto fresh = LayerEnvelopeSnapshot::makeFade ((float) start, (float) end, fadeIn, fadeOut);
    layOutAndInstall (fresh);
}

void LayerSound::readEnvelopeFromTree (const juce::ValueTree& layerEnv)
{
    // An invalid tree, such as a missing child, also fails this test and gets the default
    // envelope.
    if (! layerEnv.hasType (StateIds::LayerEnv))
    {
        resetEnvelope();
        return;
    }

    // At most 31 stored segments (32 nodes with the implicit last one); extra children are
    // ignored, and fewer than three make no usable shape.
    const int k = juce::jmin (layerEnv.getNumChildren(), LayerEnvelopeSnapshot::maxNodes - 1);

    if (k < 3)
    {
        resetEnvelope();
        return;
    }

    LayerEnvelopeSnapshot fresh;

    for (int i = 0; i < k; ++i)
    {
        const auto child = layerEnv.getChild (i);
        auto& node = fresh.nodes[(size_t) i];

        // A child of another type still occupies its slot, with the node's default values, and
        // counts towards nodeCount.
        if (! child.hasType (StateIds::EnvSeg))
            continue;

        // Values read from a file are range-checked: levels live in 0..1, and a number that is
        // not finite would poison every position after it.
        auto finiteOr0 = [] (float v) { return std::isfinite (v) ? v : 0.0f; };
        node.value = juce::jlimit (0.0f, 1.0f, finiteOr0 ((float) child.getProperty (StateIds::value, 0.0f)));
        node.length = finiteOr0 ((float) child.getProperty (StateIds::length, 0.0f));
        node.curveValue = finiteOr0 ((float) child.getProperty (StateIds::curveValue, 0.0f));
        node.sCurve = (bool) child.getProperty (StateIds::scurve, false);
    }

    // The closing node is not stored: 4 segments give 5 nodes, and 40 children are cut to 31
    // segments and 32 nodes.
    fresh.nodeCount = k + 1;
    layOutAndInstall (fresh);
}

void LayerSound::writeEnvelopeToTree (juce::ValueTree& layerEnv) const
{
    const juce::ScopedLock sl (envelopeLock);
    // Cleared first so that writing twice does not append a second set of segments. The null undo
    // manager keeps these changes out of undo.
    layerEnv.removeAllChildren (nullptr);
    layerEnv.removeAllProperties (nullptr);

    if (envelope.nodeCount <= 1)
        return;

    // Stops before the closing node, which readEnvelopeFromTree adds again through k + 1.
    for (int i = 0; i < envelope.nodeCount - 1; ++i)
    {
        const auto& node = envelope.nodes[(size_t) i];
        juce::ValueTree segment (StateIds::EnvSeg);
        segment.setProperty (StateIds::value, node.value, nullptr);
        segment.setProperty (StateIds::length, node.length, nullptr);
        segment.setProperty (StateIds::scurve, node.sCurve, nullptr);
        segment.setProperty (StateIds::curveValue, node.curveValue, nullptr);
        layerEnv.appendChild (segment, nullptr);
    }
}

bool LayerSound::tryCopyEnvelopeIfNewer (LayerEnvelopeSnapshot& voiceCopy) const noexcept
{
    const juce::ScopedTryLock stl (envelopeLock);

    // The lock test comes first, so the version is read only while the lock is held. False means
    // either busy or nothing newer; in both cases the voice's copy is untouched and it can ask
    // again later.
    if (! stl.isLocked() || envelope.version <= voiceCopy.version)
        return false;

    // Copies the version too, so further calls return false until the next installation.
    voiceCopy = envelope;
    return true;
}
