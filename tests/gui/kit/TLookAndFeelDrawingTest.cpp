// The look-and-feel's drawing and layout of the stock components: what lands on the pixels and
// in the layouts (menus inside the editor, combo-box popups, scroll bars, tabs, progress bars,
// slider text boxes, window buttons).
#include <gtest/gtest.h>

#include "gui/kit/TLookAndFeel.h"
#include "core/StateIds.h"
#include "support/GuiDriver.h"
#include "support/ProcessorFixture.h"

namespace
{
// Calls the look-and-feel's drawing and layout methods directly and checks the rectangles, options
// or pixels that come back. The drawing tests pass a callback to render, which returns the
// finished image for single pixels to be read. The fixture sets one editor size and one built-in
// skin before each test, so sizes can be worked out by hand and colours compared with the current
// skin. Only the two menu tests build a real editor through GuiDriver, because a menu's parent is
// found from where its combo box sits.
juce::Image render (int w, int h, const std::function<void (juce::Graphics&)>& draw)
{
    // The last argument clears the image to transparent, so an alpha of 0 later means that nothing
    // was drawn at that pixel.
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}
}

class TLookAndFeelDrawingTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp has to run before the next lines use processor.
        ProcessorFixture::SetUp();
        // Item heights derive from the height of 750, and the numbers expected below hold for this
        // size only.
        processor->settings.setGuiSize (1200, 750);
        // False picks the dark built-in skin, true the light one.
        processor->skinManager.setBuiltInSkin (false);
    }
    TLookAndFeel& lnf() { return processor->lookAndFeel; }
    const Skin& skin() { return processor->skinManager.getCurrentSkin(); }
};

TEST_F (TLookAndFeelDrawingTest, MenusOpenInsideTheEditorUnlessGivenAParent)
{
    GuiDriver gui (*processor);
    juce::ComboBox box;
    gui.editor().addAndMakeVisible (box);
    juce::Component explicitParent;

    EXPECT_EQ (lnf().getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&box)), &gui.editor());
    // A parent set by the caller wins over the editor that the target component would lead to.
    EXPECT_EQ (lnf().getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&box)
                                                           .withParentComponent (&explicitParent)), &explicitParent);
    // The editor does not own box, so it is taken out before the local goes out of scope.
    gui.editor().removeChildComponent (&box);
}

TEST_F (TLookAndFeelDrawingTest, ComboBoxPopupFollowsTheBoxProperties)
{
    juce::ComboBox box;
    box.setSize (120, 24);
    box.addItemList ({ "One", "Two", "Three" }, 1);
    box.setSelectedId (2);
    juce::Label label;

    auto options = lnf().getOptionsForComboBoxPopupMenu (box, label);
    EXPECT_EQ (options.getTargetComponent(), &box);
    EXPECT_EQ (options.getMinimumWidth(), 120);
    EXPECT_EQ (options.getMinimumNumColumns(), 1);
    // 0.019 * 750 is 14.25, times 1.3 is 18.525, which rounds to a row height of 19.
    EXPECT_EQ (options.getStandardItemHeight(), juce::roundToInt (0.019f * 750 * 1.3f));
    // The selected id is passed on, so a long list opens with the current choice in view.
    EXPECT_EQ (options.getItemThatMustBeVisible(), 2);
    EXPECT_EQ (options.getPreferredPopupDirection(), juce::PopupMenu::Options::PopupDirection::downwards);

    box.getProperties().set (StateIds::comboBoxColumns, 3);
    // The popup width is a factor of the box width: 2.0 * 120 gives at least 240. The menu may be
    // wider, hence the GE below.
    box.getProperties().set (StateIds::comboBoxPopupMenuWidth, 2.0);
    // A direction of 0 means upwards, while a box without the property opens downwards, as checked
    // above.
    box.getProperties().set (StateIds::comboBoxDirection, 0);
    options = lnf().getOptionsForComboBoxPopupMenu (box, label);
    EXPECT_EQ (options.getMinimumNumColumns(), 3);
    // Minimum and maximum are both pinned, so the menu cannot choose another number of columns.
    EXPECT_EQ (options.getMaximumNumColumns(), 3);
    EXPECT_GE (options.getMinimumWidth(), 240);
    EXPECT_EQ (options.getPreferredPopupDirection(), juce::PopupMenu::Options::PopupDirection::upwards);

    lnf().positionComboBoxText (box, label);
    // One pixel is left free on each side: 120 x 24 becomes 118 x 22.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 1, 118, 22));
    box.getProperties().set (StateIds::comboBoxInBrowser, true);
    lnf().positionComboBoxText (box, label);
    // In the browser 24 pixels, as much as the box is high, stay free at the left and right: 120 -
    // 2 * 24 = 72.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (24, 1, 72, 22));
}

TEST_F (TLookAndFeelDrawingTest, ComboBoxIsAFillAndABottomLineFadedWhenDisabled)
{
    juce::ComboBox box;
    box.setLookAndFeel (&lnf());
    const auto line = skin().mainTextTrans;
    const auto fill = skin().altBackground.withAlpha (0.6f);

    for (bool enabled : { true, false })
    {
        SCOPED_TRACE (enabled);
        box.setEnabled (enabled);
        // Row 19 of the 20 is the bottom line and row 10 is plain fill, so one image serves both
        // checks.
        const auto image = render (100, 20, [&] (juce::Graphics& g) { lnf().drawComboBox (g, 100, 20, false, 0, 0, 0, 0, box); });
        // The line lies over the fill: alpha a + 0.6 (1 - a).
        const auto lineAlpha = enabled ? line.getFloatAlpha() : 0.5f;
        // Disabled, the line has alpha 0.5, so the sum is 0.5 + 0.6 * 0.5 = 0.8, or 204 of 255.
        EXPECT_NEAR (image.getPixelAt (50, 19).getAlpha(), juce::roundToInt (255 * (lineAlpha + 0.6f * (1.0f - lineAlpha))), 3);
        EXPECT_NEAR (image.getPixelAt (50, 10).getAlpha(), fill.getAlpha(), 1);
        // An ARGB image stores colours multiplied by their alpha, so reading back a translucent
        // pixel can be off by a step or two.
        EXPECT_NEAR (image.getPixelAt (50, 10).getRed(), fill.getRed(), 2);
    }
    box.setLookAndFeel (nullptr);
}

TEST_F (TLookAndFeelDrawingTest, ScrollBarThumbIsMoreTransparentUnderTheMouse)
{
    juce::ScrollBar bar (true);
    for (auto [over, alpha] : { std::pair { false, 0.5f }, std::pair { true, 0.3f } })
    {
        // The thumb starts at 20 and is 40 long, so it covers rows 20 to 60: row 40 is its middle
        // and row 10 lies above it.
        const auto image = render (10, 100, [&] (juce::Graphics& g) { lnf().drawScrollbar (g, bar, 0, 0, 10, 100, true, 20, 40, over, false); });
        EXPECT_NEAR (image.getPixelAt (5, 40).getAlpha(), juce::roundToInt (255 * alpha), 2);
        EXPECT_EQ (image.getPixelAt (5, 10).getAlpha(), 0);   // no track
        EXPECT_EQ (image.getPixelAt (0, 40).getAlpha(), 0);   // inset by a pixel
    }
}

TEST_F (TLookAndFeelDrawingTest, FourTabsInA400PixelBarAre100Wide)
{
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.setLookAndFeel (&lnf());
    bar.setSize (400, 30);
    for (auto name : { "Pads", "Layers", "Mixer", "Sends" })
        bar.addTab (name, juce::Colours::transparentBlack, -1);
    // The bar got its size before it had tabs, so the layout is run again now that all four are
    // there.
    bar.resized();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (bar.getTabButton (i)->getWidth(), 100);
    bar.setLookAndFeel (nullptr);
}

TEST_F (TLookAndFeelDrawingTest, ProgressBarIsASpinnerWhenSquareAndFillsItsShareOtherwise)
{
    // The bar keeps a reference to this variable, so it must be declared first and outlive the
    // bar.
    double progress = 0.5;
    juce::ProgressBar bar (progress);
    bar.setLookAndFeel (&lnf());

    // At 0.5 the filled part ends near x = 50, so 25 is inside it and 75 beyond. The empty text
    // keeps letters off the pixels read.
    const auto linear = render (100, 10, [&] (juce::Graphics& g) { lnf().drawProgressBar (g, bar, 100, 10, 0.5, {}); });
    EXPECT_EQ (linear.getPixelAt (25, 5), skin().mainColor);
    EXPECT_EQ (linear.getPixelAt (75, 5), skin().mainBackground);

    const auto spinner = render (40, 40, [&] (juce::Graphics& g) { lnf().drawProgressBar (g, bar, 40, 40, 0.5, {}); });
    EXPECT_EQ (spinner.getPixelAt (20, 20).getAlpha(), 0);    // a ring: nothing in the middle
    EXPECT_EQ (spinner.getPixelAt (1, 1).getAlpha(), 0);      // nor outside it
    int ringPixels = 0;
    // The middle row crosses the ring at its left and right, so counting along it does not depend
    // on one exact pixel being covered.
    for (int x = 0; x < 40; ++x)
        ringPixels += spinner.getPixelAt (x, 20).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT (ringPixels, 4);
    bar.setLookAndFeel (nullptr);
}

TEST_F (TLookAndFeelDrawingTest, SliderLayoutAndTextBox)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    slider.setSize (200, 20);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 50, 20);

    auto layout = lnf().getSliderLayout (slider);
    EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (150, 0, 50, 20));
    // The text box takes 50 of the 200 pixels, and an indent of 20 at both ends of the remaining
    // 150 leaves 110.
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (20, 0, 110, 20));   // indent = thumb radius 20

    slider.getProperties().set (StateIds::mixerSlider, true);
    layout = lnf().getSliderLayout (slider);
    EXPECT_TRUE (layout.textBoxBounds.isEmpty());
    // Without a text box the full 200 pixels are shared out: 200 - 2 * 10 = 180.
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (10, 0, 180, 20));   // half the indent

    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colours::orange);
    // The method returns a raw pointer that the caller owns. The label is not added to the slider
    // here, so the orange found on it must have been set while it was made.
    std::unique_ptr<juce::Label> textBox (lnf().createSliderTextBox (slider));
    EXPECT_NE (dynamic_cast<TLookAndFeel::SliderLabelComp*> (textBox.get()), nullptr);
    EXPECT_EQ (textBox->findColour (juce::Label::textColourId), juce::Colours::orange);
    // The editor colour is a separate id, used while a value is being typed.
    EXPECT_EQ (textBox->findColour (juce::TextEditor::textColourId), juce::Colours::orange);
    EXPECT_EQ (textBox->getJustificationType(), juce::Justification::centred);
}

TEST_F (TLookAndFeelDrawingTest, WindowButtonsAndCornerResizer)
{
    for (auto [kind, name] : { std::pair { (int) juce::DocumentWindow::minimiseButton, "minimise" },
                               std::pair { (int) juce::DocumentWindow::maximiseButton, "maximise" },
                               std::pair { (int) juce::DocumentWindow::closeButton, "close" } })
    {
        std::unique_ptr<juce::Button> button (lnf().createDocumentWindowButton (kind));
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getName(), name);
    }
    // 8 is none of the three button kinds, and the answer is null rather than a default button.
    EXPECT_EQ (lnf().createDocumentWindowButton (8), nullptr);

    const auto resizer = render (18, 18, [&] (juce::Graphics& g) { lnf().drawCornerResizer (g, 18, 18, false, false); });
    // The grip is drawn towards the bottom right: these two pixels are covered, while (8, 8),
    // nearer the top left, stays empty.
    EXPECT_GT (resizer.getPixelAt (14, 14).getAlpha(), 0);
    EXPECT_GT (resizer.getPixelAt (8, 14).getAlpha(), 0);
    EXPECT_EQ (resizer.getPixelAt (8, 8).getAlpha(), 0);
}

TEST_F (TLookAndFeelDrawingTest, TickBoxShowsItsStateByFill)
{
    juce::ToggleButton toggle;
    toggle.setLookAndFeel (&lnf());
    // The box spans 2 to 18 in both directions, so (10, 10) is its centre. Only the ticked flag
    // differs between the two images.
    const auto on = render (20, 20, [&] (juce::Graphics& g) { lnf().drawTickBox (g, toggle, 2, 2, 16, 16, true, true, false, false); });
    const auto off = render (20, 20, [&] (juce::Graphics& g) { lnf().drawTickBox (g, toggle, 2, 2, 16, 16, false, true, false, false); });
    EXPECT_EQ (on.getPixelAt (10, 10), skin().mainColor);
    EXPECT_EQ (off.getPixelAt (10, 10), skin().altBackground);
    toggle.setLookAndFeel (nullptr);
}

TEST_F (TLookAndFeelDrawingTest, AComboBoxClickedInTheEditorOpensItsMenuInsideTheEditor)
{
    GuiDriver gui (*processor);
    juce::ComboBox box ("Routing");
    for (int i = 1; i <= 9; ++i)
        box.addItem ("Output " + juce::String (i), i);
    box.setSelectedId (1);
    box.getProperties().set (StateIds::comboBoxPopupMenuWidth, 2.0);
    box.getProperties().set (StateIds::comboBoxColumns, 3);
    gui.editor().addAndMakeVisible (box);
    box.setBounds (300, 300, 100, 24);

    // Counted after box was added, so the menu is the only child that can raise the number.
    const auto before = gui.editor().getNumChildComponents();
    gui.click (box);
    // The menu comes up through the message loop, so the test waits for it instead of looking
    // right after the click.
    ASSERT_TRUE (gui.pumpUntil ([&] { return box.isPopupActive() && gui.editor().getNumChildComponents() > before; }));
    ASSERT_EQ (gui.editor().getNumChildComponents(), before + 1) << "the menu is a child of the editor, not a window";

    auto* menu = gui.editor().getChildComponent (gui.editor().getNumChildComponents() - 1);
    EXPECT_NE (menu, &box);
    // The factor 2.0 on a box 100 wide asks for at least 200.
    EXPECT_GE (menu->getWidth(), 200);
    EXPECT_TRUE (gui.editor().getLocalBounds().contains (menu->getBounds()));

    juce::PopupMenu::dismissAllActiveMenus();
    // Gives the message loop time to let the menu go before box, its target, leaves the editor.
    gui.pump (50);
    gui.editor().removeChildComponent (&box);
}
