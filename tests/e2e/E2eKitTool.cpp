// The kit and the level checks of the end-to-end test, with the instrument's own code:
//   state <settings file> <wav file>   writes a short tone to the WAV file, loads it on pad 1
//                                      of a fresh instrument and stores that instrument's state
//                                      as the standalone's saved state ("filterState")
//   peak <wav file>                    prints the largest absolute sample of a recording
// Exit status: 0 done, 1 usage, 2 the pad did not load, 3 not written or not readable.
#include <cmath>
#include <iostream>

#include "core/RimbaltoAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
int writeState (const juce::File& settingsFile, const juce::File& wavFile)
{
    {
        juce::AudioBuffer<float> tone (1, 48000);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 440.0f * (float) i / 48000.0f));
        wavFile.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (wavFile), 48000.0, 1, 24, {}, 0));
        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()))
            return 3;
    }

    std::unique_ptr<RimbaltoAudioProcessor> processor (dynamic_cast<RimbaltoAudioProcessor*> (createPluginFilter()));
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->prepareToPlay (48000.0, 256);
    processor->loadSaveManager.addLayersToPad (0, juce::Array<juce::File> { wavFile });
    auto* pad = processor->padsManager.getPad (0);
    const auto end = juce::Time::getMillisecondCounter() + 20000;
    while ((pad->getNumLayers() == 0 || pad->isBusy (false)) && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    if (pad->getNumLayers() == 0)
        return 2;

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    processor->releaseResources();
    processor.reset();

    juce::PropertiesFile::Options options;
    options.millisecondsBeforeSaving = -1;
    juce::PropertiesFile settings (settingsFile, options);
    settings.setValue ("filterState", state.toBase64Encoding());
    return settings.save() ? 0 : 3;
}

int printPeak (const juce::File& wavFile)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (wavFile.createInputStream().release(), true));
    if (reader == nullptr)
        return 3;
    juce::AudioBuffer<float> recording ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&recording, 0, recording.getNumSamples(), 0, true, true);
    float peak = 0.0f;
    for (int ch = 0; ch < recording.getNumChannels(); ++ch)
        peak = std::max (peak, recording.getMagnitude (ch, 0, recording.getNumSamples()));
    std::cout << peak << std::endl;
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::StringArray args (argv + 1, argc - 1);
    if (args.size() == 3 && args[0] == "state")
        return writeState (juce::File (args[1]), juce::File (args[2]));
    if (args.size() == 2 && args[0] == "peak")
        return printPeak (juce::File (args[1]));
    std::cerr << "usage: rimbalto_e2e_kit_tool state <settings file> <wav file> | peak <wav file>" << std::endl;
    return 1;
}
