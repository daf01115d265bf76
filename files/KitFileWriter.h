// Safe writes of the instrument's files (kits, pads, patterns, banks, state files, kit
// pictures and copied samples). Every write goes to a temporary file beside the target, is
// checked for its full length, and only then moved over the target: a full disk, a folder
// that cannot be written or a crash halfway leaves the previous file exactly as it was.
// Nothing is deleted before its replacement exists. Stateless; safe on any thread.
#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

struct KitFileWriter
{
    // Writes the element as an XML document (standard header, UTF-8).
    static bool writeXml (const juce::XmlElement& xml, const juce::File& target);

    // Writes the bytes as the file's whole content.
    static bool writeData (const void* data, size_t numBytes, const juce::File& target);

    // Writes the image in the format that the target's extension names; false when no
    // format matches or the write fails.
    static bool writeImage (const juce::Image& image, const juce::File& target);

    // Copies a file; the target appears only once the copy is complete and of the source's size.
    static bool copyFile (const juce::File& source, const juce::File& target);

    // MD5 of the file's bytes as 32 lower-case hexadecimal digits; empty for an unreadable file.
    static juce::String md5Of (const juce::File& file);
};
