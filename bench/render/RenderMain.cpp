// render_bench: renders a standard MIDI file with a kit as fast as the instrument can, the way
// the render benchmark compares it with DrumGizmo (scripts/run-render-bench.sh).
//
//   render_bench --kit <kit.pulsekit|kit.sfz> --midi <file.mid> --out <file.wav>
//                [--samples N] [--rate 48000] [--block 256] [--bits 24|32]
//   render_bench --kit <kit.sfz> --save-kit <kit.pulsekit>
//   render_bench --kit <kit.pulsekit> --state-out <file>
//   render_bench --empty [--rate 48000] [--block 256]
//   render_bench --midi <file.mid> --score-voices
//
// Saving sets every pad with layers polyphonic, so that each hit rings out as in DrumGizmo.
// The kit is loaded through the load-save manager (an SFZ is imported with its groups as
// velocity layers and may be saved as the instrument's own kit). The render runs on this
// thread with the instrument prepared at the given rate and block size, its main output
// written to a stereo WAV as it goes (24-bit, or 32-bit float with --bits 32 for exact
// comparisons). Prints one line "RESULT ..." with the render's own wall time and speed in
// times real time and the peak resident memory, and on stderr where the whole run's time and
// memory went. With --score-voices, only the peak number of voices the score asks for (from the
// lengths of the samples next to the MIDI file), apart from any timed run. With --empty, the peak
// resident memory of an instance with no kit that has played five seconds of silence.
// With --state-out, the host state of the loaded kit as the message thread writes it to <file>,
// and as a host's own thread then gets it to <file>.thread (both must stay the same bytes).
// RIMBALTO_RENDER_SMAPS=<folder> keeps /proc/self/smaps at each step of the run.
// Nothing waits for a fixed time: the load is polled every millisecond and its hand-over
// messages are run until none is left.
#include <sys/resource.h>
#include <unistd.h>
#include <climits>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>
#include "core/RimbaltoAudioProcessor.h"
#include "files/SampleFormats.h"

#if defined (__x86_64__)
 #include <immintrin.h>
#endif

namespace
{
// Where a whole run's time and memory go: milliseconds since the process start and the resident
// memory in MB at each step, printed on one line at the end.
const auto processStart = std::chrono::steady_clock::now();
juce::String phases;

double residentMegabytes()
{
    long pages = 0, resident = 0;
    if (auto* statm = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (statm);
    }
    return (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

// The kernel's high-water mark of the resident memory (what the process's rusage reports at
// its end): read from /proc, whose figure is up to date at every step, where getrusage's may
// lag behind until pages are unmapped.
double peakResidentMegabytes()
{
    std::ifstream status ("/proc/self/status");
    for (std::string line; std::getline (status, line);)
        if (line.rfind ("VmHWM:", 0) == 0)
            return std::atof (line.c_str() + 6) / 1024.0;

    struct rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_maxrss / 1024.0;
}

void markPhase (const char* name)
{
    const auto ms = std::chrono::duration<double> (std::chrono::steady_clock::now() - processStart).count() * 1000.0;
    phases << " " << name << "=" << juce::String (ms, 1) << "ms/" << juce::String (residentMegabytes(), 1) << "MB"
           << "(peak " << juce::String (peakResidentMegabytes(), 1) << ")";
    // RIMBALTO_RENDER_SMAPS=<folder> keeps the process's memory map at each step
    // (<folder>/<step>.smaps): which mapping, library or heap holds the resident pages.
    if (auto* folder = std::getenv ("RIMBALTO_RENDER_SMAPS"))
    {
        std::ifstream in ("/proc/self/smaps");
        std::ofstream out (std::string (folder) + "/" + name + ".smaps");
        out << in.rdbuf();
    }
}

juce::String argument (const juce::StringArray& args, const juce::String& name, const juce::String& fallback = {})
{
    const int i = args.indexOf (name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Runs every message already queued, and what those queue in turn, without waiting any
// longer than that: a marker posted behind them tells when they have all been delivered.
void drainMessages()
{
    for (int round = 0; round < 4; ++round)
    {
        bool reached = false;
        juce::MessageManager::callAsync ([&reached] { reached = true; });
        while (! reached)
            pump (0);
    }
}

bool loadKit (RimbaltoAudioProcessor& instrument, const juce::File& kit)
{
    auto& files = instrument.loadSaveManager;
    files.loadDrumKit (kit);
    const auto start = juce::Time::getMillisecondCounter();
    while (files.getLoadingPhase() != LoadSaveManager::idle)
    {
        if (files.getLoadingPhase() == LoadSaveManager::missingListed)
        {
            std::cerr << "missing samples:\n" << files.getMissingFilesText() << "\n";
            files.startLoadingAudio();
        }
        if (juce::Time::getMillisecondCounter() - start > 120000)
            return false;
        pump (1);
    }
    markPhase ("kit_loaded");
    drainMessages();   // what the end of the load handed to the message thread

    int layers = 0;
    for (int p = 0; p < PadsManager::numPads; ++p)
        if (auto* pad = instrument.padsManager.getPad (p))
            layers += pad->getNumLayers();
    std::cerr << "kit loaded in " << juce::Time::getMillisecondCounter() - start << " ms: " << layers << " layers\n";
    return layers > 0;
}

// One note on or off of the score, at its time in seconds. The MIDI file is read into these
// before the instrument is made, so the file's parsed tracks take no memory beside it.
struct ScoreEvent
{
    double seconds;
    juce::uint8 data[3];
};

std::vector<ScoreEvent> readScore (const juce::File& file)
{
    juce::MidiFile midiFile;
    juce::FileInputStream input (file);
    std::vector<ScoreEvent> score;
    if (! input.openedOk() || ! midiFile.readFrom (input))
        return score;
    midiFile.convertTimestampTicksToSeconds();
    juce::MidiMessageSequence merged;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        merged.addSequence (*midiFile.getTrack (t), 0.0);
    merged.sort();
    for (auto* event : merged)
        if (const auto& m = event->message; m.isNoteOnOrOff())
            score.push_back ({ m.getTimeStamp(), { m.getRawData()[0], m.getRawData()[1], m.getRawData()[2] } });
    return score;
}

// The most notes sounding at once if every hit plays its layer to the end (the note's pad and
// velocity layer give the length; DrumGizmo and the instrument both play hits out).
int scoreVoices (const std::vector<ScoreEvent>& score, const juce::File& kitFolder)
{
    juce::AudioFormatManager formats;
    SampleFormats::registerAll (formats);
    std::vector<std::pair<double, int>> edges;
    std::map<juce::String, double> lengths;
    for (const auto& event : score)
    {
        const auto m = juce::MidiMessage (event.data, 3, event.seconds);
        if (! m.isNoteOn())
            continue;
        const int pad = m.getNoteNumber() - 36 + 1, layer = juce::jlimit (1, 4, 1 + (m.getVelocity() - 1) / 32);
        const juce::String name = "pad" + juce::String (pad) + "-v" + juce::String (layer) + ".wav";
        if (lengths.count (name) == 0)
        {
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (kitFolder.getChildFile ("samples").getChildFile (name)));
            lengths[name] = reader != nullptr ? (double) reader->lengthInSamples / reader->sampleRate : 0.0;
        }
        edges.emplace_back (m.getTimeStamp(), 1);
        edges.emplace_back (m.getTimeStamp() + lengths[name], -1);
    }
    std::sort (edges.begin(), edges.end());
    int now = 0, peak = 0;
    for (auto& e : edges)
        peak = std::max (peak, now += e.second);
    return peak;
}
// A float sample as JUCE's WAV writer stores it in a 24-bit file before dropping the low byte:
// clipped to the full 32-bit range, else the nearest integer to it times INT_MAX (ties to even,
// as roundToInt gives). Eight at a time with AVX2 where the processor has it; the same integers
// either way, so the file is byte for byte the one writeFromFloatArrays would write.
int floatToInt32 (float sample) noexcept
{
    const double s = sample;
    return s <= -1.0 ? INT_MIN : s >= 1.0 ? INT_MAX : juce::roundToInt ((double) INT_MAX * s);
}

#if defined (__x86_64__)
__attribute__ ((target ("avx2")))
int convertAvx2 (int* dest, const float* src, int numSamples) noexcept
{
    const __m256d scale = _mm256_set1_pd ((double) INT_MAX), minusOne = _mm256_set1_pd (-1.0), one = _mm256_set1_pd (1.0);
    const __m128i lowest = _mm_set1_epi32 (INT_MIN), highest = _mm_set1_epi32 (INT_MAX);
    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
    {
        const __m256d s = _mm256_cvtps_pd (_mm_loadu_ps (src + i));
        __m128i v = _mm256_cvtpd_epi32 (_mm256_mul_pd (s, scale));
        v = _mm_blendv_epi8 (v, lowest, _mm256_castsi256_si128 (_mm256_permutevar8x32_epi32 (
                _mm256_castpd_si256 (_mm256_cmp_pd (s, minusOne, _CMP_LE_OQ)), _mm256_setr_epi32 (0, 2, 4, 6, 1, 3, 5, 7))));
        v = _mm_blendv_epi8 (v, highest, _mm256_castsi256_si128 (_mm256_permutevar8x32_epi32 (
                _mm256_castpd_si256 (_mm256_cmp_pd (s, one, _CMP_GE_OQ)), _mm256_setr_epi32 (0, 2, 4, 6, 1, 3, 5, 7))));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + i), v);
    }
    return i;
}
#endif

void convertToInt32 (int* dest, const float* src, int numSamples) noexcept
{
    int i = 0;
   #if defined (__x86_64__)
    if (__builtin_cpu_supports ("avx2"))
        i = convertAvx2 (dest, src, numSamples);
   #endif
    for (; i < numSamples; ++i)
        dest[i] = floatToInt32 (src[i]);
}
} // namespace

int main (int argc, char** argv)
{
    // The instrument's user files go to a temporary home, never the real one.
    char homeTemplate[] = "/tmp/rimbalto-render-home-XXXXXX";
    const char* home = mkdtemp (homeTemplate);
    if (home == nullptr)
        return 2;
    setenv ("HOME", home, 1);
    unsetenv ("XDG_CONFIG_HOME");

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    int result = 0;
    bool writeFailed = false;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const juce::File kit (juce::File::getCurrentWorkingDirectory().getChildFile (argument (args, "--kit")));
        const double rate = argument (args, "--rate", "48000").getDoubleValue();
        const int block = argument (args, "--block", "256").getIntValue();

        markPhase ("init");
        // The score and its figures come first: what reading them takes is free again, for the
        // instrument to reuse, before the instrument is made.
        const juce::File midiFile (juce::File::getCurrentWorkingDirectory().getChildFile (argument (args, "--midi")));
        std::vector<ScoreEvent> score;
        if (args.contains ("--midi"))
        {
            score = readScore (midiFile);
            markPhase ("midi_score");
        }

        if (args.contains ("--score-voices"))
        {
            std::cout << "RESULT score_voices=" << scoreVoices (score, midiFile.getParentDirectory()) << std::endl;
            juce::File (home).deleteRecursively();
            return score.empty() ? 1 : 0;
        }

        auto instrument = std::make_unique<RimbaltoAudioProcessor>();
        markPhase ("constructed");
        // Imported SFZ groups become pads whose velocity layers all answer, each in its range.
        instrument->getPrefTree().setProperty (StateIds::SfzGroupAsLayers, true, nullptr);
        instrument->getPrefTree().setProperty (StateIds::DefaultLayerMode, 4, nullptr);
        instrument->prepareToPlay (rate, block);

        markPhase ("prepared");
        if (args.contains ("--empty"))
        {
            // An instance as a host makes it, with no kit: a few seconds of silence through it.
            juce::AudioBuffer<float> buffer (instrument->getTotalNumOutputChannels(), block);
            juce::MidiBuffer events;
            for (int position = 0; position < (int) (5.0 * rate); position += block)
            {
                buffer.clear();
                instrument->processBlock (buffer, events);
            }
            std::cout << "RESULT empty peak_rss_mb=" << peakResidentMegabytes() << std::endl;
        }
        else if (! kit.existsAsFile() || ! loadKit (*instrument, kit))
        {
            std::cerr << "the kit did not load: " << kit.getFullPathName() << "\n";
            result = 1;
        }
        else if (args.contains ("--save-kit"))
        {
            // Every hit rings out, as in DrumGizmo: pads play polyphonically.
            for (int p = 0; p < PadsManager::numPads; ++p)
                if (auto* pad = instrument->padsManager.getPad (p); pad != nullptr && pad->getNumLayers() > 0)
                    pad->getPadTree().setProperty (StateIds::VoiceMode, 1, nullptr);
            pump (50);
            const juce::File target (juce::File::getCurrentWorkingDirectory().getChildFile (argument (args, "--save-kit")));
            result = instrument->loadSaveManager.saveKit (target, false, nullptr) ? 0 : 1;
            std::cerr << (result == 0 ? "saved " : "could not save ") << target.getFullPathName() << "\n";
        }
        else if (args.contains ("--state-out"))
        {
            const juce::File target (juce::File::getCurrentWorkingDirectory().getChildFile (argument (args, "--state-out")));
            juce::MemoryBlock onMessageThread, onHostThread;
            instrument->getStateInformation (onMessageThread);
            std::thread host ([&] { instrument->getStateInformation (onHostThread); });
            host.join();
            const bool written = target.replaceWithData (onMessageThread.getData(), onMessageThread.getSize())
                              && target.withFileExtension (target.getFileExtension() + ".thread")
                                     .replaceWithData (onHostThread.getData(), onHostThread.getSize());
            result = written && onMessageThread.getSize() > 0 ? 0 : 1;
        }
        else
        {
            const juce::int64 total = argument (args, "--samples", juce::String ((juce::int64) (60.0 * rate))).getLargeIntValue();

            // The render goes to the WAV file one second at a time, as DrumGizmo's does: the
            // peak memory is the instrument's, not a minute of output held by this program. The
            // writes are timed apart and left out of the render loop's own time.
            const auto outFile = juce::File::getCurrentWorkingDirectory().getChildFile (argument (args, "--out", "render.wav"));
            outFile.deleteFile();
            const int bits = argument (args, "--bits", "24").getIntValue() == 32 ? 32 : 24;
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (outFile, 1 << 16), rate, 2,
                                                                                  bits, {}, 0));
            juce::AudioBuffer<float> pending (2, juce::jmax (block, (int) rate));
            std::vector<int> converted ((size_t) (2 * pending.getNumSamples()));
            int pendingSamples = 0;
            float peak = 0.0f;
            std::chrono::steady_clock::duration writeTime {};
            const auto flush = [&]
            {
                const auto writeStart = std::chrono::steady_clock::now();
                peak = std::max (peak, pending.getMagnitude (0, pendingSamples));
                bool written = writer != nullptr;
                if (written && writer->isFloatingPoint())
                {
                    written = writer->writeFromAudioSampleBuffer (pending, 0, pendingSamples);
                }
                else if (written)
                {
                    // writeFromFloatArrays converts one sample at a time; this gives the same integers faster.
                    int* channels[3] = { converted.data(), converted.data() + pending.getNumSamples(), nullptr };
                    for (int ch = 0; ch < 2; ++ch)
                        convertToInt32 (channels[ch], pending.getReadPointer (ch), pendingSamples);
                    written = writer->write (const_cast<const int**> (channels), pendingSamples);
                }
                if (! written)
                    writeFailed = true;
                pendingSamples = 0;
                writeTime += std::chrono::steady_clock::now() - writeStart;
            };

            juce::AudioBuffer<float> buffer (instrument->getTotalNumOutputChannels(), block);
            juce::MidiBuffer events;
            size_t next = 0;

            const auto start = std::chrono::steady_clock::now();
            for (juce::int64 position = 0; position < total; position += block)
            {
                const int n = (int) std::min<juce::int64> (block, total - position);
                events.clear();
                const double end = (double) (position + n) / rate;
                for (; next < score.size() && score[next].seconds < end; ++next)
                    events.addEvent (score[next].data, 3, juce::jlimit (0, n - 1, (int) (score[next].seconds * rate - (double) position)));
                buffer.setSize (buffer.getNumChannels(), n, false, false, true);
                buffer.clear();
                instrument->processBlock (buffer, events);
                if (pendingSamples + n > pending.getNumSamples())
                    flush();
                pending.copyFrom (0, pendingSamples, buffer, 0, 0, n);
                pending.copyFrom (1, pendingSamples, buffer, 1, 0, n);
                pendingSamples += n;
            }
            flush();
            writer.reset();
            const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - start - writeTime).count();

            const double seconds = (double) total / rate;
            std::cout << "RESULT audio_s=" << seconds << " render_s=" << wall << " speed_x=" << seconds / wall
                      << " write_s=" << std::chrono::duration<double> (writeTime).count()
                      << " peak_rss_mb=" << peakResidentMegabytes()
                      << " peak=" << peak << std::endl;

            markPhase ("rendered");
            if (writeFailed)
                result = 1;
        }
        instrument->releaseResources();
        instrument.reset();
        drainMessages();
        markPhase ("torn_down");

    }
    juce::File (home).deleteRecursively();
    markPhase ("shut_down");
    std::cerr << "phases (ms since start):" << phases << "\n";
    return result;
}
