// The look-and-feel's fonts and sizes follow the editor height, every text is RoboTavi, and a
// skin switch recolours the colour ids.
#include <gtest/gtest.h>

#include "gui/kit/TLookAndFeel.h"
#include "core/StateIds.h"
#include "support/ProcessorFixture.h"

// Reads fonts, sizes and colours from the look-and-feel after changing what they derive from. The
// size tests write the height properties straight into the app state and resize no editor, so a
// changed answer shows that the state is read again on each call. The colour test switches skins
// through the skin manager and asks the same look-and-feel for the same ids each time. Only the
// typeface test makes an editor, to see what that does to JUCE's global default.
class TLookAndFeelTest : public ProcessorFixture
{
protected:
    TLookAndFeel& lnf() { return processor->lookAndFeel; }
    void setEditorHeight (int height)
    {
        processor->getAppState().setProperty (StateIds::guiSizeHeight, height, nullptr);
        // The font height is stored as a property of its own and must be set along with the
        // height: 0.019 * 750 = 14.25.
        processor->getAppState().setProperty (StateIds::guiFontHight, 0.019 * height, nullptr);
    }
};

TEST_F (TLookAndFeelTest, EveryFontIsTheEmbeddedTypeface)
{
    setEditorHeight (750);
    auto typeface = TLookAndFeel::getEmbeddedTypeface();
    // Stops here on null, since the next line dereferences the typeface.
    ASSERT_NE (typeface, nullptr);
    EXPECT_TRUE (typeface->getName().startsWith ("Roboto")) << typeface->getName();

    juce::Label label;
    juce::ComboBox box;
    // The loop compares typeface pointers, so each font must use the very same typeface object and
    // not just one of the same name.
    for (const auto& font : { lnf().getCustomFont (1.0f), lnf().getLabelFont (label), lnf().getComboBoxFont (box),
                              lnf().getPopupMenuFont(), lnf().getAlertWindowMessageFont() })
        EXPECT_EQ (font.getTypefacePtr(), typeface);

    // Asked by name, any font resolves to it too: text no component chose a font for.
    EXPECT_EQ (lnf().getTypefaceForFont (juce::Font ("DejaVu Serif", 12.0f, juce::Font::bold)), typeface);
    // Text no component chose a font for resolves to it once an editor is made (an instance
    // that is never shown leaves JUCE's desktop alone).
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    // The question goes to JUCE's default look-and-feel instead of lnf(), so it passes only if
    // making the editor reached that default.
    EXPECT_EQ (juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont (juce::Font (12.0f)), typeface);
}

TEST_F (TLookAndFeelTest, SizesFollowTheEditorHeightOnEveryCall)
{
    juce::Label plain, large;
    // The property is a factor on the label font: at height 750 it gives 1.5 * 14.25 = 21.375.
    large.getProperties().set (StateIds::fontSizeMod, 1.5);
    juce::TreeView tree;

    struct Case { int editorHeight; float font; int scrollbar; int indent; };
    // The expected widths match half the font height, rounded: 7.125 / 2 = 3.56 gives 4, and 14.25
    // / 2 gives 7. The indents match 2 % of the editor height: 7.5 gives 8, then 15 and 30.
    for (auto c : { Case { 375, 7.125f, 4, 8 }, Case { 750, 14.25f, 7, 15 }, Case { 1500, 28.5f, 14, 30 } })
    {
        SCOPED_TRACE (c.editorHeight);
        setEditorHeight (c.editorHeight);
        EXPECT_NEAR (lnf().getCustomFont (1.0f).getHeight(), c.font, 1.0e-3f);
        EXPECT_NEAR (lnf().getLabelFont (plain).getHeight(), c.font, 1.0e-3f);
        EXPECT_NEAR (lnf().getLabelFont (large).getHeight(), 1.5f * c.font, 1.0e-3f);
        EXPECT_NEAR (lnf().getPopupMenuFont().getHeight(), c.font, 1.0e-3f);
        EXPECT_EQ (lnf().getDefaultScrollbarWidth(), c.scrollbar);
        EXPECT_EQ (lnf().getTreeViewIndentSize (tree), c.indent);
    }
}

TEST_F (TLookAndFeelTest, BeforeTheEditorSetsAHeightFontsAreTinyAndScrollBarsZero)
{
    processor->getAppState().removeProperty (StateIds::guiFontHight, nullptr);
    // Below 0.5 rather than equal to 0, because JUCE does not let a font height fall to zero.
    EXPECT_LT (lnf().getCustomFont (1.0f).getHeight(), 0.5f);
    EXPECT_EQ (lnf().getDefaultScrollbarWidth(), 0);
}

TEST_F (TLookAndFeelTest, SliderThumbRadius)
{
    juce::Slider slider;
    slider.setSize (100, 20);
    // The radius equals the slider's height of 20 here. The slider layout uses it as its indent,
    // so noThumbSlider, which makes it 0, also affects the layout.
    EXPECT_EQ (lnf().getSliderThumbRadius (slider), 20);
    slider.getProperties().set (StateIds::noThumbSlider, true);
    EXPECT_EQ (lnf().getSliderThumbRadius (slider), 0);
}

TEST_F (TLookAndFeelTest, SkinSwitchRecoloursTheColourIds)
{
    auto& skins = processor->skinManager;
    skins.setBuiltInSkin (false);
    EXPECT_EQ (lnf().findColour (juce::PopupMenu::headerTextColourId), juce::Colours::white);
    // The slider background is the skin's contrast at alpha 0.4: black on the dark skin, white on
    // the light one below.
    EXPECT_EQ (lnf().findColour (juce::Slider::backgroundColourId), juce::Colours::black.withAlpha (0.4f));
    EXPECT_EQ (lnf().findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (0xff1a1a1a));
    EXPECT_EQ (lnf().findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xff181818).withAlpha (0.6f));
    EXPECT_EQ (lnf().findColour (juce::TabbedButtonBar::frontOutlineColourId), juce::Colour (0xff63aaf1));

    // The same ids are read again after the switch, so a colour kept from the dark skin would show
    // up here.
    skins.setBuiltInSkin (true);
    EXPECT_EQ (lnf().findColour (juce::PopupMenu::headerTextColourId), juce::Colours::black);
    EXPECT_EQ (lnf().findColour (juce::Slider::backgroundColourId), juce::Colours::white.withAlpha (0.4f));
    EXPECT_EQ (lnf().findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (0xffe6e6e6));
    EXPECT_EQ (lnf().findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xffe7e7e7).withAlpha (0.6f));
    EXPECT_EQ (lnf().findColour (juce::TabbedButtonBar::frontOutlineColourId), juce::Colour (0xff0e549a));

    // A user skin recolours the ids from its own colours.
    auto skinFile = skins.getSkinsFolder().getChildFile ("Teal.pulseskin");
    // The file has to be on disk before setSkin names it. One colour is written with a leading #
    // and the other without, and both forms must be read.
    ASSERT_TRUE (skinFile.replaceWithText (R"(<RimbaltoSkin mainBackground="#202020" mainColor="20B2AA"/>)"));
    skins.setSkin ("Teal.pulseskin");
    EXPECT_EQ (lnf().findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (0xff202020));
    EXPECT_EQ (lnf().findColour (juce::TabbedButtonBar::frontOutlineColourId), juce::Colour (0xff20b2aa));
    // The highlight is derived from mainColor at alpha 0.9, so a user skin changes it without
    // naming it.
    EXPECT_EQ (lnf().findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xff20b2aa).withAlpha (0.9f));
}
