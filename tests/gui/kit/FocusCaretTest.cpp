// The text caret of the editor's boxes: it blinks while its box has the keyboard focus and
// neither shows nor ticks without it, so a box nobody types in never wakes the message thread.
#include <gtest/gtest.h>

#include "gui/kit/FocusCaret.h"
#include "support/GuiDriver.h"
#include "support/ManualTickerClock.h"
#include "support/ProcessorFixture.h"

class FocusCaretTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        gui = std::make_unique<GuiDriver> (*processor);
        auto& editor = gui->editor();
        for (auto* box : { &first, &second })
        {
            editor.addAndMakeVisible (box);
            box->setText ("Kick", false);
        }
        first.setBounds (100, 100, 200, 30);
        second.setBounds (100, 200, 200, 30);
        gui->pump();
    }

    void TearDown() override
    {
        gui->editor().removeChildComponent (&first);
        gui->editor().removeChildComponent (&second);
        gui.reset();
        ProcessorFixture::TearDown();
    }

    FocusCaret* caretOf (juce::TextEditor& box) const
    {
        const auto found = gui->findAll ([&box] (juce::Component& c) { return dynamic_cast<FocusCaret*> (&c) != nullptr && box.isParentOf (&c); });
        return found.empty() ? nullptr : dynamic_cast<FocusCaret*> (found.front());
    }

    // Whether the caret shows after each of the next frames, one per 20 ms, for a given time.
    std::vector<bool> shownOverFrames (FocusCaret& caret, int milliseconds)
    {
        std::vector<bool> shown;
        for (int t = 0; t < milliseconds; t += 20)
        {
            clock.frameAfter (20.0);
            shown.push_back (caret.isVisible());
        }
        return shown;
    }

    std::unique_ptr<GuiDriver> gui;
    juce::TextEditor first, second;
    ManualTickerClock clock;
};

TEST_F (FocusCaretTest, BlinksOnlyWhileItsBoxHasTheFocus)
{
    auto* caret = caretOf (first);
    ASSERT_NE (caret, nullptr) << "the look-and-feel makes the editor's carets";

    // Nobody typed here: no caret and nothing ticking for it.
    EXPECT_FALSE (first.hasKeyboardFocus (false));
    EXPECT_FALSE (caret->isVisible());
    EXPECT_FALSE (caret->isBlinking());
    for (bool shown : shownOverFrames (*caret, 1000))
        EXPECT_FALSE (shown);

    // A click into the box: the caret shows at once and blinks at JUCE's pace.
    gui->click (first);
    ASSERT_TRUE (first.hasKeyboardFocus (false));
    EXPECT_TRUE (caret->isVisible());
    EXPECT_TRUE (caret->isBlinking());
    const auto shown = shownOverFrames (*caret, 4 * FocusCaret::blinkMs);
    int changes = 0;
    for (size_t i = 1; i < shown.size(); ++i)
        changes += shown[i] != shown[i - 1] ? 1 : 0;
    EXPECT_GE (changes, 3);
    EXPECT_LE (changes, 4);

    // The focus moves to the other box: the first caret hides and stops, the other one blinks.
    gui->click (second);
    ASSERT_TRUE (second.hasKeyboardFocus (false));
    EXPECT_FALSE (caret->isVisible());
    EXPECT_FALSE (caret->isBlinking());
    ASSERT_NE (caretOf (second), nullptr);
    EXPECT_TRUE (caretOf (second)->isBlinking());
    for (bool stillShown : shownOverFrames (*caret, 1000))
        EXPECT_FALSE (stillShown);
}
