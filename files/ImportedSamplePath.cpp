/*
 * Sorts sample paths into native absolute, foreign absolute and relative, and writes them to a
 * layer's two sample keys. Each test normalises separators first, so both kinds of slash are
 * judged alike. resolve turns text into a file, and the writing methods fall back to the text
 * itself where no file can be named.
 */
#include "ImportedSamplePath.h"

#include "../core/StateIds.h"

juce::String ImportedSamplePath::normaliseSeparators (const juce::String& path)
{
    return path.replaceCharacter ('\\', '/');
}

bool ImportedSamplePath::hasDriveLetter (const juce::String& path)
{
    // Only ASCII letters count, and the colon must end the text or be followed by a separator:
    // "C:kick.wav" does not pass.
    return path.length() >= 2 && juce::CharacterFunctions::isLetter (path[0]) && path[0] < 128 && path[1] == ':'
        && (path.length() == 2 || path[2] == '/' || path[2] == '\\');
}

bool ImportedSamplePath::isNativeAbsolute (const juce::String& path)
{
    const auto p = normaliseSeparators (path);

   #if JUCE_WINDOWS
    return hasDriveLetter (p) || p.startsWith ("//");
   #else
    return p.startsWithChar ('/');
   #endif
}

bool ImportedSamplePath::isForeignAbsolute (const juce::String& path)
{
    const auto p = normaliseSeparators (path);

   #if JUCE_WINDOWS
    // A double slash is left out because isNativeAbsolute already claims it as a network path; no
    // path may be both native and foreign.
    return p.startsWithChar ('/') && ! p.startsWith ("//");
   #else
    return hasDriveLetter (p);
   #endif
}

juce::File ImportedSamplePath::resolve (const juce::String& storedPath, const juce::File& folder)
{
    const auto p = normaliseSeparators (storedPath.trim());

    if (p.isEmpty() || isForeignAbsolute (p))
        return {};

    if (isNativeAbsolute (p))
        return juce::File (p);

    // "~" would be expanded to the user's home by juce::File; in a foreign kit it is a name.
    if (folder == juce::File())
        return {};

    // The "./" prefix stops a leading "~" from being read as a home folder: "~kick.wav" gives a
    // file of that name inside the folder.
    return folder.getChildFile (p.startsWithChar ('~') ? "./" + p : p);
}

juce::String ImportedSamplePath::toStoredPath (const juce::File& file)
{
    return normaliseSeparators (file.getFullPathName());
}

juce::String ImportedSamplePath::fileNameOf (const juce::String& storedPath)
{
    // Text without a separator comes back whole, and text ending in one gives an empty name.
    return normaliseSeparators (storedPath).fromLastOccurrenceOf ("/", false, false);
}

void ImportedSamplePath::writeSampleReference (juce::ValueTree& layer, const juce::String& path, const juce::File& kitFolder)
{
    const auto p = normaliseSeparators (path);

    if (p.isEmpty())
        return;

    const auto file = resolve (p, kitFolder);

    // Also taken by a relative path when there is no kit folder: its text then goes into both keys
    // unchanged.
    if (file == juce::File() || isNativeAbsolute (p))
    {
        // An absolute path stays absolute in both keys; another platform's is kept as text for
        // the search by name.
        const auto absolute = file == juce::File() ? p : toStoredPath (file);
        layer.setProperty (StateIds::SampleFile, absolute, nullptr);
        layer.setProperty (StateIds::SampleFileAbsolute, absolute, nullptr);
        return;
    }

    writeResolvedFile (layer, file, kitFolder);
}

void ImportedSamplePath::writeResolvedFile (juce::ValueTree& layer, const juce::File& file, const juce::File& kitFolder)
{
    // Without a kit folder there is nothing to be relative to, so both keys get the full path.
    const auto relative = kitFolder == juce::File() ? file.getFullPathName() : file.getRelativePathFrom (kitFolder);
    layer.setProperty (StateIds::SampleFile, normaliseSeparators (relative), nullptr);
    layer.setProperty (StateIds::SampleFileAbsolute, toStoredPath (file), nullptr);
}

void ImportedSamplePath::normaliseLayerReferences (juce::ValueTree& layer, const juce::File& kitFolder)
{
    auto relative = normaliseSeparators (layer.getProperty (StateIds::SampleFile).toString());
    auto absolute = normaliseSeparators (layer.getProperty (StateIds::SampleFileAbsolute).toString());

    // A layer without any sample reference stays untouched and gains no empty keys.
    if (relative.isEmpty() && absolute.isEmpty())
        return;

    if (! isNativeAbsolute (absolute) && ! isForeignAbsolute (absolute))
    {
        // A relative text in the absolute key, or none at all: it names the same file as the
        // relative key does, seen from the kit's folder.
        const auto file = resolve (absolute.isNotEmpty() ? absolute : relative, kitFolder);

        // Text that names no file is still kept: an empty absolute key takes the relative key's
        // text, so "C:/x.wav" on Linux ends up in both.
        if (file != juce::File())
            absolute = toStoredPath (file);
        else if (absolute.isEmpty())
            absolute = relative;
    }

    // Comes last so that it copies the absolute path as resolved above. The copy is not made
    // relative to the kit's folder.
    if (relative.isEmpty())
        relative = absolute;

    layer.setProperty (StateIds::SampleFile, relative, nullptr);
    layer.setProperty (StateIds::SampleFileAbsolute, absolute, nullptr);
}
