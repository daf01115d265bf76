#include "files/KitFileWriter.h"
#include "files/KitFileReader.h"

#include <juce_cryptography/juce_cryptography.h>

namespace
{
    // The temporary file lives in the target's own folder so the final move is a rename on
    // the same volume; a folder that does not exist or cannot be written fails here.
    bool writeThroughTemporary (const juce::File& target, const std::function<bool (juce::OutputStream&)>& writeContent)
    {
        if (target.getFullPathName().isEmpty() || target.isDirectory() || ! target.getParentDirectory().isDirectory())
            return false;

        juce::TemporaryFile temp (target);
        juce::int64 written = 0;

        {
            juce::FileOutputStream out (temp.getFile(), 16384);

            if (! out.openedOk())
                return false;

            if (! writeContent (out))
                return false;

            out.flush();

            if (out.getStatus().failed())
                return false;

            written = out.getPosition();
        }

        // A short write that the stream did not notice shows up as a shorter file.
        if (temp.getFile().getSize() != written)
            return false;

        return temp.overwriteTargetFileWithTemporary();
    }
}

bool KitFileWriter::writeXml (const juce::XmlElement& xml, const juce::File& target)
{
    juce::MemoryOutputStream text;
    xml.writeTo (text, {});
    return writeData (text.getData(), text.getDataSize(), target);
}

bool KitFileWriter::writeData (const void* data, size_t numBytes, const juce::File& target)
{
    return writeThroughTemporary (target, [&] (juce::OutputStream& out)
    {
        return numBytes == 0 || out.write (data, numBytes);
    });
}

bool KitFileWriter::writeImage (const juce::Image& image, const juce::File& target)
{
    if (! image.isValid())
        return false;

    auto* format = juce::ImageFileFormat::findImageFormatForFileExtension (target);

    if (format == nullptr)
        return false;

    juce::MemoryOutputStream encoded;

    if (! format->writeImageToStream (image, encoded))
        return false;

    return writeData (encoded.getData(), encoded.getDataSize(), target);
}

bool KitFileWriter::copyFile (const juce::File& source, const juce::File& target)
{
    // A pipe or device named like a sample would never end (or never open).
    if (! KitFileReader::isRegularFile (source))
        return false;

    juce::FileInputStream in (source);

    if (! in.openedOk())
        return false;

    const auto expected = in.getTotalLength();

    return writeThroughTemporary (target, [&] (juce::OutputStream& out)
    {
        return out.writeFromInputStream (in, -1) == expected && ! in.getStatus().failed();
    });
}

juce::String KitFileWriter::md5Of (const juce::File& file)
{
    if (! KitFileReader::isRegularFile (file))
        return {};

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return {};

    return juce::MD5 (in).toHexString();
}
