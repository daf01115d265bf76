// Kit files: the stored format, save -> load round trips, copied samples, the kit picture,
// refused files and failed writes, and the rules that keep one load or save at a time.
#include "files/KitFileTestSupport.h"
#include "files/KitFileSampleCopier.h"
#include "files/ImageResampler.h"
#include "support/ImageDifference.h"

#include <sys/resource.h>
#include <csignal>
#include <sys/stat.h>

namespace
{
    // Reads the file directly, bypassing the manager, so the tests judge what is on disk and not
    // what a load makes of it. If the XML does not parse, the result is an invalid tree whose
    // properties read as empty, which makes the comparisons fail without a crash.
    juce::ValueTree readKit (const juce::File& file)
    {
        auto xml = juce::parseXML (file);
        return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
    }
}

// Names, order and counts are compared literally, because files already saved depend on them. A
// change that breaks this test changes the file format.
TEST_F (LoadSaveFixture, KitFileHasTheStoredLayout)
{
    // The sample lies outside the kit's folder, so the stored relative path has to climb with
    // "..".
    const auto sample = writeSample (temp["samples/kick.wav"], 100.0);
    pads->addLayer (3, sample);
    const auto kitFile = temp["kits/Drums.pulsekit"];
    // A save does not create missing folders; SaveIntoAFolderThatCannotBeWrittenFails relies on
    // that.
    kitFile.getParentDirectory().createDirectory();

    ASSERT_TRUE (manager->saveKit (kitFile, false, nullptr));

    auto xml = juce::parseXML (kitFile);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Rimbalto2"));

    // Root attributes in order: FileType, Version, creator ("KitInfo" comes first once a save
    // has set it).
    auto attributeNames = [] (const juce::XmlElement& e)
    {
        juce::StringArray names;
        for (int i = 0; i < e.getNumAttributes(); ++i)
            names.add (e.getAttributeName (i));
        return names.joinIntoString (",");
    };
    EXPECT_EQ (attributeNames (*xml), "FileType,Version,creator");
    // A text and no picture, so the second save differs from the first only by the KitInfo
    // attribute.
    const KitFileInfo info { "About", {} };
    ASSERT_TRUE (manager->saveKit (kitFile, false, &info));
    xml = juce::parseXML (kitFile);
    EXPECT_EQ (attributeNames (*xml), "KitInfo,FileType,Version,creator");
    EXPECT_EQ (xml->getStringAttribute ("FileType"), "DrumKit");
    EXPECT_EQ (xml->getStringAttribute ("Version"), "5");
    EXPECT_EQ (xml->getStringAttribute ("creator"), "Rimbalto");

    juce::StringArray children;
    for (auto* child : xml->getChildIterator())
        children.add (child->getTagName());
    EXPECT_EQ (children.joinIntoString (","), "Pads,Sends,Buses,Sequencer,TriggerMap,MidiCcMap");
    // All 64 pads are written although only one has a layer, since a pad is identified by its
    // position: child 3 below is pad 3.
    EXPECT_EQ (xml->getChildByName ("Pads")->getNumChildElements(), 64);
    EXPECT_EQ (xml->getChildByName ("TriggerMap")->getStringAttribute ("MapName"), "DrumkitMap");
    EXPECT_EQ (xml->getChildByName ("MidiCcMap")->getStringAttribute ("MapName"), "DrumkitMap");

    auto* layer = xml->getChildByName ("Pads")->getChildElement (3)->getChildByName ("Layer");
    ASSERT_NE (layer, nullptr);
    // The relative path starts from the kit's folder, kits, and is stored next to the absolute
    // one.
    EXPECT_EQ (layer->getStringAttribute ("SampleFile"), "../samples/kick.wav");
    EXPECT_EQ (layer->getStringAttribute ("SampleFileAbsolute"), sample.getFullPathName());
    // This key has no place in the file and must be left out when the tree is stored.
    EXPECT_FALSE (layer->hasAttribute ("sampleLoadIndex"));

    // Saving also makes the file the loaded kit, with the file name minus its extension as the
    // displayed name, and clears the saving mark again.
    EXPECT_EQ (processor->settings.getLoadedKitFile(), kitFile);
    EXPECT_EQ (processor->settings.getAppState()["loadedDrumKitName"].toString(), "Drums");
    EXPECT_FALSE ((bool) processor->settings.getAppState()[StateIds::stateKitSaving]);
}

// Everything is changed between save and load, so a value found afterwards can only have come from
// the file.
TEST_F (LoadSaveFixture, KitRoundTripRestoresPadsLayersMixerAndSequencer)
{
    const auto kick = writeSample (temp["kit/kick.wav"], 100.0);
    // One sample is beside the kit and one in a folder below it, which gives relative paths with
    // and without a folder part.
    const auto snare = writeSample (temp["kit/sub/snare.wav"], 200.0);
    pads->addLayer (0, kick);
    pads->addLayer (0, snare);
    pads->addLayer (17, snare);
    // Pad 17 gets values of its own, which shows that pads return to their own places and not
    // merely in some order.
    pads->pads[17].setProperty ("Volume", -6.25, nullptr);
    pads->pads[17].setProperty (StateIds::PadName, "Snare", nullptr);

    setParameter ("Volume" + juce::String ("Bus1"), -9.0f);
    processor->settings.getPrefTree().setProperty (StateIds::KitLoadSeqState, true, nullptr);

    const auto kitFile = temp["kit/Round.pulsekit"];
    ASSERT_TRUE (manager->saveKit (kitFile, false, nullptr));
    // The value is kept in the parameter's normalised form, the same form that is read back after
    // the load.
    const auto savedBusVolume = processor->getMainApvts().getParameter ("VolumeBus1")->getValue();

    // Change everything, then load the kit back.
    for (int i = 0; i < 64; ++i)
        pads->pads[(size_t) i] = FakePadsEngine::makePad (i);
    setParameter ("VolumeBus1", 0.0f);

    manager->loadDrumKit (kitFile);
    // A load finishes later through the message loop, so the results may be read only once the
    // manager is idle again.
    ASSERT_TRUE (waitUntilIdle());
    EXPECT_EQ (alert(), "");

    ASSERT_EQ (pads->pads[0].getNumChildren(), 2);
    EXPECT_EQ (pads->pads[0].getChild (0)["SampleFileAbsolute"].toString(), kick.getFullPathName());
    EXPECT_EQ (pads->pads[0].getChild (1)["SampleFile"].toString(), "sub/snare.wav");
    EXPECT_DOUBLE_EQ ((double) pads->pads[0].getChild (0)["LayerVolume"], -3.5);
    EXPECT_EQ (pads->pads[17]["PadName"].toString(), "Snare");
    EXPECT_DOUBLE_EQ ((double) pads->pads[17]["Volume"], -6.25);
    // The loaded samples arrive in layer order: the kick first, then the snare, as they were
    // added.
    ASSERT_EQ (pads->taken[0].size(), 2u);
    EXPECT_EQ (pads->taken[0][0]->file, kick);
    EXPECT_EQ (pads->taken[0][1]->file, snare);
    // An MD5 written in hexadecimal has 32 characters.
    EXPECT_EQ (pads->taken[0][0]->checksum.length(), 32);   // computed: the layer had none
    // The volume was set to 0 after the save, so equality means the bus was restored from the kit.
    EXPECT_FLOAT_EQ (processor->getMainApvts().getParameter ("VolumeBus1")->getValue(), savedBusVolume);
    // Tells an ordinary kit load from a restored host state, for which
    // HostStateRoundTripWithMissingAndRestoredSamples expects true.
    EXPECT_FALSE (pads->lastRestoring);

    const auto& app = processor->settings.getAppState();
    // A finished load leaves neither its mark nor its dialog open, and pad 0 is the active one.
    EXPECT_FALSE ((bool) app[StateIds::stateKitLoading]);
    EXPECT_FALSE ((bool) app[StateIds::guiLoadkitDialogToggle]);
    EXPECT_EQ ((int) app[StateIds::guiActivePad], 0);
    EXPECT_EQ (processor->settings.getLoadedKitFile(), kitFile);
}

// Samples from different folders meet in one folder, so equal names must not overwrite each other,
// and equal contents should not be stored twice. The MD5 decides between reusing a file and
// looking for another name.
TEST_F (LoadSaveFixture, CopiedSamplesGetFreeOrIdenticalNames)
{
    // Three different samples called kick.wav and one exact copy of the first.
    const auto kickA = writeSample (temp["a/kick.wav"], 100.0);
    const auto kickB = writeSample (temp["b/kick.wav"], 150.0);
    const auto kickC = writeSample (temp["c/kick.wav"], 175.0);
    // Copying does not create the folder, so if the first attempt fails the folder is made and the
    // copy is tried once more.
    ASSERT_TRUE (kickA.copyFileTo (temp["d/kick.wav"]) || (temp["d"].createDirectory() && kickA.copyFileTo (temp["d/kick.wav"])));
    const auto kickACopy = temp["d/kick.wav"];

    // Layers with and without a stored checksum are mixed, because the comparison has to work for
    // both. The pad order matters too: names are handed out in that order, and the first sample
    // gets the plain one.
    pads->addLayer (0, kickA, KitFileWriter::md5Of (kickA));
    pads->addLayer (1, kickB);                 // no checksum: its own MD5 decides
    pads->addLayer (2, kickACopy);             // identical to A: reuses kick.wav
    pads->addLayer (3, kickC, KitFileWriter::md5Of (kickC));

    const auto kitFile = temp["out/Drums.pulsekit"];
    kitFile.getParentDirectory().createDirectory();
    ASSERT_TRUE (manager->saveKit (kitFile, true, nullptr));

    // The folder is named after the kit file, with " samples" added, and lies beside it.
    const auto folder = temp["out/Drums samples"];
    ASSERT_TRUE (folder.isDirectory());
    // Each clash adds a "0" to the name. Sample B finds kick.wav with other contents and becomes
    // kick0.wav. The copy of A finds its own contents under kick.wav and reuses it. C differs from
    // both files and ends at kick00.wav.
    EXPECT_EQ (KitFileWriter::md5Of (folder.getChildFile ("kick.wav")), KitFileWriter::md5Of (kickA));
    EXPECT_EQ (KitFileWriter::md5Of (folder.getChildFile ("kick0.wav")), KitFileWriter::md5Of (kickB));
    EXPECT_EQ (KitFileWriter::md5Of (folder.getChildFile ("kick00.wav")), KitFileWriter::md5Of (kickC));
    // Four layers but three files, since the duplicate added none.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 3);

    const auto kit = readKit (kitFile);
    const auto padsTree = kit.getChildWithName (StateIds::Pads);
    struct Expect { int pad; const char* rel; };
    for (auto e : { Expect { 0, "Drums samples/kick.wav" }, Expect { 1, "Drums samples/kick0.wav" },
                    Expect { 2, "Drums samples/kick.wav" }, Expect { 3, "Drums samples/kick00.wav" } })
    {
        SCOPED_TRACE (e.pad);
        const auto layer = padsTree.getChild (e.pad).getChildWithName (StateIds::Layer);
        EXPECT_EQ (layer["SampleFile"].toString(), e.rel);
        EXPECT_TRUE (juce::File (layer["SampleFileAbsolute"].toString()).existsAsFile());
        // The kit must describe the copies: each stored checksum matches the file its path names,
        // including pad 1, whose layer came without one.
        EXPECT_EQ (layer["Checksum"].toString(), KitFileWriter::md5Of (juce::File (layer["SampleFileAbsolute"].toString())));
    }

    // Saving again into the same place reuses every copy.
    ASSERT_TRUE (manager->saveKit (kitFile, true, nullptr));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 3);
}

// The samples are copied as part of the save, so one failed copy has to stop it before the
// existing kit file is replaced.
TEST_F (LoadSaveFixture, FailedSampleCopyFailsTheSaveAndKeepsTheOldKit)
{
    const auto kick = writeSample (temp["a/kick.wav"], 100.0);
    pads->addLayer (0, kick);
    const auto kitFile = temp["Drums.pulsekit"];
    // This first save leaves a good kit at the target, which the failing one could destroy.
    ASSERT_TRUE (manager->saveKit (kitFile, false, nullptr));
    const auto before = kitFile.loadFileAsString();

    pads->addLayer (1, temp["gone/snare.wav"]);     // a sample that no longer exists
    // The first save made this file the loaded kit. Clearing it makes a wrong update by the
    // failing save visible.
    processor->settings.setLoadedKitFile (juce::File());

    // The missing sample is an obstacle only because copying is requested. Without copying a kit
    // is saved even if a sample is gone, as OneLoadOrSaveAtATime does with its second kit.
    EXPECT_FALSE (manager->saveKit (kitFile, true, nullptr));
    EXPECT_EQ (alert(), "Saving drumkit file failed!");
    EXPECT_EQ (kitFile.loadFileAsString(), before);
    EXPECT_EQ (processor->settings.getLoadedKitFile(), juce::File());
    // The mark must be cleared on the failure path too, or each later save would be refused as
    // already in progress.
    EXPECT_FALSE ((bool) processor->settings.getAppState()[StateIds::stateKitSaving]);
}

// A picture chosen for the kit is outside input: a damaged PNG (a chunk whose checksum does not
// match), a GIF or a picture of absurd size is left out, and the kit is still saved.
TEST_F (LoadSaveFixture, DamagedKitPictureIsLeftOutAndTheKitSaved)
{
    juce::Image photo (juce::Image::RGB, 64, 64, true);
    photo.clear (photo.getBounds(), juce::Colours::red);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (photo, png));
    // Copies the encoded bytes, so each bad picture starts from the same valid PNG and the
    // original stays intact.
    juce::MemoryBlock damaged (png.getData(), png.getDataSize());
    // The signature and the header chunk take up the first 33 bytes, so byte 40 belongs to the
    // chunk after them. XOR with a value other than zero is certain to change it, whatever it was.
    static_cast<char*> (damaged.getData())[40] ^= 0x5a;   // inside the first data chunk

    juce::MemoryBlock huge (png.getData(), png.getDataSize());
    const juce::uint8 side[] = { 0, 1, 0, 0 };              // 65536 pixels wide
    // In a PNG the width follows 8 bytes of signature, 4 of chunk length and 4 of chunk type, so
    // it starts at offset 16. It is stored with the highest byte first: 0, 1, 0, 0 is 65536.
    huge.copyFrom (side, 16, 4);

    // The bytes contain zeros, so the length must come from sizeof; the minus one below drops the
    // terminator that the literal adds.
    const char gif[] = "GIF89a\x01\x00\x01\x00\x00\x00\x00;";

    struct Case { const char* name; juce::MemoryBlock bytes; };
    for (const auto& c : { Case { "damaged.png", damaged }, Case { "huge.png", huge },
                           Case { "tiny.gif", juce::MemoryBlock (gif, sizeof (gif) - 1) } })
    {
        SCOPED_TRACE (c.name);
        const auto picture = temp[c.name];
        ASSERT_TRUE (picture.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        const auto kitFile = temp[juce::String ("Kit ") + c.name + ".pulsekit"];
        const KitFileInfo info { "Picture test", picture };

        // The picture is optional, so its refusal does not count as a failed save.
        ASSERT_TRUE (manager->saveKit (kitFile, false, &info));
        EXPECT_TRUE (kitFile.existsAsFile());
        // A picture would be stored under the kit's name with the picture's extension: "Kit
        // damaged.png.pulsekit" would give "Kit damaged.png.png". That file must not exist, not
        // even empty or partly written.
        EXPECT_FALSE (kitFile.withFileExtension (picture.getFileExtension()).existsAsFile());
    }
}

// Covers the picture and the text that go with a kit, and where the text comes from when a save
// brings none.
TEST_F (LoadSaveFixture, KitPictureIsWrittenBesideTheKitAt200x200)
{
    // The source is neither square nor 200 pixels on either side, so both dimensions have to
    // change.
    juce::Image photo (juce::Image::RGB, 400, 300, true);
    photo.clear (photo.getBounds(), juce::Colours::red);
    const auto picture = temp["photo.png"];
    ASSERT_TRUE (KitFileWriter::writeImage (photo, picture));

    const KitFileInfo info { "Tight acoustic kit", picture };
    const auto kitFile = temp["Drums.pulsekit"];
    ASSERT_TRUE (manager->saveKit (kitFile, false, &info));

    // The picture takes the kit's name, Drums, and not its own, photo.
    const auto written = juce::ImageFileFormat::loadFrom (temp["Drums.png"]);
    ASSERT_TRUE (written.isValid());
    EXPECT_EQ (written.getWidth(), 200);
    EXPECT_EQ (written.getHeight(), 200);
    EXPECT_EQ (readKit (kitFile)["KitInfo"].toString(), "Tight acoustic kit");

    // Without information: an existing kit keeps its own text, a new file the last one saved.
    ASSERT_TRUE (manager->saveKit (kitFile, false, nullptr));
    EXPECT_EQ (readKit (kitFile)["KitInfo"].toString(), "Tight acoustic kit");
    const auto other = temp["Other.pulsekit"];
    ASSERT_TRUE (manager->saveKit (other, false, nullptr));
    EXPECT_EQ (readKit (other)["KitInfo"].toString(), "Tight acoustic kit");
}

// The saved picture is the image resampler's: a one-pixel checkerboard, too fine for 200 pixels,
// becomes the even grey a band-limited filter leaves, not the moiré of a plain rescale.
TEST_F (LoadSaveFixture, SavedKitPictureIsTheResamplersOutput)
{
    // Both pixel formats are run, since a picture with an alpha channel and one without reach the
    // resampler in different layouts.
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
    {
        SCOPED_TRACE (format == juce::Image::ARGB ? "ARGB" : "RGB");
        // Neither side is a multiple of 200, so source and target pixels do not line up and a
        // plain rescale would leave a visible pattern.
        juce::Image checkerboard (format, 333, 311, true);
        for (int y = 0; y < checkerboard.getHeight(); ++y)
            for (int x = 0; x < checkerboard.getWidth(); ++x)
                checkerboard.setPixelAt (x, y, ((x + y) & 1) != 0 ? juce::Colours::white : juce::Colours::black);

        const auto picture = temp["checkerboard.png"];
        ASSERT_TRUE (KitFileWriter::writeImage (checkerboard, picture));
        const KitFileInfo info { "Checks", picture };
        const auto kitFile = temp["Checks.pulsekit"];
        ASSERT_TRUE (manager->saveKit (kitFile, false, &info));

        const auto written = juce::PNGImageFormat::loadFrom (temp["Checks.png"]);
        // The expected image is computed from the picture file and not from the one in memory, so
        // both sides start from the same decoded pixels.
        const auto expected = ImageResampler (juce::PNGImageFormat::loadFrom (picture), 200, 200);
        ASSERT_TRUE (written.isValid());
        EXPECT_EQ (written.getWidth(), 200);
        // A difference of one step per channel is allowed; a picture scaled by another method
        // would be much further off on this pattern.
        EXPECT_LE (largestChannelDifference (written, expected), 1);
    }
}

// A refused file must be recognised before anything in the instrument is touched. Pads, sends, the
// loaded file and the active pad are therefore compared with their state from before the attempt.
TEST_F (LoadSaveFixture, BadKitFilesAreRefusedAndChangeNothing)
{
    const auto kick = writeSample (temp["kick.wav"], 100.0);
    pads->addLayer (0, kick);
    const auto good = temp["Good.pulsekit"];
    ASSERT_TRUE (manager->saveKit (good, false, nullptr));
    // A real saved kit is the raw material for several cases, so each of them differs from a
    // loadable file in one respect.
    const auto goodText = good.loadFileAsString();

    struct BadCase { const char* name; juce::String content; };
    // Cutting the text in half leaves elements open. The two version cases fail on either side of
    // 5, the only version accepted. In the entity case "&b;" would expand to four times eight
    // characters; 32 is harmless in size, so the refusal concerns the entity declarations and not
    // the amount of text.
    const BadCase cases[] = {
        { "not xml", "this is not a kit" },
        { "truncated", goodText.substring (0, goodText.length() / 2) },
        { "wrong root", "<?xml version=\"1.0\"?><Drumkit FileType=\"DrumKit\" Version=\"5\"><Pads/></Drumkit>" },
        { "wrong type", "<?xml version=\"1.0\"?><Rimbalto2 FileType=\"Pattern\" Version=\"5\"><Pads/></Rimbalto2>" },
        { "old version", goodText.replace ("Version=\"5\"", "Version=\"4\"") },
        { "newer version", goodText.replace ("Version=\"5\"", "Version=\"6\"") },
        { "no pads", "<?xml version=\"1.0\"?><Rimbalto2 FileType=\"DrumKit\" Version=\"5\"><Sends/></Rimbalto2>" },
        { "empty", "" },
        { "entity expansion", "<?xml version=\"1.0\"?><!DOCTYPE k [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                              "<Rimbalto2 FileType=\"DrumKit\" Version=\"5\"><Pads><Pad PadName=\"&b;\"/></Pads></Rimbalto2>" },
    };

    // Changed after the good kit was saved, so the current pads differ from those in the file and
    // a partial load of a version case would be noticed.
    pads->pads[0].setProperty (StateIds::PadName, "Current", nullptr);
    // A completed load ends on pad 0, so 7 shows that none took place.
    processor->settings.setActivePad (7);
    const auto padsBefore = pads->createPadsTree ({}, true);
    const auto sendsBefore = pads->getSendsState (true);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clearAlert();
        // The name has the right extension in each case, which leaves the contents as the reason
        // for the refusal.
        const auto file = temp["bad/Bad.pulsekit"];
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (c.content));

        manager->loadDrumKit (file);
        // Gives any work that was wrongly queued a chance to run before the state is compared.
        pumpMessages (20);

        EXPECT_EQ (alert(), "Invalid kit file!");
        EXPECT_EQ (manager->getLoadingPhase(), LoadSaveManager::idle);
        EXPECT_FALSE ((bool) processor->settings.getAppState()[StateIds::stateKitLoading]);
        EXPECT_TRUE (pads->createPadsTree ({}, true).isEquivalentTo (padsBefore));
        EXPECT_TRUE (pads->getSendsState (true).isEquivalentTo (sendsBefore));
        // The kit saved at the start remains the loaded one; a refused file does not take over the
        // title.
        EXPECT_EQ (processor->settings.getLoadedKitFile(), good);
        EXPECT_EQ ((int) processor->settings.getAppState()[StateIds::guiActivePad], 7);
        EXPECT_EQ (pads->applyCount, 0);
    }
}

// Case matters in the extension even though the file exists and holds a valid kit.
TEST_F (LoadSaveFixture, ExtensionsAreComparedExactly)
{
    const auto kitFile = temp["KIT.PULSEKIT"];
    ASSERT_TRUE (manager->saveKit (kitFile, false, nullptr));
    // A file with another extension is ignored without an alert, unlike a kit with bad contents,
    // so the empty alert is part of the expected behaviour.
    manager->loadDrumKit (kitFile);
    EXPECT_EQ (manager->getLoadingPhase(), LoadSaveManager::idle);
    EXPECT_EQ (pads->applyCount, 0);
    EXPECT_EQ (alert(), "");
}

// Each target fails for a different reason, yet the outcome has to be the same: false, one alert,
// no loaded file and no saving mark left.
TEST_F (LoadSaveFixture, SaveIntoAFolderThatCannotBeWrittenFails)
{
    // Tests run as root, where permissions do not stop a write: a "folder" that is a regular
    // file cannot hold anything for anybody.
    const auto blocker = temp["blocker"];
    ASSERT_TRUE (blocker.replaceWithText ("x"));

    struct Target { const char* name; juce::File file; };
    // The first target would need a regular file to act as a folder. The second would need a
    // folder that is not there, and the save does not create it. The third is itself a folder and
    // cannot be replaced by a file.
    for (const auto& t : { Target { "under a file", blocker.getChildFile ("Drums.pulsekit") },
                           Target { "missing folder", temp["missing/Drums.pulsekit"] },
                           Target { "a folder", temp.folder } })
    {
        SCOPED_TRACE (t.name);
        clearAlert();
        EXPECT_FALSE (manager->saveKit (t.file, false, nullptr));
        EXPECT_EQ (alert(), "Saving drumkit file failed!");
        EXPECT_EQ (processor->settings.getLoadedKitFile(), juce::File());
        EXPECT_FALSE ((bool) processor->settings.getAppState()[StateIds::stateKitSaving]);
    }

    // The file standing in the way must not have been deleted or replaced by a folder to make room
    // for the kit.
    EXPECT_TRUE (blocker.existsAsFile());
    EXPECT_EQ (blocker.loadFileAsString(), "x");
}

// The new kit must be written completely before it takes the place of the old one; writing into
// the existing file would leave it truncated when space runs out.
TEST_F (LoadSaveFixture, FullDiskLeavesTheOldKitIntact)
{
    // The process's file-size limit stands in for a full disk: any write past it fails.
    const auto kitFile = temp["Drums.pulsekit"];
    // The contents need not be a real kit: they only have to be recognisable afterwards.
    ASSERT_TRUE (kitFile.replaceWithText ("<old kit/>"));

    // Sixteen layers add to the text, which has to exceed the limit of 2048 bytes. The samples do
    // not exist, which is no obstacle because they are not copied.
    for (int i = 0; i < 16; ++i)
        pads->addLayer (i, temp["s" + juce::String (i) + ".wav"]);

    struct rlimit saved {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. When it is ignored, the write past the limit returns an
    // error instead, as it would on a full disk.
    auto* previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, and a process may raise that again up to the hard limit
    // without special rights.
    small.rlim_cur = 2048;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);

    const bool saved1 = manager->saveKit (kitFile, false, nullptr);

    // The limit and the handler are restored before any expectation is checked, so the test
    // framework's own output does not run into the limit.
    setrlimit (RLIMIT_FSIZE, &saved);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (saved1);
    EXPECT_EQ (alert(), "Saving drumkit file failed!");
    EXPECT_EQ (kitFile.loadFileAsString(), "<old kit/>");
    EXPECT_EQ (kitFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);   // no temporary left
}

// Holds one load at a point where it waits for an answer, and tries the other actions against it.
// They must be refused without disturbing the waiting load.
TEST_F (LoadSaveFixture, OneLoadOrSaveAtATime)
{
    writeSample (temp["missing-later.wav"], 100.0);
    pads->addLayer (0, temp["missing-later.wav"]);
    const auto kitA = temp["A.pulsekit"];
    ASSERT_TRUE (manager->saveKit (kitA, false, nullptr));
    // The sample exists while kit A is saved and is deleted afterwards, so loading A is certain to
    // stop at the missing list.
    ASSERT_TRUE (temp["missing-later.wav"].deleteFile());

    // Changed between the two saves, so pad 5 tells the kits apart at the end.
    pads->pads[5].setProperty (StateIds::PadName, "B kit", nullptr);
    const auto kitB = temp["B.pulsekit"];
    ASSERT_TRUE (manager->saveKit (kitB, false, nullptr));

    // A waits at its missing sample (phase 2): everything else is refused and A is untouched.
    manager->loadDrumKit (kitA);
    // The wait has to be reached here, or the attempts below would meet an idle manager and simply
    // succeed.
    ASSERT_EQ (manager->getLoadingPhase(), LoadSaveManager::missingListed);
    const auto loadingTree = manager->getLoadingTree();

    clearAlert();
    manager->loadDrumKit (kitB);
    EXPECT_EQ (alert(), "Another action already in progress");
    clearAlert();
    EXPECT_FALSE (manager->saveKit (temp["C.pulsekit"], false, nullptr));
    EXPECT_EQ (alert(), "Another action already in progress");
    // The refusal comes before the file is touched: not even an empty one is created.
    EXPECT_FALSE (temp["C.pulsekit"].exists());
    clearAlert();
    manager->loadPadFile (3, kitB);
    EXPECT_EQ (alert(), "Another action already in progress");
    clearAlert();
    manager->newKit();
    EXPECT_EQ (alert(), "Another action already in progress");

    EXPECT_EQ (manager->getLoadingPhase(), LoadSaveManager::missingListed);
    // Comparing value trees with == asks whether both refer to the same node, so this shows the
    // loading tree was not replaced, even by an equal one.
    EXPECT_EQ (manager->getLoadingTree(), loadingTree);
    // The save above had made B the loaded kit, so A being named here means a load sets the file
    // before it has its samples.
    EXPECT_EQ (processor->settings.getLoadedKitFile(), kitA);

    // "Ignore missing": A completes without the sample; pad 5 takes A's content.
    manager->startLoadingAudio();
    ASSERT_TRUE (waitUntilIdle());
    // The layer whose sample was missing is dropped from the pad instead of staying on without
    // audio.
    EXPECT_EQ (pads->pads[0].getNumChildren(), 0);
    // Pads count from 0 and their default names from 1, so this is the name pad 5 had when A was
    // saved, replacing "B kit".
    EXPECT_EQ (pads->pads[5]["PadName"].toString(), "Pad 6");
}

// The host's state is written whenever the host asks and 200 ms after every change: a write
// while the instrument is marked as saving leaves the mark, and a save is still refused.
TEST_F (LoadSaveFixture, AHostStateWrittenWhileSavingLeavesTheSaveMarked)
{
    // Setting the mark by hand puts the instrument in the middle of a save without having to
    // interrupt a real one.
    processor->settings.getAppState().setProperty (StateIds::stateKitSaving, true, nullptr);
    juce::ValueTree state (StateIds::FullStateTree);
    manager->writeState (state);
    // The state is still written in full while the mark is set;
    // HostStateRoundTripWithMissingAndRestoredSamples lists the six children.
    EXPECT_EQ (state.getNumChildren(), 6);
    EXPECT_TRUE ((bool) processor->settings.getAppState()[StateIds::stateKitSaving]);

    clearAlert();
    // Had writing the state cleared the mark, this save would be let in beside the one still
    // running.
    EXPECT_FALSE (manager->saveKit (temp["C.pulsekit"], false, nullptr));
    EXPECT_EQ (alert(), "Another action already in progress");

    // Unmarked, a write leaves it unmarked.
    processor->settings.getAppState().setProperty (StateIds::stateKitSaving, false, nullptr);
    manager->writeState (state);
    EXPECT_FALSE ((bool) processor->settings.getAppState()[StateIds::stateKitSaving]);
}

// Three rules meet in one load: a locked pad keeps what it has, a pad absent from the file is
// cleared, and the trigger maps stay as they are with the settings used here.
TEST_F (LoadSaveFixture, LockedPadsAndKitPreferences)
{
    const auto kick = writeSample (temp["kick.wav"], 100.0);
    pads->addLayer (0, kick);
    pads->addLayer (1, kick);
    const auto kitFile = temp["Kit.pulsekit"];
    ASSERT_TRUE (manager->saveKit (kitFile, false, nullptr));

    // Keep only 10 pads in the file.
    auto kit = readKit (kitFile);
    auto padsTree = kit.getChildWithName (StateIds::Pads);
    // Removing index 10 again and again works because the later pads move down; pads 0 to 9
    // remain.
    while (padsTree.getNumChildren() > 10)
        padsTree.removeChild (10, nullptr);
    // A property found nowhere else, so the trigger map would differ visibly if it were taken from
    // this kit.
    kit.getChildWithName (StateIds::TriggerMap).setProperty ("MarkedByKit", true, nullptr);
    ASSERT_TRUE (KitFileWriter::writeXml (*kit.createXml(), kitFile));

    // The file holds a layer for pad 1 and the pad is emptied here, so a lock that failed would
    // bring the layer back as well as change the name.
    pads->pads[1] = FakePadsEngine::makePad (1);
    pads->pads[1].setProperty (StateIds::PadName, "Locked", nullptr);
    pads->pads[40].setProperty (StateIds::PadName, "Cleared", nullptr);
    pads->locked.setBit (1);

    // A value tree variable refers to shared data, so without a real copy the comparison below
    // would set the tree against itself.
    const auto mapsBefore = processor->midiManager.getTriggerMapsTree().createCopy();
    manager->loadDrumKit (kitFile);
    ASSERT_TRUE (waitUntilIdle());

    EXPECT_EQ (pads->pads[0].getNumChildren(), 1);
    EXPECT_EQ (pads->pads[1]["PadName"].toString(), "Locked");      // locked: kept
    EXPECT_EQ (pads->pads[1].getNumChildren(), 0);
    EXPECT_EQ (pads->pads[40]["PadName"].toString(), "");          // not in the file: cleared
    EXPECT_TRUE (processor->midiManager.getTriggerMapsTree().isEquivalentTo (mapsBefore));
}

// A new kit respects locks in the same way as a load. With every pad locked there is nothing to
// reset, and that is reported instead of passing silently.
TEST_F (LoadSaveFixture, NewKitResetsUnlockedPadsAndRefusesWhenAllAreLocked)
{
    pads->pads[2].setProperty (StateIds::PadName, "Keep", nullptr);
    pads->pads[3].setProperty (StateIds::PadName, "Drop", nullptr);
    pads->locked.setBit (2);
    // A loaded file is set first, so that its removal can be seen.
    processor->settings.setLoadedKitFile (temp["Some.pulsekit"]);

    manager->newKit();
    // The results are there at once: a new kit has no samples to wait for, so no waiting for idle
    // is needed.
    EXPECT_EQ (pads->pads[2]["PadName"].toString(), "Keep");
    EXPECT_EQ (pads->pads[3]["PadName"].toString(), "Pad 4");
    EXPECT_EQ (processor->settings.getLoadedKitFile(), juce::File());
    // With no file to take a name from, the kit is shown as "*".
    EXPECT_EQ (processor->settings.getAppState()["loadedDrumKitName"].toString(), "*");
    EXPECT_EQ (manager->getLoadingPhase(), LoadSaveManager::idle);

    pads->locked.setRange (0, 64, true);
    // The first call gave this pad its default name. Another name is needed to see that the
    // refused call leaves it alone.
    pads->pads[3].setProperty (StateIds::PadName, "Still here", nullptr);
    manager->newKit();
    EXPECT_EQ (alert(), "All Pads are locked!");
    EXPECT_EQ (pads->pads[3]["PadName"].toString(), "Still here");
}

// Runs one saved state through four restores: samples present, a sample missing with a dialog, the
// same without a dialog, and a state of the wrong version.
TEST_F (LoadSaveFixture, HostStateRoundTripWithMissingAndRestoredSamples)
{
    const auto kick = writeSample (temp["kit/kick.wav"], 100.0);
    pads->addLayer (4, kick);
    // The file need not exist. Its folder is what the relative sample paths start from, which is
    // why the layer below is stored as plain "kick.wav".
    processor->settings.setLoadedKitFile (temp["kit/Kit.pulsekit"]);
    setParameter ("VolumeBus2", -12.0f);

    juce::ValueTree state (StateIds::FullStateTree);
    manager->writeState (state);

    juce::StringArray children;
    for (const auto& child : state)
        children.add (child.getType().toString());
    EXPECT_EQ (children.joinIntoString (","), "MainApvts,Pads,Sends,Buses,Sequencer,TriggerMap");
    EXPECT_EQ (state.getChildWithName (StateIds::Pads).getChild (4).getChild (0)["SampleFile"].toString(), "kick.wav");

    // The six children written above include no version node, so the test adds one; a restore
    // checks it before it changes anything.
    juce::ValueTree vars (StateIds::StateVars);
    vars.setProperty (StateIds::Version, 2000, nullptr);
    state.appendChild (vars, nullptr);
    // Kept to prove at the end of the restore that the caller's tree was only read.
    const auto stateCopy = state.createCopy();

    pads->pads[4] = FakePadsEngine::makePad (4);
    setParameter ("VolumeBus2", 0.0f);

    manager->restoreState (temp["kit/Kit.pulsekit"], state);
    // Despite its name the flag is set for the whole restore, even with the sample present, and is
    // cleared when the load ends.
    EXPECT_TRUE ((bool) processor->settings.getAppState()[StateIds::missingSamplesOnLoadState]);
    ASSERT_TRUE (waitUntilIdle());

    EXPECT_TRUE (pads->lastRestoring);
    EXPECT_EQ (pads->pads[4].getNumChildren(), 1);
    // The stored value is normalised, so it is converted back to decibels; the tolerance covers
    // the rounding on the way.
    EXPECT_NEAR (processor->getMainApvts().getParameter ("VolumeBus2")->convertFrom0to1 (
                     processor->getMainApvts().getParameter ("VolumeBus2")->getValue()), -12.0f, 0.01f);
    EXPECT_FALSE ((bool) processor->settings.getAppState()[StateIds::missingSamplesOnLoadState]);
    EXPECT_TRUE (state.isEquivalentTo (stateCopy));     // the host's tree is never written into

    // A sample missing on this machine: with a kit-loading dialog to ask, the restore waits in
    // the missing list; the restore's flag lasts as long as the load.
    ASSERT_TRUE (kick.moveFileTo (temp["kit/moved.wav"]));
    manager->setMissingSamplesDialogAttached (true);
    manager->restoreState (temp["kit/Kit.pulsekit"], state);
    ASSERT_EQ (manager->getLoadingPhase(), LoadSaveManager::missingListed);
    EXPECT_TRUE ((bool) processor->settings.getAppState()[StateIds::missingSamplesOnLoadState]);
    // Stands for the user's answer to go on without the sample; the layer is then dropped.
    manager->startLoadingAudio();
    ASSERT_TRUE (waitUntilIdle());
    EXPECT_EQ (pads->pads[4].getNumChildren(), 0);
    EXPECT_FALSE ((bool) processor->settings.getAppState()[StateIds::missingSamplesOnLoadState]);

    // Without a dialog nobody could answer: the restore goes on without the missing sample.
    manager->setMissingSamplesDialogAttached (false);
    manager->restoreState (temp["kit/Kit.pulsekit"], state);
    // The restore may still be running or already be done at this point, so the check only rules
    // out the phase that would wait for an answer.
    EXPECT_NE (manager->getLoadingPhase(), LoadSaveManager::missingListed);
    ASSERT_TRUE (waitUntilIdle());
    EXPECT_FALSE ((bool) processor->settings.getAppState()[StateIds::stateKitLoading]);

    // A state of another version changes nothing.
    vars.setProperty (StateIds::Version, 1999, nullptr);
    pads->pads[4].setProperty (StateIds::PadName, "Now", nullptr);
    manager->restoreState ({}, state);
    EXPECT_EQ (alert(), "Problem with saved state!");
    // The alert must remain until it is dismissed instead of hiding itself.
    EXPECT_FALSE (processor->settings.alertAutoHide);
    EXPECT_EQ (manager->getLoadingPhase(), LoadSaveManager::idle);
    EXPECT_EQ (pads->pads[4]["PadName"].toString(), "Now");
}

// Both directions report success as a return value and failure also as an alert, with different
// texts for writing and reading.
TEST_F (LoadSaveFixture, StateFilesRoundTripAndReportFailures)
{
    setParameter ("VolumeBus3", -20.0f);
    const auto file = temp["Whole.pulsestate"];
    ASSERT_TRUE (manager->saveStateFile (file));
    EXPECT_GT (file.getSize(), 0);

    // The path works out to blocker/no/x in the test folder, and neither of its folders exists, so
    // the file cannot be opened for writing.
    EXPECT_FALSE (manager->saveStateFile (temp["blocker/x.pulsestate"].getParentDirectory().getChildFile ("no/x")));
    EXPECT_EQ (alert(), "Couldn't write to the specified file!");

    clearAlert();
    EXPECT_FALSE (manager->loadStateFile (temp["nothing.pulsestate"]));
    EXPECT_EQ (alert(), "Couldn't read from the specified file!");

    // A damaged state file is reported as unreadable, not handed on as if it had loaded.
    const auto damaged = temp["Damaged.pulsestate"];
    // The data begins with the type name a state tree has, so looking at the name is not enough:
    // the refusal must come from what follows it.
    const char absurd[] = { 'F', 'u', 'l', 'l', 'S', 't', 'a', 't', 'e', 'T', 'r', 'e', 'e', 0,
                            0, 4, 0, 0, 0, 0x7f, 'S', 0, 0, 0 };
    ASSERT_TRUE (damaged.replaceWithData (absurd, sizeof (absurd)));
    clearAlert();
    EXPECT_FALSE (manager->loadStateFile (damaged));
    EXPECT_EQ (alert(), "Couldn't read from the specified file!");

    clearAlert();
    // The intact file is still accepted after the failures, so they left nothing behind that
    // blocks a load.
    EXPECT_TRUE (manager->loadStateFile (file));
}

// Opening such a file could hang the instrument: a pipe without a writer blocks its reader, and
// /dev/zero has no end. Checking that the path exists is not enough; it has to be a regular file
// before it is read.
TEST_F (LoadSaveFixture, DevicesAndPipesNamedLikeKitsAreNotRead)
{
    const auto pipe = temp["Pipe.pulsekit"];
    // Nothing ever writes to this pipe, so a load that opened it in the ordinary way would stop
    // the test here instead of failing it.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    for (auto file : { pipe, juce::File ("/dev/zero").getSiblingFile ("zero") })
    {
        SCOPED_TRACE (file.getFullPathName());
        clearAlert();
        // The four ways of loading are tried in turn, since each takes a path from outside. Kit
        // and pad report in their own words, and the phase at the end shows that none of them
        // started a load.
        manager->loadKitFile (file);
        EXPECT_EQ (alert(), "Invalid kit file!");
        manager->loadPadFile (0, file);
        EXPECT_EQ (alert(), "Not a valid PulsePad!");
        manager->loadPatternFile (0, file);
        EXPECT_FALSE (manager->loadStateFile (file));
        EXPECT_EQ (manager->getLoadingPhase(), LoadSaveManager::idle);
    }
}

// The host cannot be told to try again later, so a state arriving during a load is neither refused
// nor mixed into it: it is kept until the load is done.
TEST_F (LoadSaveFixture, HostStateArrivingDuringALoadFollowsIt)
{
    const auto kick = writeSample (temp["kick.wav"], 100.0);
    // The missing sample makes the kit load stop and wait, which gives the state a fixed moment to
    // arrive.
    pads->addLayer (0, temp["gone.wav"]);
    const auto kitFile = temp["Kit.pulsekit"];
    ASSERT_TRUE (manager->saveKit (kitFile, false, nullptr));

    // From here on the pads are set up differently from the kit: the state holds a layer on pad 6
    // and none on pad 0, so the two can be told apart.
    pads->pads[0] = FakePadsEngine::makePad (0);
    pads->addLayer (6, kick);
    juce::ValueTree state (StateIds::FullStateTree);
    manager->writeState (state);
    juce::ValueTree vars (StateIds::StateVars);
    vars.setProperty (StateIds::Version, 2000, nullptr);
    state.appendChild (vars, nullptr);
    // Emptied after the state was written, so a layer found here at the end must come from the
    // restore.
    pads->pads[6] = FakePadsEngine::makePad (6);

    manager->loadDrumKit (kitFile);
    ASSERT_EQ (manager->getLoadingPhase(), LoadSaveManager::missingListed);
    const auto kitLoadingTree = manager->getLoadingTree();

    // The call returns with the kit load just as it was: same phase, same tree, and not marked as
    // restoring.
    manager->restoreState ({}, state);
    EXPECT_EQ (manager->getLoadingPhase(), LoadSaveManager::missingListed);
    EXPECT_EQ (manager->getLoadingTree(), kitLoadingTree);
    EXPECT_FALSE (manager->isRestoringState());

    // The kit finishes first; then the host's state is restored on its own.
    manager->startLoadingAudio();
    // The manager can be idle for a moment between the two loads. Pumping messages lets the kept
    // state start, and the second wait covers its own load; with the first wait alone the checks
    // could run too early.
    ASSERT_TRUE (waitUntilIdle());
    pumpMessages (20);
    ASSERT_TRUE (waitUntilIdle());
    // The last samples handed over belonged to the restore and not to the kit.
    EXPECT_TRUE (pads->lastRestoring);
    EXPECT_EQ (pads->pads[6].getNumChildren(), 1);
}
