/*
 * Walks through candidate names in the samples folder until one already holds the same content or
 * is free to copy to. The MD5 is worked out only when first needed, then kept in the result for
 * later candidates and the caller. The folder must exist beforehand.
 */
#include "files/KitFileSampleCopier.h"
#include "files/KitFileWriter.h"

juce::File KitFileSampleCopier::samplesFolderFor (const juce::File& kitFile)
{
    // Only the last extension is dropped: "Rock.v2.xml" gives "Rock.v2 samples".
    return kitFile.getParentDirectory().getChildFile (kitFile.getFileNameWithoutExtension() + " samples");
}

KitFileSampleCopier::Result KitFileSampleCopier::copyIntoFolder (const juce::File& sample, const juce::File& folder,
                                                                 const juce::String& checksum)
{
    Result result;

    if (! sample.existsAsFile() || ! folder.isDirectory())
        return result;

    result.checksum = checksum;

    auto sampleChecksum = [&]() -> const juce::String&
    {
        if (result.checksum.isEmpty())
            result.checksum = KitFileWriter::md5Of (sample);
        return result.checksum;
    };

    auto baseName = sample.getFileNameWithoutExtension();
    const auto extension = sample.getFileExtension();

    // Each continue still runs the append, so the next pass tries a longer name.
    for (int attempt = 0; attempt < maxNameAttempts; ++attempt, baseName << "0")
    {
        const auto candidate = folder.getChildFile (baseName + extension);

        // The sample already lies here under this name, so it is used in place, not copied onto
        // itself.
        if (candidate == sample)
        {
            sampleChecksum();
            result.succeeded = true;
            result.file = candidate;
            return result;
        }

        if (candidate.isDirectory())
            continue;

        if (candidate.existsAsFile())
        {
            const auto& wanted = sampleChecksum();

            // An empty MD5 must not match, or two failed hashes would count as equal.
            if (wanted.isNotEmpty() && KitFileWriter::md5Of (candidate) == wanted)
            {
                result.succeeded = true;
                result.file = candidate;
                return result;
            }

            continue;
        }

        // A failed copy ends the search; further names are not tried.
        if (! KitFileWriter::copyFile (sample, candidate))
            return result;

        sampleChecksum();   // recorded with the layer, so the next save can reuse the copy
        result.succeeded = true;
        result.file = candidate;
        return result;
    }

    return result;
}
