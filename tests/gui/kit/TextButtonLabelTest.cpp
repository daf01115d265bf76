// The label colour of the kit's text buttons in the real editor, state by state as JUCE reports
// them: idle in the off text colour, hovered and pressed in the accent colour itself (a pressed
// button also counts as hovered), toggled on in the on text colour, disabled in the off text
// colour at half strength.
#include <gtest/gtest.h>

#include "gui/kit/TextButton.h"
#include "support/GuiDriver.h"
#include "support/ProcessorFixture.h"

namespace
{
class TextButtonLabelTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        gui = std::make_unique<GuiDriver> (*processor);
    }

    void TearDown() override
    {
        gui.reset();
        ProcessorFixture::TearDown();
    }

    // The label alone, drawn four times enlarged so its strokes cover whole pixels: the most
    // opaque pixel is the label's colour.
    static juce::Colour strongestLabelPixel (TextButton& button, bool isOver, bool isDown)
    {
        constexpr int scale = 4;
        juce::Image image (juce::Image::ARGB, button.getWidth() * scale, button.getHeight() * scale, true);
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            TextButton::drawButtonText (g, button, isOver, isDown);
        }
        juce::Colour strongest = juce::Colours::transparentBlack;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto pixel = image.getPixelAt (x, y); pixel.getAlpha() > strongest.getAlpha())
                    strongest = pixel;
        return strongest;
    }

    std::unique_ptr<GuiDriver> gui;
};
}

TEST_F (TextButtonLabelTest, LabelColourFollowsTheButtonState)
{
    TextButton* button = nullptr;
    for (auto* candidate : gui->findAllByClass<TextButton>())
        if (candidate->isShowing() && candidate->isEnabled() && ! candidate->getToggleState()
            && candidate->getButtonText().isNotEmpty()
            && candidate->getWidth() > 10 && candidate->getHeight() > 10)
        {
            button = candidate;
            break;
        }
    ASSERT_NE (button, nullptr);
    const auto accent = button->findColour (juce::TextButton::buttonOnColourId);
    const auto off = button->findColour (juce::TextButton::textColourOffId);
    const auto on = button->findColour (juce::TextButton::textColourOnId);
    ASSERT_NE (accent, off);

    const auto centre = button->getLocalBounds().getCentre();
    // What JUCE reports in each state (a pressed button also counts as under the mouse).
    struct State { const char* name; std::function<void()> enter, leave; bool over, down; juce::Colour expected; };
    const State states[] {
        { "idle", [&] { gui->moveAway(); }, [] {}, false, false, off },
        { "hovered", [&] { gui->moveTo (*button); }, [&] { gui->moveAway(); }, true, false, accent },
        { "pressed", [&] { gui->mouseDown (*button, centre); },
                     [&] { gui->mouseDragTo (*button, { -200, -200 }); gui->mouseUp (*button, { -200, -200 }); }, true, true, accent },
        { "toggled on", [&] { button->setToggleState (true, juce::dontSendNotification); },
                        [&] { button->setToggleState (false, juce::dontSendNotification); }, false, false, on },
        { "disabled", [&] { button->setEnabled (false); }, [&] { button->setEnabled (true); }, false, false, off.withAlpha (0.5f) },
    };

    for (const auto& state : states)
    {
        SCOPED_TRACE (state.name);
        // The label is drawn for the state JUCE reports. Every test of a run shares one X
        // display, and in a full run a pressed state once read back as idle at once: the
        // gesture is made again then, and the state must be there before the label is judged.
        bool over = false, down = false;
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            state.enter();
            gui->pump();
            over = button->isOver();
            down = button->isDown();
            if (over == state.over && down == state.down)
                break;
            state.leave();
            gui->pump();
        }
        ASSERT_EQ (over, state.over);
        ASSERT_EQ (down, state.down);
        const auto pixel = strongestLabelPixel (*button, over, down);
        EXPECT_NEAR (pixel.getAlpha(), state.expected.getAlpha(), 2);
        EXPECT_NEAR (pixel.getRed(), state.expected.getRed(), 3);
        EXPECT_NEAR (pixel.getGreen(), state.expected.getGreen(), 3);
        EXPECT_NEAR (pixel.getBlue(), state.expected.getBlue(), 3);
        state.leave();
        gui->pump();
    }
}
