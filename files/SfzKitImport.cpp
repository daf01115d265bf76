/*
 * Builds a kit tree from SFZ text with nested text searches. The outer search cuts the text at
 * group or region headers, each piece becomes a candidate pad, and a region parser fills one layer
 * tree from each region's text. A pad that ends up with no layer is left out, so pad order follows
 * the pieces that gave a sample and not the count of headers. Positions are found in a lower-case
 * copy and then used on the original text, which holds only while both have the same byte length.
 */
#include "SfzKitImport.h"

#include "ImportedSamplePath.h"
#include "KitImportReader.h"
#include "KitImporter.h"

#include "../core/StateIds.h"

#include <string>

namespace
{
    const juce::Identifier txtKey { "txt" };

    // The file's text with a lower-case twin of the same byte length, so that headers are found
    // ignoring case by position and every piece is cut from the original text.
    struct SfzText
    {
        // Members are initialised in declaration order, so original is complete when
        // toLowerAscii() reads it for lower.
        explicit SfzText (const juce::String& text)
            : original (text.toStdString()), lower (toLowerAscii (original))
        {
        }

        // Changes only the bytes A to Z, one for one. The bytes of multi-byte UTF-8 characters lie
        // above 127 and pass through, so an offset in one string is valid in the other.
        static std::string toLowerAscii (std::string s)
        {
            for (auto& c : s)
                if (c >= 'A' && c <= 'Z')
                    c = (char) (c - 'A' + 'a');

            return s;
        }

        // Calls the function with the text between each marker and the next (or the end), in
        // order, while it returns true.
        template <typename Function>
        void forEachPiece (size_t begin, size_t end, const std::string& marker, Function&& function) const
        {
            auto position = lower.find (marker, begin);

            while (position != std::string::npos && position < end)
            {
                const auto start = position + marker.size();
                auto next = lower.find (marker, start);

                // A marker past end belongs to a later outer piece, so the current piece runs to
                // end and npos finishes the loop. For a group from 10 to 50 with the next region
                // at 70, the last region stops at 50.
                if (next == std::string::npos || next > end)
                    next = std::string::npos;

                const auto stop = next == std::string::npos ? end : next;

                // The larger value turns a marker that reaches past end into an empty piece, where
                // slice() would otherwise get a negative length.
                if (! function (start, juce::jmax (start, stop)))
                    return;

                position = next;
            }
        }

        juce::String slice (size_t start, size_t stop) const
        {
            // fromUTF8() takes a byte count, which suits the std::string offsets; they would be
            // wrong as character indexes into a juce::String.
            return juce::String::fromUTF8 (original.data() + start, (int) (stop - start));
        }

        const std::string original, lower;
    };

    // The text after the first occurrence of the opcode (letter case ignored); empty when absent.
    juce::String opcodeValue (const juce::String& region, const char* opcode)
    {
        const int index = region.indexOfIgnoreCase (opcode);
        // Returns the whole rest of the region, not just the value; callers cut the line or read
        // the leading number themselves.
        return index < 0 ? juce::String() : region.substring (index + (int) std::strlen (opcode));
    }

    bool hasVelocityRange (const juce::ValueTree& layer)
    {
        return layer.hasProperty ("VelocityMin") || layer.hasProperty ("VelocityMax");
    }

    void appendLayer (juce::ValueTree& pad, const juce::ValueTree& layer)
    {
        // One layer with a velocity limit switches the mode on for the whole pad; layers without
        // one do not switch it back.
        if (hasVelocityRange (layer))
            pad.setProperty ("VelPlusMode", true, nullptr);

        pad.appendChild (layer, nullptr);
    }
}

juce::ValueTree SfzKitImport::importFile (const juce::File& sfzFile, bool groupsAsLayers)
{
    const auto text = KitImportReader::readDocumentText (sfzFile);
    // An unreadable file becomes empty text, which holds no header, so it ends in importText()'s
    // invalid tree without an error path of its own.
    return importText (text.value_or (juce::String()), sfzFile.getParentDirectory(), groupsAsLayers);
}

juce::ValueTree SfzKitImport::importText (const juce::String& text, const juce::File& sfzFolder, bool groupsAsLayers)
{
    const SfzText sfz (text);
    const std::string groupMarker ("<group>"), regionMarker ("<region>");
    // In group mode pieces begin after a "<group>", so regions ahead of the first group are not
    // visited.
    const bool groupMode = groupsAsLayers && sfz.lower.find (groupMarker) != std::string::npos;

    juce::ValueTree pads (StateIds::Pads);

    sfz.forEachPiece (0, sfz.lower.size(), groupMode ? groupMarker : regionMarker, [&] (size_t start, size_t stop)
    {
        const auto section = sfz.slice (start, stop);

        // Returning true goes on to the next piece; an empty one does not use up a pad.
        if (section.trim().isEmpty())
            return true;

        juce::ValueTree pad (StateIds::Pad);

        if (groupMode)
        {
            // The group's own opcodes (before its first region) are not used; regions beyond
            // the sixteenth layer are dropped.
            sfz.forEachPiece (start, stop, regionMarker, [&] (size_t regionStart, size_t regionStop)
            {
                juce::ValueTree layer (StateIds::Layer);

                if (parseSfzRegion (layer, sfz.slice (regionStart, regionStop), sfzFolder))
                    appendLayer (pad, layer);

                // Tested after the append, so the last permitted layer is kept. Regions without a
                // sample add no child and do not count.
                return pad.getNumChildren() < maxLayersPerPad;
            });
        }
        else
        {
            juce::ValueTree layer (StateIds::Layer);

            if (parseSfzRegion (layer, section, sfzFolder))
                appendLayer (pad, layer);
        }

        if (pad.getNumChildren() > 0)
        {
            // The pad takes its name from its first layer, which parseSfzRegion() derived from the
            // sample's file name.
            pad.setProperty (StateIds::PadName, pad.getChild (0).getProperty (txtKey).toString(), nullptr);
            pad.setProperty (StateIds::LayerIndex, 0, nullptr);
            pads.appendChild (pad, nullptr);
        }

        return pads.getNumChildren() < maxPads;
    });

    if (pads.getNumChildren() == 0)
        return {};

    juce::ValueTree kit (KitImporter::convertedKitType);
    kit.appendChild (pads, nullptr);
    return kit;
}

// Each opcode is searched for from the start of the region, so their order in the text does not
// matter. The other properties are written only when their opcode has text after it, which keeps
// an absent opcode distinct from a zero.
bool SfzKitImport::parseSfzRegion (juce::ValueTree& layer, const juce::String& regionText, const juce::File& sfzFolder)
{
    using R = KitImportReader;

    // The sample's line, cut before the next opcode's "=": for "Kick 01.wav volume=-3" that
    // leaves "Kick 01.wav volume", and the extension rule below drops " volume".
    const auto line = opcodeValue (regionText, "sample=").upToFirstOccurrenceOf ("\r", false, false)
                                                          .upToFirstOccurrenceOf ("\n", false, false);
    const auto head = line.upToFirstOccurrenceOf ("=", false, false);
    const int lastDot = head.lastIndexOfChar ('.');
    auto path = ImportedSamplePath::normaliseSeparators (lastDot >= 0 ? head.substring (0, lastDot + 1) : head);
    const auto extension = lastDot >= 0 ? head.substring (lastDot + 1) : head;

    if (extension.startsWithIgnoreCase ("wav"))        path << "wav";
    else if (extension.startsWithIgnoreCase ("aif"))   path << "aiff";
    else if (extension.startsWithIgnoreCase ("flac"))  path << "flac";
    else if (extension.startsWithIgnoreCase ("ogg"))   path << "ogg";

    if (path.isEmpty())
        return false;

    ImportedSamplePath::writeSampleReference (layer, path, sfzFolder);
    // "Drums/Kick 01.wav" gives "Kick 01", and "Kick.v2.wav" gives "Kick". A path without "/" is
    // used whole.
    layer.setProperty (txtKey, path.fromLastOccurrenceOf ("/", false, false).upToFirstOccurrenceOf (".", false, false), nullptr);

    const auto volume = opcodeValue (regionText, "volume=");

    if (volume.isNotEmpty())
        layer.setProperty ("Volume", (double) (float) R::limit (-100.0, 12.0, R::leadingNumber (volume), 0.0), nullptr);

    const auto pan = opcodeValue (regionText, "pan=");

    // SFZ pan runs from -100 to 100 and is scaled to -1 to 1, so "pan=-50" is stored as about
    // -0.5.
    if (pan.isNotEmpty())
        layer.setProperty ("Pan", (double) R::limit (-1.0f, 1.0f, (float) R::leadingNumber (pan) * 0.01f, 0.0), nullptr);

    auto velocity = [] (const juce::String& value)
    {
        // Clamped before scaling: 64 gives about 0.504, and 200 is held at 127 and gives 1.
        const auto number = (double) juce::jlimit ((juce::int64) 0, (juce::int64) 127, R::leadingInteger (value));
        return (double) ((float) number / 127.0f);
    };

    const auto lowVelocity = opcodeValue (regionText, "lovel=");

    if (lowVelocity.isNotEmpty())
        layer.setProperty ("VelocityMin", velocity (lowVelocity), nullptr);

    const auto highVelocity = opcodeValue (regionText, "hivel=");

    if (highVelocity.isNotEmpty())
        layer.setProperty ("VelocityMax", velocity (highVelocity), nullptr);

    return true;
}
