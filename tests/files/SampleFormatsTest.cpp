// Sample files whose names lie about their format (real kits hold AIFF files named ".wav" and
// WAV files named ".aif"): they load onto a pad and play their own samples, while a file that is
// no audio at all, whatever its name, is still refused with the alert and leaves the pad as it was.
#include "pads/PadTestSupport.h"
#include "files/SampleFormats.h"

namespace
{
    struct MisnamedCase
    {
        const char* name;
        const char* fileName;
        bool aiffContent;
    };

    const MisnamedCase misnamedCases[] = { { "AiffNamedWav", "kick.wav", true },
                                           { "WavNamedAiff", "snare.aif", false },
                                           { "AiffWithoutExtension", "hat", true } };

    void PrintTo (const MisnamedCase& c, std::ostream* os) { *os << c.name; }
}

class SampleFormatsTest : public PadRig, public ::testing::WithParamInterface<MisnamedCase>
{
protected:
    static constexpr int numSamples = 4800;

    juce::File writeSine (const juce::String& fileName, bool asAiff)
    {
        const auto sine = makeSine (200.0, 48000.0, numSamples);
        auto file = folder.getChildFile (fileName);
        if (! asAiff)
            return writeTestWav (file, { sine }, 48000.0, 24);

        juce::AudioBuffer<float> buffer (1, numSamples);
        buffer.copyFrom (0, 0, sine.data(), numSamples);
        juce::AiffAudioFormat aiff;
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
        std::unique_ptr<juce::AudioFormatWriter> writer (aiff.createWriterFor (stream.get(), 48000.0, 1, 24, {}, 0));
        if (writer == nullptr)
            return {};
        stream.release();
        writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
        return file;
    }

    // The loudest sample of the main output over the blocks after a note on the pad.
    float peakOfANote (int padIndex)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, pad (padIndex).getMidiNote(), (juce::uint8) 127), 0);
        float peak = 0.0f;
        for (int i = 0; i < 8; ++i)
        {
            auto& block = runBlock (blockSize);
            midi.clear();
            peak = juce::jmax (peak, block.getMagnitude (0, 0, blockSize));
        }
        return peak;
    }
};

TEST_P (SampleFormatsTest, AFileNamedForAnotherFormatLoadsOntoAPadAndPlaysItsSamples)
{
    const auto file = writeSine (GetParam().fileName, GetParam().aiffContent);
    ASSERT_TRUE (file.existsAsFile());
    processor->settings.alertText.clear();

    dropFiles (0, { file });

    EXPECT_TRUE (processor->settings.alertText.isEmpty()) << processor->settings.alertText;
    ASSERT_EQ (pad (0).getNumLayers(), 1);
    const auto* sound = pad (0).getLayerSound (0)->getLoadedSound();
    ASSERT_NE (sound, nullptr);
    EXPECT_EQ (sound->file, file);
    EXPECT_EQ (sound->sampleRate, 48000.0);

    // The samples the file holds, as written (24 bits), not noise read from the wrong layout.
    const auto sine = makeSine (200.0, 48000.0, numSamples);
    ASSERT_GE (sound->audio->getNumSamples(), numSamples);
    float worst = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        worst = juce::jmax (worst, std::abs (sound->audio->getSample (0, i) - sine[(size_t) i]));
    EXPECT_LT (worst, 1.0e-5f);

    EXPECT_GT (peakOfANote (0), 0.2f);
}

INSTANTIATE_TEST_SUITE_P (Misnamed, SampleFormatsTest, ::testing::ValuesIn (misnamedCases),
                          [] (const auto& info) { return std::string (info.param.name); });

class SampleFormatsRefusalTest : public PadRig {};

TEST_F (SampleFormatsRefusalTest, AFileThatIsNoAudioIsRefusedWithTheAlertWhateverItsName)
{
    juce::MemoryBlock noise (20000);
    juce::Random random (43);
    for (size_t i = 0; i < noise.getSize(); ++i)
        static_cast<char*> (noise.getData())[i] = (char) random.nextInt (256);

    dropFiles (3, { sample ("kept.wav") });
    ASSERT_EQ (pad (3).getNumLayers(), 1);

    for (const auto* name : { "text.wav", "text.aif", "noise.wav", "noise.mp3", "noise" })
    {
        SCOPED_TRACE (name);
        auto file = folder.getChildFile (name);
        if (juce::String (name).startsWith ("text"))
            file.replaceWithText ("FORM but no audio at all, nor RIFF either");
        else
            file.replaceWithData (noise.getData(), noise.getSize());
        EXPECT_EQ (SampleFormats::openReader (processor->formatManager, file), nullptr);

        processor->settings.alertText.clear();
        dropFiles (3, { file });
        EXPECT_EQ (processor->settings.alertText, "Unsupported audio!");
        ASSERT_EQ (pad (3).getNumLayers(), 1);
        EXPECT_EQ (pad (3).getLayerSound (0)->getLoadedSound()->file.getFileName(), "kept.wav");
    }
}
