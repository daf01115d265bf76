// Kit import on the message thread: an SFZ file of many regions (text search and cutting), a
// large SFZ whose regions name no sample (the worst case, read to the end), a full Poise kit of
// 64 pads with 16 layers each, and a first-generation kit of 64 pads.
#include <benchmark/benchmark.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include "files/KitImporter.h"
#include "files/SampleFormats.h"

namespace
{
    struct BenchFolder
    {
        BenchFolder()  { folder.createDirectory(); SampleFormats::registerAll (formats); }
        ~BenchFolder() { folder.deleteRecursively(); }

        // Puts the kit text on disk, because the importer is given a file and not a string.
        juce::File write (const juce::String& name, const juce::String& text) const
        {
            auto file = folder.getChildFile (name);
            file.replaceWithText (text);
            return file;
        }

        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("rb2-kit-import-bench-" + juce::Uuid().toString());
        juce::AudioFormatManager formats;
    };

    // Shared by the benchmarks below: the text is written once, then imported from disk in each
    // round, so reading the file is part of the measured time. Using the child count of the
    // resulting kit keeps the compiler from dropping the work.
    void runImport (benchmark::State& state, int kind, const juce::String& name, const juce::String& text, bool groups = false)
    {
        BenchFolder folder;
        const auto file = folder.write (name, text);
        KitImportOptions options;
        options.sfzGroupAsLayers = groups;

        for (auto _ : state)
            benchmark::DoNotOptimize (KitImporter::importFile (kind, file, folder.formats, options).kit.getNumChildren());

        // The rate is based on the UTF-8 size of the text, which lets kits of different formats
        // and lengths be compared by throughput.
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.getNumBytesAsUTF8());
    }

    // Makes 64 groups of 16 regions, 1024 in all, on keys 36 to 99. The text has comments after
    // opcodes, a backslash in the path and a space in the sample name, so a name cannot simply be
    // cut at the first space.
    void sfzGroupsOf16Regions (benchmark::State& state)
    {
        juce::String text;

        for (int g = 0; g < 64; ++g)
        {
            text << "<group> key=" << (36 + g) << " // group " << g << "\r\n";

            // The velocity bands join without gap or overlap: region 0 covers 0 to 7, region 1
            // covers 8 to 15 and region 15 ends at 127.
            for (int r = 0; r < 16; ++r)
                text << "<region> sample=samples\\kick " << g << "_" << r << ".wav lovel=" << r * 8 << " hivel=" << r * 8 + 7
                     << " volume=-3 pan=10 amp_veltrack=100\r\n";
        }

        runImport (state, KitImporter::sfzFile, "kit.sfz", text, true);
    }

    // Each line is 33 bytes, so the 100000 regions make about 3.3 MB of text without a single
    // sample opcode.
    void sfzRegionsWithoutSamples (benchmark::State& state)
    {
        juce::String text;

        for (int r = 0; r < 100000; ++r)
            text << "<region> volume=-3 pan=10 key=36\n";

        runImport (state, KitImporter::sfzFile, "empty.sfz", text);
    }

    // Has 64 x 16 = 1024 layers. Their paths point into a folder that is not created, so the
    // figure covers handling the text and paths, not decoding audio.
    void poiseFullKit (benchmark::State& state)
    {
        juce::String text ("<PoiseKit FileType=\"Poise Drum Kit\">");

        for (int p = 0; p < 64; ++p)
        {
            text << "<Pad PadName=\"Pad " << p << "\" Volume=\"0.8\" Balance=\"0.4\" LayerMode=\"Velocity\" FxType=\"Lp\" FxParOne=\"0.5\">";

            for (int l = 0; l < 16; ++l)
                text << "<Layer SampleFile=\"missing/s" << p << "_" << l << ".wav\" Volume=\"0.5\" VelocityMax=\"1\"/>";

            text << "</Pad>";
        }

        // The root element is closed only here; until then the text is not well-formed XML.
        runImport (state, KitImporter::poiseKit, "kit.dkt", text + "</PoiseKit>");
    }

    // Has 64 pads of 4 layers, 256 in all, which reuse the names s0.wav to s3.wav on each pad. The
    // four markers rise from 0 to 1 within the sample.
    void firstGenerationKit (benchmark::State& state)
    {
        juce::String text ("<Rimbalto FileType=\"DrumKit\" version=\"3\"><Pads>");

        for (int p = 0; p < 64; ++p)
        {
            text << "<Pad Volume=\"0.5\" LayerMode=\"1\" DistortionRate=\"50\" PitchEnvIsOn=\"1\">";

            for (int l = 0; l < 4; ++l)
                text << "<Layer SampleFile=\"s" << l << ".wav\" SampleStartMarker=\"0\" SampleAttackMarker=\"0.1\""
                        " SampleDecayMarker=\"0.5\" SampleEndMarker=\"1\" Volume=\"0.7\"/>";

            text << "</Pad>";
        }

        // The Unique element follows the closed pad list and holds settings that belong to no pad,
        // so the import meets both kinds.
        runImport (state, KitImporter::firstGenerationKit, "kit.pulsekit",
                   text + "</Pads><Unique Send1IsOn=\"1\" MasterClipperIsOn=\"1\"/></Rimbalto>");
    }
}

BENCHMARK (sfzGroupsOf16Regions)->Unit (benchmark::kMillisecond);
BENCHMARK (sfzRegionsWithoutSamples)->Unit (benchmark::kMillisecond);
BENCHMARK (poiseFullKit)->Unit (benchmark::kMillisecond);
BENCHMARK (firstGenerationKit)->Unit (benchmark::kMillisecond);
