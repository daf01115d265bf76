#include "gui/browser/SampleFileInfo.h"

#include "core/RimbaltoAudioProcessor.h"
#include "files/SampleFormats.h"

namespace
{
    // How soon an idle strip is called again. A selection made while the thread books the idle
    // answer gets its call only then (the thread sets the next call after the slice returns, over
    // the one the selection asked for); the thread wakes this often anyway while it has clients.
    constexpr int idleMilliseconds = 500;
}

SampleFileInfo::SampleFileInfo (RimbaltoAudioProcessor& p)
    : skins (p.skinManager), formats (p.formatManager)
{
    setInterceptsMouseClicks (false, false);
    formatCaptions.setText ("Sample Rate\nChannels\nResolution", juce::dontSendNotification);
    lengthCaptions.setText ("Duration\nSamples\nSize", juce::dontSendNotification);
    for (auto* l : { &formatValues, &lengthValues })
        l->setJustificationType (juce::Justification::topLeft);
    for (auto* l : { &formatCaptions, &lengthCaptions })
        l->setJustificationType (juce::Justification::topRight);
    for (auto* l : { &formatValues, &lengthValues, &formatCaptions, &lengthCaptions })
    {
        l->getProperties().set ("fontSizeMod", 0.9);
        addChildComponent (*l);
    }
}

juce::String SampleFileInfo::formatText (const juce::AudioFormatReader& reader)
{
    return juce::String (reader.sampleRate) + " Hz\n"
         + (reader.numChannels < 2 ? "mono\n" : "stereo\n")
         + juce::String (reader.bitsPerSample) + " bits\n";
}

juce::String SampleFileInfo::lengthText (const juce::AudioFormatReader& reader, juce::int64 fileSize)
{
    const double seconds = reader.sampleRate > 0.0 ? (double) reader.lengthInSamples / reader.sampleRate : 0.0;
    const auto minutes = (juce::int64) seconds / 60;
    auto text = juce::String (minutes) + ":" + juce::String (seconds - 60.0 * (double) minutes, 3) + "\n"
              + juce::String (reader.lengthInSamples) + "\n";
    if (fileSize <= 1000000)
        text << juce::String ((double) fileSize * 0.001, 2) << " kb";
    else
        text << juce::String ((double) fileSize * 0.000001, 2) << " Mb";
    return text;
}

SampleFileInfo::~SampleFileInfo()
{
    stopReading();
}

void SampleFileInfo::setReaderThread (juce::TimeSliceThread* thread)
{
    stopReading();
    readerThread = thread;
}

void SampleFileInfo::stopReading()
{
    if (readerThread != nullptr)
        readerThread->removeTimeSliceClient (this);   // waits for a running read
    readerThread = nullptr;
    cancelPendingUpdate();
}

void SampleFileInfo::showFileInfo (const juce::File& file)
{
    const bool read = readerThread != nullptr && file.existsAsFile();
    {
        const juce::ScopedLock sl (readingLock);
        ++latestRequest;
        fileToRead = read ? file : juce::File();
    }
    // Until the file is read, the values of another one are not left on show.
    if (! read || file != shownFile)
    {
        shownFile = juce::File();
        showValues (false);
    }
    if (read)
        readerThread->addTimeSliceClient (this);   // also wakes a strip that sleeps in the list
}

int SampleFileInfo::useTimeSlice()
{
    Reading reading;
    {
        const juce::ScopedLock sl (readingLock);
        std::swap (reading.file, fileToRead);
        reading.request = latestRequest;
    }
    // With nothing to read the strip stays in the thread's list: a strip that left the list here
    // could miss a file asked for between this return and the thread's removal of it, and its
    // values would never be read.
    if (reading.file == juce::File())
        return idleMilliseconds;

    if (auto reader = SampleFormats::openReader (formats, reading.file))
    {
        reading.readable = true;
        reading.format = formatText (*reader);
        reading.length = lengthText (*reader, reading.file.getSize());
    }
    {
        const juce::ScopedLock sl (readingLock);
        result = std::move (reading);
    }
    triggerAsyncUpdate();
    return 0;   // once more: another file may have been asked for meanwhile
}

void SampleFileInfo::handleAsyncUpdate()
{
    Reading reading;
    {
        const juce::ScopedLock sl (readingLock);
        if (result.request != latestRequest)
            return;   // an older selection's values
        reading = result;
    }
    shownFile = reading.readable ? reading.file : juce::File();
    if (reading.readable)
    {
        formatValues.setText (reading.format, juce::dontSendNotification);
        lengthValues.setText (reading.length, juce::dontSendNotification);
    }
    showValues (reading.readable);
}

void SampleFileInfo::showValues (bool show)
{
    for (auto* l : { &formatValues, &lengthValues, &formatCaptions, &lengthCaptions })
        l->setVisible (show);
}

void SampleFileInfo::paint (juce::Graphics& g)
{
    const auto& skin = skins.getCurrentSkin();
    g.fillAll (skin.barBackground);
    g.setColour (skin.extremeText.withAlpha (0.25f));
    g.fillRect (juce::Rectangle<float> (0.1f * (float) getWidth(), (float) getHeight() - 2.0f, 0.8f * (float) getWidth(), 1.0f));
}

void SampleFileInfo::resized()
{
    const int w = getWidth(), h = getHeight();
    const int m = juce::roundToInt (0.01f * (float) w);
    const int labelHeight = juce::jmax (0, h - 2 * m);
    const int leftWidth = juce::jmin (w, juce::roundToInt (0.5f * (float) w));

    const int innerLeft = juce::jmax (0, leftWidth - 2 * m);
    const int k = juce::roundToInt (0.45f * (float) innerLeft);
    formatCaptions.setBounds (m, m, innerLeft - k, labelHeight);
    formatValues.setBounds (m + innerLeft - k, m, k, labelHeight);

    const int innerRight = juce::jmax (0, w - leftWidth - 2 * m);
    const int j = juce::roundToInt (0.45f * (float) innerRight);
    lengthCaptions.setBounds (leftWidth + m, m, j, labelHeight);
    lengthValues.setBounds (leftWidth + m + j, m, innerRight - j, labelHeight);
}

void SampleFileInfo::lookAndFeelChanged()
{
    const auto caption = skins.getCurrentSkin().mainText.withAlpha (0.5f);
    formatCaptions.setColour (juce::Label::textColourId, caption);
    lengthCaptions.setColour (juce::Label::textColourId, caption);
}
