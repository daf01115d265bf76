// The window's constrainer asks the editor's about the part inside the frame: the frame is
// taken off, the editor's limits applied, the frame added back, and the edges not dragged stay.
#include "standalone/BorderedBoundsConstrainer.h"

#include <gtest/gtest.h>

namespace
{
    class FramedConstrainer final : public juce::BorderedBoundsConstrainer
    {
    public:
        juce::ComponentBoundsConstrainer* getWrappedConstrainer() const override   { return wrapped; }
        juce::BorderSize<int> getAdditionalBorder() const override                 { return { 20, 1, 1, 1 }; }

        juce::ComponentBoundsConstrainer* wrapped = nullptr;
    };
}

TEST (BorderedBoundsConstrainer, TheEditorsLimitsApplyInsideTheFrame)
{
    juce::ComponentBoundsConstrainer editorLimits;
    editorLimits.setFixedAspectRatio (2.0);
    editorLimits.setSizeLimits (200, 100, 800, 400);

    FramedConstrainer constrainer;
    constrainer.wrapped = &editorLimits;

    const juce::Rectangle<int> previous { 100, 100, 402, 221 };   // an editor of 400 × 200 in its frame
    const juce::Rectangle<int> screen { 0, 0, 3000, 2000 };

    struct DragCase { const char* name; juce::Rectangle<int> requested; bool top, left, bottom, right; juce::Rectangle<int> expected; };
    const DragCase cases[] = {
        // Right edge out by 200: the editor becomes 600 × 300, the top-left corner stays.
        { "right edge",        { 100, 100, 602, 221 }, false, false, false, true,  { 100, 100, 602, 321 } },
        // Left edge out by 200: the right edge stays where it was.
        { "left edge",         { -100, 100, 602, 221 }, false, true, false, false, { -100, 100, 602, 321 } },
        // Top edge up by 100: the editor becomes 400 × 300 wanted, 600 × 300 by its ratio; the bottom stays.
        { "top edge",          { 100, 0, 402, 321 },   true, false, false, false,  { 100, 0, 602, 321 } },
        // Beyond the editor's largest size.
        { "beyond the limit",  { 100, 100, 2002, 1021 }, false, false, true, true, { 100, 100, 802, 421 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto bounds = c.requested;
        constrainer.checkBounds (bounds, previous, screen, c.top, c.left, c.bottom, c.right);
        EXPECT_EQ (bounds, c.expected);
    }
}

TEST (BorderedBoundsConstrainer, WithoutAnEditorItIsAPlainConstrainer)
{
    FramedConstrainer constrainer;
    constrainer.setSizeLimits (100, 100, 500, 500);

    juce::Rectangle<int> bounds { 10, 10, 900, 50 };
    constrainer.checkBounds (bounds, { 10, 10, 200, 200 }, { 0, 0, 3000, 2000 }, false, false, true, true);
    EXPECT_EQ (bounds, juce::Rectangle<int> (10, 10, 500, 100));
}
