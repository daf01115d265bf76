// The colour selector: its size and layout at the editor's height, the square and the hue strip
// mapping the mouse to saturation, brightness and hue (limited to 0..1), opaque colours, and
// change messages only for real changes.
#include <gtest/gtest.h>

#include "gui/kit/ColorSelector.h"
#include "KitWidgetTestSupport.h"

namespace
{
struct ChangeCounter final : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};

class ColorSelectorTest : public ::testing::Test
{
protected:
    ColorSelectorTest()
    {
        for (auto argb : { 0xffe53935u, 0xffd81b60u, 0xff8e24aau, 0xff5e35b1u, 0xff3949abu, 0xff1e88e5u,
                           0xff039be5u, 0xff00acc1u, 0xff3d8effu, 0xff43a047u, 0xfffdd835u, 0xfffb8c00u })
            palette.add (juce::Colour (argb));
        selector = std::make_unique<ColorSelector> (palette);
        selector->setBounds (ColorSelector::getSizeForEditorHeight (750));
        selector->addChangeListener (&counter);
    }

    void deliver() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

    // The listener outlives the selector: a change still waiting is delivered when it goes.
    juce::Array<juce::Colour> palette;
    ChangeCounter counter;
    std::unique_ptr<ColorSelector> selector;
};

// An opener as the editor's components are: a component that listens to the selector it opens.
struct Opener final : public juce::Component, public juce::ChangeListener
{
    explicit Opener (int& callCount) : calls (callCount) {}
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
    int& calls;
};
}

// A change still waiting when the selector goes reaches an opener that is still there, and
// nobody once the opener has gone first (an editor closed while the selector showed).
TEST_F (ColorSelectorTest, AChangeWaitingAtTheEndReachesOnlyAnOpenerStillThere)
{
    for (const bool openerGoesFirst : { false, true })
    {
        SCOPED_TRACE (openerGoesFirst ? "opener gone first" : "opener still there");
        int calls = 0;
        auto opener = std::make_unique<Opener> (calls);
        auto own = std::make_unique<ColorSelector> (palette);
        own->addOpener (opener.get());
        own->setCurrentColour (juce::Colours::orange);   // announced asynchronously: still waiting
        EXPECT_EQ (calls, 0);
        if (openerGoesFirst)
            opener.reset();
        own.reset();
        EXPECT_EQ (calls, openerGoesFirst ? 0 : 1);
    }
}

TEST_F (ColorSelectorTest, SizeAndLayoutAtEditorHeight)
{
    EXPECT_EQ (ColorSelector::getSizeForEditorHeight (750), juce::Rectangle<int> (147, 84));
    EXPECT_EQ (ColorSelector::getSizeForEditorHeight (375), juce::Rectangle<int> (74, 42));

    // Swatches in 3 columns and 4 rows of 21, the hue strip 21 wide at the right, the square between.
    ASSERT_EQ (selector->getNumSwatches(), 12);
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (selector->getSwatch (i).getBounds(), juce::Rectangle<int> ((i % 3) * 21, (i / 3) * 21, 21, 21));
    }
    EXPECT_EQ (selector->getHueSelector().getBounds(), juce::Rectangle<int> (126, 0, 21, 84));
    EXPECT_EQ (selector->getColourSpaceView().getBounds(), juce::Rectangle<int> (64, 0, 62, 84));
}

TEST_F (ColorSelectorTest, SquareAndHueStripMapTheMouseLimitedToTheirRange)
{
    selector->setCurrentColour (juce::Colour (0xff3d8eff), juce::dontSendNotification);
    auto& square = selector->getColourSpaceView();   // 62 × 84 with an edge of 1
    auto& hue = selector->getHueSelector();           // 21 × 84

    struct Case { float x, y, saturation, brightness; };
    for (const auto& c : { Case { 1.0f + 15.0f, 1.0f + 41.0f, 15.0f / 60.0f, 0.5f }, Case { -20.0f, 200.0f, 0.0f, 0.0f },
                           Case { 300.0f, -30.0f, 1.0f, 1.0f }, Case { 31.0f, 83.0f, 0.5f, 0.0f } })
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        square.mouseDown (mouseEvent (square, { c.x, c.y }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
        EXPECT_NEAR (selector->getSaturation(), c.saturation, 1.0e-5f);
        EXPECT_NEAR (selector->getBrightness(), c.brightness, 1.0e-5f);
        EXPECT_EQ (selector->getCurrentColour().getAlpha(), 0xff);
    }
    EXPECT_EQ (selector->getCurrentColour().getARGB(), juce::Colour (selector->getHue(), 0.5f, 0.0f, 1.0f).getARGB());

    for (const auto& c : { std::pair { 1.0f + 41.0f, 0.5f }, std::pair { -5.0f, 0.0f }, std::pair { 500.0f, 1.0f },
                           std::pair { 1.0f + 20.5f, 0.25f } })
    {
        SCOPED_TRACE (c.first);
        hue.mouseDrag (mouseEvent (hue, { 10.0f, c.first }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
        EXPECT_NEAR (selector->getHue(), c.second, 1.0e-5f);
    }
}

TEST_F (ColorSelectorTest, ChangeMessagesOnlyForChanges)
{
    selector->setCurrentColour (juce::Colour (0xff3d8eff), juce::sendNotificationSync);
    EXPECT_EQ (counter.changes, 1);

    // The same colour, also at another alpha: nothing stored, nothing sent.
    selector->setCurrentColour (juce::Colour (0xff3d8eff), juce::sendNotificationSync);
    selector->setCurrentColour (juce::Colour (0x803d8eff), juce::sendNotificationSync);
    EXPECT_EQ (counter.changes, 1);
    EXPECT_EQ (selector->getCurrentColour().getARGB(), 0xff3d8effu);

    // A translucent colour is stored opaque.
    selector->setCurrentColour (juce::Colour (0x80102030), juce::sendNotificationSync);
    EXPECT_EQ (selector->getCurrentColour().getARGB(), 0xff102030u);
    EXPECT_EQ (counter.changes, 2);

    // A swatch of the current colour sends nothing; another one sends once.
    selector->setCurrentColour (palette[4], juce::dontSendNotification);
    auto& swatch = selector->getSwatch (4);
    swatch.mouseDown (mouseEvent (swatch, { 5.0f, 5.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    deliver();
    EXPECT_EQ (counter.changes, 2);
    auto& other = selector->getSwatch (7);
    other.mouseDown (mouseEvent (other, { 5.0f, 5.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    deliver();
    EXPECT_EQ (counter.changes, 3);
    EXPECT_EQ (selector->getCurrentColour(), palette[7]);

    // A press on the square where the colour already is sends nothing.
    auto& square = selector->getColourSpaceView();
    const auto at = juce::Point<float> (1.0f + selector->getSaturation() * 60.0f, 1.0f + (1.0f - selector->getBrightness()) * 82.0f);
    square.mouseDown (mouseEvent (square, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    deliver();
    EXPECT_EQ (counter.changes, 3);
}

TEST_F (ColorSelectorTest, SquareImageRebuiltOnlyForANewHue)
{
    selector->setCurrentColour (juce::Colour (0xff3d8eff), juce::dontSendNotification);
    juce::Image canvas (juce::Image::ARGB, 147, 84, true);
    auto paintAll = [&] { juce::Graphics g (canvas); selector->paintEntireComponent (g, true); };

    paintAll();
    auto& square = selector->getColourSpaceView();
    EXPECT_TRUE (square.hasCachedImage());

    square.mouseDown (mouseEvent (square, { 10.0f, 10.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    EXPECT_TRUE (square.hasCachedImage());        // saturation and brightness only

    auto& hue = selector->getHueSelector();
    hue.mouseDown (mouseEvent (hue, { 10.0f, 70.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    EXPECT_FALSE (square.hasCachedImage());       // a new hue: drawn again at the next paint
    paintAll();
    EXPECT_TRUE (square.hasCachedImage());
}
