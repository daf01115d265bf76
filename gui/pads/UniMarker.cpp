/*
 * Forwards mouse actions to the owner's callbacks, each of which may be empty, and builds the info
 * line's record on request. Position and time belong to the owner, which stores the time as a
 * component property; subclasses set the hit rectangle and turn the time into text.
 */
#include "gui/pads/UniMarker.h"

#include "core/RimbaltoAudioProcessor.h"

const juce::Identifier UniMarker::markerTimeId { "markerTime" };

UniMarker::UniMarker (RimbaltoAudioProcessor& p, Type markerType, InfoLabel& info,
                      Callback down, Callback drag, Callback up, Callback enter, Callback exit)
    : onMouseDown (std::move (down)), onMouseDrag (std::move (drag)), onMouseUp (std::move (up)),
      onMouseEnter (std::move (enter)), onMouseExit (std::move (exit)),
      type (markerType), skinManager (p.skinManager), lookAndFeel (p.lookAndFeel), infoLabel (info)
{
    setLookAndFeel (&p.lookAndFeel);

    if (type == curveHandle)
        setTooltip ("Shift + Left-click to straighten the curve, Right-click to view menu");
    else if (type == envelopeNode)
        setTooltip ("Shift + Left-click to delete segment, Right-click to view menu");
}

UniMarker::~UniMarker()
{
    setLookAndFeel (nullptr);
}

void UniMarker::mouseDown (const juce::MouseEvent& e)
{
    if (onMouseDown != nullptr)
        onMouseDown (this, e);
}

void UniMarker::mouseDrag (const juce::MouseEvent& e)
{
    // Drags with another button go to the parent, converted to its coordinates, so that it can
    // treat them as its own.
    if (e.mods.isLeftButtonDown())
    {
        if (onMouseDrag != nullptr)
            onMouseDrag (this, e);
    }
    else if (auto* parent = getParentComponent())
    {
        parent->mouseDrag (e.getEventRelativeTo (parent));
    }
}

void UniMarker::mouseUp (const juce::MouseEvent& e)
{
    if (onMouseUp != nullptr)
        onMouseUp (this, e);
}

void UniMarker::mouseEnter (const juce::MouseEvent& e)
{
    if (onMouseEnter != nullptr)
        onMouseEnter (this, e);
}

void UniMarker::mouseExit (const juce::MouseEvent& e)
{
    if (onMouseExit != nullptr)
        onMouseExit (this, e);
}

bool UniMarker::hitTest (int x, int y)
{
    // The rectangle starts out empty, so a marker takes no clicks until a subclass has set it.
    return hitRectangle.contains (x, y);
}

ControlInfo& UniMarker::getControlInfo()
{
    const auto info = readControlInfo (*this);
    controlInfo.object = info.object;
    controlInfo.function = info.function;
    juce::String value;
    // The -1 stands for a time never set. The returned record is a member and is overwritten by
    // the next call.
    formatValueText (value, (float) getProperties().getWithDefault (markerTimeId, -1.0));
    controlInfo.value = value;
    return controlInfo;
}

void UniMarker::formatValueText (juce::String&, float) {}
