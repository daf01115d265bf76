// Kit files on the message thread and their worker threads: collecting the samples of a full
// kit (64 pads of 16 layers), decoding a kit of 256 short samples on "SampleLoader", and a
// missing-sample search for 16 files in a tree of 2000 candidates on "FileSearch".
#include <benchmark/benchmark.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include "core/StateIds.h"
#include "files/KitFileMissingSounds.h"
#include "files/KitFileSoundsLoader.h"
#include "files/KitFileWriter.h"
#include "files/SoundFileSearcher.h"
#include "files/SampleFormats.h"

namespace
{
    // Each instance gets its own folder, since the path ends in a fresh UUID, and the destructor
    // removes it with everything in it. Declare it before the objects that work on its files, so
    // that they are destroyed first.
    struct BenchFolder
    {
        // The path and the format manager are member initialisers, so both exist before this body
        // uses them.
        BenchFolder()  { folder.createDirectory(); SampleFormats::registerAll (formats); }
        ~BenchFolder() { folder.deleteRecursively(); }

        // Writes a mono 16-bit sine at 44.1 kHz and returns its path. The frequency is what makes
        // one file's audio, and so its checksum, differ from another's.
        juce::File writeWav (const juce::String& path, int numSamples, double frequency) const
        {
            const auto file = folder.getChildFile (path);
            file.getParentDirectory().createDirectory();
            juce::AudioBuffer<float> buffer (1, numSamples);
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / 44100.0));

            juce::WavAudioFormat wav;
            std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, 1, 16, {}, 0));
            // The writer owns the stream once it is created, so the unique_ptr has to let go of it
            // or it would be deleted twice. Destroying the writer on return completes the WAV
            // header and closes the file before the caller reads it.
            stream.release();
            writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
            return file;
        }

        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("rb2-kit-file-bench-" + juce::Uuid().toString());
        juce::AudioFormatManager formats;
    };

    // Builds the Pads tree of a kit with 64 pads, handing out the samples in turn and starting
    // again when they run out. With 64 samples and 16 layers per pad, pad 4 begins at layer 64 and
    // so gets the same files as pad 0. The list must not be empty, because its size is the
    // divisor.
    juce::ValueTree makePads (const std::vector<juce::File>& samples, int layersPerPad, bool withChecksums,
                              const juce::String& absolutePrefix = {})
    {
        juce::ValueTree pads (StateIds::Pads);
        size_t next = 0;

        for (int p = 0; p < 64; ++p)
        {
            juce::ValueTree pad (StateIds::Pad);

            for (int l = 0; l < layersPerPad; ++l)
            {
                const auto& sample = samples[next++ % samples.size()];
                juce::ValueTree layer (StateIds::Layer);
                layer.setProperty (StateIds::SampleFile, sample.getFileName(), nullptr);
                // A prefix swaps the real folder for another one, so the layer keeps its file name
                // but its absolute path leads nowhere, as in a kit whose samples were moved.
                layer.setProperty (StateIds::SampleFileAbsolute,
                                   absolutePrefix.isEmpty() ? sample.getFullPathName() : absolutePrefix + sample.getFileName(), nullptr);
                // The checksum is worked out again for each layer, even when layers share a file,
                // so the callers build their trees while timing is paused.
                layer.setProperty (StateIds::Checksum, withChecksums ? KitFileWriter::md5Of (sample) : juce::String(), nullptr);
                pad.appendChild (layer, nullptr);
            }

            pads.appendChild (pad, nullptr);
        }

        return pads;
    }

    // Runs the message loop in slices of 1 ms on the calling thread until the condition holds, so
    // that completions posted as messages can arrive. There is no time limit: a condition that
    // stays false keeps the benchmark here.
    template <typename Condition>
    void pumpUntil (Condition&& done)
    {
        while (! done())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    void collectFullKit (benchmark::State& state)
    {
        BenchFolder folder;
        std::vector<juce::File> samples;
        for (int i = 0; i < 64; ++i)
            samples.push_back (folder.writeWav ("kit/s" + juce::String (i) + ".wav", 64, 100.0 + i));

        for (auto _ : state)
        {
            // A new tree is built for each round, so no round starts from one that an earlier
            // collect has worked on.
            state.PauseTiming();
            auto pads = makePads (samples, 16, true);
            state.ResumeTiming();

            KitFileMissingSounds missing;
            benchmark::DoNotOptimize (missing.collect (pads, folder.folder.getChildFile ("kit")));
        }

        // Counts layers, 64 x 16 = 1024 a round, although they share only 64 files.
        state.SetItemsProcessed ((int64_t) state.iterations() * 64 * 16);
    }

    // The 256 files hold 22050 samples each, half a second. At 4 layers on each of 64 pads there
    // are 256 layers, so each file is used by exactly one layer.
    void decodeKit (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        BenchFolder folder;
        std::vector<juce::File> samples;
        for (int i = 0; i < 256; ++i)
            samples.push_back (folder.writeWav ("kit/s" + juce::String (i) + ".wav", 22050, 100.0 + i));

        for (auto _ : state)
        {
            state.PauseTiming();
            auto pads = makePads (samples, 4, true);
            state.ResumeTiming();

            KitFileSoundsLoader loader (folder.formats, pads, folder.folder.getChildFile ("kit"));
            bool done = false;
            // The callback writes to a local by reference. That holds because the pump below does
            // not return before the flag is set, which keeps the flag and the loader in scope
            // until then.
            loader.startLoading ([&] { done = true; });
            pumpUntil ([&] { return done; });
            benchmark::DoNotOptimize (loader.loadedSounds.size());
        }

        state.SetItemsProcessed ((int64_t) state.iterations() * 256);
    }

    void searchTree (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        BenchFolder folder;

        // 40 folders of 50 small files; each folder holds files named like the 16 wanted ones but
        // with other audio, so every candidate's checksum is computed and refused until the last folder.
        std::vector<juce::File> wanted;
        for (int f = 0; f < 40; ++f)
            for (int i = 0; i < 50; ++i)
            {
                // Files of the same name lie at least 0.37 Hz apart: n3.wav is 53 Hz in f0 and
                // 67.43 Hz in f39. The name alone therefore cannot settle a match.
                const auto file = folder.writeWav ("library/f" + juce::String (f) + "/n" + juce::String (i) + ".wav", 32, 50.0 + i + f * 0.37);
                if (f == 39 && i < 16)
                    wanted.push_back (file);
            }

        for (auto _ : state)
        {
            state.PauseTiming();
            // One layer on each of 64 pads over 16 wanted files makes four layers per file.
            // Neither "/old/" nor the "kit" folder, which is not created here, leads to the
            // samples, so they have to be searched for. Collecting them stays outside the timing.
            auto pads = makePads (wanted, 1, true, "/old/");
            KitFileMissingSounds missing;
            missing.collect (pads, folder.folder.getChildFile ("kit"));
            state.ResumeTiming();

            // Only the end of the search matters here, so the listener ignores the result it is
            // given. It is declared before the searcher, as is the list of missing sounds, so both
            // outlive it.
            struct Done : SoundFileSearcher::Listener
            {
                void soundFileSearchFinished (bool) override { finished = true; }
                bool finished = false;
            } listener;

            SoundFileSearcher searcher (missing, pads, folder.folder.getChildFile ("library"));
            searcher.addListener (&listener);
            pumpUntil ([&] { return listener.finished; });
            benchmark::DoNotOptimize (missing.anyMissing());
        }
    }
}

BENCHMARK (collectFullKit)->Unit (benchmark::kMillisecond);
BENCHMARK (decodeKit)->Unit (benchmark::kMillisecond);
BENCHMARK (searchTree)->Unit (benchmark::kMillisecond);
