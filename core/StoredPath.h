// How the instrument writes a path into a kit, a host state or its preferences: the platform's
// own separator becomes "/", and nothing else changes. On Linux "/" already is the separator and a
// backslash is an ordinary character of a file or folder name, so a stored path names exactly the
// file that was chosen. Pure functions; any thread.
#pragma once

#include <juce_core/juce_core.h>

namespace StoredPath
{
    inline juce::String withForwardSlashes (const juce::String& nativePath)
    {
        return nativePath.replaceCharacter (juce::File::getSeparatorChar(), '/');
    }

    inline juce::String of (const juce::File& file)
    {
        return withForwardSlashes (file.getFullPathName());
    }
}
