// The kit's small widgets: the MIDI light per block and skin, the host tempo text, the effect
// section header with and without its switch, the file drop area's texts and the combo box's
// info.
#include <cmath>
#include <gtest/gtest.h>

#include "gui/kit/AlertPopup.h"
#include "gui/kit/ComboBoxNormal.h"
#include "gui/kit/ControlType.h"
#include "gui/kit/FileDropArea.h"
#include "gui/kit/HostTempoLabel.h"
#include "gui/kit/MidiLed.h"
#include "gui/kit/SectionHeader.h"
#include "gui/kit/SectionBackground.h"
#include "core/ParamKeys.h"
#include "KitWidgetTestSupport.h"
#include "support/GuiDriver.h"

namespace
{
class SmallWidgetsTest : public KitWidgetFixture {};
}

TEST_F (SmallWidgetsTest, MidiLightFollowsBlocksWithMidiInTheSkinsColour)
{
    for (const bool light : { false, true })
    {
        SCOPED_TRACE (light ? "light" : "dark");
        // The skin is set before the light is made and before the reference to the current skin is
        // taken, so both belong to the same skin.
        processor->skinManager.setBuiltInSkin (light);
        MidiLed led (*processor);
        const auto& skin = processor->skinManager.getCurrentSkin();

        sendCc (1, 10);
        // The timer callback is called by hand, so the test neither waits nor depends on timing.
        led.timerCallback();
        EXPECT_TRUE (led.isLit());
        EXPECT_EQ (led.getFillColour(), light ? skin.muteColor : skin.soloColor);

        // The block run here must count as one without MIDI, so the next tick puts the light out
        // and leaves only a faint tint.
        sendCc (-1, 0);
        led.timerCallback();
        EXPECT_FALSE (led.isLit());
        EXPECT_EQ (led.getFillColour(), skin.extremeText.withAlpha (0.1f));
    }
}

TEST_F (SmallWidgetsTest, HostTempoText)
{
    HostTempoLabel tempo (processor->getAppState());
    processor->getAppState().removeProperty (StateIds::stateHostBpm, nullptr);
    // One label is older than the removal and one is made while the property is missing. The
    // second must fall back to 120, and the first is used below to show that changes reach an
    // existing label.
    HostTempoLabel fresh (processor->getAppState());
    EXPECT_EQ (fresh.getText(), "Host: 120.00");

    processor->getAppState().setProperty (StateIds::stateHostBpm, 128.0, nullptr);
    // No message pumping is needed, as the label follows the state tree at once.
    EXPECT_EQ (tempo.getText(), "Host: 128.00");
    processor->getAppState().setProperty (StateIds::stateHostBpm, 97.456, nullptr);
    // Two decimals, rounded: 97.456 becomes 97.46.
    EXPECT_EQ (tempo.getText(), "Host: 97.46");
}

TEST_F (SmallWidgetsTest, SectionHeaderLayoutWithAndWithoutSwitch)
{
    processor->getAppState().setProperty (StateIds::guiKnobsBlockDiv, 4.0, nullptr);   // 6.35 × 4 = 25
    SectionHeader filter (*processor, nullptr, "FILTER", ParamKeys::FilterIsOn, ControlType::Pad);
    // A null key makes a header without a switch.
    SectionHeader plain (*processor, nullptr, "EQ", nullptr, ControlType::Pad);
    filter.setBounds (0, 0, 200, 25);
    plain.setBounds (0, 0, 200, 25);

    EXPECT_TRUE (filter.getOnButton().isVisible());
    // The block is 25 high and the inset 4 on each side, so the switch is 25 - 2 × 4 = 17 square.
    // The title takes what remains after one block, 200 - 25 = 175.
    EXPECT_EQ (filter.getOnButton().getBounds(), juce::Rectangle<int> (4, 4, 17, 17));
    EXPECT_EQ (filter.getTitleLabel().getBounds(), juce::Rectangle<int> (25, 0, 175, 25));
    EXPECT_FALSE (plain.getOnButton().isVisible());
    // The title starts at 25 without a switch too, so titles line up whichever kind of header they
    // are in.
    EXPECT_EQ (plain.getTitleLabel().getBounds(), juce::Rectangle<int> (25, 0, 175, 25));

    // The switch is a learnable, bound button.
    filter.attachToParameter ("FilterIsOn0");
    filter.getOnButton().triggerClick();
    // triggerClick only posts the click, so the message loop has to run before the parameter
    // changes.
    pumpMessages (20);
    EXPECT_EQ (processor->getMainApvts().getParameter ("FilterIsOn0")->getValue(), 1.0f);
    EXPECT_GT (filter.getOnButton().buildMidiLearnMenu().getNumItems(), 0);
}

TEST_F (SmallWidgetsTest, FileDropAreaShowsTheChosenText)
{
    FileDropArea drop (*processor, "ADD SAMPLE", "REPLACE SAMPLE");
    EXPECT_EQ (drop.getShownTextString(), "ADD SAMPLE");
    drop.setShownText (1);
    EXPECT_EQ (drop.getShownTextString(), "REPLACE SAMPLE");
    // An index beyond the two texts must leave a valid one showing.
    drop.setShownText (7);
    EXPECT_EQ (drop.getShownTextString(), "REPLACE SAMPLE");
}

TEST_F (SmallWidgetsTest, ComboBoxInfoShowsItsText)
{
    ComboBoxNormal box (processor->getAppState(), nullptr);
    // Ids count from 1, so id 2 is "Bus 1".
    box.addItemList ({ "Master", "Bus 1" }, 1);
    box.setSelectedId (2, juce::dontSendNotification);
    setControlInfo (box, "PAD", "Output");
    const auto& info = box.getControlInfo();
    EXPECT_EQ (info.object, "PAD");
    EXPECT_EQ (info.function, "Output");
    // The value was never passed to setControlInfo: it comes from the selected item.
    EXPECT_EQ (info.value, "Bus 1");
    EXPECT_FALSE (box.getWantsKeyboardFocus());
}

TEST_F (SmallWidgetsTest, SectionBackgroundFollowsTheSkin)
{
    SectionBackground background (*processor);
    EXPECT_EQ (background.getBackgroundColour(), processor->skinManager.getCurrentSkin().sectionBackground);
    processor->skinManager.setBuiltInSkin (true);
    // Nothing passes the skin change on to a component without a parent, so it is sent by hand to
    // make the panel read its colour again.
    background.sendLookAndFeelChange();
    EXPECT_EQ (background.getBackgroundColour(), processor->skinManager.getCurrentSkin().sectionBackground);
    // Both start as true, so a false can only come from the call. The panel must let clicks
    // through to what lies behind it.
    bool clicks = true, childClicks = true;
    background.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
}

// The panel fills its inner rows flat from the gradient's row colours: it must look exactly as the
// rounded gradient fill it replaces, over any content beneath, at any size, offset and scale.
TEST_F (SmallWidgetsTest, SectionBackgroundMatchesItsGradientFillPixelForPixel)
{
    for (const bool light : { false, true })
    {
        processor->skinManager.setBuiltInSkin (light);
        SectionBackground background (*processor);
        background.sendLookAndFeelChange();
        const auto colour = background.getBackgroundColour();
        struct Case { int width, height, x, y; float scale; };
        // The sizes cover the limits of the row filling: 6 x 6 is nothing but two 3 pixel corners,
        // 40 x 9 has few inner rows, and odd sizes at scales 2 and 0.5 put edges between pixels.
        for (const auto& c : { Case { 300, 200, 0, 0, 1.0f }, Case { 1183, 417, 13, 7, 1.0f }, Case { 40, 9, 3, 5, 1.0f },
                               Case { 6, 6, 0, 0, 1.0f }, Case { 301, 211, 4, 9, 2.0f }, Case { 120, 90, 1, 1, 0.5f } })
        {
            SCOPED_TRACE (juce::String (light ? "light " : "dark ") + juce::String (c.width) + " x " + juce::String (c.height)
                          + " at " + juce::String (c.scale));
            background.setBounds (0, 0, c.width, c.height);
            // The image is larger than the panel, so paint outside its bounds shows up too. For
            // 301 x 211 at (4, 9) and scale 2 it is (301 + 8 + 20) × 2 = 658 wide and (211 + 18 +
            // 20) × 2 = 498 high.
            const int w = (int) std::ceil ((float) (c.width + 2 * c.x + 20) * c.scale), h = (int) std::ceil ((float) (c.height + 2 * c.y + 20) * c.scale);
            // Small tiles of changing colour lie under both pictures, so a wrong opacity at a
            // rounded or smoothed edge changes the blend and is counted. The casts wrap round
            // beyond 255, which only varies the pattern.
            auto beneath = [&] (juce::Graphics& g)
            {
                for (int y = 0; y < h; y += 3)
                    for (int x = 0; x < w; x += 5)
                    {
                        g.setColour (juce::Colour ((juce::uint8) (x * 7), (juce::uint8) (y * 11), (juce::uint8) (x + y)));
                        g.fillRect (x, y, 5, 3);
                    }
            };
            juce::Image panel (juce::Image::RGB, w, h, true), expected (juce::Image::RGB, w, h, true);
            {
                // The inner block ends the drawing context before any pixel is read.
                juce::Graphics g (panel);
                beneath (g);
                // The offset is scaled as well: x = 4 at scale 2 starts at pixel 8. Both pictures
                // must use the same transform, or every edge would differ.
                g.addTransform (juce::AffineTransform::translation ((float) c.x, (float) c.y).scaled (c.scale));
                background.paintEntireComponent (g, false);
            }
            {
                juce::Graphics g (expected);
                beneath (g);
                g.addTransform (juce::AffineTransform::translation ((float) c.x, (float) c.y).scaled (c.scale));
                // This is the reference: one gradient over the full height, inset by a quarter
                // pixel on each side, with corners of radius 3.
                g.setGradientFill (juce::ColourGradient::vertical (colour.brighter (0.1f), 0.0f, colour.darker (0.1f), (float) c.height));
                g.fillRoundedRectangle (0.25f, 0.25f, (float) c.width - 0.5f, (float) c.height - 0.5f, 3.0f);
            }
            // Counted first and checked once, so a mismatch gives one message with its extent and
            // not thousands.
            int differing = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    differing += panel.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
            EXPECT_EQ (differing, 0);
        }
    }
}

TEST_F (SmallWidgetsTest, UpdateAlertOpensTheProductPageOnceOnClick)
{
    // The address is a static setting, so it is put back at the end for the tests that follow.
    Settings::setUpdateServerForTesting ("https://updates.example.org/");
    GuiDriver gui (*processor);
    AlertPopup alert (*processor);
    // Added without being shown, so it is showAlert that makes it visible.
    gui.editor().addChildComponent (alert);
    alert.setBounds (400, 300, 276, 70);

    // The 1 marks a message whose click opens the page and the 0 below one that opens nothing. The
    // last argument makes a message hide by itself.
    alert.showAlert ("An update is available!", 1, false);
    EXPECT_TRUE (alert.isVisible());
    gui.click (alert);
    EXPECT_FALSE (alert.isVisible());
    // Asserted, as the next line reads the first entry. The launch is only recorded, and the
    // command expected is the Linux one.
    ASSERT_EQ (gui.launchedPrograms().size(), 1u);
    EXPECT_EQ (gui.launchedPrograms()[0], juce::StringArray ({ "xdg-open", "https://updates.example.org/" }));

    // A plain message opens nothing; one that hides by itself goes when its timer fires.
    alert.showAlert ("Saved.", 0, true);
    gui.click (alert);
    EXPECT_EQ (gui.launchedPrograms().size(), 1u);
    // The click above has already closed the message, so it is shown anew before the timer is
    // fired by hand.
    alert.showAlert ("Saved.", 0, true);
    alert.timerCallback();
    EXPECT_FALSE (alert.isVisible());

    gui.editor().removeChildComponent (&alert);
    Settings::setUpdateServerForTesting ({});
}
