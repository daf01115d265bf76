// Careful reading of the instrument's XML files (kits, pads, patterns, banks, the existing kit
// whose "KitInfo" a save keeps): only regular files are opened (a device or pipe named like a
// kit would never end), and files far larger than any real one are refused before they are
// read into memory. Stateless; any thread.
#pragma once

#include <memory>
#include <juce_core/juce_core.h>

struct KitFileReader
{
    // Far beyond a full kit (64 pads of 16 layers with sequencer and maps is a few megabytes).
    static constexpr juce::int64 maxXmlFileBytes = 32 * 1024 * 1024;

    static bool isRegularFile (const juce::File& file);

    // The parsed document, or null for a missing, irregular, oversized or malformed file.
    static std::unique_ptr<juce::XmlElement> parseXml (const juce::File& file);

    // The same, accepting only a document whose root has the given tag.
    static std::unique_ptr<juce::XmlElement> parseXmlIfTagMatches (const juce::File& file, const juce::String& tag);
};
