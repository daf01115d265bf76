// Cost of the pads' audio block with layers (items = samples): 16 pads of 4 layers each, all
// layers playing; and the message thread's cost of one structural edit of a pad's layers
// through the suspend hand-over without running audio (items = edits).
#include <benchmark/benchmark.h>
#include <cstdlib>

#include "core/RimbaltoAudioProcessor.h"

// Builds a full processor through the plugin factory, fills its pads with generated sine samples,
// and times either processBlock or a single replacement of one pad's layers. BenchHome has to
// exist before the processor and outlive it, since it redirects HOME and holds the sample files.
// Samples are written as WAV files, decoded into LoadedSound objects, and reach a pad together
// with a tree whose layers refer to them by index.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
    constexpr int blockSize = 512;
    constexpr double sampleRate = 48000.0;

    // The processor keeps its preferences under HOME: point it at a temporary folder.
    struct BenchHome
    {
        BenchHome()
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("rimbalto-bench-home");
            folder.createDirectory();
            // The last argument makes setenv replace a HOME that is already set.
            setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        }
        // Both benchmarks declare home before the processor, so the folder is removed only after
        // the processor has been destroyed.
        ~BenchHome() { folder.deleteRecursively(); }

        // Writes one second of a mono sine at 100 + index Hz, so index 3 gives 103 Hz. Calling it
        // again with the same index writes to the same file name.
        juce::File sample (int index) const
        {
            auto file = folder.getChildFile ("s" + juce::String (index) + ".wav");
            juce::AudioBuffer<float> buffer (1, 48000);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (0, i, 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * (100.0 + index) * i / sampleRate));
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 1, 24, {}, 0));
            // The writer has taken over the stream and deletes it, so the unique_ptr must let go
            // or it would be deleted twice. The writer itself dies when this function returns,
            // which completes the WAV header before a caller reads the file.
            stream.release();
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
            return file;
        }

        juce::File folder;
    };

    // Appends to sounds as it builds the tree, and the two must be passed on together, because a
    // layer finds its audio only through its position in that vector.
    juce::ValueTree padWithLayers (RimbaltoAudioProcessor& processor, const BenchHome& home, int numLayers,
                                   std::vector<std::unique_ptr<LoadedSound>>& sounds)
    {
        juce::ValueTree tree (StateIds::Pad);
        tree.setProperty (StateIds::LayerMode, 4, nullptr);
        for (int i = 0; i < numLayers; ++i)
        {
            juce::ValueTree layer (StateIds::Layer);
            // Read before the push_back below, so the size is the index the new sound is about to
            // get: 0 for the first layer, 3 for the fourth.
            layer.setProperty (StateIds::sampleLoadIndex, (int) sounds.size(), nullptr);
            sounds.push_back (LoadedSound::decodeFile (processor.formatManager, home.sample (i)));
            tree.appendChild (layer, nullptr);
        }
        return tree;
    }

    void padsWithLayersPlaying (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        BenchHome home;
        std::unique_ptr<RimbaltoAudioProcessor> processor (dynamic_cast<RimbaltoAudioProcessor*> (createPluginFilter()));
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
        // Reset before the pads are loaded, as no audio block has been processed yet.
        processor->settings.audioWasRunning.store (0);

        for (int p = 0; p < 16; ++p)
        {
            std::vector<std::unique_ptr<LoadedSound>> sounds;
            auto tree = padWithLayers (*processor, home, 4, sounds);
            processor->padsManager.getPad (p)->applyLoadedPadTree (tree, false, sounds);
        }

        juce::AudioBuffer<float> block (processor->getTotalNumOutputChannels(), blockSize);
        juce::MidiBuffer midi;
        int counter = 0;
        for (auto _ : state)
        {
            // Triggers on the first block and then every 40 blocks: 40 * 512 / 48000 is about 0.43
            // s, well inside the one-second samples, so the layers do not run out between
            // triggers.
            if (counter++ % 40 == 0)
                for (int p = 0; p < 16; ++p)
                    processor->padsManager.getPad (p)->triggerNote (true, 0.9f);
            block.clear();
            processor->processBlock (block, midi);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
        state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
    }

    // Times applyLoadedPadTree alone. The tree and the decoded sound are made afresh for each edit
    // with the clock stopped, while the WAV file is written once, before the loop.
    void layerEditHandOver (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        BenchHome home;
        std::unique_ptr<RimbaltoAudioProcessor> processor (dynamic_cast<RimbaltoAudioProcessor*> (createPluginFilter()));
        processor->prepareToPlay (sampleRate, blockSize);
        auto& pad = *processor->padsManager.getPad (0);
        const auto file = home.sample (0);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            state.PauseTiming();
            processor->settings.audioWasRunning.store (0);
            std::vector<std::unique_ptr<LoadedSound>> sounds;
            juce::ValueTree tree (StateIds::Pad);
            juce::ValueTree layer (StateIds::Layer);
            layer.setProperty (StateIds::sampleLoadIndex, 0, nullptr);
            tree.appendChild (layer, nullptr);
            sounds.push_back (LoadedSound::decodeFile (processor->formatManager, file, {}, false, false));
            // An edit may start only when the pad has finished with the previous one. Running the
            // message loop for 1 ms at a time lets pending message-thread work complete; a plain
            // wait would block this thread and hold that work up.
            while (pad.isBusy (false))
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            state.ResumeTiming();

            benchmark::DoNotOptimize (pad.applyLoadedPadTree (tree, true, sounds));
        }
        state.SetItemsProcessed ((int64_t) state.iterations());
    }
}

BENCHMARK (padsWithLayersPlaying)->Unit (benchmark::kMicrosecond);
// The count is fixed because the library otherwise picks it from timed work alone, and the untimed
// decoding and waiting around each short edit would make such a run very long.
BENCHMARK (layerEditHandOver)->Unit (benchmark::kMicrosecond)->Iterations (200);
