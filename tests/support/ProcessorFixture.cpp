/*
 * Builds a fresh processor for each test, prepares it and drives it block by block on the calling
 * thread, and makes sample data and WAV files as input. The processor, audio buffer and MIDI
 * buffer are shared by the helpers, so SetUp must succeed before the others are called.
 */
#include "support/ProcessorFixture.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

void ProcessorFixture::SetUp()
{
    processor.reset (dynamic_cast<RimbaltoAudioProcessor*> (createPluginFilter()));
    ASSERT_NE (processor, nullptr);
    prepare (sampleRate, blockSize);
}

void ProcessorFixture::TearDown()
{
    // Still runs after a failed SetUp, when the processor may be null.
    if (processor != nullptr)
        processor->releaseResources();
    processor.reset();
    // Lets messages left queued by the destruction run before the next test starts.
    pumpMessages (10);
}

void ProcessorFixture::prepare (double rate, int size)
{
    sampleRate = rate;
    blockSize = size;
    processor->setRateAndBufferSizeDetails (rate, size);
    processor->prepareToPlay (rate, size);
    output.setSize (processor->getTotalNumOutputChannels(), size, false, true, false);
    midi.ensureSize (8192);
}

juce::AudioBuffer<float>& ProcessorFixture::runBlock (int numSamples)
{
    // Keeps the allocation when the block is no larger than the prepared one.
    output.setSize (processor->getTotalNumOutputChannels(), numSamples, false, false, true);
    output.clear();
    processor->processBlock (output, midi);
    return output;
}

void ProcessorFixture::setParameter (const juce::String& id, float plainValue)
{
    auto* parameter = processor->getMainApvts().getParameter (id);
    // A failure leaves only this helper; the calling test continues.
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void ProcessorFixture::pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::File writeTestWav (const juce::File& file, const std::vector<std::vector<float>>& channels,
                         double rate, int bitsPerSample)
{
    // An output stream on an existing file would append to it.
    file.deleteFile();
    file.getParentDirectory().createDirectory();
    // The first channel sets the length, so no other may be shorter.
    const int numSamples = channels.empty() ? 0 : (int) channels.front().size();
    juce::AudioBuffer<float> buffer ((int) channels.size(), numSamples);
    for (size_t ch = 0; ch < channels.size(); ++ch)
        buffer.copyFrom ((int) ch, 0, channels[ch].data(), numSamples);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, (unsigned) channels.size(),
                                                                          bitsPerSample, {}, 0));
    if (writer == nullptr)
        return {};
    // The writer now owns the stream; its destructor finishes the file.
    stream.release();
    writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
    return file;
}

// At 1000 Hz and 48000 samples per second, sample 12 is a quarter cycle and equals the amplitude.
std::vector<float> makeSine (double frequency, double rate, int numSamples, float amplitude)
{
    std::vector<float> samples ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        samples[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate);
    return samples;
}
