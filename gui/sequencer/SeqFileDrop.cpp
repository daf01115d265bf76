/*
 * Sorts dropped files by extension and sends the first one to the matching loader. A view asks
 * accepts, may choose its drop text with textIndexFor, and then calls load.
 */
#include "gui/sequencer/SeqFileDrop.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/InfoLabel.h"
#include "midi/SequencerProcessor.h"

namespace SeqFileDrop
{
    static bool isMidi (const juce::String& path)   { return path.endsWithIgnoreCase (".mid"); }

    bool accepts (const juce::StringArray& files)
    {
        // Only the first file counts. For an empty list StringArray returns an empty string, which
        // matches no extension, so the drop is refused.
        const auto& first = files[0];
        return isMidi (first) || first.endsWithIgnoreCase (".pulsepat") || first.endsWithIgnoreCase (".pulsebank");
    }

    int textIndexFor (const juce::StringArray& files)
    {
        return isMidi (files[0]) ? 0 : 1;
    }

    void load (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, const juce::File& file)
    {
        const auto path = file.getFullPathName();
        // Limited to the 16 patterns, 0 to 15, before it is used as the import target.
        const int pattern = juce::jlimit (0, 15, (int) processor.getAppState().getProperty (StateIds::guiActivePattern, 0));
        if (isMidi (path))
        {
            // A false result is reported on the info line; a file with an unknown extension is
            // ignored silently.
            if (! processor.midiManager.getSequencer()->importMidiFileToPattern (pattern, file))
            {
                ControlInfo info { "SEQUENCER", file.getFileName() + ": unreadable MIDI file", {} };
                infoLabel.showInfo (info);
            }
        }
        else if (path.endsWithIgnoreCase (".pulsepat"))
        {
            processor.loadSaveManager.loadPatternFile (-1, file);
        }
        else if (path.endsWithIgnoreCase (".pulsebank"))
        {
            processor.loadSaveManager.loadPatternBankFile (file);
        }
    }
}
