// Careful reading of the files that kit import brings in: kit documents (XML or SFZ text) and
// the headers of the samples they name. A kit file or sample is opened only when it is a
// regular file (never a pipe, device or folder), kit documents are limited in size, XML with
// entity declarations or absurd nesting is refused before the parser sees it, and numbers are
// read from attribute text the way foreign kit formats store them, saturating instead of
// overflowing. Stateless; called on the message thread by the kit importers.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>

class KitImportReader final
{
public:
    // No kit document of any supported format comes near this size.
    static constexpr juce::int64 maxDocumentBytes = 32 * 1024 * 1024;
    // Kit documents nest five or six levels deep; deeper input is refused so that neither the
    // XML parser nor the tree conversion can run out of stack.
    static constexpr int maxXmlDepth = 64;

    // True for an existing regular file (not a folder, pipe, socket or device).
    static bool isRegularFile (const juce::File&);

    // The whole document as text (UTF-8, UTF-16 with byte-order mark, or Windows-1252 when the
    // bytes are no valid UTF-8); nothing when the file is not a regular file, is larger than
    // maxDocumentBytes or cannot be read.
    static std::optional<juce::String> readDocumentText (const juce::File&);

    // Parses the file as XML; with a tag given, the root must carry it (letter case ignored).
    // Refused: unreadable files, documents declaring entities, nesting beyond maxXmlDepth,
    // processing instructions left unclosed, an '&' that starts no well-formed reference.
    // Text elements are removed, so the result converts cleanly into a value tree.
    static std::unique_ptr<juce::XmlElement> parseXmlDocument (const juce::File&, juce::StringRef requiredTag = {});
    static std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text, juce::StringRef requiredTag = {});

    // A reader for a sample header, or none when the file is no regular file, no format opens
    // it, or it reports an unusable rate or length.
    static std::unique_ptr<juce::AudioFormatReader> openSample (juce::AudioFormatManager&, const juce::File&);

    //==============================================================================
    // Numbers in attribute text. The leading integer after optional white space and sign,
    // saturated to the 64-bit range, 0 when the text starts with no digit.
    static juce::int64 leadingInteger (const juce::String& text);
    // The leading decimal number, 0 when there is none or it is not finite.
    static double leadingNumber (const juce::String& text);

    // A value-tree property as a number; the fallback when it is absent or not finite.
    static double getNumber (const juce::ValueTree&, const juce::Identifier&, double fallback);
    // A value-tree property as a whole number, saturated into the int range.
    static int getInteger (const juce::ValueTree&, const juce::Identifier&, int fallback);

    // Gain factor to decibels with a floor of -100 dB (gains of 0 or below give -100).
    static double gainToDecibels (double gain);

    // Clamps a value into the range; a value that is not finite gives the fallback.
    static double limit (double low, double high, double value, double fallback);
};
