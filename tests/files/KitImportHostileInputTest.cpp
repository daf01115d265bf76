// Malformed, truncated and hostile kit files of every kind: each import ends, never crashes,
// and refuses what it cannot read.
#include "KitImportTestSupport.h"

#include "files/KitImportReader.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace kit_import_test;

namespace
{
    // The numbers kindForFile gives: 0 for .pulsekit, 1 for .pulsek, 2 for .pulsekb, 3 for .dkt, 4
    // for .geistkit and 5 for .sfz. A new kind has to be added here and to validDocument, or these
    // tests pass it by.
    const int allKinds[] { 0, 1, 2, 3, 4, 5 };

    // One valid document per kind, with samples named, so that mutations reach every reader.
    juce::String validDocument (int kind)
    {
        switch (kind)
        {
            case 0: return "<?xml version=\"1.0\"?><Rimbalto FileType=\"DrumKit\" version=\"3\"><Pads><Pad Volume=\"0.5\" LayerMode=\"1\">"
                           "<Layer SampleFile=\"s.wav\" SampleStartMarker=\"0\" SampleAttackMarker=\"0.1\" SampleEndMarker=\"0.2\"/></Pad></Pads>"
                           "<Unique Send1IsOn=\"1\" MasterClipperIsOn=\"1\"/></Rimbalto>";
            case 1: return "<Rimbalto FileType=\"DrumKit\" version=\"4\"><Pads><Pad DistortionBits=\"8\"><Layer SampleFile=\"s.wav\"/></Pad></Pads></Rimbalto>";
            case 2: return "<RimbaltoBeat FileType=\"DrumKit\" version=\"4\"><Pads><Pad/></Pads><Unique Send1IsOn=\"1\"/></RimbaltoBeat>";
            // With this FileType a root element simply called P is accepted as a Poise kit.
            case 3: return "<P FileType=\"Poise Drum Kit\"><Pad Volume=\"0.5\" FxType=\"Lp\" FxParOne=\"0.5\"><L SampleFile=\"s.wav\""
                           " LoopStart=\"10\" AmpEnvIsOn=\"True\" AmpAttack=\"0.5\"/></Pad></P>";
            case 4: return "<G><Pad Gain=\"0.5\"><Layer AudioFileName=\"[RELATIVE]s.wav\"><P name=\"StartEndMarkers\" StartSample=\"1\""
                           " EndSample=\"5\" SampleLength=\"9\"/><LayerVelocitySplit LowTurn=\"3\"/></Layer></Pad></G>";
            // Kind 5, the SFZ text, and also what any unlisted kind would get. Two regions in one
            // group let the grouped import build layers.
            default: return "<group> volume=-3\n<region> sample=s.wav lovel=10 hivel=100 pan=20\n<region> sample=t.wav\n";
        }
    }
}

// Feeds in every beginning of each document, from the empty text to one character short. No result
// is checked for these, because a shortened document can still be a kit: SFZ text cut after its
// first region names a sample all the same. The test asks only that each import returns.
TEST (KitImportHostileInput, TruncatedDocumentsNeverCrash)
{
    KitFolder folder;
    folder.writeSample ("s.wav", 50);

    for (int kind : allKinds)
    {
        const auto full = validDocument (kind);
        // Shows first that the whole document is accepted. Were it refused from the start, its
        // cuts might never get far into the reader and the loop below would prove little.
        ASSERT_TRUE (folder.import (kind, folder.write ("full.kit", full), true).isValid()) << kind;

        for (int length = 0; length < full.length(); ++length)
            folder.import (kind, folder.write ("cut.kit", full.substring (0, length)), true);
    }
}

TEST (KitImportHostileInput, MutatedDocumentsNeverCrash)
{
    KitFolder folder;
    folder.writeSample ("s.wav", 50);
    // The fixed seed gives the same mutations in each run, so a failure can be repeated. One
    // generator serves all kinds in turn, so changing a document, the number of rounds or the
    // replacements changes the mutations that follow.
    juce::Random random (1234);
    // Characters that mean something to the XML and SFZ readers, with a null byte among them. The
    // array has no terminator and a char has size 1, so sizeof below is the number of entries.
    const char replacements[] { '<', '>', '"', '=', '/', '\\', '.', '-', '9', 'e', '\0', '\r', '\n', ' ', '&', '[' };

    for (int kind : allKinds)
    {
        // Held as a std::string because a juce::String ends at the first null byte, and a mutation
        // may put one in the middle.
        const auto original = validDocument (kind).toStdString();

        for (int round = 0; round < 300; ++round)
        {
            // Each round starts from the intact document, so damage does not pile up and at most
            // four bytes differ.
            auto mutated = original;

            // Makes one to four edits. Starting at 3, the condition sees 2, 1 and 0, which is
            // three passes, and stops at -1. The same byte may be hit twice.
            for (int edits = 1 + random.nextInt (4); --edits >= 0;)
                mutated[(size_t) random.nextInt ((int) mutated.size())] = replacements[random.nextInt ((int) sizeof (replacements))];

            auto file = folder.folder.getChildFile ("mutated.kit");
            // Written as raw bytes with an explicit size, so that a null byte and everything after
            // it reach the file.
            file.replaceWithData (mutated.data(), mutated.size());
            // Even rounds import SFZ groups as layers and odd rounds as separate pads, so both
            // ways see damaged text.
            folder.import (kind, file, round % 2 == 0);
        }
    }
}

TEST (KitImportHostileInput, AbsurdDocumentsAreRefused)
{
    KitFolder folder;

    // A hundred thousand elements opened and none closed. A parser that calls itself for each
    // level would need as many stack frames.
    juce::String deep;
    for (int i = 0; i < 100000; ++i)
        deep << "<a>";

    // The entity is defined by two references to itself, so expanding it would never come to an
    // end.
    const juce::String entityBomb = "<?xml version=\"1.0\"?><!DOCTYPE kit [<!ENTITY a \"&a;&a;\">]>"
                                    "<Rimbalto FileType=\"DrumKit\" version=\"4\"><Pads><Pad PadName=\"&a;\"/></Pads></Rimbalto>";
    // Refers to files outside the kit. /dev/zero has no end, so a parser that fetched it as the
    // document type would never finish.
    const juce::String externalEntity = "<?xml version=\"1.0\"?><!DOCTYPE kit SYSTEM \"/dev/zero\" [<!ENTITY x SYSTEM \"/etc/passwd\">]>"
                                        "<G><Pad name=\"&x;\"/></G>";

    for (int kind : allKinds)
    {
        SCOPED_TRACE (kind);
        EXPECT_FALSE (folder.import (kind, folder.write ("deep.kit", deep)).isValid());
        EXPECT_FALSE (folder.import (kind, folder.write ("bomb.kit", entityBomb)).isValid());
        EXPECT_FALSE (folder.import (kind, folder.write ("entity.kit", externalEntity)).isValid());
        EXPECT_FALSE (folder.import (kind, folder.folder).isValid());                                 // a folder
        EXPECT_FALSE (folder.import (kind, folder.folder.getChildFile ("absent.kit")).isValid());
    }

    // A processing instruction inside an element, followed by text, sends the plain parser
    // round in circles.
    for (int kind : allKinds)
        folder.import (kind, folder.write ("pi.kit", "<G><?pi x?>text<?x\" ig?>more</G>"));

    // Closed instructions followed by text are legal XML, so here the document has to be read and
    // not merely survived.
    EXPECT_TRUE (folder.import (4, folder.write ("pi.geistkit", "<?xml version=\"1.0\"?><G><?pi?>text<Pad name=\"a\"/></G>")).isValid());

    // Nesting that kits really use, with quoted '>' and self-closing elements, still reads.
    EXPECT_TRUE (folder.import (4, folder.write ("fine.geistkit", "<G><!-- <a><a> --><![CDATA[<x><x>]]><Pad name=\"a>b\"/>"
                                                                  "<Pad><Layer/></Pad></G>")).isValid());
}

TEST (KitImportHostileInput, PipesAndOversizedFilesAreNotOpened)
{
    KitFolder folder;

    // A pipe with no writer would block a plain open for ever.
    const auto pipe = folder.folder.getChildFile ("pipe.sfz");
    // An ASSERT, because without the pipe the imports below would be refused for a missing file
    // and the test would pass without having tried one.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    // If the pipe were opened after all, this would show as a test that hangs and not as a failed
    // expectation.
    for (int kind : allKinds)
        EXPECT_FALSE (folder.import (kind, pipe).isValid()) << kind;

    // A pipe named as a sample: the layer keeps its keys but gets no markers.
    const auto poise = folder.write ("kit.dkt", "<P FileType=\"Poise Drum Kit\"><Pad><L SampleFile=\"pipe.sfz\"/></Pad></P>");
    const auto layer = layerOf (folder.import (KitImporter::poiseKit, poise), 0, 0);
    // Also proves that the layer exists. An invalid tree has no markers either, so the next check
    // alone would pass for a refused kit.
    EXPECT_EQ (layer.getProperty (StateIds::SampleFile).toString(), "pipe.sfz");
    EXPECT_FALSE (layer.hasProperty (StateIds::SampleStartMarker));

    // The same through a full path. The document gives a start sample, and even so no start marker
    // may be set when the sample cannot be opened.
    const auto geist = folder.write ("kit.geistkit", "<G><Pad><Layer AudioFileName=\"" + pipe.getFullPathName()
                                                     + "\"><P name=\"StartEndMarkers\" StartSample=\"1\"/></Layer></Pad></G>");
    EXPECT_FALSE (layerOf (folder.import (KitImporter::geistKit, geist), 0, 0).hasProperty (StateIds::SampleStartMarker));

    // A sparse file beyond the document limit is refused without being read.
    const auto big = folder.write ("big.sfz", "<region> sample=a.wav\n");
    // Lengthens the file to one byte over the limit, the smallest size that has to be refused. Its
    // text still begins with a valid region, so the size is the only reason to refuse it.
    ASSERT_EQ (::truncate (big.getFullPathName().toRawUTF8(), KitImportReader::maxDocumentBytes + 1), 0);
    EXPECT_FALSE (folder.import (KitImporter::sfzFile, big).isValid());
}

TEST (KitImportHostileInput, AbsurdNumbersAreRangeChecked)
{
    KitFolder folder;
    folder.writeSample ("s.wav", 100);
    // Far above the largest 64-bit integer, yet finite as a double. "1e999" is the other case: it
    // is too large for a double as well.
    const juce::String huge ("99999999999999999999999999999");

    const auto poise = folder.import (KitImporter::poiseKit, folder.write ("kit.dkt",
        "<P FileType=\"Poise Drum Kit\"><Pad PadLink=\"" + huge + "\" CurOutput=\"-" + huge + "\" Volume=\"1e999\" Balance=\"nan\""
        " Pitch=\"-" + huge + "\" LayerIndex=\"" + huge + "\"><L SampleFile=\"s.wav\" LoopStart=\"" + huge + "\" LoopEnd=\"-"
        + huge + "\" SampleOffset=\"" + huge + "\" VelocityMin=\"-3\"/></Pad></P>"));
    const auto pad = padOf (poise, 0);
    // The whole numbers have to come out as 0, neither wrapped round nor passed on. The pad has a
    // single layer, so 0 is also its only valid layer index.
    EXPECT_EQ ((int) pad.getProperty (StateIds::Trigger), 0);
    EXPECT_EQ ((int) pad.getProperty (StateIds::Output), 0);
    EXPECT_EQ ((int) pad.getProperty (StateIds::LayerIndex), 0);
    EXPECT_EQ (number (pad, "Volume"), 0.0);
    EXPECT_EQ (number (pad, "Pan"), 0.0);         // not a finite number: the centred default
    // A finite number outside the range goes to the nearest limit, here the lowest pitch, whereas
    // infinity and "nan" above give the default.
    EXPECT_EQ (number (pad, "Pitch"), -24.0);

    const auto layer = layerOf (poise, 0, 0);
    // The length of s.wav in seconds: 100 frames at 44100 Hz, about 0.00227. The huge loop start
    // is held at this end, and the negative loop end may not fall before the start, so both
    // markers are expected here.
    const double length = 100.0 / 44100.0;
    EXPECT_NEAR (number (layer, StateIds::SampleStartMarker), length, 1.0e-12);
    EXPECT_NEAR (number (layer, StateIds::SampleEndMarker), length, 1.0e-12);
    // The upper limit of the offset; the -3 for the velocity on the next line is raised to the
    // lower limit, 0.
    EXPECT_EQ (number (layer, "SampleOffset"), 0.5);
    EXPECT_EQ (number (layer, "VelocityMin"), 0.0);

    // The document sets no envelope, so no particular lengths are expected, only that the absurd
    // loop points have not made one infinite, undefined or negative.
    for (const auto& nodeLength : envelopeLengths (layer))
        EXPECT_TRUE (std::isfinite (nodeLength) && nodeLength >= 0.0);

    const auto sfz = folder.import (KitImporter::sfzFile, folder.write ("kit.sfz",
        "<region> sample=a.wav volume=1e999 pan=-" + huge + " lovel=-" + huge + " hivel=" + huge + "\n"));
    const auto sfzLayer = layerOf (sfz, 0, 0);
    // As in the Poise kit, an infinite volume becomes 0, while the finite extremes below stop at
    // the ends of their ranges: -1 for pan, 0 and 1 for the velocities.
    EXPECT_EQ (number (sfzLayer, "Volume"), 0.0);
    EXPECT_EQ (number (sfzLayer, "Pan"), -1.0);
    EXPECT_EQ (number (sfzLayer, "VelocityMin"), 0.0);
    EXPECT_EQ (number (sfzLayer, "VelocityMax"), 1.0);
}

TEST (KitImportHostileInput, HugeSfzFilesEndAfterSixtyFourPads)
{
    KitFolder folder;
    juce::MemoryOutputStream text;

    // Two hundred thousand regions without a sample, then enough with one.
    for (int i = 0; i < 200000; ++i)
        text << "<region> volume=1\n";

    // More than the 64 pads a kit can hold, so the limit has to cut the list.
    for (int i = 0; i < 100; ++i)
        text << "<region> sample=x" << i << ".wav\n";

    // Groups are not taken as layers here, so each region with a sample asks for a pad of its own.
    const auto kit = folder.import (KitImporter::sfzFile, folder.write ("huge.sfz", text.toString()));
    ASSERT_TRUE (kit.isValid());
    EXPECT_EQ (kit.getChildWithName (StateIds::Pads).getNumChildren(), 64);
    // The last pad has index 63 and must come from the region x63. This shows that the regions
    // without a sample used up no pad and that the order was kept.
    EXPECT_EQ (padOf (kit, 63).getProperty (StateIds::PadName).toString(), "x63");
}

TEST (KitImportHostileInput, EncodingsOfTheDocument)
{
    KitFolder folder;

    // UTF-16 with byte-order mark, and Windows-1252 bytes that are no UTF-8.
    const auto utf16 = folder.folder.getChildFile ("utf16.sfz");
    // The two true arguments ask for UTF-16 and its byte-order mark; the null pointer leaves the
    // line end as it is.
    utf16.replaceWithText (juce::String (juce::CharPointer_UTF8 ("<region> sample=caf\xc3\xa9.wav\n")), true, true, nullptr);
    EXPECT_EQ (padOf (folder.import (KitImporter::sfzFile, utf16), 0).getProperty (StateIds::PadName).toString(),
               juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")));

    // In Windows-1252 the byte E9 is an accented e. In UTF-8 it would open a three-byte sequence,
    // which the full stop after it cannot continue, so the text has to be recognised as not being
    // UTF-8.
    const char latin1[] = "<region> sample=caf\xe9.wav\n";
    const auto ansi = folder.folder.getChildFile ("ansi.sfz");
    // One byte less than the array, to keep the string's terminator out of the file.
    ansi.replaceWithData (latin1, sizeof (latin1) - 1);
    EXPECT_EQ (padOf (folder.import (KitImporter::sfzFile, ansi), 0).getProperty (StateIds::PadName).toString(),
               juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")));
}

TEST (KitImportHostileInput, TheGuardedParseRefusesBrokenTextAndStrayInstructions)
{
    // Text as it may arrive from a host or a test: the bytes are taken as they are.
    auto raw = [] (const char* bytes) { return juce::String (juce::CharPointer_UTF8 (bytes)); };

    // The last member tells whether a parsed document is expected or a null result.
    struct Case { const char* name; juce::String text; bool parsed; };
    // In "instruction made by removal", taking out the inner <?a?> joins what is left into a new
    // instruction, <?b?>, so removing instructions in one pass is not enough. The name in "valid
    // UTF-8 names" is split into two literals because the e after \x9f would otherwise be read as
    // a further hex digit.
    const Case cases[] = {
        { "plain document",                raw ("<?xml version=\"1.0\"?><G><?pi x?><Pad name=\"a\"/></G>"), true },
        { "valid UTF-8 names",             raw ("<G><Pad name=\"Gr\xc3\xbc\xc3\x9f" "e\"/></G>"), true },
        { "broken UTF-8 sequence",         raw ("<G><Pad name=\"\xc3x\"/></G>"), false },
        { "lead byte without followers",   raw ("<?xml version=\"1.0\"?><G n=\"\xf4\xff\"/>"), false },
        { "instruction never closed",      raw ("<G><?x text</G>"), false },
        { "instruction made by removal",   raw ("<G><<?a?>?b?>text</G>"), false },
        { "after the prolog, before text", raw ("<?xml version=\"1.0\"?>\r\n<M n=\"w\">\r<?xml versi\n  <Pad ID=\"0\"on=\"1.0\"?> Midi\r"), false },
        { "character references",          raw ("<G><info>a&#x0A;b&#65;c</info><Pad name=\"&#x41;\"/></G>"), true },
        // A Hydrogen drum kit cut off in a character reference: JUCE's parser read past the end.
        { "reference cut at the end",      raw ("<drumkit_info><info>Sample files are 16 Bit .AIFF.&#x0"), false },
        { "decimal reference cut",         raw ("<G><info>x&#6"), false },
        { "reference left open",           raw ("<G><info>&#x41 more</info></G>"), false },
        { "reference without digits",      raw ("<G n=\"&#;\"/>"), false },
        // A stray '&' made JUCE's parser take the text up to the next ';' as an entity and
        // parse it as a document, cut off inside the reference that ';' closed.
        { "stray ampersand before a tag",  raw ("<G><info>&<name>Kit</name><volume>0.9)&#x0A;</volume></info></G>"), false },
        { "stray ampersand in a name",     raw ("<G><Pad name=\"R&B\"/></G>"), false },
        { "ampersands in comment and CDATA", raw ("<G><!-- R&B --><info><![CDATA[R&B & more]]></info><Pad name=\"R&amp;B\"/></G>"), true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (KitImportReader::parseXmlText (c.text) != nullptr, c.parsed) << c.name;
}
