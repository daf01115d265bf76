#include "files/KitFileReader.h"

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

bool KitFileReader::isRegularFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

   #if ! JUCE_WINDOWS
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return false;
   #endif

    return true;
}

std::unique_ptr<juce::XmlElement> KitFileReader::parseXml (const juce::File& file)
{
    if (! isRegularFile (file) || file.getSize() > maxXmlFileBytes)
        return {};

    return juce::parseXML (file);
}

std::unique_ptr<juce::XmlElement> KitFileReader::parseXmlIfTagMatches (const juce::File& file, const juce::String& tag)
{
    auto xml = parseXml (file);
    return xml != nullptr && xml->hasTagName (tag) ? std::move (xml) : nullptr;
}
