/*
 * Finds the samples that a kit's layers refer to but that are not on disk. collect walks the pads,
 * and collectPad tries each layer's relative and absolute reference. When one of them exists, the
 * layer's other key is rewritten to agree with it. When neither does, the layer joins a group of
 * layers missing the same sound, which anyMissing and describe then report from.
 */
#include "files/KitFileMissingSounds.h"
#include "files/KitFileWriter.h"
#include "files/KitFileReader.h"
#include "core/StateIds.h"

juce::File KitFileMissingSounds::resolveRelative (const juce::File& workingFolder, const juce::String& relativePath)
{
    if (relativePath.isEmpty())
        return {};

    if (juce::File::isAbsolutePath (relativePath))
        return juce::File (relativePath);

    // Without a working folder a relative path names nothing, so no file is built from it.
    if (workingFolder.getFullPathName().isEmpty())
        return {};

    return workingFolder.getChildFile (relativePath);
}

// The tree is passed by value but shares its data with the caller's, so the path corrections made
// below show in the caller's tree. Earlier groups are dropped on each call.
bool KitFileMissingSounds::collect (juce::ValueTree padsTree, const juce::File& workingFolder)
{
    groups.clear();

    const int numPads = juce::jmin (padsTree.getNumChildren(), maxPads);

    for (int p = 0; p < numPads; ++p)
    {
        auto pad = padsTree.getChild (p);

        if (pad.isValid())
            collectPad (p, pad, workingFolder);
    }

    return ! groups.empty();
}

void KitFileMissingSounds::collectPad (int padIndex, juce::ValueTree pad, const juce::File& workingFolder)
{
    int layersSeen = 0;

    for (int i = 0; i < pad.getNumChildren() && layersSeen < maxLayersPerPad; ++i)
    {
        auto layer = pad.getChild (i);

        if (! layer.hasType (StateIds::Layer))
            continue;

        // Layers without a sample count towards the limit too; children of other types do not.
        ++layersSeen;

        const auto relPath = layer.getProperty (StateIds::SampleFile).toString();
        const auto absPath = layer.getProperty (StateIds::SampleFileAbsolute).toString();
        const auto checksum = layer.getProperty (StateIds::Checksum).toString();

        if (relPath.isEmpty() && absPath.isEmpty())
            continue;   // a layer without a sample: nothing to find, the loader leaves it out

        const auto rel = resolveRelative (workingFolder, relPath);
        // Text that is not absolute is ignored in this key rather than resolved against some
        // folder.
        const auto abs = juce::File::isAbsolutePath (absPath) ? juce::File (absPath) : juce::File();
        // A pipe, device or folder of the sample's name is no sample: it counts as missing.
        const bool relExists = KitFileReader::isRegularFile (rel);
        const bool absExists = KitFileReader::isRegularFile (abs);

        auto useRelative = [&]
        {
            layer.setProperty (StateIds::SampleFileAbsolute, rel.getFullPathName(), nullptr);
        };
        auto useAbsolute = [&]
        {
            layer.setProperty (StateIds::SampleFile, abs.getRelativePathFrom (workingFolder), nullptr);
        };

        // Hashing reads whole files, so it is kept for the case where two different files exist
        // and a checksum is stored. The absolute file wins only if it matches and the relative one
        // does not; if both or neither match, the relative one is used.
        if (relExists && absExists && rel != abs && checksum.isNotEmpty())
        {
            // Two different files of the same name: the stored checksum decides.
            if (KitFileWriter::md5Of (rel) != checksum && KitFileWriter::md5Of (abs) == checksum)
                useAbsolute();
            else
                useRelative();
            continue;
        }

        if (relExists)  { useRelative(); continue; }
        if (absExists)  { useAbsolute(); continue; }

        bool grouped = false;

        for (auto& group : groups)
        {
            // A layer without a checksum joins the first group with the same file, but one with a
            // checksum needs an equal one. The tests against an empty file matter: otherwise two
            // layers that both lack a path would count as the same sound.
            if ((checksum.isEmpty() || checksum == group.checksum)
                && ((rel != juce::File() && rel == group.file)
                    || (abs != juce::File() && abs == group.absoluteFile)))
            {
                // Stores the child index within the pad, not the count of layers: a layer behind
                // one child of another type is recorded as 1.
                group.layers.emplace_back (padIndex, i);
                grouped = true;
                break;
            }
        }

        if (! grouped)
        {
            MissingSound group;
            // Read before the push, so the index equals the group's position in the list.
            group.groupIndex = (int) groups.size();
            group.file = rel;
            group.absoluteFile = abs;
            group.storedPath = relPath;
            group.checksum = checksum;
            group.layers.emplace_back (padIndex, i);
            groups.push_back (std::move (group));
        }
    }
}

bool KitFileMissingSounds::anyMissing() const
{
    // A group whose layer list is empty no longer counts as missing; describe skips it in the same
    // way.
    for (const auto& group : groups)
        if (! group.layers.empty())
            return true;

    return false;
}

juce::String KitFileMissingSounds::describe() const
{
    juce::StringArray lines;

    for (const auto& group : groups)
        if (! group.layers.empty())
        {
            // The stored path is shown only if it ends in a file name; "Samples/" or empty text
            // falls through to the resolved paths.
            if (group.storedPath.fromLastOccurrenceOf ("/", false, false).isNotEmpty())
                lines.add (group.storedPath);
            else if (group.file != juce::File())
                lines.add (group.file.getFullPathName());
            else if (group.absoluteFile != juce::File())
                lines.add (group.absoluteFile.getFullPathName());
        }

    return lines.joinIntoString ("\n");
}
