/*
 * Hands dropped files to the load-and-save manager, as layers or spread over pads.
 */
#include "gui/pads/PadFileDrop.h"
#include "core/RimbaltoAudioProcessor.h"

namespace PadFileDrop
{
    bool load (RimbaltoAudioProcessor& processor, int pad, int padSpan, const juce::StringArray& files, bool altHeld)
    {
        if (files.isEmpty() || processor.padsManager.isAnyPadBusy())
            return false;

        // Preference on: the files spread, and Alt adds layers. Preference off: the two are
        // reversed.
        if (getBoolProperty (processor.getPrefTree(), StateIds::DragAndDropDefault) == altHeld)
            processor.loadSaveManager.addLayersToPad (pad, files);
        else
            processor.loadSaveManager.loadFilesOnPads (pad, padSpan, files, {});
        return true;
    }
}
