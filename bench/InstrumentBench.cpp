// The whole instrument's audio block as a host calls it, at 32, 64, 128 and 512 samples at
// 48 kHz, reported as the share of the block's real-time budget it uses ("budget_%": 100 would
// use all of it): an empty instrument; a kit of 64 pads with four layers each, at rest (no
// note plays); the render benchmark's kit playing its groove and its dense score. Then the
// cost of making an instance (every host parameter, 64 pads) and of taking it down, and the
// first instance's in the process ("first_instance_ms").
//
// The kit and scores are those of the render benchmark, made by scripts/make-bench-kit.sh in
// <build dir>/bench-kit (`make bench` makes them first; RIMBALTO_BENCH_KIT names another
// folder). The SFZ is imported the way render_bench imports it, every pad polyphonic.
#include <benchmark/benchmark.h>
#include <cstdlib>

#include "core/RimbaltoAudioProcessor.h"
#include "files/LoadedSound.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
    constexpr double sampleRate = 48000.0;

    // The processor keeps its preferences under HOME: point it at a temporary folder.
    struct BenchHome
    {
        BenchHome()
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("rimbalto-instrument-bench-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
            folder.createDirectory();
            setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
            unsetenv ("XDG_CONFIG_HOME");
        }
        ~BenchHome() { folder.deleteRecursively(); }

        juce::File folder;
    };

    juce::File kitFolder()
    {
        if (const char* named = std::getenv ("RIMBALTO_BENCH_KIT"); named != nullptr && *named != 0)
            return juce::File::getCurrentWorkingDirectory().getChildFile (named);

        // bench/bench_Instrument in the build folder; the kit is <build dir>/bench-kit.
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                   .getParentDirectory().getSiblingFile ("bench-kit");
    }

    void runMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // Runs every message already queued, and what those queue in turn.
    void drainMessages()
    {
        for (int round = 0; round < 4; ++round)
        {
            bool reached = false;
            juce::MessageManager::callAsync ([&reached] { reached = true; });
            while (! reached)
                runMessages (0);
        }
    }

    // The first instance of a process pays for what later ones share (fonts, singletons): what
    // a host sees when it loads the plug-in. Milliseconds, measured once.
    double firstInstanceMs = 0.0;

    std::unique_ptr<RimbaltoAudioProcessor> makeInstrument (int blockSize)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        std::unique_ptr<RimbaltoAudioProcessor> processor (dynamic_cast<RimbaltoAudioProcessor*> (createPluginFilter()));
        processor->getPrefTree().setProperty (StateIds::SfzGroupAsLayers, true, nullptr);
        processor->getPrefTree().setProperty (StateIds::DefaultLayerMode, 4, nullptr);
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
        processor->settings.audioWasRunning.store (0);
        if (firstInstanceMs == 0.0)
            firstInstanceMs = juce::Time::getMillisecondCounterHiRes() - start;
        return processor;
    }

    // The render benchmark's kit, every pad with layers polyphonic as its saved kit has them.
    bool loadBenchKit (RimbaltoAudioProcessor& processor)
    {
        const auto sfz = kitFolder().getChildFile ("kit.sfz");
        if (! sfz.existsAsFile())
            return false;

        auto& files = processor.loadSaveManager;
        files.loadDrumKit (sfz);
        const auto start = juce::Time::getMillisecondCounter();
        while (files.getLoadingPhase() != LoadSaveManager::idle)
        {
            if (files.getLoadingPhase() == LoadSaveManager::missingListed
                || juce::Time::getMillisecondCounter() - start > 120000)
                return false;
            runMessages (1);
        }
        drainMessages();

        int padsWithLayers = 0;
        for (int p = 0; p < PadsManager::numPads; ++p)
            if (auto* pad = processor.padsManager.getPad (p); pad != nullptr && pad->getNumLayers() > 0)
            {
                pad->getPadTree().setProperty (StateIds::VoiceMode, 1, nullptr);
                ++padsWithLayers;
            }
        drainMessages();
        return padsWithLayers > 0;
    }

    // Every pad of the kit gets the four velocity layers of a pad of the render benchmark's kit.
    bool fillAllPads (RimbaltoAudioProcessor& processor)
    {
        const auto samples = kitFolder().getChildFile ("samples");
        for (int p = 0; p < PadsManager::numPads; ++p)
        {
            std::vector<std::unique_ptr<LoadedSound>> sounds;
            juce::ValueTree tree (StateIds::Pad);
            tree.setProperty (StateIds::LayerMode, 4, nullptr);
            for (int v = 1; v <= 4; ++v)
            {
                const auto file = samples.getChildFile ("pad" + juce::String (p % 8 + 1) + "-v" + juce::String (v) + ".wav");
                auto sound = LoadedSound::decodeFile (processor.formatManager, file);
                if (sound == nullptr)
                    return false;
                juce::ValueTree layer (StateIds::Layer);
                layer.setProperty (StateIds::sampleLoadIndex, (int) sounds.size(), nullptr);
                sounds.push_back (std::move (sound));
                tree.appendChild (layer, nullptr);
            }
            auto& pad = *processor.padsManager.getPad (p);
            while (pad.isBusy (false))
                runMessages (1);
            if (! pad.applyLoadedPadTree (tree, false, sounds))
                return false;
        }
        drainMessages();
        return true;
    }

    // The score's note events, in seconds, from a MIDI file of the render benchmark.
    juce::MidiMessageSequence readScore (const juce::String& name)
    {
        juce::MidiFile midiFile;
        juce::FileInputStream input (kitFolder().getChildFile (name + ".mid"));
        juce::MidiMessageSequence merged;
        if (! input.openedOk() || ! midiFile.readFrom (input))
            return merged;
        midiFile.convertTimestampTicksToSeconds();
        for (int t = 0; t < midiFile.getNumTracks(); ++t)
            merged.addSequence (*midiFile.getTrack (t), 0.0);
        merged.sort();
        return merged;
    }

    // Seconds of audio per second of work, inverted and in percent: the share of each block's
    // real-time budget that the block took.
    void reportBudget (benchmark::State& state, int blockSize)
    {
        const double audioSeconds = (double) state.iterations() * blockSize / sampleRate;
        state.counters["budget_%"] = benchmark::Counter (audioSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
    }

    enum class Load { empty, kitAtRest, groove, dense };

    void instrumentBlock (benchmark::State& state, Load load)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        BenchHome home;
        const int blockSize = (int) state.range (0);
        auto processor = makeInstrument (blockSize);

        juce::MidiMessageSequence score;
        if (load != Load::empty)
        {
            if (! loadBenchKit (*processor) || (load == Load::kitAtRest && ! fillAllPads (*processor)))
            {
                state.SkipWithError ("no bench kit: run scripts/make-bench-kit.sh <build dir>/bench-kit");
                return;
            }
            if (load == Load::groove || load == Load::dense)
                score = readScore (load == Load::groove ? "groove" : "dense");
        }

        juce::AudioBuffer<float> block (processor->getTotalNumOutputChannels(), blockSize);
        juce::MidiBuffer midi;
        const double scoreSeconds = 60.0;
        juce::int64 position = 0;
        int next = 0;

        const auto renderBlock = [&]
        {
            midi.clear();
            if (score.getNumEvents() > 0)
            {
                const double end = (double) (position + blockSize) / sampleRate;
                while (next < score.getNumEvents() && score.getEventPointer (next)->message.getTimeStamp() < end)
                {
                    const auto& m = score.getEventPointer (next++)->message;
                    if (m.isNoteOnOrOff())
                        midi.addEvent (m, juce::jlimit (0, blockSize - 1, (int) (m.getTimeStamp() * sampleRate - (double) position)));
                }
                position += blockSize;
                if ((double) position / sampleRate >= scoreSeconds)
                {
                    position = 0;
                    next = 0;
                }
            }
            block.clear();
            processor->processBlock (block, midi);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        };

        // Two seconds first: smoothers settle, a score is under way.
        for (int i = 0; i < (int) (2.0 * sampleRate) / blockSize; ++i)
            renderBlock();

        for (auto _ : state)
            renderBlock();

        reportBudget (state, blockSize);
    }

    void emptyInstrument (benchmark::State& state)  { instrumentBlock (state, Load::empty); }
    void kitAtRest (benchmark::State& state)        { instrumentBlock (state, Load::kitAtRest); }
    void grooveScore (benchmark::State& state)      { instrumentBlock (state, Load::groove); }
    void denseScore (benchmark::State& state)       { instrumentBlock (state, Load::dense); }

    // Making an instance as a host does (its constructor, then prepareToPlay), and taking it down.
    void instanceConstruction (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        BenchHome home;
        for (auto _ : state)
        {
            auto processor = makeInstrument (512);
            benchmark::DoNotOptimize (processor.get());
            state.PauseTiming();
            processor.reset();
            drainMessages();
            state.ResumeTiming();
        }
        state.counters["first_instance_ms"] = firstInstanceMs;
    }

    void instanceTeardown (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        BenchHome home;
        for (auto _ : state)
        {
            state.PauseTiming();
            auto processor = makeInstrument (512);
            drainMessages();
            state.ResumeTiming();
            processor.reset();
        }
    }
}

BENCHMARK (emptyInstrument)->Arg (32)->Arg (64)->Arg (128)->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK (kitAtRest)->Arg (32)->Arg (64)->Arg (128)->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK (grooveScore)->Arg (32)->Arg (64)->Arg (128)->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK (denseScore)->Arg (32)->Arg (64)->Arg (128)->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK (instanceConstruction)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (instanceTeardown)->Unit (benchmark::kMillisecond)->MinTime (1.0);
