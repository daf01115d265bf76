#include "SampleFormats.h"

#include "CheckedAiffFormat.h"
#include "CheckedOggFormat.h"
#include "CheckedWavFormat.h"
#include "Mpg123AudioFormat.h"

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
