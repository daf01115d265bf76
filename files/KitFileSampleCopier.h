// Copies a kit's samples into the folder beside the kit ("<kit name> samples") when the user
// saves with copied samples. A file of the same name already there is reused only when it is
// the same sample (same MD5); otherwise "0" is appended to the base name (kick.wav, kick0.wav,
// kick00.wav ...) until a free or identical name is found. Message thread (or any thread: it
// keeps no state).
#pragma once

#include <juce_core/juce_core.h>

struct KitFileSampleCopier
{
    struct Result
    {
        bool succeeded = false;
        juce::File file;            // the copy (or the reused identical file)
        juce::String checksum;      // MD5 of the sample, when it was known or computed
    };

    // The samples folder of a kit file: "<kit file name without extension> samples" beside it.
    static juce::File samplesFolderFor (const juce::File& kitFile);

    // Puts the sample into the folder. checksum is the layer's stored MD5; when it is empty the
    // sample's own MD5 decides whether a same-named file may be reused, so two different
    // samples of one name never end up as one. Fails (nothing recorded) when the sample does
    // not exist, the folder is missing or the copy cannot be written completely.
    static Result copyIntoFolder (const juce::File& sample, const juce::File& folder, const juce::String& checksum);

    static constexpr int maxNameAttempts = 64;
};
