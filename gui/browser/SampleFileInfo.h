// The samples tab's information strip: sample rate, channels and resolution, then duration,
// samples and size of the selected sample (header read only). A folder, a missing or an
// unreadable file hides the values. Ignores the mouse. No timers.
// Threads: the file is read on the tab's scanner thread (a long MP3's exact length takes a
// scan of the whole file) and the values are shown on the message thread; everything public
// is called on the message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

class RimbaltoAudioProcessor;
class SkinManager;

class SampleFileInfo final : public juce::Component,
                             private juce::TimeSliceClient,
                             private juce::AsyncUpdater
{
public:
    explicit SampleFileInfo (RimbaltoAudioProcessor& processor);
    ~SampleFileInfo() override;

    // The thread that reads the files; stopReading before it stops.
    void setReaderThread (juce::TimeSliceThread* thread);
    void stopReading();

    // Hides the values at once for a folder or a missing file; otherwise shows them once read.
    void showFileInfo (const juce::File& file);
    // The two value texts for a reader's format and a file size in bytes.
    static juce::String formatText (const juce::AudioFormatReader& reader);
    static juce::String lengthText (const juce::AudioFormatReader& reader, juce::int64 fileSize);

    juce::String getFormatValues() const    { return formatValues.getText(); }
    juce::String getLengthValues() const    { return lengthValues.getText(); }
    bool areValuesShown() const             { return formatValues.isVisible(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    int useTimeSlice() override;                            // [scanner]
    void handleAsyncUpdate() override;
    void showValues (bool show);

    SkinManager& skins;
    juce::AudioFormatManager& formats;
    juce::Label formatValues, lengthValues, formatCaptions, lengthCaptions;
    juce::TimeSliceThread* readerThread = nullptr;
    juce::File shownFile;                                   // the file of the values on show

    struct Reading { juce::File file; juce::uint32 request = 0; bool readable = false; juce::String format, length; };
    juce::CriticalSection readingLock;
    juce::File fileToRead;                                  // under readingLock
    juce::uint32 latestRequest = 0;                         // under readingLock
    Reading result;                                         // under readingLock
};
