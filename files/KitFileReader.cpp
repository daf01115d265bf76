#include "files/KitFileReader.h"
#include "files/KitImportReader.h"

bool KitFileReader::isRegularFile (const juce::File& file)
{
    return KitImportReader::isRegularFile (file);
}

std::unique_ptr<juce::XmlElement> KitFileReader::parseXml (const juce::File& file)
{
    if (! isRegularFile (file) || file.getSize() > maxXmlFileBytes)
        return {};

    // The same guarded parse as imported kits: JUCE's parser can loop for ever on some
    // processing instructions and expands entities, so files are parsed from checked text.
    if (auto text = KitImportReader::readDocumentText (file))
        return KitImportReader::parseXmlText (*text);

    return {};
}

std::unique_ptr<juce::XmlElement> KitFileReader::parseXmlIfTagMatches (const juce::File& file, const juce::String& tag)
{
    auto xml = parseXml (file);
    return xml != nullptr && xml->hasTagName (tag) ? std::move (xml) : nullptr;
}
