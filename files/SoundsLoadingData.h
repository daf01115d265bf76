// The loader job of a pad (files dropped or browsed onto it) and of the slicer: decodes the
// first fileCount files of a list, in order, on its thread "SampleLoader". Each readable file
// becomes one record; a file that cannot be read as audio gets no record, and the poll shows
// "Unsupported audio!" once on the message thread before the listeners are called.
// Threads: as SoundsLoadingDataBase; run() [background].
#pragma once

#include "files/SoundsLoadingDataBase.h"

class SoundsLoadingData final : public SoundsLoadingDataBase
{
public:
    // rangeStart != rangeEnd reads that range of frames of each file; equal values read whole files.
    SoundsLoadingData (Settings& settings, juce::AudioFormatManager& formats, int fileCount,
                       const juce::StringArray& files, double rangeStart, double rangeEnd);
    ~SoundsLoadingData() override;

    int getNumUnreadableFiles() const noexcept { return numUnreadable.load(); }
    // [message] before startLoading: false keeps the alert back (a host-state restore names
    // samples that may simply be missing on this machine).
    void setReportsUnreadableFiles (bool shouldReport) noexcept { reportUnreadable = shouldReport; }

    static constexpr const char* unsupportedAudioText = "Unsupported audio!";

private:
    void run() override;
    void jobFinishedOnMessageThread() override;

    juce::StringArray filePaths;
    int fileCount = 0;
    double rangeStart = 0.0, rangeEnd = 0.0;
    std::atomic<int> numUnreadable { 0 };
    bool reportUnreadable = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundsLoadingData)
};
