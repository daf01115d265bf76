// Skins: the built-in themes, user skin files read from the skins folder, files that are not
// skins, knob images that try to leave the skin's folder, and who is told about a switch.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gui/kit/SkinManager.h"
#include "gui/kit/TLookAndFeel.h"
#include "core/Launcher.h"
#include "core/StateIds.h"
#include "support/ProcessorFixture.h"

namespace
{
// Counts skinChanged() calls so a test can check both that a switch was announced and how often.
// Tests keep it on the stack, while the manager lives in the fixture until TearDown, so each test
// has to remove it before returning.
struct CountingListener final : public SkinManager::Listener
{
    void skinChanged() override { ++calls; }
    int calls = 0;
};

// Encodes a picture of one flat colour as PNG in memory. Tests tell pictures apart by width, so
// the flat content is enough, and the bytes can be patched before they reach the disk.
juce::MemoryBlock pngBytes (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// The checksum PNG uses for its chunks, worked out bit by bit: start with all ones, feed in the
// low bit first, invert at the end. Needed because a test edits a PNG header and has to sign it
// again.
juce::uint32 crc32 (const juce::uint8* data, size_t size)
{
    juce::uint32 crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Two pictures of the same size whose pixels down the middle column agree.
bool looksAlike (const juce::Image& a, const juce::Image& b)
{
    // Sizes are compared first, so the loop below can use the same y for both pictures without
    // leaving either of them.
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        if (a.getPixelAt (a.getWidth() / 2, y) != b.getPixelAt (b.getWidth() / 2, y))
            return false;
    return true;
}

// The colour at a point of an icon state drawn on a transparent 24 × 24 picture.
juce::Colour iconPixel (const juce::Drawable& drawable, int x, int y)
{
    juce::Image image (juce::Image::ARGB, 24, 24, true);
    {
        // The Graphics object goes out of scope before the pixel is read, so all drawing has
        // reached the image by then.
        juce::Graphics g (image);
        drawable.draw (g, 1.0f);
    }
    return image.getPixelAt (x, y);
}

// Drawn colours go through premultiplied pixels: allow a step or two of rounding.
void expectNear (juce::Colour actual, juce::Colour expected)
{
    // Each channel is compared by itself, alpha included, and the whole drawn colour is printed on
    // failure. Colours read straight from a Skin are not drawn, so the tests compare those
    // exactly.
    EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), 2) << actual.toDisplayString (true);
    EXPECT_NEAR (actual.getRed(), expected.getRed(), 2) << actual.toDisplayString (true);
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 2) << actual.toDisplayString (true);
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 2) << actual.toDisplayString (true);
}

// Gives each test its own temporary folder, state tree and preference tree. The manager is not
// built in SetUp: a test can first write skin files or set the default skin, which matters because
// the start skin is chosen during construction.
class SkinManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Picks a name that does not exist yet, so leftovers of an earlier run are not mistaken
        // for skins. Skins is a sub-folder of root, which leaves room beside it for files that lie
        // outside the skins folder but still go away with root.
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("skins-test", "", false);
        skinsFolder = root.getChildFile ("Skins");
        ASSERT_TRUE (skinsFolder.createDirectory());
    }

    void TearDown() override
    {
        // The manager goes first, while its folder and both trees still exist; after that the
        // whole tree of files can be removed.
        manager.reset();
        root.deleteRecursively();
    }

    SkinManager& makeManager()
    {
        // A second call replaces the manager, so references from an earlier call, and to its
        // skins, are dead afterwards. The new one is fully constructed before the old one is
        // destroyed, and both work on the same appState.
        manager = std::make_unique<SkinManager> (appState, prefTree, skinsFolder);
        return *manager;
    }

    // Writes a skin file below the skins folder and returns it, creating sub-folders on the way,
    // so "Folder/Nested.pulseskin" works directly. An existing file is overwritten, which lets
    // loops reuse one name for many contents.
    juce::File writeSkin (const juce::String& relativePath, const juce::String& text)
    {
        auto file = skinsFolder.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        // EXPECT and not ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    // Reads the name from the state tree instead of asking the manager, so the tests check what
    // would be stored with the state. An unset property reads as an empty text.
    juce::String activeSkin() const { return appState.getProperty (StateIds::guiActiveSkin).toString(); }

    juce::File root, skinsFolder;
    juce::ValueTree appState { "AppState" };
    juce::ValueTree prefTree { "PrefTree" };
    std::unique_ptr<SkinManager> manager;
};

// Expected colours as plain ARGB numbers. The tables below fill it by position, so the order of
// the fields here and the order of the numbers there must change together.
struct SkinColours
{
    juce::uint32 extremeBackground, extremeText, mainBackground, altBackground, headerBackground, padsBackground,
                 tabBackground, barBackground, sectionBackground, lcdBackground, mainText, mainTextTrans, altText,
                 mainColor, padUsedColor, padEmptyColor, padActiveColor, dropAreaColor, muteColor, soloColor,
                 seMarkerColor, playHeadColor, alertColour;
};

// Compares every field of SkinColours exactly, alpha included. The name beside each pair is
// printed on a mismatch, so one run lists all wrong colours. A field added to SkinColours needs a
// line here too, or it goes unchecked.
void expectColours (const Skin& skin, const SkinColours& expected)
{
    const std::pair<const char*, std::pair<juce::Colour, juce::uint32>> fields[] = {
        { "extremeBackground", { skin.extremeBackground, expected.extremeBackground } },
        { "extremeText", { skin.extremeText, expected.extremeText } },
        { "mainBackground", { skin.mainBackground, expected.mainBackground } },
        { "altBackground", { skin.altBackground, expected.altBackground } },
        { "headerBackground", { skin.headerBackground, expected.headerBackground } },
        { "padsBackground", { skin.padsBackground, expected.padsBackground } },
        { "tabBackground", { skin.tabBackground, expected.tabBackground } },
        { "barBackground", { skin.barBackground, expected.barBackground } },
        { "sectionBackground", { skin.sectionBackground, expected.sectionBackground } },
        { "lcdBackground", { skin.lcdBackground, expected.lcdBackground } },
        { "mainText", { skin.mainText, expected.mainText } },
        { "mainTextTrans", { skin.mainTextTrans, expected.mainTextTrans } },
        { "altText", { skin.altText, expected.altText } },
        { "mainColor", { skin.mainColor, expected.mainColor } },
        { "padUsedColor", { skin.padUsedColor, expected.padUsedColor } },
        { "padEmptyColor", { skin.padEmptyColor, expected.padEmptyColor } },
        { "padActiveColor", { skin.padActiveColor, expected.padActiveColor } },
        { "dropAreaColor", { skin.dropAreaColor, expected.dropAreaColor } },
        { "muteColor", { skin.muteColor, expected.muteColor } },
        { "soloColor", { skin.soloColor, expected.soloColor } },
        { "seMarkerColor", { skin.seMarkerColor, expected.seMarkerColor } },
        { "playHeadColor", { skin.playHeadColor, expected.playHeadColor } },
        { "alertColour", { skin.alertColour, expected.alertColour } },
    };

    for (const auto& [name, values] : fields)
        EXPECT_EQ (values.first.getARGB(), values.second) << name;
}

// Some entries follow from others. The drop area is the main colour darkened by 0.4, each channel
// divided by 1.4 and cut to a whole number: 0x63 is 99, 99 / 1.4 gives 70, which is 0x46. The bar
// is the main background brightened by 0.15: 255 - (255 - 26) / 1.15 gives 55, which is 0x37.
const SkinColours darkColours { 0xff000000, 0xffffffff, 0xff1a1a1a, 0xff181818, 0xff262626, 0xff1a1a1a, 0xff262626,
                                0xff373737, 0xff5b5b5b, 0xff1a1a1a, 0xffe6e6e6, 0xcce6e6e6, 0xffa4a4a4, 0xff63aaf1,
                                0xff333333, 0xff1d1d1d, 0xff63aaf1, 0xff4679ac, 0xffd94444, 0xffffff64, 0xffff8c00,
                                0xffff8c00, 0xffc84d37 };
// Here the directions turn round: the drop area is the main colour brightened by 0.4, 255 - (255 -
// 14) / 1.4 = 82 = 0x52, and the bar is the main background darkened by 0.15, 230 / 1.15 = 200 =
// 0xc8. Changing a base colour therefore means working out its derived entries again.
const SkinColours lightColours { 0xffffffff, 0xff000000, 0xffe6e6e6, 0xffe7e7e7, 0xffc3c3c3, 0xffd8d8d8, 0xffd8d8d8,
                                 0xffc8c8c8, 0xffafafaf, 0xffe6e6e6, 0xff1a1a1a, 0xcc1a1a1a, 0xff5b5b5b, 0xff0e549a,
                                 0xffcccccc, 0xffe9e9e9, 0xff0e549a, 0xff5284b6, 0xffbb2626, 0xffe8b813, 0xffe17c00,
                                 0xffe17c00, 0xffdc3523 };
} // namespace

//==============================================================================
TEST_F (SkinManagerTest, BuiltInSkinsHaveTheThemeColoursAndAllIconSets)
{
    for (bool light : { false, true })
    {
        SCOPED_TRACE (light ? "Light" : "Dark");
        const Skin skin (light);
        EXPECT_EQ (skin.lightTheme, light);
        EXPECT_TRUE (skin.knobNeedle);
        EXPECT_TRUE (skin.knobArc);
        EXPECT_TRUE (skin.knobMainImage.isValid());
        EXPECT_TRUE (skin.knobGlobalVolImage.isValid());
        expectColours (skin, light ? lightColours : darkColours);

        // Icon sets are numbered from 1 up to and including numIconSets, so a loop from 0 would
        // ask for a set outside that range.
        for (int kind = 1; kind <= Skin::numIconSets; ++kind)
        {
            const auto& set = skin.getIconSet (kind);
            for (const auto* state : { set.normal.get(), set.over.get(), set.down.get(), set.disabled.get(), set.normalOn.get() })
                EXPECT_NE (state, nullptr) << "icon set " << kind;
        }
    }
}

// With no DefaultSkin in the preference tree the manager picks Dark, and it writes that name into
// the state during construction, before any call to setSkin.
TEST_F (SkinManagerTest, FirstStartAppliesTheDarkSkin)
{
    auto& skins = makeManager();
    EXPECT_FALSE (skins.getCurrentSkin().lightTheme);
    EXPECT_EQ (activeSkin(), "Dark");
    EXPECT_TRUE (skinsFolder.isDirectory());
}

// The preference is set before each manager is built, since construction is when it is read. The
// state tree still holds the name the previous case left there: "Deleted.pulseskin" follows
// "Mine.pulseskin" and must end at "Dark", so the old active name does not decide.
TEST_F (SkinManagerTest, DefaultSkinPreferenceChoosesTheStartSkin)
{
    // Light theme with its own main colour: the flag and the colour together show that the file
    // was read, as neither built-in skin has 0xff102030.
    writeSkin ("Mine.pulseskin", R"(<RimbaltoSkin lightTheme="1" mainColor="#102030"/>)");

    struct Case { const char* defaultSkin; bool light; const char* active; juce::uint32 mainColor; };
    for (auto c : { Case { "Light", true, "Light", 0xff0e549a },
                    Case { "Dark", false, "Dark", 0xff63aaf1 },
                    Case { "Mine.pulseskin", true, "Mine.pulseskin", 0xff102030 },
                    Case { "Deleted.pulseskin", false, "Dark", 0xff63aaf1 },
                    Case { "Nonsense", false, "Dark", 0xff63aaf1 } })
    {
        SCOPED_TRACE (c.defaultSkin);
        prefTree.setProperty (StateIds::DefaultSkin, c.defaultSkin, nullptr);
        auto& skins = makeManager();
        EXPECT_EQ (skins.getCurrentSkin().lightTheme, c.light);
        EXPECT_EQ (activeSkin(), c.active);
        EXPECT_EQ (skins.getCurrentSkin().mainColor.getARGB(), c.mainColor);
    }
}

TEST_F (SkinManagerTest, LightThemeFlagAloneGivesTheLightBuiltInSkin)
{
    auto& skins = makeManager();
    const auto file = writeSkin ("OnlyLight.pulseskin", R"(<RimbaltoSkin lightTheme="1"/>)");

    ASSERT_TRUE (skins.loadSkinFile (file));
    const Skin light (true);
    expectColours (skins.getCurrentSkin(), lightColours);
    EXPECT_TRUE (looksAlike (skins.getCurrentSkin().knobMainImage, light.knobMainImage));
    // The counterpart of the line above: it proves that the two themes' knobs differ in the middle
    // column, without which looksAlike would pass for either of them.
    EXPECT_FALSE (looksAlike (skins.getCurrentSkin().knobMainImage, Skin (false).knobMainImage));
}

TEST_F (SkinManagerTest, UserSkinColoursAndDerivedColoursFollowTheFile)
{
    auto& skins = makeManager();
    // One file covers several rules: an XML declaration is accepted, colours work with and without
    // "#", both "0" and "false" switch a flag off, and a mainColor on a child element must not
    // override the one on the root.
    writeSkin ("Grey.pulseskin", R"(<?xml version="1.0" encoding="UTF-8"?>
<RimbaltoSkin mainBackground="#202020" mainColor="336699" muteColor="80FF0000" soloColor="abc"
              knobNeedle="0" knobArc="false"><Ignored mainColor="#ffffff"/></RimbaltoSkin>)");

    skins.setSkin ("Grey.pulseskin");

    const auto& skin = skins.getCurrentSkin();
    EXPECT_EQ (activeSkin(), "Grey.pulseskin");
    EXPECT_FALSE (skin.lightTheme);
    EXPECT_FALSE (skin.knobNeedle);
    EXPECT_FALSE (skin.knobArc);
    EXPECT_EQ (skin.mainBackground.getARGB(), 0xff202020u);
    EXPECT_EQ (skin.altBackground.getARGB(), 0xff1e1e1eu);
    // Derived from the file's main background, not from the theme's: 0x20 is 32, and 255 - (255 -
    // 32) / 1.06 gives 44, so the tab becomes 0xff2c2c2c. With 0.15 the bar becomes 0xff3d3d3d.
    EXPECT_EQ (skin.tabBackground, juce::Colour (0xff202020).brighter (0.06f));
    EXPECT_EQ (skin.barBackground, juce::Colour (0xff202020).brighter (0.15f));
    EXPECT_EQ (skin.mainColor.getARGB(), 0xff336699u);
    EXPECT_EQ (skin.padActiveColor.getARGB(), 0xff336699u);
    // 0x336699 divided by 1.4 per channel: 51, 102 and 153 become 36, 72 and 109, so 0xff24486d.
    // The pad's active colour takes the main colour unchanged.
    EXPECT_EQ (skin.dropAreaColor, juce::Colour (0xff336699).darker (0.4f));
    EXPECT_EQ (skin.muteColor.getARGB(), 0xffff0000u);    // the file's alpha is ignored
    EXPECT_EQ (skin.soloColor.getARGB(), 0xffffff64u);    // too short: the base colour
    EXPECT_EQ (skin.mainText.getARGB(), 0xffe6e6e6u);     // fixed by the theme

    // The icons keep the base theme's colours: mute accent and the idle text colour.
    const auto& mute = skin.getIconSet (1);
    // The file sets the mute colour to pure red, yet the icon still shows 0xffd94444, the dark
    // theme's mute colour. The idle icon shows that theme's translucent text colour, which is why
    // these two need the rounding allowance.
    expectNear (iconPixel (*mute.over, 5, 12), juce::Colour (0xffd94444));
    expectNear (iconPixel (*mute.normal, 5, 12), juce::Colour (0xcce6e6e6));
}

// The last six characters behind "ff", read as JUCE reads a colour text (characters that are no
// hexadecimal digit skipped, the last eight digits counting), always opaque; fewer than six
// characters give the fallback.
TEST_F (SkinManagerTest, ColourTextsReadAsOpaqueRrggbbOrFallBack)
{
    struct Case { const char* text; juce::uint32 expected; };
    // Worked through: "#12345" has six characters, so "ff#12345" gives the digits ff12345, that is
    // 0x0ff12345, and forcing it opaque makes 0xfff12345. "#63 AA F1" is cut to " AA F1", leaving
    // ffaaf1 and so 0xffffaaf1. " 0x00ff00 " only gives 0xff00ff00 if the outer spaces are removed
    // before the last six characters are taken.
    for (auto c : { Case { "#63AAF1", 0xff63aaf1 }, Case { "63aaf1", 0xff63aaf1 }, Case { "8063aaf1", 0xff63aaf1 },
                    Case { "80FF0000", 0xffff0000 }, Case { " 0x00ff00 ", 0xff00ff00 }, Case { "abc", 0xff123456 },
                    Case { "", 0xff123456 }, Case { "#12345", 0xfff12345 }, Case { "zz12zz", 0xff00ff12 },
                    Case { "red", 0xff123456 }, Case { "ff-12345", 0xfff12345 }, Case { "#63 AA F1", 0xffffaaf1 } })
    {
        SCOPED_TRACE (c.text);
        juce::ValueTree tree ("RimbaltoSkin");
        tree.setProperty (StateIds::mainColor, c.text, nullptr);
        EXPECT_EQ (SkinManager::readSkinColour (tree, StateIds::mainColor, "123456").getARGB(), c.expected);
    }

    // A property that is missing altogether gives the fallback too, just like a text that is too
    // short.
    EXPECT_EQ (SkinManager::readSkinColour (juce::ValueTree ("RimbaltoSkin"), StateIds::mainColor, "123456").getARGB(),
               0xff123456u);
}

TEST_F (SkinManagerTest, FilesThatAreNotSkinsLeaveTheCurrentSkinUnchanged)
{
    auto& skins = makeManager();
    // A light skin with a main colour of its own, so falling back to either built-in skin would be
    // noticed as surely as loading one of the bad files.
    writeSkin ("Good.pulseskin", R"(<RimbaltoSkin lightTheme="1" mainColor="#0a0b0c"/>)");
    skins.setSkin ("Good.pulseskin");
    ASSERT_EQ (skins.getCurrentSkin().mainColor.getARGB(), 0xff0a0b0cu);

    CountingListener listener;
    skins.addListener (&listener);

    juce::String oversize ("<RimbaltoSkin mainColor=\"#ffffff\">");
    // Each "<a/>" is four bytes, and maxSkinFileBytes / 4 + 1 of them come to more than the limit
    // even when the division rounds down. The text is otherwise well-formed with the right root,
    // so its size is the only reason to refuse it.
    oversize << juce::String::repeatedString ("<a/>", (int) (SkinManager::maxSkinFileBytes / 4) + 1) << "</RimbaltoSkin>";

    struct Case { const char* name; juce::String text; };
    // Most of these carry a readable mainColor of #ffffff. A reader that settled for the part it
    // could parse would turn the main colour white, which the checks in the loop would catch.
    const Case cases[] = {
        { "not XML", "this is not a skin" },
        { "empty", "" },
        { "truncated", R"(<RimbaltoSkin mainColor="#ffffff" lightTheme="0")" },
        { "truncated after an attribute", "<RimbaltoSkin mainColor=\"#ffffff\" \n" },
        { "truncated after the start tag", R"(<RimbaltoSkin mainColor="#ffffff"><Child/>)" },
        { "truncated in a value", R"(<RimbaltoSkin mainColor="#fff)" },
        { "wrong root", R"(<PulsePadSkin mainColor="#ffffff"/>)" },
        { "skin nested in another root", R"(<Kit><RimbaltoSkin mainColor="#ffffff"/></Kit>)" },
        { "entity declaration", R"(<!DOCTYPE r [<!ENTITY e "x">]><RimbaltoSkin mainColor="&e;"/>)" },
        { "unclosed processing instruction", R"(<?xml version="1.0"<RimbaltoSkin/>)" },
        { "oversize", oversize },
    };

    // The address is compared as well as the colour: a refused file must not replace the Skin
    // object, not even with an equal one, since widgets may hold a reference to it.
    const auto* before = &skins.getCurrentSkin();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeSkin ("Bad.pulseskin", c.text);
        EXPECT_FALSE (skins.loadSkinFile (file));
        EXPECT_EQ (&skins.getCurrentSkin(), before);
        EXPECT_EQ (skins.getCurrentSkin().mainColor.getARGB(), 0xff0a0b0cu);
        EXPECT_EQ (activeSkin(), "Good.pulseskin");
    }

    // Bytes that are not UTF-8 at all.
    const auto binary = skinsFolder.getChildFile ("Binary.pulseskin");
    // Written as raw data with its full size of 11 bytes, because the zero byte in the middle
    // would end it early if it were handled as a C string.
    const char garbage[] = { '<', 'R', 'i', 'm', (char) 0xff, (char) 0xfe, (char) 0xc3, '>', 0, 1, 2 };
    ASSERT_TRUE (binary.replaceWithData (garbage, sizeof (garbage)));
    EXPECT_FALSE (skins.loadSkinFile (binary));

    // A folder named like a skin, and a pipe (reading it would never end).
    EXPECT_TRUE (skinsFolder.getChildFile ("Folder.pulseskin").createDirectory());
    EXPECT_FALSE (skins.loadSkinFile (skinsFolder.getChildFile ("Folder.pulseskin")));
    const auto pipe = skinsFolder.getChildFile ("Pipe.pulseskin");
    // Mode 0600 lets the owner read the pipe, so it is refused for being a pipe and not for lack
    // of permission. Opening it for reading would wait for a writer, so a missing check shows up
    // as a test that hangs.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (skins.loadSkinFile (pipe));

    EXPECT_EQ (&skins.getCurrentSkin(), before);
    // loadSkinFile does not call listeners, and this confirms that the refused loads did not cause
    // a switch some other way.
    EXPECT_EQ (listener.calls, 0);
    skins.removeListener (&listener);
}

TEST_F (SkinManagerTest, ChoosingAnUnusableSkinFallsBackToTheDefault)
{
    // Light is chosen as the default so that the fallback differs from Dark, the choice when no
    // preference is set. This shows that setSkin falls back to the preference and not to a fixed
    // skin.
    prefTree.setProperty (StateIds::DefaultSkin, "Light", nullptr);
    auto& skins = makeManager();
    writeSkin ("Broken.pulseskin", "<RimbaltoSkin");
    writeSkin ("Good.pulseskin", R"(<RimbaltoSkin mainColor="#0a0b0c"/>)");
    // A valid skin beside the skins folder, so only its place can be the reason to refuse it. It
    // has the dark theme and a colour of its own, so loading it would fail the checks on the name,
    // the theme and the colour.
    root.getChildFile ("Outside.pulseskin").replaceWithText (R"(<RimbaltoSkin mainColor="#badbad"/>)");

    // The names cover a broken file, a missing one, two paths that climb out, an empty name and a
    // word that is neither a built-in skin nor a file. "sub/../../Outside.pulseskin" starts inside
    // the folder, but its second ".." leaves it.
    for (auto name : { "Broken.pulseskin", "Deleted.pulseskin", "../Outside.pulseskin", "sub/../../Outside.pulseskin",
                       "", "Something" })
    {
        SCOPED_TRACE (name);
        // Each round starts from a usable skin, so ending at Light is a real change and not the
        // result left by the round before.
        skins.setSkin ("Good.pulseskin");
        ASSERT_EQ (activeSkin(), "Good.pulseskin");
        skins.setSkin (name);
        EXPECT_EQ (activeSkin(), "Light");
        EXPECT_TRUE (skins.getCurrentSkin().lightTheme);
        EXPECT_EQ (skins.getCurrentSkin().mainColor.getARGB(), 0xff0e549au);
    }

    // File::getChildFile returns an absolute path as it is instead of placing it under the folder,
    // so this form needs refusing as much as the ones with "..".
    skins.setSkin (root.getChildFile ("Outside.pulseskin").getFullPathName());
    EXPECT_EQ (activeSkin(), "Light");
}

TEST_F (SkinManagerTest, KnobImagesComeOnlyFromRegularFilesInsideTheSkinFolder)
{
    auto& skins = makeManager();
    // The Image copy shares ownership of the pixels, so it stays valid after the temporary Skin is
    // gone.
    const auto base = Skin (false).knobMainImage;

    auto writeBytes = [] (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    };

    // All pictures have different widths, so the width alone tells which one was loaded. The blue
    // one, 50 wide, lies outside the folder and must not turn up in any case.
    writeBytes (skinsFolder.getChildFile ("knob.png"), pngBytes (40, 30, juce::Colours::red));
    writeBytes (skinsFolder.getChildFile ("sub/deep.png"), pngBytes (20, 10, juce::Colours::green));
    writeBytes (root.getChildFile ("outside.png"), pngBytes (50, 50, juce::Colours::blue));
    // By its path the link lies inside the skins folder, but its target does not. Checking the
    // name alone would let it through.
    ASSERT_EQ (::symlink (root.getChildFile ("outside.png").getFullPathName().toRawUTF8(),
                          skinsFolder.getChildFile ("link.png").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::mkfifo (skinsFolder.getChildFile ("pipe.png").getFullPathName().toRawUTF8(), 0600), 0);
    skinsFolder.getChildFile ("folder.png").createDirectory();
    skinsFolder.getChildFile ("text.png").replaceWithText ("not a picture");

    // GIF pictures: the smallest (one transparent pixel) and four by two in four colours.
    const unsigned char colourGif[] = { 0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x04, 0x00, 0x02, 0x00, 0x81, 0x00, 0x00, 0xff,
                                        0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x2c, 0x00, 0x00,
                                        0x00, 0x00, 0x04, 0x00, 0x02, 0x00, 0x00, 0x02, 0x05, 0x44, 0xa8, 0x71, 0x62, 0x50,
                                        0x00, 0x3b };
    writeBytes (skinsFolder.getChildFile ("colours.gif"), juce::MemoryBlock (colourGif, sizeof (colourGif)));
    // The first 30 of the 44 bytes, so the file breaks off before its end.
    writeBytes (skinsFolder.getChildFile ("cut.gif"), juce::MemoryBlock (colourGif, 30));
    const unsigned char gif[] = { 0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xff,
                                  0xff, 0xff, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c,
                                  0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00,
                                  0x3b };
    writeBytes (skinsFolder.getChildFile ("tiny.gif"), juce::MemoryBlock (gif, sizeof (gif)));

    // A well-formed PNG header (checksum included) claiming a picture 100000 pixels wide.
    auto huge = pngBytes (4, 4, juce::Colours::white);
    auto* header = static_cast<juce::uint8*> (huge.getData());
    // The width is stored in bytes 16 to 19, highest byte first. Byte 16 is already 0 for a small
    // picture, so these three make 0x000186a0, which is 100000.
    header[17] = 0x01;
    header[18] = 0x86;
    header[19] = 0xa0;
    // The checksum covers the chunk's four type letters and its 13 data bytes, 17 in all from
    // offset 12, and is stored right behind them at 29, highest byte first. Left as it was, the
    // header would be refused for a bad checksum and the claimed width would not be tested.
    const auto crc = crc32 (header + 12, 17);
    for (int i = 0; i < 4; ++i)
        header[29 + i] = (juce::uint8) (crc >> (24 - 8 * i));
    writeBytes (skinsFolder.getChildFile ("huge.png"), huge);

    // JPEG pictures, whole, cut short and with their data scrambled.
    juce::MemoryOutputStream jpeg;
    {
        juce::Image picture (juce::Image::RGB, 48, 32, true);
        picture.clear (picture.getBounds(), juce::Colours::yellow);
        juce::JPEGImageFormat().writeImageToStream (picture, jpeg);
    }
    writeBytes (skinsFolder.getChildFile ("knob.jpg"), jpeg.getMemoryBlock());
    writeBytes (skinsFolder.getChildFile ("cut.jpg"), juce::MemoryBlock (jpeg.getData(), jpeg.getDataSize() / 2));
    auto scrambled = jpeg.getMemoryBlock();
    // The first third stays intact, so the file still starts like a JPEG and the damage is met
    // while decoding. XOR with a value other than zero changes every byte it touches.
    for (size_t i = scrambled.getSize() / 3; i < scrambled.getSize(); i += 7)
        scrambled[i] = (char) (scrambled[i] ^ 0x5a);
    writeBytes (skinsFolder.getChildFile ("scrambled.jpg"), scrambled);

    // A PNG whose critical chunk after "sBIT" has a broken checksum: the PNG library's error.
    const unsigned char warningPng[] = { 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                                      0x44, 0x52, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x08, 0x08, 0x06, 0x00, 0x00,
                                      0x00, 0xf0, 0x76, 0x7f, 0x97, 0x00, 0x00, 0x00, 0x04, 0x73, 0x42, 0x49, 0x54, 0x08,
                                      0x08, 0x08, 0x08, 0x7c, 0x08, 0x64, 0x88, 0x00, 0x00, 0x00, 0x20, 0x49, 0x44, 0x6a,
                                      0x54, 0x28, 0x91, 0x63, 0xfc, 0xbf, 0x94, 0xe1, 0x3f, 0x03, 0x1e, 0xc0, 0x18, 0xcd,
                                      0xc0, 0x88, 0x4f, 0x9e, 0x09, 0x9f, 0x24, 0x31, 0x60, 0xd4, 0x80, 0xc1, 0x60, 0x00,
                                      0x00, 0x18, 0x02, 0x03, 0x10, 0xae, 0xb5, 0x77, 0x16, 0x00, 0x00, 0x00, 0x00, 0x49,
                                      0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82 };
    writeBytes (skinsFolder.getChildFile ("warning.png"), juce::MemoryBlock (warningPng, sizeof (warningPng)));

    struct Case { juce::String imageName; int width; };   // width 0: the base image stays; -1: either
    const Case cases[] = {
        { "knob.png", 40 },
        { "sub/deep.png", 20 },
        { "./knob.png", 40 },
        { "../outside.png", 0 },
        { "sub/../../outside.png", 0 },
        { root.getChildFile ("outside.png").getFullPathName(), 0 },
        { "link.png", 0 },
        { "pipe.png", 0 },
        { "folder.png", 0 },
        { "text.png", 0 },
        { "huge.png", 0 },
        { "tiny.gif", 1 },
        { "colours.gif", 4 },
        { "cut.gif", -1 },
        { "warning.png", 0 },
        { "knob.jpg", 48 },
        { "cut.jpg", -1 },
        { "scrambled.jpg", -1 },
        { "missing.png", 0 },
        { "", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.imageName);
        const auto file = writeSkin ("Knobs.pulseskin", "<RimbaltoSkin knobMainImage=\"" + c.imageName + "\"/>");
        // The load must succeed in every case: a picture that cannot be used costs the skin only
        // that picture, not the rest of its settings.
        ASSERT_TRUE (skins.loadSkinFile (file));
        const auto& image = skins.getCurrentSkin().knobMainImage;

        // Cases with and without a usable picture alternate, so a width of 0 also checks that each
        // load starts from the base image and does not keep the one before: "../outside.png" comes
        // right after a 40 pixel knob. With -1 the decoder may deliver a partial picture or none,
        // but the skin must still end up with a valid image.
        if (c.width > 0)
            EXPECT_EQ (image.getWidth(), c.width);
        else if (c.width == 0)
            EXPECT_TRUE (looksAlike (image, base));
        else
            EXPECT_TRUE (image.isValid());
    }

    // The GIF's pixels as drawn: red, green, blue, white, then the other way round.
    ASSERT_TRUE (skins.loadSkinFile (writeSkin ("Gif.pulseskin", "<RimbaltoSkin knobMainImage=\"colours.gif\"/>")));
    const auto& gifKnob = skins.getCurrentSkin().knobMainImage;
    ASSERT_EQ (gifKnob.getHeight(), 2);
    const juce::uint32 expected[] = { 0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff };
    for (int x = 0; x < 4; ++x)
    {
        EXPECT_EQ (gifKnob.getPixelAt (x, 0).getARGB(), expected[x]) << x;
        // The second row is the first one mirrored: x = 0 expects expected[3], white, and x = 3
        // expects red. Mixed up rows, columns or palette entries would therefore show.
        EXPECT_EQ (gifKnob.getPixelAt (x, 1).getARGB(), expected[3 - x]) << x;
    }

    // The limit is the folder passed in, not the skins folder: knob.png exists and lies within the
    // skins folder, yet it is outside "sub".
    EXPECT_FALSE (SkinManager::loadSkinImage (skinsFolder.getChildFile ("sub"), "../knob.png").isValid());
    EXPECT_TRUE (SkinManager::loadSkinImage (skinsFolder, "sub/deep.png").isValid());
}

// The count is checked after each step, not only at the end, so a missing call cannot be hidden by
// a doubled one elsewhere.
TEST_F (SkinManagerTest, ListenersAreToldAfterEverySwitchButNotAtConstruction)
{
    CountingListener early;
    auto& skins = makeManager();
    skins.addListener (&early);
    EXPECT_EQ (early.calls, 0);

    writeSkin ("Mine.pulseskin", R"(<RimbaltoSkin/>)");
    skins.setSkin ("Light");
    EXPECT_EQ (early.calls, 1);
    skins.setSkin ("Mine.pulseskin");
    EXPECT_EQ (early.calls, 2);
    skins.setBuiltInSkin (false);
    EXPECT_EQ (early.calls, 3);
    skins.setSkin ("Missing.pulseskin");   // falls back to the default: still a switch
    EXPECT_EQ (early.calls, 4);

    // Loading a file alone tells nobody.
    skins.loadSkinFile (skinsFolder.getChildFile ("Mine.pulseskin"));
    EXPECT_EQ (early.calls, 4);

    skins.removeListener (&early);
    // This is a real switch, so the unchanged count shows that removing the listener worked.
    skins.setSkin ("Light");
    EXPECT_EQ (early.calls, 4);
}

// setActiveSkinAsDefault writes the name into the preference tree, the same property a new manager
// reads to choose its start skin. What it stores must therefore be a name that can be found again,
// sub-folder included.
TEST_F (SkinManagerTest, SetAsDefaultStoresTheActiveSkin)
{
    auto& skins = makeManager();
    writeSkin ("Folder/Nested.pulseskin", R"(<RimbaltoSkin lightTheme="true"/>)");

    skins.setSkin ("Folder/Nested.pulseskin");
    EXPECT_EQ (activeSkin(), "Folder/Nested.pulseskin");
    skins.setActiveSkinAsDefault();
    EXPECT_EQ (prefTree.getProperty (StateIds::DefaultSkin).toString(), "Folder/Nested.pulseskin");

    skins.setSkin ("Light");
    skins.setActiveSkinAsDefault();
    EXPECT_EQ (prefTree.getProperty (StateIds::DefaultSkin).toString(), "Light");

    // The active skin's file deleted meanwhile: the theme of the skin in use.
    skins.setSkin ("Folder/Nested.pulseskin");
    // Only the file goes; the skin already loaded from it stays in use, and its light theme is
    // what the expected name comes from.
    skinsFolder.getChildFile ("Folder/Nested.pulseskin").deleteFile();
    skins.setActiveSkinAsDefault();
    EXPECT_EQ (prefTree.getProperty (StateIds::DefaultSkin).toString(), "Light");
}

TEST_F (SkinManagerTest, UserSkinsAreListedFromTheFolderAndItsSubFolders)
{
    auto& skins = makeManager();
    // Written in the opposite order to the expected list, so the sorted result does not come from
    // the order of creation. The text file and the folder with the skin extension must both be
    // left out.
    writeSkin ("B.pulseskin", "<RimbaltoSkin/>");
    writeSkin ("A/C.pulseskin", "<RimbaltoSkin/>");
    writeSkin ("notes.txt", "not a skin");
    skinsFolder.getChildFile ("Dir.pulseskin").createDirectory();

    juce::StringArray names;
    for (const auto& file : skins.findUserSkinFiles())
        names.add (skins.getSkinNameFor (file));

    // The comparison depends on the order. The names are paths relative to the skins folder,
    // extension included, which is the form setSkin takes.
    EXPECT_EQ (names, juce::StringArray ({ "A/C.pulseskin", "B.pulseskin" }));
}

// "\" is a file-name character here: a skin whose folder and name hold one is named, chosen and
// stored as the default by its name as it is.
TEST_F (SkinManagerTest, ASkinNamedWithABackslashKeepsItsName)
{
    auto& skins = makeManager();
    writeSkin ("My\\Skins/Back\\Slash.pulseskin", R"(<RimbaltoSkin lightTheme="true"/>)");
    const auto files = skins.findUserSkinFiles();
    // ASSERT, because files[0] below needs an entry to exist.
    ASSERT_EQ (files.size(), 1);
    const auto name = skins.getSkinNameFor (files[0]);
    EXPECT_EQ (name, "My\\Skins/Back\\Slash.pulseskin");

    skins.setSkin (name);
    EXPECT_EQ (activeSkin(), "My\\Skins/Back\\Slash.pulseskin");
    skins.setActiveSkinAsDefault();
    EXPECT_EQ (prefTree.getProperty (StateIds::DefaultSkin).toString(), "My\\Skins/Back\\Slash.pulseskin");
}

// Skins are handed out by reference and widgets may still be reading the old one while a new one
// takes over, so the manager has to keep the replaced skin for one more load.
TEST_F (SkinManagerTest, TwoFileLoadsKeepThePreviousSkinAliveUntilTheNextLoad)
{
    auto& skins = makeManager();
    const auto first = writeSkin ("One.pulseskin", R"(<RimbaltoSkin mainColor="#010101"/>)");
    const auto second = writeSkin ("Two.pulseskin", R"(<RimbaltoSkin mainColor="#020202"/>)");

    ASSERT_TRUE (skins.loadSkinFile (first));
    // Holds the object itself and not a copy, so the read after the second load really goes to the
    // first skin. A third load inserted before that read would end the time for which the
    // reference may be used.
    const auto& firstSkin = skins.getCurrentSkin();
    ASSERT_TRUE (skins.loadSkinFile (second));
    // A widget that still holds the first skin may read it until the next switch.
    EXPECT_EQ (firstSkin.mainColor.getARGB(), 0xff010101u);
    EXPECT_EQ (skins.getCurrentSkin().mainColor.getARGB(), 0xff020202u);
}

//==============================================================================
TEST_F (SkinManagerTest, LookAndFeelTakesTheSkinColoursAndTellsListenersOnce)
{
    auto& skins = makeManager();
    // Takes its colours during construction, as the first checks show: they pass before any switch
    // has happened. It is a local object, so it is gone before TearDown destroys the manager it
    // was given.
    TLookAndFeel lookAndFeel (appState, skins);
    CountingListener listener;
    skins.addListener (&listener);

    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::headerTextColourId), juce::Colours::white);
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::backgroundColourId), juce::Colours::black.withAlpha (0.4f));
    EXPECT_EQ (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId).getARGB(), 0xff1a1a1au);

    // The colours are read straight after setSkin returns, with no message loop in between, so the
    // look-and-feel has to be up to date by then. Having it around must not lead to a second call
    // to the listeners either.
    skins.setSkin ("Light");
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::headerTextColourId), juce::Colours::black);
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::backgroundColourId), juce::Colours::white.withAlpha (0.4f));
    EXPECT_EQ (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId).getARGB(), 0xffe6e6e6u);
    EXPECT_EQ (lookAndFeel.findColour (juce::DrawableButton::backgroundColourId).getARGB(), 0u);

    // In both built-in themes the main and the LCD background have the same value, so only a skin
    // that sets them apart can show which of the two the list box uses.
    writeSkin ("Blue.pulseskin", R"(<RimbaltoSkin mainColor="#0000ff" lcdBackground="#111111"/>)");
    skins.setSkin ("Blue.pulseskin");
    EXPECT_EQ (listener.calls, 2);
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::rotarySliderFillColourId).getARGB(), 0xff0000ffu);
    EXPECT_EQ (lookAndFeel.findColour (juce::ListBox::backgroundColourId).getARGB(), 0xff111111u);

    skins.removeListener (&listener);
}

TEST_F (SkinManagerTest, FontFollowsTheEditorHeight)
{
    auto& skins = makeManager();
    TLookAndFeel lookAndFeel (appState, skins);
    // Asking for a font before the editor has stored a height must still work; the result is
    // merely tiny.
    EXPECT_LT (lookAndFeel.getCustomFont (1.0f).getHeight(), 1.0f);   // nothing set yet
    appState.setProperty (StateIds::guiFontHight, 14.25, nullptr);
    // The look-and-feel was built before the property was set, so the height is looked up when the
    // font is asked for. The argument scales it: 14.25 * 1.5 = 21.375.
    EXPECT_FLOAT_EQ (lookAndFeel.getCustomFont (1.0f).getHeight(), 14.25f);
    EXPECT_FLOAT_EQ (lookAndFeel.getCustomFont (1.5f).getHeight(), 21.375f);
}

//==============================================================================
class SkinProcessorTest : public ProcessorFixture {};

// Runs against the manager and the look-and-feel the processor owns, to check that they are
// connected to each other and to the right folder, which the tests with a hand-made manager cannot
// show.
TEST_F (SkinProcessorTest, ProcessorStartsDarkAndRestoredSkinsStayInsideTheSkinsFolder)
{
    auto& skins = processor->skinManager;
    EXPECT_EQ (skins.getSkinsFolder(), getMakerDataFolder().getChildFile ("Skins"));
    EXPECT_TRUE (skins.getSkinsFolder().isDirectory());
    EXPECT_EQ (skins.getActiveSkinName(), "Dark");

    skins.setSkin ("Light");
    EXPECT_EQ (processor->lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId).getARGB(), 0xffe6e6e6u);

    // A project naming a file outside the skins folder gets the default skin instead.
    const auto outside = getMakerDataFolder().getChildFile ("Evil.pulseskin");
    ASSERT_TRUE (outside.replaceWithText (R"(<RimbaltoSkin mainColor="#badbad"/>)"));
    skins.setSkin ("../Evil.pulseskin");
    // Light was active before, so ending at Dark shows that the default is applied and the
    // previous skin is not simply kept.
    EXPECT_EQ (skins.getActiveSkinName(), "Dark");
    EXPECT_EQ (skins.getCurrentSkin().mainColor.getARGB(), 0xff63aaf1u);
    outside.deleteFile();
}

TEST_F (SkinManagerTest, ShowSkinsFolderOpensItThroughTheLauncher)
{
    std::vector<juce::StringArray> runs;
    // The recorder notes the command line and reports success, so the test can look at the command
    // afterwards.
    Launcher::setRecorderForTesting ([&runs] (const juce::StringArray& arguments) { runs.push_back (arguments); return true; });
    // With the folder removed beforehand, the check below shows that it is created again by the
    // time the command has been issued, so the file manager has something to open.
    skinsFolder.deleteRecursively();
    makeManager().showSkinsFolder();
    // The recorder refers to the local vector, so it is taken out before the function can end.
    // That happens ahead of the checks because a failing ASSERT returns at once.
    Launcher::setRecorderForTesting (nullptr);

    EXPECT_TRUE (skinsFolder.isDirectory());
    ASSERT_EQ (runs.size(), 1u);
    EXPECT_EQ (runs[0], (juce::StringArray { juce::String ("xdg-open"), skinsFolder.getFullPathName() }));
}
