#include "SlicerSynth.h"

SlicerSynth::SlicerSynth (juce::AudioProcessorValueTreeState& params)
    : parameters (params)
{
    for (int i = 0; i < 3; ++i)
        addVoice (new SlicerVoice());

    setNoteStealingEnabled (true);
}

void SlicerSynth::noteOn (int, int midiNoteNumber, float velocity)
{
    const juce::ScopedLock sl (lock);
    currentVoice = nullptr;

    if (blocked || getNumSounds() == 0)
        return;

    noteOff (voiceChannel, voiceNote, 0.0f, true);

    auto* sound = getSound (0).get();

    if (auto* voice = findFreeVoice (sound, voiceChannel, voiceNote, true))
    {
        currentVoice = dynamic_cast<SlicerVoice*> (voice);
        startVoice (voice, sound, voiceChannel, midiNoteNumber, velocity);
    }
}

void SlicerSynth::noteOff (int, int, float, bool allowTailOff)
{
    const juce::ScopedLock sl (lock);
    currentVoice = nullptr;

    for (auto* voice : voices)
    {
        voice->setKeyDown (false);

        if (voice->isVoiceActive())
            voice->stopNote (0.0f, allowTailOff);
    }
}

void SlicerSynth::stopAllVoicesNow()
{
    noteOff (0, 0, 0.0f, false);
}

bool SlicerSynth::setSlicerSound (std::unique_ptr<LoadedSound> loop)
{
    if (loop == nullptr)
        return false;

    clearSlicerSound();

    // Built outside the lock: the tempo estimate of a long loop takes a while.
    SlicerSound::Ptr sound = new SlicerSound (std::move (loop));

    {
        const juce::ScopedLock sl (lock);

        if (addSound (sound.get()) == nullptr)
            return false;

        installedSound = sound.get();
    }

    auto value = [this] (const char* id, float fallback)
    {
        auto* raw = parameters.getRawParameterValue (id);
        return raw != nullptr ? raw->load() : fallback;
    };

    {
        const juce::ScopedLock sl (sound->lock);
        sound->stretchOn = value ("StretchIsOn", 0.0f) >= 0.5f;
        sound->stretchRatio = value ("StretchRatio", 1.0f);
    }

    sound->attack = value ("SlicerAttack", 0.0f);
    sound->decay = value ("SlicerDecay", 0.0f);
    return true;
}

void SlicerSynth::clearSlicerSound()
{
    const juce::ScopedLock sl (lock);

    if (getNumSounds() == 0)
        return;

    noteOff (0, 0, 0.0f, false);
    installedSound = nullptr;
    clearSounds();
}

SlicerSound* SlicerSynth::getSlicerSound() const
{
    // Sounds change only on the message thread, so it reads this without the lock the audio
    // thread renders under (a page polling it must never cost the slicer a block).
    return installedSound;
}

bool SlicerSynth::tryRenderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    // The lock is re-entrant: renderNextBlock takes it again on this thread without waiting.
    const juce::ScopedTryLock stl (lock);

    if (! stl.isLocked())
        return false;

    renderNextBlock (output, noMidi, startSample, numSamples);
    return true;
}
