/*
 * Passes a file drag either to JUCE's external drag or to one recorder shared by the whole
 * process.
 */
#include "gui/kit/ExternalFileDrag.h"

namespace
{
ExternalFileDrag::Recorder& recorder()
{
    static ExternalFileDrag::Recorder instance;
    return instance;
}
}

void ExternalFileDrag::start (const juce::StringArray& files, bool canMove, juce::Component* sourceComponent)
{
    // An empty list starts no drag and does not reach the recorder either.
    if (files.isEmpty())
        return;
    if (recorder() != nullptr)
    {
        recorder() (files, canMove);
        return;
    }
    juce::DragAndDropContainer::performExternalDragDropOfFiles (files, canMove, sourceComponent);
}

void ExternalFileDrag::setRecorderForTesting (Recorder newRecorder)
{
    recorder() = std::move (newRecorder);
}
