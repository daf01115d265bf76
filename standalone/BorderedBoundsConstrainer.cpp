/*
 * Takes the border off the proposed bounds, lets the wrapped constrainer correct what is left,
 * then puts the border back and moves the result so that an edge opposite the dragged one stays in
 * place. The wrapped constrainer decides the size, this code the position.
 */
#include "standalone/BorderedBoundsConstrainer.h"

namespace juce
{

void BorderedBoundsConstrainer::checkBounds (Rectangle<int>& bounds,
                                             const Rectangle<int>& previousBounds,
                                             const Rectangle<int>& limits,
                                             bool isStretchingTop,
                                             bool isStretchingLeft,
                                             bool isStretchingBottom,
                                             bool isStretchingRight)
{
    auto* wrapped = getWrappedConstrainer();

    if (wrapped == nullptr)
    {
        ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits,
                                                 isStretchingTop, isStretchingLeft,
                                                 isStretchingBottom, isStretchingRight);
        return;
    }

    const auto border = getAdditionalBorder();
    const auto requested = bounds;

    // With a border of 30 at the top and 4 on the other sides, a window of 808 x 634 is checked as
    // 800 x 600. The limits are passed on unchanged.
    border.subtractFrom (bounds);
    wrapped->checkBounds (bounds, border.subtractedFrom (previousBounds), limits,
                          isStretchingTop, isStretchingLeft, isStretchingBottom, isStretchingRight);
    border.addTo (bounds);
    bounds = bounds.withPosition (requested.getPosition());

    // The edge being dragged takes the size change; the one opposite stays put.
    if (isStretchingTop && ! isStretchingBottom)
        bounds = bounds.withBottomY (previousBounds.getBottom());

    if (! isStretchingTop && isStretchingBottom)
        bounds = bounds.withY (previousBounds.getY());

    // withRightX moves the rectangle and keeps its size: a right edge at 900 and an accepted width
    // of 450 give x = 450.
    if (isStretchingLeft && ! isStretchingRight)
        bounds = bounds.withRightX (previousBounds.getRight());

    if (! isStretchingLeft && isStretchingRight)
        bounds = bounds.withX (previousBounds.getX());
}

} // namespace juce
