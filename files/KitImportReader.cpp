#include "KitImportReader.h"
#include "files/SampleFormats.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace
{
    // The deepest element nesting of the document, counted without parsing: comments,
    // processing instructions, declarations and CDATA are skipped, quoted attribute values
    // may hold '>' and "/>" closes an element at once. Returns early beyond the limit.
    int measureXmlDepth (const juce::String& text, int limit)
    {
        auto p = text.getCharPointer();
        int depth = 0, deepest = 0;

        auto skipPast = [&p] (const char* terminator)
        {
            const auto length = (int) std::strlen (terminator);

            while (! p.isEmpty())
            {
                if (p.compareUpTo (juce::CharPointer_ASCII (terminator), length) == 0)
                {
                    p += length;
                    return;
                }

                ++p;
            }
        };

        while (! p.isEmpty())
        {
            if (*p != '<')
            {
                ++p;
                continue;
            }

            ++p;

            if (p.compareUpTo (juce::CharPointer_ASCII ("!--"), 3) == 0)      { skipPast ("-->"); continue; }
            if (p.compareUpTo (juce::CharPointer_ASCII ("![CDATA["), 8) == 0) { skipPast ("]]>"); continue; }
            if (*p == '?')                                                    { skipPast ("?>"); continue; }
            if (*p == '!')                                                    { skipPast (">"); continue; }

            if (*p == '/')
            {
                depth = juce::jmax (0, depth - 1);
                skipPast (">");
                continue;
            }

            juce::juce_wchar quote = 0, previous = 0;
            bool selfClosing = false;

            while (! p.isEmpty())
            {
                const auto c = p.getAndAdvance();

                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    selfClosing = (previous == '/');
                    break;
                }

                previous = c;
            }

            if (! selfClosing)
            {
                deepest = juce::jmax (deepest, ++depth);

                if (deepest > limit)
                    return deepest;
            }
        }

        return deepest;
    }

    // The text without its processing instructions ("<?...?>", the XML declaration included).
    // JUCE's parser skips one in element content and then rolls back to it when text follows,
    // for ever; kits carry none that matter (the text is already decoded).
    juce::String removeProcessingInstructions (const juce::String& text)
    {
        if (! text.contains ("<?"))
            return text;

        const auto source = text.toStdString();
        std::string result;
        result.reserve (source.size());
        size_t position = 0;

        for (;;)
        {
            const auto start = source.find ("<?", position);
            const auto end = start == std::string::npos ? std::string::npos : source.find ("?>", start + 2);

            if (end == std::string::npos)
            {
                result.append (source, position, std::string::npos);
                break;
            }

            result.append (source, position, start - position);
            position = end + 2;
        }

        return juce::String::fromUTF8 (result.data(), (int) result.size());
    }

    // True when an '&' outside comments and CDATA sections starts no well-formed reference
    // ("&amp;", "&#65;", "&#x41;"). JUCE's parser steps over the character that ends a
    // numeric reference's digits whatever it is, so one cut off by the end of the text reads
    // past its end; and it takes everything from a stray '&' to the next ';' anywhere after it
    // as an entity name, which it then parses as a document of its own when it starts with
    // '<', cut off at that ';' in the same way.
    bool hasMalformedReference (const juce::String& text)
    {
        const auto source = text.toStdString();
        const auto isNameStart = [] (char c) { return std::isalpha ((unsigned char) c) || c == '_' || c == ':'; };
        const auto isNameChar = [&] (char c) { return isNameStart (c) || std::isdigit ((unsigned char) c) || c == '.' || c == '-'; };

        for (size_t at = 0; at < source.size(); ++at)
        {
            if (source[at] == '<' && (source.compare (at, 4, "<!--") == 0 || source.compare (at, 9, "<![CDATA[") == 0))
            {
                const auto end = source.find (source[at + 2] == '-' ? "-->" : "]]>", at + 4);
                if (end == std::string::npos)
                    return false;   // the parser refuses an unclosed section by itself
                at = end + 2;
                continue;
            }

            if (source[at] != '&')
                continue;

            auto next = at + 1;
            if (next < source.size() && source[next] == '#')
            {
                const bool hex = ++next < source.size() && (source[next] == 'x' || source[next] == 'X');
                if (hex)
                    ++next;
                const auto digitsStart = next;
                while (next < source.size() && (hex ? std::isxdigit ((unsigned char) source[next]) : std::isdigit ((unsigned char) source[next])))
                    ++next;
                if (next == digitsStart)
                    return true;
            }
            else
            {
                if (next >= source.size() || ! isNameStart (source[next]))
                    return true;
                while (next < source.size() && isNameChar (source[next]))
                    ++next;
            }

            if (next >= source.size() || source[next] != ';')
                return true;
            at = next;
        }

        return false;
    }

    void removeTextElements (juce::XmlElement& element)
    {
        element.deleteAllTextElements();

        for (auto* child : element.getChildIterator())
            removeTextElements (*child);
    }
}

bool KitImportReader::isRegularFile (const juce::File& file)
{
    if (file == juce::File())
        return false;

   #if JUCE_WINDOWS
    return file.existsAsFile();
   #else
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
   #endif
}

std::optional<juce::String> KitImportReader::readDocumentText (const juce::File& file)
{
    if (! isRegularFile (file) || file.getSize() > maxDocumentBytes)
        return std::nullopt;

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return std::nullopt;

    juce::MemoryBlock bytes;

    // Reading stops at the limit even if the file grew after the size check.
    if (stream.readIntoMemoryBlock (bytes, maxDocumentBytes + 1) > (size_t) maxDocumentBytes)
        return std::nullopt;

    return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
}

std::unique_ptr<juce::XmlElement> KitImportReader::parseXmlDocument (const juce::File& file, juce::StringRef requiredTag)
{
    if (auto text = readDocumentText (file))
        return parseXmlText (*text, requiredTag);

    return nullptr;
}

std::unique_ptr<juce::XmlElement> KitImportReader::parseXmlText (const juce::String& text, juce::StringRef requiredTag)
{
    // Text that is not valid UTF-8 is not a document: JUCE's parser (and every character walk
    // here) can step past the end of such text.
    const auto* utf8 = text.toRawUTF8();
    if (! juce::CharPointer_UTF8::isValidString (utf8, (int) text.getNumBytesAsUTF8()))
        return nullptr;

    // Entity declarations are what no kit needs and what makes the parser expand without end
    // or read other files; a document that declares any is not a kit.
    // No "<!" at all (the usual kit) needs no case-blind search through the whole text.
    const bool mayDeclare = std::string_view (utf8).find ("<!") != std::string_view::npos;
    if ((mayDeclare && text.containsIgnoreCase ("<!ENTITY")) || measureXmlDepth (text, maxXmlDepth) > maxXmlDepth)
        return nullptr;

    // Processing instructions mean nothing to a kit and some of them keep JUCE's parser going
    // round. Any "<?" left once the complete ones are gone (an unterminated one, or one that the
    // removal itself put together) makes the text no document.
    const auto withoutInstructions = removeProcessingInstructions (text);
    if (withoutInstructions.contains ("<?") || hasMalformedReference (withoutInstructions))
        return nullptr;

    // Parsed from text, never from the file, so a document type can name no other file.
    juce::XmlDocument document (withoutInstructions);
    auto root = document.getDocumentElement();

    if (root == nullptr || root->isTextElement())
        return nullptr;

    if (requiredTag.isNotEmpty() && ! root->getTagName().equalsIgnoreCase (requiredTag))
        return nullptr;

    removeTextElements (*root);
    return root;
}

std::unique_ptr<juce::AudioFormatReader> KitImportReader::openSample (juce::AudioFormatManager& formats, const juce::File& file)
{
    if (! isRegularFile (file))
        return nullptr;

    auto reader = SampleFormats::openReader (formats, file);

    if (reader == nullptr || ! std::isfinite (reader->sampleRate) || reader->sampleRate <= 0.0
        || reader->lengthInSamples < 0)
        return nullptr;

    return reader;
}

//==============================================================================
juce::int64 KitImportReader::leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    constexpr auto maxValue = std::numeric_limits<juce::int64>::max();
    juce::int64 value = 0;

    while (juce::CharacterFunctions::isDigit (*p))
    {
        const auto digit = (juce::int64) (p.getAndAdvance() - '0');

        if (value > (maxValue - digit) / 10)
        {
            value = maxValue;

            while (juce::CharacterFunctions::isDigit (*p))
                ++p;

            break;
        }

        value = value * 10 + digit;
    }

    return negative ? -value : value;
}

double KitImportReader::leadingNumber (const juce::String& text)
{
    const double value = text.getDoubleValue();
    return std::isfinite (value) ? value : 0.0;
}

double KitImportReader::getNumber (const juce::ValueTree& tree, const juce::Identifier& key, double fallback)
{
    const auto* stored = tree.getPropertyPointer (key);

    if (stored == nullptr)
        return fallback;

    const double value = stored->isString() ? leadingNumber (stored->toString()) : (double) *stored;
    return std::isfinite (value) ? value : fallback;
}

int KitImportReader::getInteger (const juce::ValueTree& tree, const juce::Identifier& key, int fallback)
{
    const auto* stored = tree.getPropertyPointer (key);

    if (stored == nullptr)
        return fallback;

    juce::int64 value = 0;

    if (stored->isString())
    {
        value = leadingInteger (stored->toString());
    }
    else
    {
        const double number = (double) *stored;

        if (! std::isfinite (number))
            return fallback;

        value = (juce::int64) juce::jlimit (-9.0e18, 9.0e18, number);
    }

    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), value);
}

double KitImportReader::gainToDecibels (double gain)
{
    return juce::Decibels::gainToDecibels (gain, -100.0);
}

double KitImportReader::limit (double low, double high, double value, double fallback)
{
    return std::isfinite (value) ? juce::jlimit (low, high, value) : fallback;
}
