#include "SampleFormats.h"

#include "CheckedAiffFormat.h"
#include "CheckedOggFormat.h"
#include "CheckedWavFormat.h"
#include "Mpg123AudioFormat.h"

#include <sys/stat.h>

void SampleFormats::registerAll (juce::AudioFormatManager& formats)
{
    formats.registerFormat (new CheckedWavFormat(), true);
    formats.registerFormat (new CheckedAiffFormat(), false);
   #if JUCE_USE_FLAC
    formats.registerFormat (new juce::FlacAudioFormat(), false);
   #endif
   #if JUCE_USE_OGGVORBIS
    formats.registerFormat (new CheckedOggFormat(), false);
   #endif
    formats.registerFormat (new Mpg123AudioFormat(), false);
}

std::unique_ptr<juce::AudioFormatReader> SampleFormats::openReader (juce::AudioFormatManager& formats, const juce::File& file)
{
    // Only a regular file (or a link to one) is audio: opening a named pipe waits for a writer
    // that may never come, and the thread that opens it would wait with it.
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return {};

    // JUCE's manager asks only the readers of the file's extension. Each reader here gets a
    // stream of its own: a refusing reader deletes it, and none is left part-read for the next.
    for (const bool named : { true, false })
    {
        for (int i = 0; i < formats.getNumKnownFormats(); ++i)
        {
            auto* format = formats.getKnownFormat (i);
            if (format->canHandleFile (file) != named)
                continue;

            auto stream = file.createInputStream();
            if (stream == nullptr)
                return {};

            if (auto* reader = format->createReaderFor (stream.release(), true))
                return std::unique_ptr<juce::AudioFormatReader> (reader);
        }
    }
    return {};
}
