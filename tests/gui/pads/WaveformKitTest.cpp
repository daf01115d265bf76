// The waveform view kit and markers: the shared visible range (constraining, one notification per
// change), time/pixel mapping and ruler ticks over zoom levels (down to a 1-sample and a 0-sample
// sound), ruler zoom drags, the play head's ticks and its timer that runs only while it shows,
// marker callbacks, layout and value texts.
#include <gtest/gtest.h>

#include "gui/kit/InfoLabel.h"
#include "gui/pads/MarkerLine.h"
#include "gui/pads/MSEGNode.h"
#include "gui/pads/PlaybackPositionOverlay.h"
#include "gui/pads/Ruler.h"
#include "gui/pads/StartEndMarker.h"
#include "gui/pads/VisibleRangeDataModel.h"
#include "gui/pads/WaveformComp.h"
#include "support/ManualTickerClock.h"
#include "support/ProcessorFixture.h"

namespace
{
using Range = juce::Range<double>;

// Keeps the last range as well as the counts, so a test can tell a wrong value from a value that
// was right but announced too often.
struct CountingListener final : tavi::VisibleRangeDataModel::Listener
{
    int visibleCalls = 0, totalCalls = 0;
    Range lastVisible;
    void visibleRangeChanged (Range r) override { ++visibleCalls; lastVisible = r; }
    void totalRangeChanged (Range) override     { ++totalCalls; }
};

class WaveformKitTest : public ProcessorFixture
{
protected:
    // Models, rulers and overlays built on this one tree see the same ranges. Each test gets its
    // own fixture object, so ranges set in one test do not leak into the next.
    juce::ValueTree group { "VisibleRange" };
};

TEST_F (WaveformKitTest, VisibleRangeIsConstrainedAndSharedByTheGroup)
{
    // The two models have only the tree in common. Changes go in through the writer and the
    // listener hangs on the reader, so each call it counts has crossed the group.
    tavi::VisibleRangeDataModel writer (group), reader (group);
    CountingListener listener;
    reader.addListener (&listener);

    // The total has to be set before the cases run, because it is what the visible ranges are
    // constrained to.
    writer.setTotalRange ({ 0.0, 10.0 });
    struct Case { Range asked, expected; };
    // A range that fits keeps its length and only moves: -1 to 2 is 3 s long and becomes 0 to 3,
    // and 9 to 12 becomes 7 to 10. Only the 25 s range is shortened, as no shift can make it fit
    // into 10 s.
    for (auto c : { Case { { -5.0, 20.0 }, { 0.0, 10.0 } },   // longer than the total: the total
                    Case { { -1.0, 2.0 }, { 0.0, 3.0 } },     // before the start: shifted right
                    Case { { 9.0, 12.0 }, { 7.0, 10.0 } },    // beyond the end: shifted left
                    Case { { 2.0, 4.0 }, { 2.0, 4.0 } } })
    {
        SCOPED_TRACE (c.asked.getStart());
        writer.setVisibleRange (c.asked);
        EXPECT_EQ (writer.getVisibleRange(), c.expected);
        EXPECT_EQ (reader.getVisibleRange(), c.expected);
        EXPECT_EQ (listener.lastVisible, c.expected);
    }

    // The last case left the range at 2 to 4, so the next call asks for what is already there. The
    // count is compared with this baseline, not with a fixed number, so adding cases above does
    // not break the check.
    const int calls = listener.visibleCalls;
    writer.setVisibleRange ({ 2.0, 4.0 });
    EXPECT_EQ (listener.visibleCalls, calls);   // the same range twice notifies once

    // The 2 s range 2 to 4 overshoots the new end by 1 s and is shifted left to 1 to 3, with no
    // further setVisibleRange call.
    writer.setTotalRange ({ 0.0, 3.0 });        // a shorter total re-constrains at once
    EXPECT_EQ (reader.getVisibleRange(), Range (1.0, 3.0));
    EXPECT_EQ (reader.getTotalRange(), Range (0.0, 3.0));

    writer.setVisibleRange ({ std::nan (""), 1.0 });   // not finite: ignored
    EXPECT_EQ (reader.getVisibleRange(), Range (1.0, 3.0));
    // The listener is declared after the models and is destroyed before them, so it has to be
    // taken off first or the reader would keep a dangling pointer.
    reader.removeListener (&listener);
}

TEST_F (WaveformKitTest, RulerTicksFollowTheZoom)
{
    // The digits follow from the step's power of ten: a step of 0.1 has exponent -1 and gives 1 +
    // 3 = 4 digits, 1.0e-5 gives 5 + 3 = 8.
    struct Case { Range visible; double step; int digits; size_t count; juce::String first, last; };
    const double oneSample = 1.0 / 44100.0;
    // Ticks sit on multiples of the step, not on the range's start: 0.25 to 1.25 starts at 0.3 and
    // ends at 1.2. The end itself gets no tick, so 0 to 60 in steps of 10 has six, up to 50. One
    // sample at 44100 Hz lasts about 2.27e-5 s, which leaves room for 0, 1e-5 and 2e-5.
    for (auto c : { Case { { 0.0, 1.0 }, 0.1, 4, 10, "0", "0.9" },
                    Case { { 0.0, 0.01 }, 0.001, 6, 10, "0", "0.009" },
                    Case { { 0.0, 60.0 }, 10.0, 4, 6, "0", "50" },
                    Case { { 0.25, 1.25 }, 0.1, 4, 10, "0.3", "1.2" },
                    Case { { 0.0, oneSample }, 1.0e-5, 8, 3, "0", "2e-05" } })
    {
        SCOPED_TRACE (c.visible.getLength());
        const auto ticks = Ruler::computeTicks (c.visible);
        // The tolerance is relative because the steps run from 1.0e-5 to 10; one absolute
        // tolerance would be too loose for the smallest or too tight for the largest.
        EXPECT_NEAR (ticks.step, c.step, c.step * 1e-9);
        EXPECT_EQ (std::abs (ticks.exponent) + 3, c.digits);
        // This one must stop the test on failure, since the label lookups below use the expected
        // count as an index.
        ASSERT_EQ (ticks.times.size(), c.count);
        EXPECT_EQ (ticks.labels[0], c.first);
        EXPECT_EQ (ticks.labels[(int) c.count - 1], c.last);
        // The start allows a little slack for rounding in the multiples of the step, while the end
        // is strictly excluded.
        for (auto t : ticks.times)
            EXPECT_TRUE (t >= c.visible.getStart() - 1e-12 && t < c.visible.getEnd());
    }

    // A 0-sample sound and ranges that are not finite give no ticks (the loop never runs).
    EXPECT_TRUE (Ruler::computeTicks ({ 0.0, 0.0 }).times.empty());
    EXPECT_TRUE (Ruler::computeTicks ({ 0.0, std::numeric_limits<double>::infinity() }).times.empty());
    EXPECT_EQ (Ruler::formatTickLabel (12.0, 4), "12");
    EXPECT_EQ (Ruler::formatTickLabel (0.5, 4), "0.5");
    EXPECT_EQ (Ruler::formatTickLabel (0.00001, 8), "1e-05");
}

TEST_F (WaveformKitTest, RulerDragZoomsAboutThePressAndDoubleClickShowsAll)
{
    Ruler ruler (*processor, group);
    // With 10 s on 1000 pixels, one second is 100 pixels and x 500 is the 5 s point that the zoom
    // below must hold still.
    ruler.setBounds (0, 0, 1000, 20);
    auto& model = ruler.getModel();
    model.setTotalRange ({ 0.0, 10.0 });
    model.setVisibleRange ({ 0.0, 10.0 });

    // Sends a press and a single drag event. Both carry the press position as their mouse-down
    // point, so the drag distance is x1 - x0 across and dy down. Each call is a new gesture that
    // starts from the range the previous one left.
    auto drag = [&] (float x0, float x1, float dy)
    {
        const auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        juce::MouseEvent down (source, { x0, 5.0f }, juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0,
                               &ruler, &ruler, now, { x0, 5.0f }, now, 1, false);
        ruler.mouseDown (down);
        juce::MouseEvent move (source, { x1, 5.0f + dy }, juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0,
                               &ruler, &ruler, now, { x0, 5.0f }, now, 1, false);
        ruler.mouseDrag (move);
    };

    // Half of 10 s around 5 s is 2.5 to 7.5, hence the start of 2.5 and the length of 5.
    drag (500.0f, 500.0f, 100.0f);          // down 100 px halves the length about the anchor (5 s)
    EXPECT_NEAR (model.getVisibleRange().getStart(), 2.5, 1e-9);
    EXPECT_NEAR (model.getVisibleRange().getLength(), 5.0, 1e-9);

    drag (500.0f, 500.0f, 2000.0f);         // never below 0.01 s
    EXPECT_NEAR (model.getVisibleRange().getLength(), Ruler::minVisibleLength, 1e-12);

    {
        const auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        ruler.mouseDoubleClick (juce::MouseEvent (source, { 10.0f, 5.0f }, {}, 1.0f, 0, 0, 0, 0, &ruler, &ruler,
                                                  now, { 10.0f, 5.0f }, now, 2, false));
        EXPECT_EQ (model.getVisibleRange(), Range (0.0, 10.0));
    }

    // The range is read after the total has changed, so the check does not depend on what the
    // constraint makes of an empty total. The drag then moves both across and up, so a reaction to
    // either direction would show.
    model.setTotalRange ({ 0.0, 0.0 });     // a 0-sample sound: the ruler ignores the mouse
    const auto before = model.getVisibleRange();
    drag (100.0f, 300.0f, -50.0f);
    EXPECT_EQ (model.getVisibleRange(), before);
}

TEST_F (WaveformKitTest, PlayHeadDrawsWhileAdvancingAndGoesQuietAfterEightTicks)
{
    // The overlay asks for its position through a lambda that refers to this local, so assigning
    // to it moves the play head at the next tick. A negative value serves as no playback.
    float position = -1.0f;
    PlaybackPositionOverlay overlay (*processor, group, [&] { return position; });
    tavi::VisibleRangeDataModel model (group);
    model.setTotalRange ({ 0.0, 2.0 });
    model.setVisibleRange ({ 0.0, 2.0 });
    EXPECT_FALSE (overlay.isTimerRunning());   // not on screen

    // The bar is drawn where the last tick found the position (0.5 s of 2 s on 200 pixels: x 50).
    overlay.setBounds (0, 0, 200, 20);
    // Paints the overlay into a transparent image, so a pixel with any alpha was drawn by the
    // overlay itself. This works without a window, and the timer callbacks can be called by hand
    // in between.
    const auto barAt = [&overlay] (int x)
    {
        juce::Image image (juce::Image::ARGB, 200, 20, true);
        juce::Graphics g (image);
        overlay.paintEntireComponent (g, true);
        return image.getPixelAt (x, 10).getAlpha() > 0;
    };
    position = 0.5f; overlay.timerCallback();
    EXPECT_EQ (overlay.getDrawState(), 0);
    EXPECT_TRUE (barAt (51));
    EXPECT_FALSE (barAt (60));
    overlay.timerCallback();                   // did not advance: held, not drawn
    EXPECT_EQ (overlay.getDrawState(), 1);
    EXPECT_FALSE (barAt (51));
    // 0.6 s of 2 s on 200 pixels is x 60, so the bar must show at 61 and be gone from its old
    // place at 51.
    position = 0.6f; overlay.timerCallback();
    EXPECT_EQ (overlay.getDrawState(), 0);
    EXPECT_TRUE (barAt (61));
    EXPECT_FALSE (barAt (51));

    // Twenty ticks are more than the countdown needs, so the loop also shows that it stays at 0
    // once it gets there. The countdown is read before each tick, and a tick counts as repainting
    // only if it finds more than 1 left.
    position = -1.0f;
    int repaintingTicks = 0;
    for (int i = 0; i < 20; ++i)
    {
        const int before = overlay.getIdleCountdown();
        overlay.timerCallback();
        if (before > 1) ++repaintingTicks;
    }
    EXPECT_EQ (overlay.getDrawState(), 2);
    EXPECT_FALSE (barAt (61));
    EXPECT_EQ (repaintingTicks, 8);
    EXPECT_EQ (overlay.getIdleCountdown(), 0);

    // The timer follows whether the play head can be seen: in a window, hidden with a parent, and
    // taken out of its view.
    juce::Component window, view;
    window.setBounds (0, 0, 200, 20);
    window.addAndMakeVisible (view);
    view.setBounds (window.getLocalBounds());
    view.addAndMakeVisible (overlay);
    EXPECT_FALSE (overlay.isTimerRunning());   // in a view, but in no window yet
    // Being visible inside a parent is not enough: the component counts as showing only once its
    // top-level parent is on the desktop and visible too.
    window.addToDesktop (0);
    window.setVisible (true);
    EXPECT_TRUE (overlay.isTimerRunning());
    // The overlay's own visible flag stays set here; only its parent is hidden, so the timer has
    // to follow the whole chain of parents.
    view.setVisible (false);
    EXPECT_FALSE (overlay.isTimerRunning());
    view.setVisible (true);
    EXPECT_TRUE (overlay.isTimerRunning());
    view.removeChildComponent (&overlay);
    EXPECT_FALSE (overlay.isTimerRunning());
}

TEST_F (WaveformKitTest, MarkersHandEveryMouseActionToTheirOwner)
{
    InfoLabel info (*processor, processor->getAppState());
    std::vector<juce::String> calls;
    // Builds a callback that appends its name to the list, so one vector records both which
    // callbacks ran and in what order. The vector must outlive the marker that holds these
    // callbacks.
    auto record = [&] (const char* name) { return [&calls, name] (UniMarker*, const juce::MouseEvent&) { calls.push_back (name); }; };
    StartEndMarker start (*processor, UniMarker::startMarker, info, record ("down"), record ("drag"), record ("up"),
                          record ("enter"), record ("exit"));
    start.setBounds (0, 0, 3, 200);

    // Layout: hit rectangle without the top and bottom 1 %; a 2-pixel bar and a 1-pixel accent.
    EXPECT_EQ (start.getHitRectangle(), juce::Rectangle<int> (0, 2, 3, 196));
    // 1 % of 200 pixels is 2, so rows 2 to 197 take the mouse; row 198 is the first one below the
    // rectangle.
    EXPECT_FALSE (start.hitTest (1, 1));
    EXPECT_TRUE (start.hitTest (1, 2));
    EXPECT_FALSE (start.hitTest (1, 198));
    // The accent sits right of the 2-pixel bar, at x 2, and is 16 pixels shorter than the
    // 196-pixel hit rectangle.
    EXPECT_EQ (start.getAccent().getBounds(), juce::Rectangle<int> (2, 2, 1, 196 - 16));
    // A marker 1 pixel wide has no room beside the bar, and the accent's width must end at 0
    // rather than go negative.
    start.setBounds (0, 0, 1, 200);
    EXPECT_EQ (start.getAccent().getWidth(), 0);

    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    auto event = [&] (juce::ModifierKeys mods)
    {
        return juce::MouseEvent (source, { 1.0f, 50.0f }, mods, 1.0f, 0, 0, 0, 0, &start, &start, now, { 1.0f, 50.0f }, now, 1, false);
    };
    start.mouseEnter (event ({}));
    EXPECT_TRUE (start.getAccent().isVisible());
    start.mouseDown (event (juce::ModifierKeys::leftButtonModifier));
    start.mouseDrag (event (juce::ModifierKeys::leftButtonModifier));
    // The expected list below holds "drag" only once, which shows that this right-button drag did
    // not reach the owner's callback.
    start.mouseDrag (event (juce::ModifierKeys::rightButtonModifier));   // goes to the parent instead
    start.mouseUp (event ({}));
    start.mouseExit (event ({}));
    EXPECT_FALSE (start.getAccent().isVisible());
    EXPECT_EQ (calls, (std::vector<juce::String> { "enter", "down", "drag", "up", "exit" }));

    struct ValueCase { double time; juce::String text; };
    setControlInfo (start, "SLICER", "Slice Start");
    // The text depends on the time's size: 0.25 s is shown in milliseconds with one decimal, 1.5 s
    // in seconds with two, and a negative time gives an empty text. The property is set before
    // each getControlInfo call, which has to pick up the new time while leaving the function name
    // alone.
    for (auto c : { ValueCase { 0.25, "250.0 ms" }, ValueCase { 1.5, "1.50 s" }, ValueCase { -1.0, "" } })
    {
        start.getProperties().set (UniMarker::markerTimeId, c.time);
        const auto& infoRecord = start.getControlInfo();
        EXPECT_EQ (infoRecord.value, c.text);
        EXPECT_EQ (infoRecord.function, "Slice Start");
    }

    MSEGNode node (*processor, 3, UniMarker::envelopeNode, info, {}, {}, {}, {}, {});
    node.setBounds (0, 0, 10, 10);
    // Unlike the start marker, the node takes the mouse over its full bounds, without the 1 %
    // margins.
    EXPECT_EQ (node.getHitRectangle(), node.getLocalBounds());
    const auto full = MSEGNode::fullDisc (node.getLocalBounds(), 0.0f, 0.0f);
    // At 10 pixels the inset is a fixed 1 pixel instead of 17.5 %, which would be 1.75. At 40
    // pixels the percentage applies: 0.175 * 40 = 7.
    EXPECT_EQ (MSEGNode::smallDisc (full, 10), full.reduced (1.0f));                   // narrower than 11 px
    const auto wide = MSEGNode::fullDisc ({ 0, 0, 40, 40 }, 0.0f, 0.0f);
    EXPECT_NEAR (MSEGNode::smallDisc (wide, 40).getX(), wide.getX() + 7.0f, 1e-4);     // 17.5 % inset
    EXPECT_EQ (node.getTooltip(), "Shift + Left-click to delete segment, Right-click to view menu");

    tavi::MarkerLine line (juce::Colours::white);
    // Both flags start as true, so the check passes only if the line really reports that it lets
    // clicks through.
    bool selfClicks = true, childClicks = true;
    line.getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
}
} // namespace

#include "gui/pads/ProgressAnimation.h"
#include "gui/pads/SampleNameInfo.h"
#include "gui/pads/SliceButton.h"

namespace
{
// Counts changes of this one property only, since a double click sets other properties as well. A
// ValueTree normally stays silent when a property is set to the value it already has, so the count
// reveals whether a repeated request was still announced.
struct PropertyCounter final : juce::ValueTree::Listener
{
    int count = 0;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override
    {
        if (id == StateIds::guiFileToSelectInBrowser)
            ++count;
    }
};

TEST_F (WaveformKitTest, SampleNameAsksTheBrowserForItsFileEveryTime)
{
    auto& appState = processor->getAppState();
    SampleNameInfo name (appState);
    name.setBounds (0, 0, 200, 20);
    PropertyCounter counter;
    appState.addListener (&counter);

    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event (source, {}, {}, 1.0f, 0, 0, 0, 0, &name, &name, now, {}, now, 2, false);

    name.mouseDoubleClick (event);           // no file: nothing
    EXPECT_EQ (counter.count, 0);

    // The details in the second argument appear in front of the name only while the mouse is over
    // the component; the path is what a double click hands to the browser.
    name.setSample ("kick.wav", "(44100 Hz, 24 bits) ", "/samples/kick.wav");
    name.mouseEnter (event);
    EXPECT_EQ (name.label.getText(), "(44100 Hz, 24 bits) kick.wav");
    name.mouseExit (event);
    EXPECT_EQ (name.label.getText(), "kick.wav");

    name.mouseDoubleClick (event);
    name.mouseDoubleClick (event);           // the same file again still reaches the browser
    EXPECT_EQ (counter.count, 2);
    EXPECT_EQ (appState.getProperty (StateIds::guiFileToSelectInBrowser).toString(), "/samples/kick.wav");
    EXPECT_TRUE ((bool) appState.getProperty (StateIds::guiBrowserActive));
    EXPECT_EQ ((int) appState.getProperty (StateIds::guiBrowserActiveTab), 1);
    // The state belongs to the processor and outlives this local counter, so the counter must be
    // taken off before the test returns.
    appState.removeListener (&counter);
}

TEST_F (WaveformKitTest, ProgressAnimationDotsAndTimer)
{
    const auto dots = ProgressAnimation::dotRectangles ({ 0, 0, 100, 40 });
    // Five dots of 6 pixels with gaps of 2 are 38 wide, so centring them in 100 puts the first at
    // 31 and the rest 8 apart. Vertically, (40 - 6) / 2 gives 17.
    const float xs[] = { 31.0f, 39.0f, 47.0f, 55.0f, 63.0f };
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_NEAR (dots[(size_t) k].getX(), xs[k], 1e-4) << k;
        EXPECT_NEAR (dots[(size_t) k].getY(), 17.0f, 1e-4);
        EXPECT_NEAR (dots[(size_t) k].getWidth(), 6.0f, 1e-4);
        EXPECT_NEAR (dots[(size_t) k].getHeight(), 6.0f, 1e-4);
    }

    ManualTickerClock clock;
    ProgressAnimation animation (3);
    animation.setVisible (true);
    EXPECT_TRUE (animation.isTimerRunning());
    // The time moves before the callback, so each call finds exactly one 5 ms step to count.
    const auto stepOf5Ms = [&] { clock.timeMs += 5.0; animation.timerCallback(); };
    for (int i = 0; i < 10; ++i)
        stepOf5Ms();
    animation.setVisible (false);
    EXPECT_FALSE (animation.isTimerRunning());
    // If this second counted, it would add 200 steps and change the picture several times.
    clock.timeMs += 1000.0;                     // hidden time does not count
    animation.setVisible (true);
    EXPECT_EQ (animation.getTickCount(), 10);   // the count goes on where it stopped
    // The 10 steps from before the pause and these 20 make 30, one short of the change.
    for (int i = 0; i < 20; ++i)
        stepOf5Ms();
    EXPECT_EQ (animation.getPictureCount(), 0);
    stepOf5Ms();
    EXPECT_EQ (animation.getTickCount(), 0);    // a new picture on the 31st step of 5 ms
    EXPECT_EQ (animation.getPictureCount(), 1);
}

// The pictures change every 155 ms (about 6.5 times a second) whatever the shared tick's pace:
// each call counts the 5 ms steps that have passed.
TEST_F (WaveformKitTest, ProgressAnimationKeepsItsPaceOnAnyTick)
{
    // Each pace gets its own clock and animation, so the counts start from zero.
    for (const double tickMs : { 5.0, 16.0, 20.0, 50.0, 100.0 })
    {
        SCOPED_TRACE (tickMs);
        ManualTickerClock clock;
        ProgressAnimation animation (3);
        animation.setVisible (true);
        // 3100 ms hold 20 pictures of 155 ms. Ticks of 16 ms are the telling case: 194 calls make
        // 3104 ms, or 620 whole steps and 20 pictures. Dropping the odd millisecond at each call
        // would leave 3 steps per call, 582 in all, and only 18 pictures, which is outside the
        // tolerance of 1.
        for (double elapsed = 0.0; elapsed < 3100.0; elapsed += tickMs)
            clock.ownTimerAfter (tickMs);
        EXPECT_NEAR (animation.getPictureCount(), 20, 1);
    }
}

TEST_F (WaveformKitTest, SliceButtonIsALearnableSpecialControl)
{
    SliceButton button (*processor, nullptr);
    EXPECT_EQ (button.getName(), "IsSlice");
    EXPECT_EQ (button.getButtonText(), "SLICE");
    EXPECT_EQ (button.getControlType(), 16);
    EXPECT_FALSE (button.isSlice());
    // The button's name is also the key of the property that isSlice reads, so setting the
    // property changes the state without a click.
    button.getProperties().set ("IsSlice", true);
    EXPECT_TRUE (button.isSlice());
}
} // namespace
