// Builds the instrument's host state for a DAW session: a processor as a host creates it, a kit
// of generated samples on its pads (a sequencer pattern or a direct output for some cases), and
// the block getStateInformation returns, written to a file the session test puts into the
// session. Also renders each played pad once in-process and writes its level per output channel,
// the level the DAW's render must show.
//   daw_make_state <case> <output folder>     case: notes | seq | direct | large
// Writes <folder>/state.bin, <folder>/expected.json and the samples under <folder>/kit/.
// Runs on the message thread only (main), with HOME pointing at the session test's own home.
#include <cmath>
#include <functional>
#include <iostream>
#include "core/RimbaltoAudioProcessor.h"
#include "midi/PatternStore.h"
#include "midi/SequencerProcessor.h"

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // Pads played by the sessions, their sample's tone and level. The tone is whole cycles long,
    // starts at zero and ends at zero; its first peak comes a quarter cycle after the note.
    struct PlayedPad { int pad; double frequency; float amplitude; };
    const PlayedPad playedPads[] = { { 0, 1000.0, 0.5f }, { 1, 1500.0, 0.25f }, { 2, 2000.0, 0.35f } };
    constexpr int toneLength = 4800;   // 100 ms

    bool waitFor (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        return true;
    }

    bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer)
    {
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
        if (stream == nullptr)
            return false;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                         (unsigned) buffer.getNumChannels(), 24, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release();
        return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    juce::AudioBuffer<float> tone (double frequency, float amplitude, int numSamples, int numChannels = 1)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
        return buffer;
    }

    class StateMaker
    {
    public:
        StateMaker (const juce::String& caseName, const juce::File& outputFolder) : kind (caseName), folder (outputFolder) {}

        int run()
        {
            processor.reset (dynamic_cast<RimbaltoAudioProcessor*> (createPluginFilter()));
            if (processor == nullptr)
                return fail ("no processor");
            processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor->prepareToPlay (sampleRate, blockSize);
            output.setSize (processor->getTotalNumOutputChannels(), blockSize);

            for (const auto& played : playedPads)
                if (! loadPad (played.pad, { writeSample ("pad" + juce::String (played.pad + 1) + ".wav",
                                                          tone (played.frequency, played.amplitude, toneLength)) }))
                    return fail ("pad " + juce::String (played.pad + 1) + " did not load");

            if (kind == "direct")
                pad (1).getPadTree().setProperty (StateIds::Output, 6, nullptr);   // host output 02
            if (kind == "seq" && ! writePattern())
                return fail ("no sequencer");
            if (kind == "large" && ! loadLargeKit())
                return fail ("the large kit did not load");

            auto expected = renderReference();

            juce::MemoryBlock state;
            processor->getStateInformation (state);
            if (state.getSize() == 0 || ! folder.getChildFile ("state.bin").replaceWithData (state.getData(), state.getSize()))
                return fail ("no state written");
            if (! folder.getChildFile ("expected.json").replaceWithText (juce::JSON::toString (expected)))
                return fail ("no expected levels written");

            processor->releaseResources();
            processor.reset();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            return 0;
        }

    private:
        PadController& pad (int i) { return *processor->padsManager.pads[(size_t) i]; }

        int fail (const juce::String& message)
        {
            std::cerr << "daw_make_state: " << message << std::endl;
            return 1;
        }

        juce::File writeSample (const juce::String& name, const juce::AudioBuffer<float>& buffer)
        {
            auto file = folder.getChildFile ("kit").getChildFile (name);
            return writeWav (file, buffer) ? file : juce::File();
        }

        // As a user's drop: the pad decodes the files in the background and takes them.
        bool loadPad (int index, const juce::Array<juce::File>& files)
        {
            processor->settings.audioBlockSeen.store (false);
            processor->settings.audioWasRunning.store (0);
            pad (index).addLayersFromFiles (files);
            return waitFor ([&] { return pad (index).getLoadStage() == 0 && ! pad (index).busy && ! pad (index).isBusy (false); }, 120000)
                   && pad (index).getNumLayers() == files.size();
        }

        // Steps on the first pad's row: the four beats of the bar and the second beat's off-beat.
        bool writePattern()
        {
            auto* sequencer = processor->midiManager.getSequencer();
            if (sequencer == nullptr)
                return false;
            auto& edit = sequencer->getPatternStore().getEditCopy();
            const int row = PatternStore::findRowForNote (edit, pad (0).getMidiNote());
            if (row < 0)
                return false;
            for (int step : { 0, 4, 6, 8, 12 })
            {
                PatternStore::setVelocity (edit, row, step, 127, 0);
                PatternStore::setProbability (edit, row, step, 100, 0);
            }
            sequencer->commitPatternEdit (false, row);
            if (auto* sync = sequencer->getSequencerApvts().getParameter ("SeqSync"))
                sync->setValueNotifyingHost (1.0f);
            return sequencer->getSequencerApvts().getRawParameterValue ("SeqSync")->load() >= 0.5f;
        }

        // Every other pad gets long stereo layers: a kit whose decoding takes longer than a host
        // takes to open its session. RIMBALTO_DAW_LARGE_SECONDS sets the length of each layer.
        bool loadLargeKit()
        {
            const double seconds = juce::jlimit (1.0, 60.0, juce::SystemStats::getEnvironmentVariable ("RIMBALTO_DAW_LARGE_SECONDS", "20").getDoubleValue());
            auto filler = tone (220.0, 0.1f, (int) (seconds * sampleRate), 2);
            for (int index = 8; index < 64; ++index)
            {
                auto file = writeSample ("long" + juce::String (index + 1) + ".wav", filler);
                if (file == juce::File() || ! loadPad (index, { file }))
                    return false;
            }
            return true;
        }

        juce::AudioBuffer<float>& runBlock (juce::MidiBuffer& midi)
        {
            output.clear();
            processor->processBlock (output, midi);
            midi.clear();
            return output;
        }

        // Each played pad alone, at the velocities the sessions use: its peak on every output
        // channel.
        juce::var renderReference()
        {
            auto* sync = processor->midiManager.getSequencer() != nullptr
                             ? processor->midiManager.getSequencer()->getSequencerApvts().getParameter ("SeqSync") : nullptr;
            const float syncValue = sync != nullptr ? sync->getValue() : 0.0f;
            if (sync != nullptr)
                sync->setValueNotifyingHost (0.0f);   // the in-process render has no transport

            juce::DynamicObject::Ptr pads = new juce::DynamicObject();
            juce::MidiBuffer midi;
            for (const auto& played : playedPads)
            {
                juce::DynamicObject::Ptr levels = new juce::DynamicObject();
                for (int velocity : { 100, 127 })
                {
                    std::vector<float> peaks ((size_t) output.getNumChannels(), 0.0f);
                    midi.addEvent (juce::MidiMessage::noteOn (1, pad (played.pad).getMidiNote(), (juce::uint8) velocity), 0);
                    for (int block = 0; block < (int) (0.3 * sampleRate / blockSize); ++block)
                    {
                        runBlock (midi);
                        for (int ch = 0; ch < output.getNumChannels(); ++ch)
                            peaks[(size_t) ch] = juce::jmax (peaks[(size_t) ch], output.getMagnitude (ch, 0, blockSize));
                    }
                    juce::Array<juce::var> list;
                    for (float peak : peaks)
                        list.add (peak);
                    levels->setProperty (juce::String (velocity), list);
                }
                levels->setProperty ("note", pad (played.pad).getMidiNote());
                pads->setProperty (juce::String (played.pad + 1), juce::var (levels.get()));
            }

            if (sync != nullptr)
                sync->setValueNotifyingHost (syncValue);

            juce::DynamicObject::Ptr root = new juce::DynamicObject();
            root->setProperty ("case", kind);
            root->setProperty ("pads", juce::var (pads.get()));
            root->setProperty ("sessionParameter", sessionParameter());
            return juce::var (root.get());
        }

        // The parameter the session sets: the third pad's volume to -6 dB, as the host's index,
        // name and normalised value, and the gain it gives.
        juce::var sessionParameter()
        {
            constexpr float decibels = -6.0f;
            const auto& parameters = processor->getParameters();
            for (int index = 0; index < parameters.size(); ++index)
            {
                auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
                if (parameter == nullptr || parameter->getName (100) != "Pad 3: Volume")
                    continue;
                juce::DynamicObject::Ptr entry = new juce::DynamicObject();
                entry->setProperty ("index", index);
                entry->setProperty ("name", parameter->getName (100));
                entry->setProperty ("normalized", parameter->convertTo0to1 (decibels));
                entry->setProperty ("gain", juce::Decibels::decibelsToGain (decibels));
                return juce::var (entry.get());
            }
            return {};
        }

        juce::String kind;
        juce::File folder;
        std::unique_ptr<RimbaltoAudioProcessor> processor;
        juce::AudioBuffer<float> output;
    };
}

int main (int argc, char** argv)
{
    if (argc != 3 || ! juce::StringArray { "notes", "seq", "direct", "large" }.contains (argv[1]))
    {
        std::cerr << "usage: daw_make_state notes|seq|direct|large <output folder>" << std::endl;
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    if (! folder.createDirectory())
        return 2;

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = StateMaker (argv[1], folder).run();
    }
    return result;
}
