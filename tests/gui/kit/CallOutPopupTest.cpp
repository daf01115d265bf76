// The call-out popup: where it is placed beside its target (below, right, left, above; a side
// that does not fit scores 1000 more; the first wins ties), and how it closes: ESC and a click
// elsewhere at once, a click on the opening control only after 200 ms, losing the foreground;
// the content goes with it.
#include <gtest/gtest.h>

#include "gui/kit/CallOutPopup.h"
#include "KitWidgetTestSupport.h"

namespace
{
// Opens popups over a real 1200 × 750 desktop window and checks where they land and what ends
// them. Most tests go through `open`, which hands the content to the launcher and keeps a safe
// pointer to it; that pointer turning null is the proof that the popup closed and took its content
// along. Closing passes through the message queue, so a test must pump before it looks. Clock
// times, timer ticks and the foreground answer are passed in or called directly, which spares the
// tests real waiting.
class CallOutPopupTest : public ::testing::Test
{
protected:
    CallOutPopupTest()
    {
        window.setSize (1200, 750);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    ~CallOutPopupTest() override
    {
        // The check is static, so it would carry over into the next test, and one test's lambda
        // refers to a local that is gone by now. It is cleared before the pump below can run a
        // timer.
        CallOutPopupCallback::setForegroundCheckForTesting ({});
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pump();
    }

    static void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

    // Opens a popup with content of the given size; `alive` follows the content's life.
    CallOutPopup& open (juce::Rectangle<int> target, int width = 200, int height = 100)
    {
        auto content = std::make_unique<juce::Component>();
        content->setSize (width, height);
        // Taken before the move, which leaves `content` empty.
        alive = content.get();
        // The fixture does not own the callback. Once a pump has closed the popup, neither this
        // pointer nor the returned reference may be used.
        callback = launchCallOutPopup (std::move (content), target, &window);
        return callback->getPopup();
    }

    juce::Component window;
    juce::Component::SafePointer<juce::Component> alive;
    CallOutPopupCallback* callback = nullptr;
};
}

TEST_F (CallOutPopupTest, PlacementTable)
{
    struct Case { const char* what; juce::Rectangle<int> target; int width, height; juce::Point<int> topLeft; juce::Point<float> anchor; };
    // First row: the target's centre is x = 550, so content 200 wide starts at 550 - 100 = 450,
    // and its top is the target's bottom edge, 330. At the right edge the centre is 1170 and the
    // left would be 1070, but 1070 + 200 passes 1200, so it is pushed back to 1000 while the
    // anchor stays at 1170. For the square, the popup's centre would lie 100 from the target's
    // centre on each side, hence the tie.
    const Case cases[] {
        { "room everywhere: below", { 500, 300, 100, 30 }, 200, 100, { 450, 330 }, { 550.0f, 330.0f } },
        { "at the bottom: above", { 500, 700, 100, 30 }, 200, 100, { 450, 600 }, { 550.0f, 700.0f } },
        { "at the left, tall: right", { 0, 300, 40, 40 }, 100, 400, { 40, 120 }, { 40.0f, 320.0f } },
        { "at the right, tall: left", { 1160, 300, 40, 40 }, 100, 400, { 1060, 120 }, { 1160.0f, 320.0f } },
        { "right edge: below and above tie, below first", { 1150, 300, 40, 30 }, 200, 100, { 1000, 330 }, { 1170.0f, 330.0f } },
        { "square content, all four tie: below", { 500, 300, 100, 100 }, 100, 100, { 500, 400 }, { 550.0f, 400.0f } },
        { "top-left corner: below, pushed right", { 0, 0, 30, 30 }, 200, 100, { 0, 30 }, { 15.0f, 30.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Built directly around a local, without the launcher; the content is declared first so
        // that it outlives the popup.
        juce::Component content;
        content.setSize (c.width, c.height);
        CallOutPopup popup (content, c.target, &window);
        EXPECT_EQ (popup.getPosition(), c.topLeft);
        EXPECT_EQ (popup.getTargetPoint(), c.anchor);
        EXPECT_EQ (popup.getBounds().getWidth(), c.width);
        EXPECT_TRUE (window.getLocalBounds().contains (popup.getBounds()));
    }
}

TEST_F (CallOutPopupTest, EscClosesAndDeletesTheContent)
{
    auto& popup = open ({ 500, 300, 100, 30 });
    EXPECT_TRUE (popup.isCurrentlyModal());
    EXPECT_TRUE (popup.isShowing());

    // An ordinary key is not consumed, and the pump after it shows that no dismissal was queued
    // either.
    EXPECT_FALSE (popup.keyPressed (juce::KeyPress ('a')));
    pump();
    EXPECT_NE (alive, nullptr);
    EXPECT_TRUE (popup.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    pump();
    EXPECT_EQ (alive, nullptr);
}

TEST_F (CallOutPopupTest, OutsideClickClosesAtOnceTargetClickOnlyAfterTheGuard)
{
    const juce::Rectangle<int> target { 500, 300, 100, 30 };
    {
        auto& popup = open (target);
        const auto opened = popup.getCreationTime();

        // (550, 315) lies inside the target, so the 200 ms guard applies: 150 ms is too early, 250
        // ms below is late enough.
        popup.handleOutsideClick ({ 550, 315 }, opened + juce::RelativeTime::milliseconds (150));
        pump();
        EXPECT_NE (alive, nullptr);   // the click that opened it cannot close it again

        popup.handleOutsideClick ({ 550, 315 }, opened + juce::RelativeTime::milliseconds (250));
        EXPECT_NE (alive, nullptr);   // dismissed through the queue …
        pump();
        EXPECT_EQ (alive, nullptr);   // … and gone with its content
    }
    {
        auto& popup = open (target);
        // Outside the target the guard does not count, so even a click with no time elapsed
        // closes.
        popup.handleOutsideClick ({ 20, 20 }, popup.getCreationTime());
        pump();
        EXPECT_EQ (alive, nullptr);
    }
}

TEST_F (CallOutPopupTest, ClickElsewhereInTheWindowReachesThePopupAsModalInput)
{
    open ({ 500, 300, 100, 30 });
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto now = juce::Time::getMillisecondCounter();
    // Sent to the window's peer, not to the popup, so the click has to arrive by way of the modal
    // state. (20, 20) is off the target, which keeps the guard out of it.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 20.0f, 20.0f },
                            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, 0.0f, now);
    // Empty modifiers mean that no button is down any more: this is the release, 10 ms later.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 20.0f, 20.0f }, {},
                            juce::MouseInputSource::defaultPressure, 0.0f, now + 10);
    pump();
    EXPECT_EQ (alive, nullptr);
}

TEST_F (CallOutPopupTest, LosingTheForegroundCloses)
{
    bool foreground = true;
    CallOutPopupCallback::setForegroundCheckForTesting ([&] { return foreground; });
    open ({ 500, 300, 100, 30 });

    // This tick sees the plug-in in front. It matters for the second half, because a popup that
    // has never seen the foreground stays open when the answer is false, as the next test expects.
    callback->timerCallback();
    pump();
    EXPECT_NE (alive, nullptr);

    foreground = false;
    callback->timerCallback();
    pump();
    EXPECT_EQ (alive, nullptr);
}

TEST_F (CallOutPopupTest, NeverInTheForegroundKeepsItOpen)
{
    // A host window that never reports the plug-in as active must not make the popup vanish.
    CallOutPopupCallback::setForegroundCheckForTesting ([] { return false; });
    open ({ 500, 300, 100, 30 });
    callback->timerCallback();
    pump();
    EXPECT_NE (alive, nullptr);
}

TEST_F (CallOutPopupTest, ContentThatResizesItselfIsPlacedAgain)
{
    auto& popup = open ({ 500, 300, 100, 30 });
    // No pump follows: the popup must be placed again within this call. The new left is 550 - 150
    // = 400, and the top stays at 330.
    alive->setSize (300, 120);
    EXPECT_EQ (popup.getBounds(), juce::Rectangle<int> (400, 330, 300, 120));
}
