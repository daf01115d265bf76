// Copying samples beside a kit: free names, identical files reused, failures reported.
#include "files/KitFileTestSupport.h"
#include "files/KitFileSampleCopier.h"

// The steps share one folder and run in order, so each one meets the files that earlier steps left
// there. Reordering them changes the expected names.
TEST (KitFileSampleCopier, NamesAndReuse)
{
    KitTestFolder temp;
    const auto folder = temp["Kit samples"];
    ASSERT_TRUE (folder.createDirectory());

    // Both samples have the same file name but different content, which forces a choice between
    // reusing a file and finding a free name.
    const auto first = writeSample (temp["x/snare.wav"], 300.0);
    const auto second = writeSample (temp["y/snare.wav"], 310.0);

    // An empty checksum must lead to the same outcome as a stored one.
    struct Step { juce::File sample; juce::String checksum; const char* expected; };
    const Step steps[] = {
        { first, {}, "snare.wav" },                                   // free name
        { first, {}, "snare.wav" },                                   // identical: reused
        { second, {}, "snare0.wav" },                                 // same name, other sound
        { second, KitFileWriter::md5Of (second), "snare0.wav" },      // by stored checksum
        { folder.getChildFile ("snare0.wav"), {}, "snare0.wav" },     // already in place
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.expected);
        const auto result = KitFileSampleCopier::copyIntoFolder (s.sample, folder, s.checksum);
        ASSERT_TRUE (result.succeeded);
        EXPECT_EQ (result.file, folder.getChildFile (s.expected));
        EXPECT_EQ (KitFileWriter::md5Of (result.file), KitFileWriter::md5Of (s.sample));
        // The checksum is returned even when none was passed in, and also when an existing file
        // was reused.
        EXPECT_EQ (result.checksum, KitFileWriter::md5Of (s.sample));
    }

    // Five successful calls leave two files, so three of them wrote nothing new.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2);
    EXPECT_EQ (KitFileSampleCopier::samplesFolderFor (temp["My Kit.pulsekit"]), temp["My Kit samples"]);

    EXPECT_FALSE (KitFileSampleCopier::copyIntoFolder (temp["none.wav"], folder, {}).succeeded);
    // A missing target folder is reported as a failure, so callers have to create it first.
    EXPECT_FALSE (KitFileSampleCopier::copyIntoFolder (first, temp["no folder"], {}).succeeded);
}
