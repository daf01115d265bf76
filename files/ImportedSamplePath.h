// Sample references of imported kits, made to work on every platform. Foreign kits store paths
// with "\" or "/", with Windows drive letters, relative to the kit ("./x", "../x", "x") or
// absolute. An imported "Layer" gets both keys pointing at the same file, always with "/"
// separators, so that the kit loader's two look-ups agree and the missing-sample search always
// has the file name to look for: a relative path gives "SampleFile" relative to the kit's folder
// and "SampleFileAbsolute" the full path; an absolute path stays absolute in both keys. A path
// that is absolute only on another platform (C:/x on Linux, /x on Windows) is kept as text in
// both keys: it names no file here, and the search finds the sample by name.
// Stateless; message thread.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

class ImportedSamplePath final
{
public:
    // Every "\" becomes "/".
    static juce::String normaliseSeparators (const juce::String& path);

    // "C:/…", "C:\…" or "C:" alone.
    static bool hasDriveLetter (const juce::String& path);

    // Absolute on this platform: drive or UNC paths on Windows, "/…" elsewhere.
    static bool isNativeAbsolute (const juce::String& path);

    // Absolute, but on another platform only (a drive path here on Linux or macOS, a
    // root-relative "/…" path on Windows).
    static bool isForeignAbsolute (const juce::String& path);

    // The file a stored reference names: a native absolute path as it is, a relative one
    // against the folder, and none for empty text or another platform's absolute path.
    // Use this instead of juce::File (text) for any path read from a kit: it never builds a
    // file from a relative path against the process's working folder.
    static juce::File resolve (const juce::String& storedPath, const juce::File& folder);

    // A file's full path with "/" separators, as kits store it.
    static juce::String toStoredPath (const juce::File&);

    // The file name with extension after the last separator of either kind.
    static juce::String fileNameOf (const juce::String& storedPath);

    // Writes both keys of a layer for one path read from a foreign kit (relative paths taken
    // against kitFolder). Nothing is written for an empty path.
    static void writeSampleReference (juce::ValueTree& layer, const juce::String& path, const juce::File& kitFolder);

    // Writes both keys of a layer for a file already found: "SampleFile" relative to kitFolder
    // (the full path when they share nothing but the root), "SampleFileAbsolute" the full path.
    static void writeResolvedFile (juce::ValueTree& layer, const juce::File& file, const juce::File& kitFolder);

    // Makes the two keys of a layer that already holds them agree: separators normalised,
    // relative paths in "SampleFileAbsolute" resolved against kitFolder, an empty key filled
    // from the other one.
    static void normaliseLayerReferences (juce::ValueTree& layer, const juce::File& kitFolder);
};
