// The tooltip box: off it never shows a tip and hears no mouse event outside itself; on it shows
// a control's tip after the delay, in the bottom strip of the editor, switches at once within
// 50 ms of a hide, and a click dismisses a tip.
#include <gtest/gtest.h>

#include "gui/kit/TooltipBox.h"
#include "support/GuiDriver.h"
#include "support/ProcessorFixture.h"

class TooltipBoxTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        gui = std::make_unique<GuiDriver> (*processor);
        auto& editor = gui->editor();
        for (auto* button : { &first, &second })
            editor.addAndMakeVisible (button);
        first.setBounds (100, 100, 120, 40);
        second.setBounds (300, 100, 120, 40);
        first.setTooltip ("Loads a kit");
        second.setTooltip ("Saves the kit");

        box = std::make_unique<TooltipBox> (&editor, 1000);
        box->setClockForTesting ([this] { return clock; });
    }

    void TearDown() override
    {
        box.reset();
        gui->editor().removeChildComponent (&first);
        gui->editor().removeChildComponent (&second);
        gui.reset();
        ProcessorFixture::TearDown();
    }

    // Ticks as the 50 ms timer would, advancing the box's clock.
    void tickFor (int milliseconds)
    {
        for (int elapsed = 0; elapsed < milliseconds; elapsed += TooltipBox::tickMs)
        {
            clock += TooltipBox::tickMs;
            box->tick();
        }
    }

    juce::TextButton first { "First" }, second { "Second" };
    std::unique_ptr<GuiDriver> gui;
    std::unique_ptr<TooltipBox> box;
    juce::uint32 clock = 100000;
};

TEST_F (TooltipBoxTest, ShowsAfterTheDelayAsTheBottomStripOfTheEditor)
{
    box->setTipsEnabled (true);
    ASSERT_TRUE (box->areTipsEnabled());
    gui->moveTo (first);
    tickFor (900);
    EXPECT_FALSE (box->isVisible());
    tickFor (200);
    ASSERT_TRUE (box->isVisible());
    EXPECT_EQ (box->getTipShowing(), "Loads a kit");
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (0, 750 - 29, 1200, 29));   // 3.85 % of 750

    // Another control while the tip shows: its tip at once.
    gui->moveTo (second);
    box->tick();
    EXPECT_EQ (box->getTipShowing(), "Saves the kit");
}

TEST_F (TooltipBoxTest, ASecondControlWithinFiftyMillisecondsOfAHideShowsAtOnceLaterOnlyAfterTheDelay)
{
    box->setTipsEnabled (true);
    gui->moveTo (first);
    tickFor (1100);
    ASSERT_TRUE (box->isVisible());

    gui->moveAway();
    tickFor (50);
    EXPECT_FALSE (box->isVisible());
    gui->moveTo (second);
    box->tick();   // same clock: within the window
    EXPECT_EQ (box->getTipShowing(), "Saves the kit");

    gui->moveAway();
    tickFor (50);
    tickFor (200);   // the window has passed
    gui->moveTo (first);
    tickFor (100);
    EXPECT_FALSE (box->isVisible());
    tickFor (1000);
    EXPECT_EQ (box->getTipShowing(), "Loads a kit");
}

TEST_F (TooltipBoxTest, AClickDismissesTheTipUntilTheMouseMovesOnAndTheDelayPasses)
{
    box->setTipsEnabled (true);
    gui->moveTo (first);
    tickFor (1100);
    ASSERT_TRUE (box->isVisible());
    gui->click (first);
    box->tick();
    EXPECT_FALSE (box->isVisible());
    tickFor (2000);
    EXPECT_FALSE (box->isVisible()) << "the same tip does not come back while the mouse stays";
}

TEST_F (TooltipBoxTest, SwitchedOffItShowsNothingAndHearsNoMouseEventOfOtherComponents)
{
    ASSERT_FALSE (box->areTipsEnabled());
    EXPECT_FALSE (box->isTicking());
    gui->moveTo (first);
    gui->pump (100);
    EXPECT_FALSE (box->isVisible());

    // A manual tip survives a click elsewhere only when the box does not listen to the mouse.
    box->displayTip ({ 10, 10 }, "Manual");
    gui->click (first);
    box->tick();
    EXPECT_TRUE (box->isVisible()) << "a global mouse listener saw the click";

    box->setTipsEnabled (true);
    EXPECT_TRUE (box->isTicking());
    gui->click (first);
    box->tick();
    EXPECT_FALSE (box->isVisible());

    box->displayTip ({ 10, 10 }, "Manual");
    box->setTipsEnabled (false);
    EXPECT_FALSE (box->isVisible());
    box->displayTip ({ 10, 10 }, "Manual");
    gui->click (first);
    box->tick();
    EXPECT_TRUE (box->isVisible()) << "switched off again, it still listens";
    EXPECT_FALSE (box->isTicking());
}
