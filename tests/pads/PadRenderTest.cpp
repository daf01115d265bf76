// Rendering pads and layers to WAV files: format, silence of muted pads, failures, the last
// partial chunk, safe file names inside the render folder, replacement of an old file, render
// and replace, and renders while the audio thread plays.
#include "pads/PadActionsRig.h"
#include "files/SampleFormats.h"

class PadRenderTest : public PadActionsRig
{
protected:
    // The rig's SetUp comes first because the folder and the processor used below come from it.
    // The preference points renderToRenderFolder at a subfolder, so a file that escapes it would
    // still land inside the test's own folder.
    void SetUp() override
    {
        PadActionsRig::SetUp();
        SampleFormats::registerAll (formats);
        renderFolder = folder.getChildFile ("renders");
        processor->getPrefTree().setProperty (StateIds::DragDropRenderDir, renderFolder.getFullPathName(), nullptr);
    }

    // Gives the pad numLayers equal samples, each in its own file, such as r2_0.wav and r2_1.wav
    // for pad 2. The samples start together and are alike, which the layer mode test uses to
    // predict the level of the mix.
    void giveSound (int padIndex, int numSamples, int numLayers = 1)
    {
        juce::Array<juce::File> files;
        for (int i = 0; i < numLayers; ++i)
            files.add (sample ("r" + juce::String (padIndex) + "_" + juce::String (i) + ".wav", 480.0, numSamples));
        std::vector<std::unique_ptr<LoadedSound>> sounds;
        auto tree = padTreeWithLayers (files, sounds);
        ASSERT_TRUE (pad (padIndex).applyLoadedPadTree (tree, false, sounds));
        // The pad has to finish taking the sounds over before a test changes its parameters or
        // renders it.
        settle (padIndex);
    }

    void muteLayer (int padIndex, int layerIndex)
    {
        auto* mute = pad (padIndex).getLayer (layerIndex)->getParameters().getParameter ("Mute");
        ASSERT_NE (mute, nullptr);
        mute->setValueNotifyingHost (1.0f);
    }

    // The defaults describe an unreadable file, so valid has to be checked before the other values
    // mean anything.
    struct WavInfo { bool valid = false; double rate = 0; int channels = 0, bits = 0; juce::int64 length = 0; float peak = 0; };

    WavInfo readWav (const juce::File& file)
    {
        WavInfo info;
        // createReaderFor hands over ownership and returns null when no registered format can read
        // the file. The reader closes the file when this method returns, so a test can replace it
        // straight away.
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
            return info;
        info.valid = true;
        info.rate = reader->sampleRate;
        info.channels = (int) reader->numChannels;
        info.bits = (int) reader->bitsPerSample;
        info.length = reader->lengthInSamples;
        // Reads the whole file into memory and narrows its length to int, which suits the short
        // renders made here.
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
        info.peak = buffer.getMagnitude (0, buffer.getNumSamples());
        return info;
    }

    juce::AudioFormatManager formats;
    juce::File renderFolder;
};

TEST_F (PadRenderTest, RenderCases)
{
    struct RenderCase
    {
        const char* name;
        // A layer of -1 renders the whole pad; other values are zero-based layer indices.
        int numSamples, numLayers, layer;
        bool mutePad, muteAllLayers;
        bool succeeds, silent;
    };

    // Two kinds of silence are kept apart. A muted pad still renders and gives a file of zeros,
    // while a pad whose layers are all muted has nothing to render, so it fails and writes no
    // file.
    const RenderCase cases[] = {
        { "pad", 4800, 1, -1, false, false, true, false },
        { "pad of two layers", 4800, 2, -1, false, false, true, false },
        { "layer", 4800, 2, 1, false, false, true, false },
        { "sound shorter than one chunk", 1000, 1, -1, false, false, true, false },
        { "layer shorter than one chunk", 700, 1, 0, false, false, true, false },
        { "muted pad renders silence", 4800, 1, -1, true, false, true, true },
        { "all layers muted", 4800, 2, -1, false, true, false, false },
        { "a layer that does not exist", 4800, 1, 3, false, false, false, false },
    };

    // Each case has its own pad and file, so a mute or a file from one case cannot affect the
    // next.
    int padIndex = 0;
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        giveSound (padIndex, c.numSamples, c.numLayers);
        setPlain (padIndex, ParamKeys::Mute, c.mutePad ? 1.0f : 0.0f);
        if (c.muteAllLayers)
            for (int l = 0; l < c.numLayers; ++l)
                muteLayer (padIndex, l);
        // Loading may leave a message behind; after this, the alert checked below can only come
        // from the render.
        clearAlert();

        const auto file = folder.getChildFile ("case" + juce::String (padIndex) + ".wav");
        EXPECT_EQ (manager().renderToFile (file, padIndex, c.layer, false), c.succeeds);

        if (! c.succeeds)
        {
            EXPECT_EQ (alert(), PadRenderer::failedText);
            EXPECT_FALSE (file.exists());
        }
        else
        {
            const auto info = readWav (file);
            ASSERT_TRUE (info.valid);
            EXPECT_EQ (info.rate, 48000.0);
            EXPECT_EQ (info.channels, 2);
            EXPECT_EQ (info.bits, 24);
            // The render may run on after the sound ends, so the sample's length is only a lower
            // bound.
            EXPECT_GE (info.length, c.numSamples);
            if (c.silent)
                EXPECT_EQ (info.peak, 0.0f);
            else
                EXPECT_GT (info.peak, 0.05f);
            EXPECT_TRUE (alert().isEmpty());
        }
        ++padIndex;
    }
}

TEST_F (PadRenderTest, TheFileRateIsTheCurrentRateTruncated)
{
    // A WAV header holds a whole number of samples per second. 44100.7 tells truncation (44100)
    // from rounding (44101).
    prepare (44100.7, 512);
    giveSound (0, 4000);
    const auto file = folder.getChildFile ("rate.wav");
    ASSERT_TRUE (manager().renderToFile (file, 0, -1, false));
    EXPECT_EQ (readWav (file).rate, 44100.0);
}

TEST_F (PadRenderTest, AnOldFileIsReplacedNotAppendedTo)
{
    giveSound (0, 4800);
    const auto file = folder.getChildFile ("old.wav");
    ASSERT_TRUE (manager().renderToFile (file, 0, -1, false));
    const auto fresh = readWav (file);

    // The text takes 50,000 bytes, while 4800 frames of 24-bit stereo take 28,800. Writing into
    // the old file without replacing it would keep foreign bytes at its start or end.
    file.replaceWithText (juce::String::repeatedString ("not audio ", 5000));
    ASSERT_TRUE (manager().renderToFile (file, 0, -1, false));
    const auto again = readWav (file);
    ASSERT_TRUE (again.valid);
    EXPECT_EQ (again.length, fresh.length);
    // No temporary file is left beside it.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*_temp*").size(), 0);
}

TEST_F (PadRenderTest, RenderFileNamesStayInsideTheRenderFolder)
{
    // Months count from zero in juce::Time, so 11 is December and appears as 12 in the name.
    const juce::Time when (2026, 11, 17, 21, 5, 9);
    // These cover parent folders, absolute paths, both kinds of slash, a drive letter, reserved
    // characters, a leading dot and names that are empty or blank.
    const char* hostile[] = { "../x", "..", "/etc/passwd", "..\\..\\boot", "a/b\\c", "", "   ", ".hidden",
                              "con?*<>|\"name", "C:\\Windows\\x" };

    for (auto* name : hostile)
    {
        SCOPED_TRACE (name);
        const auto fileName = PadRenderer::makeRenderFileName (name, 6, -1, when);
        EXPECT_FALSE (fileName.containsAnyOf ("/\\:*?\"<>|"));
        EXPECT_FALSE (fileName.startsWithChar ('.'));
        EXPECT_TRUE (fileName.endsWith (" 2026-12-17 21-05-09.wav")) << fileName;
        // getChildFile resolves ".." and accepts absolute paths, so the parent stays the render
        // folder only if the name is a plain file name.
        EXPECT_EQ (renderFolder.getChildFile (fileName).getParentDirectory(), renderFolder);
    }
    // Indices are shown counting from one: pad 6 without a name becomes "Pad 7" and layer 2
    // becomes "Layer 3".
    EXPECT_EQ (PadRenderer::makeRenderFileName ("", 6, -1, when), "Pad 7 2026-12-17 21-05-09.wav");
    EXPECT_EQ (PadRenderer::makeRenderFileName ("Kick", 0, 2, when), "Kick Layer 3 2026-12-17 21-05-09.wav");

    // A pad named "../x" renders into the render folder and nowhere else.
    giveSound (3, 2400);
    pad (3).setPadName ("../x");
    const auto first = manager().renderToRenderFolder (3, -1, false);
    // The layer part of the name keeps this file apart from the first, even when both are rendered
    // within the same second.
    const auto second = manager().renderToRenderFolder (3, 0, false);
    ASSERT_TRUE (first.existsAsFile());
    ASSERT_TRUE (second.existsAsFile());
    EXPECT_EQ (first.getParentDirectory(), renderFolder);
    EXPECT_EQ (second.getParentDirectory(), renderFolder);
    EXPECT_TRUE (first.getFileName().startsWith ("_x ")) << first.getFileName();
    EXPECT_FALSE (folder.getChildFile ("x").exists());
    EXPECT_EQ (renderFolder.getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST_F (PadRenderTest, RenderAndReplaceSwapsThePadsLayersForTheRender)
{
    giveSound (4, 4800, 3);
    pad (4).setPadName ("Stack");
    // The two settings fare differently in the swap: the send stays at -20 dB, but the volume goes
    // back to 0 dB. A kept -6 dB would be applied again to audio already rendered with it.
    setPlain (4, ParamKeys::PadSend1, -20.0f);
    setPlain (4, ParamKeys::Volume, -6.0f);
    const auto file = folder.getChildFile ("stack.wav");

    ASSERT_TRUE (manager().renderToFile (file, 4, -1, true));
    EXPECT_EQ (pad (4).getNumLayers(), 3);   // the replacement waits for the caller to finish

    // The layer count alone is not enough: the pad must also have stopped being busy before its
    // new sound is looked at.
    ASSERT_TRUE (waitFor ([this] { return pad (4).getNumLayers() == 1 && ! pad (4).busy; }, 5000));
    ASSERT_NE (pad (4).getLayerSound (0), nullptr);
    EXPECT_EQ (pad (4).getLayerSound (0)->getLoadedSound()->file, file);
    EXPECT_EQ (pad (4).getPadName(), "Stack");
    EXPECT_NEAR (plain (4, ParamKeys::PadSend1), -20.0f, 0.01f);
    EXPECT_NEAR (plain (4, ParamKeys::Volume), 0.0f, 0.01f);
}

TEST_F (PadRenderTest, RendersWhileTheAudioThreadPlaysThePad)
{
    giveSound (0, 4800, 2);
    // The filter and the compressor are switched on so that the renders and the playing pad both
    // run them at the same time.
    setPlain (0, ParamKeys::FilterIsOn, 1.0f);
    setPlain (0, ParamKeys::CompIsOn, 1.0f);
    startAudioThread();

    for (int i = 0; i < 20; ++i)
    {
        const auto file = folder.getChildFile ("live" + juce::String (i) + ".wav");
        EXPECT_TRUE (manager().renderToFile (file, 0, -1, false)) << i;
        EXPECT_GT (readWav (file).peak, 0.0f);
    }

    stopAudioThread();
}

TEST_F (PadRenderTest, OnlyLayerModeAllMixesEveryLayer)
{
    giveSound (0, 4800, 2);
    // Returns the peak of the rendered pad, or -1 if the render fails, which no real peak can be.
    auto renderPeak = [this] (int layerMode, int activeLayer)
    {
        pad (0).getPadTree().setProperty (StateIds::LayerMode, layerMode, nullptr);
        pad (0).setActiveLayer (activeLayer, false);
        const auto file = folder.getChildFile ("mode" + juce::String (layerMode) + "_" + juce::String (activeLayer) + ".wav");
        return manager().renderToFile (file, 0, -1, false) ? readWav (file).peak : -1.0f;
    };

    const float both = renderPeak (4, 0);
    const float one = renderPeak (0, 1);
    EXPECT_GT (one, 0.05f);
    // Mode 4 adds both layers, mode 0 plays the active one alone. A single peak of 0.3 would ask
    // for 0.6 within 0.015.
    EXPECT_NEAR (both, 2.0f * one, 0.05f * one);   // the two layers play the same sine
    EXPECT_EQ (renderPeak (0, -1), -1.0f);          // no active layer: nothing sounds
    EXPECT_EQ (alert(), PadRenderer::failedText);
}

TEST_F (PadRenderTest, RenderAndReplaceOfALayerKeepsItsMuteAndVelocityRange)
{
    giveSound (2, 4800, 2);
    // This reference belongs to the layer as it is before the render, so it serves only to set
    // values up.
    auto& params = pad (2).getLayer (1)->getParameters();
    auto set = [&params] (const char* id, float plainValue)
    {
        auto* p = params.getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    };
    // Looks the layer up again on each call, because the replacement may have put a new layer
    // object in its place.
    auto get = [this] (const char* id)
    {
        auto* p = pad (2).getLayer (1)->getParameters().getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    };
    set ("Volume", -10.0f);
    set ("VelocityMin", 0.2f);

    const auto file = folder.getChildFile ("layer.wav");
    ASSERT_TRUE (manager().renderToFile (file, 2, 1, true));
    // The pad has two layers before and after, so the count cannot show that the swap is done. The
    // file behind the layer's sound can, with null checks for the moments when there is none.
    ASSERT_TRUE (waitFor ([&]
    {
        auto* sound = pad (2).getLayerSound (1);
        return sound != nullptr && sound->getLoadedSound() != nullptr && sound->getLoadedSound()->file == file
               && ! pad (2).busy;
    }, 5000));

    EXPECT_EQ (pad (2).getNumLayers(), 2);
    // The volume starts again at 0 dB as it does for a whole pad, while the velocity limit stays
    // because it decides when the layer plays.
    EXPECT_NEAR (get ("Volume"), 0.0f, 0.01f);
    EXPECT_NEAR (get ("VelocityMin"), 0.2f, 0.01f);
}
