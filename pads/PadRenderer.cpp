/*
 * Renders in two passes: layer voices are first written into one stereo buffer, then, for a whole
 * pad, the pad's own chain runs over that buffer in place, block by block. A single layer skips
 * the second pass. The number of samples produced travels back up through the calls, and zero
 * means failure at each level. Replacing the source with the new file happens later, from a
 * delayed callback.
 */
#include "pads/PadRenderer.h"
#include "pads/PadsManager.h"
#include "core/RimbaltoAudioProcessor.h"

namespace
{
    // Levels of -100 dB and below become exact silence; 0 dB gives 1 and -20 dB gives 0.1.
    float decibelsToGain (float decibels) noexcept
    {
        return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
    }
}

// On success the flag stays raised and the caller must clear it. On a timeout after 500 ms it is
// lowered again here, so the pad is not left shut out of live playback.
bool PadRenderer::keepAudioThreadOut (PadController& pad)
{
    pad.offlineRenderRunning.store (true);
    const auto deadline = juce::Time::getMillisecondCounter() + 500u;
    while (pad.isAudioSideInside())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
        {
            pad.offlineRenderRunning.store (false);
            return false;
        }
        juce::Thread::yield();
    }
    return true;
}

PadRenderer::PadRenderer (PadsManager& m, RimbaltoAudioProcessor& p)
    : manager (m), processor (p)
{
}

// The result tells whether the file was written; a requested replacement has only been scheduled
// by then, and its outcome is not reported.
bool PadRenderer::renderToFile (const juce::File& target, int padIndex, int layerIndex, bool replace)
{
    if (renderInProgress)
        return false;

    renderInProgress = true;
    const bool rendered = layerIndex < 0 ? renderPadToFile (target, padIndex)
                                         : renderLayerToFile (target, padIndex, layerIndex);
    renderInProgress = false;

    if (! rendered)
    {
        processor.settings.showAlert (failedText, true, 0);
        return false;
    }

    if (replace)
        replaceAfterRender (target, padIndex, layerIndex);
    return true;
}

// For example, "../Kick" becomes ".._Kick" when the slash is replaced, then "_Kick" when the
// leading dots go; layer index 0 then adds " Layer 1". A name with nothing left falls back to the
// one-based pad number.
juce::String PadRenderer::makeRenderFileName (const juce::String& padName, int padIndex, int layerIndex, juce::Time when)
{
    // Only the last path element of whatever the name holds, stripped of characters that are
    // not legal in a file name, of leading dots (no hidden files, no "..") and of spaces.
    auto base = juce::File::createLegalFileName (padName.replaceCharacters ("/\\", "__"))
                    .trimCharactersAtStart (". ").trimEnd();
    if (base.isEmpty())
        base = "Pad " + juce::String (padIndex + 1);
    // The cut leaves room for the layer and time suffix, and can itself end on a space, hence the
    // second trim.
    base = base.substring (0, 80).trimEnd();

    if (layerIndex >= 0)
        base << " Layer " << (layerIndex + 1);

    return base + " " + when.formatted ("%Y-%m-%d %H-%M-%S") + ".wav";
}

juce::File PadRenderer::renderToRenderFolder (int padIndex, int layerIndex, bool replace)
{
    auto* pad = manager.getPad (padIndex);
    if (pad == nullptr || renderInProgress)
        return {};

    const auto folder = processor.settings.getRenderDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory())
    {
        processor.settings.showAlert (failedText, true, 0);
        return {};
    }

    auto file = folder.getChildFile (makeRenderFileName (pad->getPadName(), padIndex, layerIndex,
                                                         juce::Time::getCurrentTime()));
    // A second guard behind the name cleaning: the file must lie directly in the render folder.
    if (file.getParentDirectory() != folder)
    {
        processor.settings.showAlert (failedText, true, 0);
        return {};
    }
    // The time in the name has a resolution of one second, so a second render within it gets a
    // numbered name instead of overwriting the first.
    file = file.getNonexistentSibling (false);

    return renderToFile (file, padIndex, layerIndex, replace) ? file : juce::File();
}

//==============================================================================
bool PadRenderer::renderPadToFile (const juce::File& target, int padIndex)
{
    auto* pad = manager.getPad (padIndex);
    if (pad == nullptr || pad->isBusy (false))
        return false;

    juce::BigInteger renderLayers;
    // Starting the offline notes also yields the longest layer length, which is needed to size the
    // buffer. The render may end earlier, so only the rendered part is written.
    const int length = prepareOfflineRender (*pad, 2, offlineChunk, renderLayers);
    if (length <= 0)
        return false;

    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    const int rendered = renderOffline (*pad, buffer, renderLayers);
    return rendered > 0 && writeWavFile (target, buffer, rendered);
}

// Writes the layer's voice without the pad's gains, pan, effects or equaliser. The pad's chain is
// not touched, so its offline flag is not raised.
bool PadRenderer::renderLayerToFile (const juce::File& target, int padIndex, int layerIndex)
{
    auto* pad = manager.getPad (padIndex);
    if (pad == nullptr || pad->isBusy (false))
        return false;

    auto* layer = pad->getLayer (layerIndex);
    if (layer == nullptr)
        return false;

    const int length = layer->startOfflineNote (1, offlineChunk);
    if (length <= 0)
        return false;

    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    const int rendered = renderLayerVoice (*layer, buffer);
    return rendered > 0 && writeWavFile (target, buffer, rendered);
}

// A buffer of 5000 samples is rendered as 2048, 2048 and 904. If the voice ends inside the second
// chunk the result is 4096, so some silence can follow the true end.
int PadRenderer::renderLayerVoice (LayerProcessor& layer, juce::AudioBuffer<float>& buffer)
{
    const int total = buffer.getNumSamples();
    int rendered = 0;
    while (rendered < total)
    {
        const int n = juce::jmin (offlineChunk, total - rendered);
        const bool finished = layer.getSynth().renderExtraVoice (buffer, rendered, n);
        rendered += n;   // the chunk in which the sound ends holds its last samples
        if (finished)
            break;
    }
    return rendered;
}

bool PadRenderer::writeWavFile (const juce::File& target, const juce::AudioBuffer<float>& buffer, int numSamples)
{
    // The rate is cut to a whole number first, so a rate below 1 is refused too.
    const double fileRate = (double) (int) manager.getSampleRate();
    if (fileRate <= 0.0 || numSamples <= 0 || numSamples > buffer.getNumSamples() || target == juce::File())
        return false;

    // Any early return below leaves an existing target as it was; the temporary file is removed
    // when this object goes.
    juce::TemporaryFile temporary (target);
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile(), 16384);
        if (stream->failedToOpen())
            return false;

        juce::WavAudioFormat wav;
        // When no writer can be made, the stream still belongs to the unique_ptr and is freed
        // there. It is released only once a writer exists, or it would be deleted twice.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), fileRate, (unsigned int) buffer.getNumChannels(), 24, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release();   // the writer owns and closes it

        if (! writer->writeFromAudioSampleBuffer (buffer, 0, numSamples))
            return false;
    }
    // The writer went out of scope above, which completes the WAV header and closes the file;
    // moving it earlier could put an unfinished file in place.
    return temporary.overwriteTargetFileWithTemporary();
}

void PadRenderer::replaceAfterRender (const juce::File& file, int padIndex, int layerIndex)
{
    // The pad is looked up now, not when the delay ends, so a move in between does not redirect
    // the replacement to another pad. The weak reference turns null if the pad is deleted
    // meanwhile.
    juce::WeakReference<PadController> pad (manager.getPad (padIndex));
    juce::Timer::callAfterDelay (replaceDelayMs, [pad, file, layerIndex]
    {
        auto* target = pad.get();
        if (target == nullptr)
            return;

        if (layerIndex < 0)
        {
            target->replaceWithRenderedFile (file);
        }
        else if (auto* layer = target->getLayer (layerIndex))
        {
            // The defaults are restored before loading, so the settings that shaped the rendered
            // sound are not applied to it again.
            layer->resetParametersToDefaults (true);
            target->loadFileIntoLayer (file, layerIndex, false, 0.0, 0.0);
        }
    });
}

//==============================================================================
// The pad's offline render

int PadRenderer::prepareOfflineRender (PadController& pad, int voiceMode, int blockSize, juce::BigInteger& renderLayers)
{
    renderLayers.clear();
    int longest = 0;
    for (int i = 0; i < pad.getNumLayers(); ++i)
    {
        if (auto* layer = pad.getLayer (i))
        {
            const int length = layer->startOfflineNote (voiceMode, blockSize);
            if (length > 0)
            {
                renderLayers.setBit (i);
                longest = juce::jmax (longest, length);
            }
        }
    }
    return longest;
}

int PadRenderer::renderOffline (PadController& pad, juce::AudioBuffer<float>& buffer, const juce::BigInteger& renderLayers)
{
    pad.stopAllVoices();

    if (! keepAudioThreadOut (pad))
        return 0;

    // In layer mode 4 all prepared layers sound, otherwise only the active one. If that one was
    // not prepared, the length stays 0 and the render counts as failed.
    const bool allLayers = pad.layerMode.load() == 4;
    const int active = pad.activeLayer.load();
    int length = 0;
    for (int i = 0; i < pad.getNumLayers(); ++i)
    {
        if (! renderLayers[i] || ! (allLayers || i == active))
            continue;
        if (auto* layer = pad.getLayer (i))
            length = juce::jmax (length, renderLayerVoice (*layer, buffer));
    }

    if (length > 0)
    {
        // The render starts from a clean chain and leaves one behind for the live pad.
        pad.fxChain.reset();
        pad.fillEffectSettings();
        // Started once before the first block, so the envelope runs from the beginning of the
        // sound.
        if (pad.cachedSwitch (PadController::cFilterEnvIsOn))
            pad.fxChain.startFilterEnvelope (pad.filterModulation);

        // At least 1, since a step of 0 would never end the loop. With a block size of 512, 1000
        // samples are processed as 512 and 488.
        const int step = juce::jmax (1, pad.blockSize.load());
        for (int start = 0; start < length; start += step)
        {
            const int n = juce::jmin (step, length - start);
            // This buffer refers to the big buffer's memory, so the chain's output lands there
            // without copying.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, n);
            processOfflineBlock (pad, block);
        }
        pad.fxChain.reset();
    }

    // Lowered after the last reset, and also when nothing was rendered; from here the audio thread
    // may use the chain again.
    pad.offlineRenderRunning.store (false);
    return length;
}

void PadRenderer::processOfflineBlock (PadController& pad, juce::AudioBuffer<float>& block)
{
    // Solo wins over the pad's own mute; without it, either a mute or another pad's solo silences
    // the block. The file keeps its full length then.
    const bool audible = pad.cachedSwitch (PadController::cSolo)
                         || (! pad.cachedSwitch (PadController::cMute) && ! pad.otherPadSoloed.load());

    block.applyGain (audible ? decibelsToGain (pad.cached (PadController::cLayersSumGain)) : 0.0f);

    // Equal-power pan scaled to leave the centre unchanged: pan 0 gives p 0.5 and a gain of 1 on
    // both sides, while full left gives about 1.414 and 0.
    const float pan = juce::jlimit (-1.0f, 1.0f, pad.cached (PadController::cPan));
    const float p = (pan + 1.0f) * 0.5f;
    block.applyGain (0, 0, block.getNumSamples(), std::sqrt (1.0f - p) * juce::MathConstants<float>::sqrt2);
    block.applyGain (1, 0, block.getNumSamples(), std::sqrt (p) * juce::MathConstants<float>::sqrt2);

    pad.fillEffectSettings();
    pad.fxChain.process (block, false, true, pad.fxSettings, &pad.filterModulation);

    juce::MidiBuffer noMidi;
    if (auto* eq = pad.equaliser.load())
        eq->processIfActive (block, noMidi, false);

    // Muting is applied again after the chain, so anything the effects still put out is silenced
    // as well.
    block.applyGain (audible ? decibelsToGain (pad.cached (PadController::cVolume)) : 0.0f);
}
