/*
 * Shows the visible part of 64 pads as a grid and lets the pointer play, select, drag and edit
 * them. Layout turns a pad number into a rectangle, and hit testing searches those rectangles, so
 * painting and clicking agree. Pointer events and the timer meet in handlePadPointer(), which
 * tracks a hovered and a held pad for each input source and passes note changes to queueNote().
 * Selection, locks and clipboard belong to the pads manager, while the active pad and the drag
 * flags are shared through the app state. A timer compares each visible pad with its last drawn
 * state and repaints what changed.
 */
#include "gui/pads/MidiPadsComp.h"
#include "gui/kit/FrameInterval.h"
#include "gui/pads/SliceDragComp.h"
#include "gui/browser/BrowserDragComp.h"
#include "gui/pads/PadFileDrop.h"
#include "gui/sequencer/PadLabelText.h"
#include "gui/kit/InfoLabel.h"
#include "gui/kit/PopupMenuValueEditor.h"
#include "core/RimbaltoAudioProcessor.h"
#include "core/ParamKeys.h"
#include "midi/SequencerProcessor.h"

namespace
{
constexpr int noteOnType = 1;
constexpr int noteOffType = 2;
constexpr int busyPollTicks = 10;
const juce::String audioFilePattern ("*.wav;*.aiff;*.aif;*.flac;*.mp3;*.ogg;*.wma");
const juce::String padFilePattern ("*.pulsepad");

// Layouts 4 and 5 show eight columns, starting at pad 0 and pad 32. The other layouts show four
// columns, starting at pad 16 * layout.
bool isWideLayout (int layout) noexcept   { return layout == 4 || layout == 5; }

// The origin moves by the full amount even when the size has reached zero: width 3 reduced by 2
// gives width 0, not -1.
juce::Rectangle<float> reducedNotNegative (juce::Rectangle<float> r, float amount)
{
    return { r.getX() + amount, r.getY() + amount, juce::jmax (0.0f, r.getWidth() - 2.0f * amount),
             juce::jmax (0.0f, r.getHeight() - 2.0f * amount) };
}
}

MidiPadsComp::MidiPadsComp (RimbaltoAudioProcessor& p, InfoLabel& info_)
    : processor (p),
      params (p.getMainApvts()),
      settings (p.settings),
      appState (p.getAppState()),
      skins (p.skinManager),
      pads (p.padsManager),
      keyboardState (p.midiManager.getKeyboardState()),
      sequencer (p.midiManager.getSequencer()),
      infoLabel (&info_),
      loadSave (p.loadSaveManager),
      dragComp (p.skinManager)
{
    setName ("PadGrid");
    dragComp.setLookAndFeel (&processor.lookAndFeel);
    setLookAndFeel (&processor.lookAndFeel);
    // Both children are added hidden. The selection box is shown during a lasso, and the drag
    // component serves as the source of a pad drag.
    addChildComponent (dragComp);
    addChildComponent (selectionBox);

    // The stored number is clamped because it is used as a pad index and a bit position.
    activePad = juce::jlimit (0, 63, (int) appState.getProperty (StateIds::guiActivePad, 0));
    setWantsKeyboardFocus (true);
    // The component has no size yet, so this leaves the pad size at zero. The first resized()
    // computes it, and until then padAt() finds no pad.
    setLayout ((int) appState.getProperty (StateIds::guiActivePadsLayout, 0));

    appState.addListener (this);
    padNameValue.addListener (this);
    // One slot for each input source, with -1 for no pad. pointerPad holds the pad under the
    // pointer and soundingPad the pad pressed; ensureSourceSlots() adds slots for higher source
    // indices.
    pointerPad.insertMultiple (0, -1, 32);
    soundingPad.insertMultiple (0, -1, 32);
    setTooltip (StateIds::tipPadButton);
}

// Undoes what the constructor registered. The look and feel belongs to the processor, so the grid
// and its drag component both let go of it here.
MidiPadsComp::~MidiPadsComp()
{
    stopTimer();
    padNameValue.removeListener (this);
    appState.removeListener (this);
    dragComp.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

// Starts or stops polling to match whether the grid is on screen, so it has to be called when that
// changes. A running timer is left alone, because starting it again would reset its countdown.
void MidiPadsComp::updateTimer()
{
    if (isShowing())
    {
        if (! isTimerRunning())
            startTimer (guiFrameIntervalMs);
    }
    else
    {
        stopTimer();
    }
}

//==============================================================================
// Geometry

void MidiPadsComp::setLayout (int newLayout)
{
    layout = newLayout;
    settings.setPadsView (layout);
    // There are four rows in every layout, so only the width depends on it: a grid 800 pixels wide
    // gives cells of 100 pixels in a wide layout and 200 otherwise.
    padW = (float) getWidth() * (isWideLayout (layout) ? 0.125f : 0.25f);
    padH = (float) getHeight() * 0.25f;
    dragComp.setBounds (0, 0, juce::roundToInt (0.9f * padW), juce::roundToInt (0.85f * padH));
    repaint();
}

void MidiPadsComp::resized()
{
    padFont = getLookAndFeel().getPopupMenuFont();
    // Runs the layout again with its current number, since the cell size and the drag component's
    // bounds derive from the grid's size.
    setLayout (layout);
}

// Rejects the -1 of padAt() as well as pads outside the current view, so drop code can pass a
// hit-test result straight in.
bool MidiPadsComp::isVisiblePad (int pad) const noexcept
{
    return pad >= settings.getVisiblePadsBegin() && pad < settings.getVisiblePadsEnd() && juce::isPositiveAndBelow (pad, 64);
}

// Gives null for a number outside 0 to 63, so callers test the result before using it.
PadController* MidiPadsComp::getPad (int pad) const
{
    return juce::isPositiveAndBelow (pad, 64) ? pads.getPad (pad) : nullptr;
}

bool MidiPadsComp::isSelected (int pad) const
{
    return juce::isPositiveAndBelow (pad, 64) && pads.PadSelection[pad];
}

// Pad 0 of a view sits at the bottom left and rows grow upwards. In a 400 by 400 grid with layout
// 1, pad 21 has k = 5, so column 1 and row 1; with a margin of 4 its rectangle starts at (104,
// 204) and measures 92 by 92.
juce::Rectangle<float> MidiPadsComp::getPadBounds (int pad) const
{
    const float H = (float) getHeight();
    const float m = 0.01f * H;
    int column = 0, row = 0;
    float shift = 0.0f;

    if (isWideLayout (layout))
    {
        const int k = layout == 5 ? pad - 32 : pad;
        // The alternate order runs eight pads along each row, so k = 17 lands in column 1 of row
        // 2.
        if (getBoolProperty (settings.getPrefTree(), StateIds::Alternate32PadLayout))
        {
            column = k % 8;
            row = k / 8;
        }
        else
        {
            // The standard order puts two blocks of 4 by 4 side by side. Here k = 17 becomes j =
            // 1, column 1 of the bottom row, moved right by half the grid.
            const int j = k % 16;
            column = j % 4;
            row = j / 4;
            if (k >= 16)
                shift = (float) (getWidth() / 2);
        }
    }
    else
    {
        const int k = pad - 16 * layout;
        column = k % 4;
        row = k / 4;
    }

    return { (float) column * padW + m + shift, 0.75f * H - (float) row * padH + m,
             juce::jmax (0.0f, padW - 2.0f * m), juce::jmax (0.0f, padH - 2.0f * m) };
}

// Returns -1 with velocity 0 outside the grid and in the gaps between pads. The test for padH
// covers the time before the first layout with a real size.
int MidiPadsComp::padAt (juce::Point<float> position, float& velocity) const
{
    velocity = 0.0f;
    if (! getLocalBounds().toFloat().contains (position) || padH <= 0.0f)
        return -1;

    for (int pad = settings.getVisiblePadsBegin(); pad < settings.getVisiblePadsEnd(); ++pad)
    {
        if (! juce::isPositiveAndBelow (pad, 64))
            continue;
        const auto bounds = getPadBounds (pad);
        if (position.x >= bounds.getX() && position.x < bounds.getRight()
            && position.y >= bounds.getY() && position.y < bounds.getBottom())
        {
            // A press high on a pad is loud and a press low on it soft. With cells 100 high, y =
            // 304 gives 1 - 0.04 = 0.96 and y = 395 gives 0.05. The cell height is at least 1 so
            // that the modulo never divides by zero.
            const int cell = juce::jmax (1, (int) padH);
            const int y = (int) position.y;
            velocity = std::abs (1.0f - (float) (y % cell) / padH);
            return pad;
        }
    }
    return -1;
}

// Ignores numbers outside the range, so callers may pass -1 for no pad. The area is rounded
// outwards to take in fractional edges.
void MidiPadsComp::repaintPad (int pad)
{
    if (juce::isPositiveAndBelow (pad, 64))
        repaint (getPadBounds (pad).getSmallestIntegerContainer());
}

// Matches the rule used for edits: the selection is the target when there is one, otherwise the
// active pad.
void MidiPadsComp::repaintSelectionOrActive()
{
    if (pads.PadSelection.isZero())
        repaintPad (activePad);
    else
        for (int pad = 0; pad < 64; ++pad)
            if (pads.PadSelection[pad])
                repaintPad (pad);
}

void MidiPadsComp::setActivePad (int pad)
{
    if (pad == activePad)
        return;
    const int previous = activePad;
    activePad = pad;
    // This grid is left out of the notification because it repaints both pads itself below; other
    // listeners still hear of the change.
    appState.setPropertyExcludingListener (this, StateIds::guiActivePad, pad, nullptr);
    repaintPad (previous);
    repaintPad (pad);
}

// Rows count from the bottom, so the up arrow moves to a higher pad number.
void MidiPadsComp::selectNeighbourPad (const juce::KeyPress& key)
{
    const auto centre = getPadBounds (activePad).getCentre();
    // The active pad may lie outside the current view. With layout 0, pad 20 computes to row 5,
    // above the top edge, and the key then does nothing.
    if (! getLocalBounds().toFloat().contains (centre))
        return;

    auto target = centre;
    if (key.getKeyCode() == juce::KeyPress::leftKey)
        target.x -= padW;
    else if (key.getKeyCode() == juce::KeyPress::rightKey)
        target.x += padW;
    else if (key.getKeyCode() == juce::KeyPress::downKey)
        target.y += padH;
    else
        target.y -= padH;

    // One cell away from a centre is the neighbour's centre, never a gap. At the edge of the grid
    // the target falls outside and the active pad stays; there is no wrapping.
    if (getLocalBounds().toFloat().contains (target))
    {
        const int pad = padAt (target);
        if (pad >= 0)
            setActivePad (pad);
    }
}

//==============================================================================
// Playing

void MidiPadsComp::ensureSourceSlots (int sourceIndex)
{
    // The two arrays grow together, so one index is valid in both.
    while (pointerPad.size() <= sourceIndex)
    {
        pointerPad.add (-1);
        soundingPad.add (-1);
    }
}

// Lets two fingers share a pad: the note ends when the last source holding it lets go, not the
// first.
bool MidiPadsComp::isHeldByOtherSource (int pad, int sourceIndex) const
{
    for (int i = 0; i < soundingPad.size(); ++i)
        if (i != sourceIndex && soundingPad[i] == pad)
            return true;
    return false;
}

// A note-on is queued only while the queue keeps room for the note-off of every note the grid
// holds, so a full queue can drop a note-on but never leaves a note hanging. A pad's note-off is
// queued only when its own note-on was, so the release of a dropped note never takes the room
// kept for another pad.
void MidiPadsComp::queueNote (bool noteOn, int pad, int velocity)
{
    if (sequencer == nullptr || ! juce::isPositiveAndBelow (pad, 64))
        return;

    if (noteOn)
    {
        // The 2 stands for this note-on and its own later note-off. With three notes held, five
        // free places are needed. A pad that still owes a note-off is not started a second time.
        if (notesOwed[pad] || sequencer->getGuiNoteFreeSpace() < notesOwed.countNumberOfSetBits() + 2)
            return;
        if (sequencer->queueGuiNote (noteOnType, juce::jlimit (0, 127, velocity), pad))
            notesOwed.setBit (pad);
    }
    else if (notesOwed[pad])
    {
        // The bit stays set if the queue refuses the note-off, so the debt is not forgotten and
        // the pad cannot start another note before it is paid.
        if (sequencer->queueGuiNote (noteOffType, 0, pad))
            notesOwed.clearBit (pad);
    }
}

// Handles one source at one position and may be called repeatedly with the same state, since it
// acts on differences from the stored slots. The timer depends on that when it repeats what the
// mouse callbacks already reported.
void MidiPadsComp::handlePadPointer (juce::Point<float> position, bool buttonDown, int source)
{
    ensureSourceSlots (source);
    float velocity = 0.0f;
    const int pad = padAt (position, velocity);

    // Hover follows the pointer whether or not a button is down. Both the pad left behind and the
    // new one need drawing, and -1 is harmless in either place.
    if (pad != pointerPad[source])
    {
        repaintPad (pointerPad[source]);
        repaintPad (pad);
        pointerPad.set (source, pad);
    }

    const int held = soundingPad[source];
    // The pointer has been pressed or has moved to another pad while pressed. The old pad is
    // released first, then the new one is taken; over a gap nothing is taken.
    if (buttonDown && pad != held)
    {
        if (held >= 0)
        {
            soundingPad.set (source, -1);
            if (! isHeldByOtherSource (held, source))
                queueNote (false, held, 0);
        }

        // A pad already held by another source is not recorded for this one, so this source will
        // not release it later.
        if (pad >= 0 && ! isHeldByOtherSource (pad, source))
        {
            soundingPad.set (source, pad);
            // The slot is filled even when no note is played, as on a Shift press or while
            // gliding. The later release does no harm, because queueNote() drops a note-off
            // without a matching note-on.
            if (! playOnPress)
            {
                repaintPad (pad);
            }
            else
            {
                // Used up by the first pad pressed, so one click starts at most one note.
                playOnPress = false;
                queueNote (true, pad, juce::roundToInt (velocity * 127.0f));
            }
        }
    }
    else if (! buttonDown && held >= 0)
    {
        soundingPad.set (source, -1);
        if (! isHeldByOtherSource (held, source))
            queueNote (false, held, 0);
    }

    if (pad >= 0 && infoLabel != nullptr)
    {
        // Pads are numbered from 1 for the user: index 0 reads "PAD 1".
        info.object = "PAD " + juce::String (pad + 1);
        const auto name = getPad (pad) != nullptr ? getPad (pad)->getPadName() : juce::String();
        info.function = name.isEmpty() ? juce::String ("-") : name;
        info.value = {};
        infoLabel->showInfo (info);
    }
}

//==============================================================================
// Mouse

void MidiPadsComp::toggleMuteOrSolo (int pad, const char* key)
{
    auto* controller = getPad (pad);
    if (controller == nullptr || ! controller->hasParamId (key))
        return;
    if (auto* parameter = params.getParameter (controller->getParamId (key)))
    {
        // The gesture brackets let the host record the click as one edit. The normalised value is
        // rounded first, so it always flips between exactly 0 and 1.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (juce::roundToInt (parameter->getValue()) == 1 ? 0.0f : 1.0f);
        parameter->endChangeGesture();
        repaintPad (pad);
    }
}

// Ends the shared drag state. While isDragAlreadyStarted stays set, startPadDrag() refuses to
// begin another drag.
void MidiPadsComp::clearDragFlags()
{
    appState.setProperty (StateIds::isDragAlreadyStarted, false, nullptr);
    appState.setProperty (StateIds::isSwap, false, nullptr);
}

// Acts on selection and active pad first and on sound last, because handlePadPointer() reads the
// playOnPress value chosen here.
void MidiPadsComp::mouseDown (const juce::MouseEvent& e)
{
    const int pad = padAt (e.position);
    if (pad < 0)
        return;

    const auto& mods = e.mods;
    if (mods.isLeftButtonDown() && mods.isCtrlDown())
    {
        // The first Ctrl click also takes in the active pad: with pad 3 active, Ctrl on pad 7
        // selects 3 and 7. The active pad itself cannot be toggled out this way.
        if (pads.PadSelection.isZero())
            pads.PadSelection.setBit (activePad);
        if (pad != activePad)
        {
            pads.PadSelection.setBit (pad, ! pads.PadSelection[pad]);
            appState.sendPropertyChangeMessage (StateIds::guiRepaintPads);
        }
    }
    else if (mods.isLeftButtonDown())
    {
        // A click on a pad that is already selected keeps the group, since it may be the start of
        // dragging it. If no drag follows, mouseUp() clears the group.
        if (! pads.PadSelection.isZero() && ! pads.PadSelection[pad] && ! mods.isShiftDown())
            pads.deselectAllPads();
        setActivePad (pad);
        if ((int) appState.getProperty (StateIds::guiActiveBottomTab, 0) == 3)
            appState.setProperty (StateIds::guiActiveBottomTab, 0, nullptr);
        // Shift is kept for muting on release, so such a press stays silent. Without a stored
        // preference, clicking plays.
        playOnPress = ! mods.isShiftDown() && (bool) settings.getPrefTree().getProperty (StateIds::PlayPadOnClick, true);
    }
    else if (mods.isMiddleButtonDown() && ! mods.isRightButtonDown())
    {
        // With a selection, the clicked pad joins it and the whole group is reset; without one,
        // just the clicked pad is.
        if (pads.PadSelection.isZero())
        {
            pads.resetPad (pad);
        }
        else
        {
            pads.PadSelection.setBit (pad);
            pads.resetSelectedPads();
        }
        repaint();
    }

    if (mods.isLeftButtonDown())
    {
        handlePadPointer (e.position, true, e.source.getIndex());
        // Turns on the pointer polling in timerCallback().
        buttonHeld = true;
    }
}

// Left drag moves pads and right drag draws a lasso. Ctrl and busy pads block both, and then the
// held pad is not updated here either.
void MidiPadsComp::mouseDrag (const juce::MouseEvent& e)
{
    if (pads.isAnyPadBusy() || e.mods.isCtrlDown())
        return;

    const int pad = padAt (e.position);
    // Clearing this before handlePadPointer() runs keeps a drag across the grid from playing the
    // pads it passes.
    if (pad >= 0)
        playOnPress = false;

    if (e.mods.isLeftButtonDown())
    {
        // The press made its pad active, so a drag can start only while the pointer is still over
        // that pad.
        if (pad == activePad)
            startPadDrag (e, pad);
    }
    else if (e.mods.isRightButtonDown())
    {
        // A right press must travel more than 4 pixels to become a lasso; a shorter one still
        // opens the menu on release.
        if (! lassoActive && e.getDistanceFromDragStart() > 4)
        {
            lassoActive = true;
            selectionBox.setSize (0, 0);
            lassoStart = e.getMouseDownPosition();
        }
        if (lassoActive)
        {
            // The rectangle is built from two opposite corners in either order, so the lasso can
            // be drawn in any direction.
            selectionBox.setBounds (juce::Rectangle<int> (lassoStart, e.getPosition()));
            selectionBox.setVisible (true);
            selectionBox.toFront (false);
        }
    }

    handlePadPointer (e.position, true, e.source.getIndex());
}

void MidiPadsComp::mouseUp (const juce::MouseEvent& e)
{
    // Comes before the busy check, so a held note is released even when the rest of the method is
    // skipped.
    handlePadPointer (e.position, false, e.source.getIndex());
    buttonHeld = false;
    const int pad = padAt (e.position);

    if (pads.isAnyPadBusy())
    {
        clearDragFlags();
        return;
    }

    // The event's modifiers still name the released button.
    const auto& mods = e.mods;
    if (pad >= 0)
    {
        if (mods.isLeftButtonDown() && mods.isShiftDown())
        {
            toggleMuteOrSolo (pad, ParamKeys::Mute);
        }
        else if (mods.isRightButtonDown() && ! lassoActive)
        {
            // A right click inside a group of two or more keeps it, so the menu acts on the group.
            // Otherwise the old selection is dropped and the clicked pad stands alone.
            if (! pads.PadSelection[pad] || pads.PadSelection.countNumberOfSetBits() == 1)
                pads.deselectAllPads();
            setActivePad (pad);
            if (mods.isShiftDown())
                toggleMuteOrSolo (pad, ParamKeys::Solo);
            else
                showContextMenu (pad);
        }
    }

    // A plain left click without a drag ends here with no selection. A drag in progress, a lasso
    // and clicks with Shift or Ctrl keep it.
    if (! pads.PadSelection.isZero() && ! lassoActive
        && ! (bool) appState.getProperty (StateIds::isDragAlreadyStarted, false)
        && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isRightButtonDown())
        pads.deselectAllPads();

    if (lassoActive)
    {
        lassoActive = false;
        // Kept to compare with the new selection below, so that just the pads whose state changed
        // are repainted.
        const auto before = pads.PadSelection;
        // With Ctrl the lasso adds to the selection; without it, the lasso replaces it.
        if (! mods.isCtrlDown())
            pads.PadSelection.clear();
        const auto box = selectionBox.getBounds().toFloat();
        selectionBox.setVisible (false);

        for (int p = settings.getVisiblePadsBegin(); p < settings.getVisiblePadsEnd(); ++p)
        {
            // Touching a pad is enough, as long as the overlap has some area.
            const auto overlap = getPadBounds (p).getIntersection (box);
            if (overlap.getWidth() > 0.0f && overlap.getHeight() > 0.0f)
                pads.PadSelection.setBit (p);
        }

        // Keeps the active pad inside a non-empty selection. If pad 2 is active and the lasso
        // catches 5, 6 and 9, pad 5 becomes active; with Ctrl, pad 2 joins them instead. An empty
        // lasso without Ctrl finds no set bit, and the active pad stays.
        if (! pads.PadSelection[activePad])
        {
            if (mods.isCtrlDown())
            {
                pads.PadSelection.setBit (activePad);
            }
            else
            {
                const int lowest = pads.PadSelection.findNextSetBit (0);
                if (lowest >= 0 && isVisiblePad (lowest))
                    setActivePad (lowest);
            }
        }

        for (int p = 0; p < 64; ++p)
            if (before[p] != pads.PadSelection[p])
                repaintPad (p);
    }

    // A release outside the grid does not reach this grid's itemDropped(), so the drag flags are
    // cleared here. The event is converted because getBounds() is in the parent's coordinates.
    if (getParentComponent() != nullptr
        && ! getBounds().contains (e.getEventRelativeTo (getParentComponent()).getPosition()))
        clearDragFlags();

    setMouseCursor (juce::MouseCursor::NormalCursor);
}

// A move arrives with no button down, so it also releases a pad this source still holds.
void MidiPadsComp::mouseMove (const juce::MouseEvent& e)
{
    handlePadPointer (e.position, false, e.source.getIndex());
    buttonHeld = false;
    if (! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        clearDragFlags();
}

void MidiPadsComp::mouseEnter (const juce::MouseEvent& e)   { handlePadPointer (e.position, false, e.source.getIndex()); }
// A position outside the grid maps to no pad, which takes the highlight off the pad last pointed
// at.
void MidiPadsComp::mouseExit (const juce::MouseEvent& e)    { handlePadPointer (e.position, false, e.source.getIndex()); }

//==============================================================================
// Timer and listeners

void MidiPadsComp::timerCallback()
{
    // While a button is held, each source over the grid or one of its children is read directly.
    // If its button has gone up without mouseUp() arriving, the note is released here.
    if (buttonHeld)
    {
        for (auto& source : juce::Desktop::getInstance().getMouseSources())
        {
            auto* under = source.getComponentUnderMouse();
            if (under == this || isParentOf (under))
                handlePadPointer (getLocalPoint (nullptr, source.getScreenPosition()), source.isDragging(), source.getIndex());
        }
    }

    // The preview of a drop with several items depends on the Alt key, which can change without a
    // drag event, so it is redrawn on each tick.
    if (hoverPad >= 0 && dropCount >= 2)
        repaint();

    // The counter runs from 0 to 10, so the slower busy check happens on every 11th tick.
    tickCounter = tickCounter < busyPollTicks ? tickCounter + 1 : 0;
    const bool pollBusy = tickCounter == busyPollTicks;

    for (int pad = settings.getVisiblePadsBegin(); pad < settings.getVisiblePadsEnd(); ++pad)
    {
        auto* controller = getPad (pad);
        if (controller == nullptr)
            continue;

        // The mask 0xffff asks about all 16 MIDI channels. The result is stored in lastFlash,
        // which is what paint() reads.
        const bool noteHeld = keyboardState.isNoteOnForChannels (0xffff, controller->getMidiNote());
        const bool flash = controller->getFlash (noteHeld);
        bool changed = flash != lastFlash[pad];
        lastFlash.setBit (pad, flash);
        // Reading and clearing are one step, so a request made just afterwards is kept for the
        // next tick.
        if (controller->repaintRequested.exchange (false))
            changed = true;

        if (pollBusy)
        {
            const bool busy = controller->isBusy (false);
            // A busy pad is repainted at each check, which keeps its boxes moving. The old bit in
            // the condition gives one more repaint when the work has ended, to remove them.
            if (busy || busyPads[pad])
            {
                busyPads.setBit (pad, busy);
                changed = true;
            }
        }

        if (changed)
            repaintPad (pad);
    }
}

void MidiPadsComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    // A value tree listener also hears changes in child trees, which do not concern the grid.
    if (tree != appState)
        return;

    if (key == StateIds::guiActivePad)
    {
        // Another component changed the active pad. The number is taken over without writing it
        // back, and both the old and the new pad are redrawn.
        const int pad = (int) appState.getProperty (StateIds::guiActivePad, 0);
        repaintPad (activePad);
        repaintPad (pad);
        activePad = pad;
    }
    else if (key == StateIds::guiRepaintPads)
    {
        repaint();
    }
    else if (key == StateIds::guiRepaintSelectedPads || key == StateIds::stateLearningMidiNote)
    {
        repaintSelectionOrActive();
    }
    else if (key == StateIds::guiActivePadsLayout)
    {
        setLayout ((int) appState.getProperty (StateIds::guiActivePadsLayout, 0));
    }
}

// Receives the name typed into the menu's name field. The menu is opened after its pad was made
// active, so the active pad is the one to rename. An empty name is ignored, so it cannot clear an
// existing one.
void MidiPadsComp::valueChanged (juce::Value&)
{
    const auto name = padNameValue.toString();
    if (name.isEmpty())
        return;
    const int pad = (int) appState.getProperty (StateIds::guiActivePad, 0);
    if (auto* controller = getPad (pad))
    {
        controller->setPadName (name);
        repaintPad (pad);
    }
}

//==============================================================================
// Drag and drop

void MidiPadsComp::startPadDrag (const juce::MouseEvent& e, int pad)
{
    // Mouse drags keep arriving during a drag, so the shared flag lets this run once. The distance
    // must exceed 4 pixels, so a slightly shaky click is not a drag.
    if ((bool) appState.getProperty (StateIds::isDragAlreadyStarted, false) || e.getDistanceFromDragStart() <= 4)
        return;

    const bool alt = e.mods.isAltDown();
    appState.setProperty (StateIds::isDragAlreadyStarted, true, nullptr);
    appState.setProperty (StateIds::isSwap, ! alt, nullptr);
    dragComp.isSwap = ! alt;
    dragComp.draggedPads.clear();
    dragComp.setCentrePosition (e.getPosition());

    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
    {
        if (! container->isDragAndDropActive())
        {
            // The picture that follows the pointer is a snapshot of the pad, cut to the grid and
            // drawn at 70% opacity.
            const auto area = getPadBounds (pad).getSmallestIntegerContainer().getIntersection (getLocalBounds());
            dragImage = createComponentSnapshot (area, true, 1.0f);
            dragImage.multiplyAllAlphas (0.7f);
            container->startDragging ("Pad", &dragComp, juce::ScaledImage (dragImage, 1.0), false);
            setMouseCursor (alt ? juce::MouseCursor::CopyingCursor : juce::MouseCursor::NormalCursor);
        }
    }

    // The clipboard decides what the drop does. Alt fills it, and the drop pastes; without Alt it
    // stays empty, and the drop swaps the pads in draggedPads. With fewer than two pads selected,
    // that is the active pad alone.
    pads.deleteClipboardEntries();
    if (alt)
        pads.copyPads (false);
    else if (pads.PadSelection.countNumberOfSetBits() < 2)
        dragComp.draggedPads.setBit (activePad);
    else
        dragComp.draggedPads = pads.PadSelection;
}

bool MidiPadsComp::isInterestedInDragSource (const SourceDetails& details)
{
    // These four words name the kind of drag and select the branch in itemDragMove() and
    // itemDropped(); a new kind must be added in all three places.
    const auto description = details.description.toString();
    return description == "Pad" || description == "Lay" || description == "Sli" || description == "Bro";
}

void MidiPadsComp::itemDragEnter (const SourceDetails& details)
{
    if (details.description.toString() == "Lay")
        pads.deselectAllPads();
    // Forgetting the old target makes the next move onto a pad count as a change, and that is when
    // the item count is worked out.
    hoverPad = -1;
    repaint();
}

void MidiPadsComp::itemDragMove (const SourceDetails& details)
{
    if (pads.isAnyPadBusy())
        return;

    const int target = padAt (details.localPosition.toFloat());
    // The count stays fixed during a drag, so it is read again only when the pointer reaches
    // another pad. It sets how many pads paintPad() marks as targets.
    if (target != hoverPad)
    {
        hoverPad = target;
        const auto description = details.description.toString();
        if (description == "Bro")
        {
            auto* browser = dynamic_cast<BrowserDragComp*> (details.sourceComponent.get());
            dropCount = juce::jlimit (0, 32, browser != nullptr ? browser->files.size() : 0);
        }
        else if (description == "Pad")
        {
            // A drag of several pads marks its targets whatever the file-spreading preference
            // says.
            isPadDrag = true;
            dropCount = pads.PadSelection.countNumberOfSetBits();
        }
        else if (description == "Lay")
        {
            dropCount = 1;
        }
        else if (description == "Sli")
        {
            auto* slices = dynamic_cast<SliceDragComp*> (details.sourceComponent.get());
            dropCount = juce::jlimit (0, 32, slices != nullptr ? (int) slices->slices.size() : 0);
        }
    }
    repaint();
}

void MidiPadsComp::itemDragExit (const SourceDetails&)
{
    hoverPad = -1;
    repaint();
}

// The target, the flags and the visible range are read before anything is changed. Every way out
// clears the drag flags, or the next drag could not start.
void MidiPadsComp::itemDropped (const SourceDetails& details)
{
    isPadDrag = false;
    if (pads.isAnyPadBusy())
    {
        clearDragFlags();
        return;
    }

    const int target = padAt (details.localPosition.toFloat());
    hoverPad = -1;
    const auto description = details.description.toString();
    const bool dragStarted = (bool) appState.getProperty (StateIds::isDragAlreadyStarted, false);
    const bool visible = isVisiblePad (target);
    const int visibleEnd = settings.getVisiblePadsEnd();

    if (description == "Pad")
    {
        // Dropping on the active pad does nothing, since that is where the drag began.
        if (visible && target != activePad && dragStarted)
        {
            if (pads.clipboard.empty())
                pads.swapPads (dragComp.draggedPads, target, visibleEnd);
            else
                pads.pastePads (target);
        }
    }
    else if (description == "Lay")
    {
        if (visible && target != activePad && dragStarted)
            pads.copySelectedLayersToPad (target);
    }
    else if (description == "Sli")
    {
        auto* slices = dynamic_cast<SliceDragComp*> (details.sourceComponent.get());
        // The third argument is the number of pads left from the target to the end of the view:
        // target 10 with an end of 16 leaves 6. If the source component has gone, the cast gives
        // null and the drop is ignored.
        if (slices != nullptr && visible && dragStarted)
            pads.dropSlicesOnPads (slices->slices, target, visibleEnd - target,
                                   juce::ModifierKeys::currentModifiers.isAltDown());
    }
    else if (description == "Bro")
    {
        // A drop from the browser does not need isDragAlreadyStarted, unlike the other three
        // kinds.
        if (auto* browser = dynamic_cast<BrowserDragComp*> (details.sourceComponent.get()); browser != nullptr && visible)
        {
            appState.setProperty (StateIds::dragingFromInternalBrowser, false, nullptr);
            dropFilesOnPad (target, browser->files);
        }
    }

    clearDragFlags();
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void MidiPadsComp::fileDragEnter (const juce::StringArray&, int, int)
{
    hoverPad = -1;
    repaint();
}

void MidiPadsComp::fileDragExit (const juce::StringArray&)
{
    hoverPad = -1;
    repaint();
}

void MidiPadsComp::fileDragMove (const juce::StringArray& files, int x, int y)
{
    if (pads.isAnyPadBusy())
        return;
    const int target = padAt ({ (float) x, (float) y });
    // Files from outside send many moves over one pad, so the grid is redrawn only when the target
    // changes. The timer covers later Alt changes when there are two or more files.
    if (target != hoverPad)
    {
        hoverPad = target;
        dropCount = files.size();
        repaint();
    }
}

void MidiPadsComp::filesDropped (const juce::StringArray& files, int x, int y)
{
    if (pads.isAnyPadBusy())
        return;
    const int target = padAt ({ (float) x, (float) y });
    hoverPad = -1;
    // A drop in a gap gives -1 and loads nothing; the repaint below still removes the highlight.
    if (isVisiblePad (target))
        dropFilesOnPad (target, files);
    repaint();
}

// Shift sends the first file to the slicer; otherwise "DragAndDropDefault" against Alt decides
// between every file a layer of this pad and one file per pad from here on.
void MidiPadsComp::dropFilesOnPad (int pad, const juce::StringArray& files)
{
    const auto mods = juce::ModifierKeys::currentModifiers;
    if (files.isEmpty())
        return;

    // With Shift just the first file is used and the rest are ignored. If the normal load reports
    // failure, the active pad stays where it was.
    if (mods.isShiftDown())
        loadSave.loadSlicerFile (juce::File (files[0]), true);
    else if (! PadFileDrop::load (processor, pad, settings.getVisiblePadsEnd() - pad, files, mods.isAltDown()))
        return;

    setActivePad (pad);
}

//==============================================================================
// The pad menu

void MidiPadsComp::setPadProperty (const juce::Identifier& key, int value)
{
    // The active pad is written directly, so a choice works with no selection; the selected pads
    // then get the same value.
    if (auto* pad = getPad (activePad))
        pad->getPadTree().setProperty (key, value, nullptr);
    if (! pads.PadSelection.isZero())
        pads.setPropertyOnSelectedPads (activePad, key, value);
}

void MidiPadsComp::toggleLock()
{
    if (pads.PadSelection.isZero())
    {
        pads.PadLockSet.setBit (activePad, ! pads.PadLockSet[activePad]);
        repaintPad (activePad);
        return;
    }
    // The group takes the opposite of the active pad's lock, so mixed states become equal: if the
    // active pad is unlocked and the others are locked, all end up locked.
    const bool lock = ! pads.PadLockSet[activePad];
    for (int pad = 0; pad < 64; ++pad)
        if (pads.PadSelection[pad])
        {
            pads.PadLockSet.setBit (pad, lock);
            repaintPad (pad);
        }
}

// Builds the menu from the pad's present state. The item ids must stay in step with the ranges
// that handleContextMenuChoice() decodes.
juce::PopupMenu MidiPadsComp::buildContextMenu (int padIndex)
{
    juce::PopupMenu menu;
    auto* pad = getPad (padIndex);
    if (pad == nullptr)
        return menu;

    menu.setLookAndFeel (&getLookAndFeel());
    auto& tree = pad->getPadTree();
    const int selected = pads.PadSelection.countNumberOfSetBits();
    const bool hasLayers = pad->getNumLayers() > 0;

    // The name field writes to padNameValue, which comes back through valueChanged() and not as a
    // menu choice.
    menu.addCustomItem (nameFieldId, std::make_unique<PopupMenuValueEditor> (pad->getPadName(), padNameValue, appState,
                                                                             getLookAndFeel()), nullptr);
    menu.addSeparator();
    menu.addItem (addSampleId, "Add sample...");
    menu.addItem (resetId, selected == 0 ? juce::String ("Reset Pad") : "Reset " + juce::String (selected) + " Pads");
    menu.addSeparator();
    menu.addItem (cutId, "Cut");
    menu.addItem (copyId, "Copy");
    menu.addItem (pasteId, "Paste");
    menu.addSeparator();
    // Both render items are greyed out for a pad without layers.
    menu.addItem (renderId, "Export Render...", hasLayers);
    menu.addItem (renderReplaceId, "Export Render (Replace)...", hasLayers);
    menu.addSeparator();
    menu.addItem (importPadId, "Import Pad...");
    menu.addItem (exportPadId, "Export Pad...");
    menu.addSeparator();

    const int voiceMode = (int) tree.getProperty (StateIds::VoiceMode, 0);
    juce::PopupMenu voice;
    voice.addItem (retriggerId, "Retrigger", true, voiceMode == 0);
    voice.addItem (polyId, "Poly", true, voiceMode == 1);
    menu.addSubMenu ("Voice Mode: " + juce::String (voiceMode != 0 ? "Poly" : "Retrigger"), voice);

    const int playMode = (int) tree.getProperty (StateIds::PlayMode, 0);
    juce::PopupMenu play;
    play.addItem (oneShotId, "One Shot", true, playMode == 0);
    play.addItem (noteOnId, "Note On", true, playMode == 1);
    menu.addSubMenu ("Play Mode: " + juce::String (playMode != 0 ? "Note On" : "One Shot"), play);

    // An item's id is its first id plus the group number, and group 0 means off, so each menu
    // takes 17 ids in a row.
    auto groupMenu = [] (int current, int firstId)
    {
        juce::PopupMenu groups;
        groups.addItem (firstId, "Off", true, current == 0);
        for (int g = 1; g <= 16; ++g)
            groups.addItem (firstId + g, juce::String (g), true, current == g);
        return groups;
    };
    const int cut = (int) tree.getProperty (StateIds::Cut, 0);
    const int cutBy = (int) tree.getProperty (StateIds::CutBy, 0);
    menu.addSubMenu ("Cut group: " + (cut < 1 ? juce::String ("-") : juce::String (cut)), groupMenu (cut, cutGroupFirstId));
    menu.addSubMenu ("Cut by group: " + (cutBy < 1 ? juce::String ("-") : juce::String (cutBy)),
                     groupMenu (cutBy, cutByGroupFirstId));

    const int trigger = (int) tree.getProperty (StateIds::Trigger, 0);
    const auto& prefs = settings.getPrefTree();
    juce::PopupMenu triggers;
    triggers.addItem (triggerFirstId, "None", true, trigger == 0);
    for (int group = 0; group < 4; ++group)
    {
        juce::PopupMenu groupItems;
        for (int i = 1; i <= 16; ++i)
        {
            // Trigger numbers run from 1 to 64, with 0 for none. Item 3 of "Trigger B" is 1 * 16 +
            // 3 = 19, which refers to pad index 18.
            const int number = group * 16 + i;
            const auto label = getPadLabelText (prefs, getPad (number - 1));
            groupItems.addItem (triggerFirstId + number, juce::String (i) + (label.isNotEmpty() ? " (" + label + ")" : juce::String()),
                                true, trigger == number);
        }
        triggers.addSubMenu ("Trigger " + juce::String::charToString ((juce::juce_wchar) ('A' + group)), groupItems);
    }
    menu.addSubMenu ("Trigger: " + (trigger < 1 ? juce::String ("None") : getPadLabelText (prefs, getPad (trigger - 1))), triggers);
    menu.addSeparator();

    juce::PopupMenu channels;
    const char* const channelNames[] { "Stereo", "Mono", "Left Ch", "Right Ch" };
    for (int i = 0; i < 4; ++i)
        channels.addItem (channelsFirstId + i, channelNames[i]);
    menu.addSubMenu ("Layers Channels", channels);

    juce::PopupMenu normalize;
    const char* const normalizeNames[] { "Off", "0dB", "-3dB", "-6dB" };
    for (int i = 0; i < 4; ++i)
        normalize.addItem (normalizeFirstId + i, normalizeNames[i]);
    menu.addSubMenu ("Layers Normalize", normalize);
    menu.addSeparator();

    menu.addItem (muteId, "Mute", true, pad->readParameter (ParamKeys::Mute) != 0.0f);
    menu.addItem (soloId, "Solo", true, pad->readParameter (ParamKeys::Solo) != 0.0f);
    menu.addItem (lockId, "Lock", true, pads.PadLockSet[padIndex]);
    return menu;
}

// Fixed items are handled in the switch and return there. What falls through is a numbered item,
// whose value is the distance from the first id of its range.
void MidiPadsComp::handleContextMenuChoice (int pad, int itemId)
{
    switch (itemId)
    {
        case addSampleId:      loadSample (pad); return;
        case resetId:          pads.resetSelectedPads(); repaint(); return;
        case cutId:            pads.copyPads (true); repaint(); return;
        case copyId:           pads.copyPads (false); return;
        case pasteId:          pads.pastePads (pad); repaint(); return;
        case renderId:         renderToFile (pad, false); return;
        case renderReplaceId:  renderToFile (pad, true); return;
        case importPadId:      importPad(); return;
        case exportPadId:      exportPad(); return;
        case retriggerId:      setPadProperty (StateIds::VoiceMode, 0); return;
        case polyId:           setPadProperty (StateIds::VoiceMode, 1); return;
        case oneShotId:
        case noteOnId:
            setPadProperty (StateIds::PlayMode, itemId == noteOnId ? 1 : 0);
            // The message is sent even if the value was already set, so listeners hear of each
            // choice.
            appState.sendPropertyChangeMessage (StateIds::guiPadPlayModeChanged);
            return;
        case muteId:           toggleMuteOrSolo (pad, ParamKeys::Mute); return;
        case soloId:           toggleMuteOrSolo (pad, ParamKeys::Solo); return;
        case lockId:           toggleLock(); return;
        default: break;
    }

    // The bounds differ on purpose: these two menus have four values, 0 to 3, while the cut groups
    // run from 0 to 16 and the triggers from 0 to 64, so those include their last id.
    if (itemId >= channelsFirstId && itemId < channelsFirstId + 4)
        pads.setChannelsModeOnSelectedPads (itemId - channelsFirstId);
    else if (itemId >= normalizeFirstId && itemId < normalizeFirstId + 4)
        pads.setNormalizeTypeOnSelectedPads (itemId - normalizeFirstId);
    else if (itemId >= cutGroupFirstId && itemId <= cutGroupFirstId + 16)
    {
        setPadProperty (StateIds::Cut, itemId - cutGroupFirstId);
        // The cut groups are printed on the pads, so the selected pads, or the active one, need
        // redrawing.
        appState.sendPropertyChangeMessage (StateIds::guiRepaintSelectedPads);
    }
    else if (itemId >= cutByGroupFirstId && itemId <= cutByGroupFirstId + 16)
    {
        setPadProperty (StateIds::CutBy, itemId - cutByGroupFirstId);
        appState.sendPropertyChangeMessage (StateIds::guiRepaintSelectedPads);
    }
    else if (itemId >= triggerFirstId && itemId <= triggerFirstId + 64)
        setPadProperty (StateIds::Trigger, itemId - triggerFirstId);
}

void MidiPadsComp::showContextMenu (int pad)
{
    if (getPad (pad) == nullptr)
        return;
    auto options = juce::PopupMenu::Options();
    if (auto* editor = processor.getActiveEditor())
        options = options.withParentComponent (editor);
    // The menu returns at once and answers later. The grid may have been deleted by then, which
    // the safe pointer detects; a choice of 0 means the menu was dismissed.
    buildContextMenu (pad).showMenuAsync (options, [safe = juce::Component::SafePointer<MidiPadsComp> (this), pad] (int chosen)
    {
        if (safe != nullptr && chosen != 0)
            safe->handleContextMenuChoice (pad, chosen);
    });
}

// The pad is captured when the chooser opens, so the sample goes there even if another pad becomes
// active meanwhile. Cancelling gives an empty list.
void MidiPadsComp::loadSample (int pad)
{
    Settings::FileChooserRequest request;
    request.title = "Select the sample you want to load...";
    request.initialFileOrDirectory = settings.getLastUsedDirectory (false);
    request.filePatterns = audioFilePattern;
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    settings.launchFileChooser (request, [safe = juce::Component::SafePointer<MidiPadsComp> (this), pad] (const juce::Array<juce::File>& chosen)
    {
        if (safe == nullptr || chosen.isEmpty() || chosen[0] == juce::File())
            return;
        safe->settings.setLastUsedDirectory (chosen[0].getParentDirectory(), false);
        safe->loadSave.addLayersToPad (pad, juce::Array<juce::File> { chosen[0] });
    });
}

// The render goes to a temporary file first, so a failed render leaves an existing file as it
// was; the extension is added before the overwrite question.
void MidiPadsComp::renderToFile (int pad, bool replace)
{
    Settings::FileChooserRequest request;
    request.title = "Render to file";
    request.initialFileOrDirectory = settings.getLastUsedDirectory (true);
    request.filePatterns = "*.wav";
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting;
    request.extensionToAdd = ".wav";
    settings.launchFileChooser (request, [safe = juce::Component::SafePointer<MidiPadsComp> (this), pad, replace] (const juce::Array<juce::File>& chosen)
    {
        if (safe == nullptr || chosen.isEmpty() || chosen[0] == juce::File())
            return;
        auto target = chosen[0];
        // Replaces whatever follows the last dot: "kick" and "kick.mp3" both become "kick.wav".
        if (! target.hasFileExtension ("wav"))
            target = target.withFileExtension (".wav");

        auto& owner = *safe;
        // Checks the final name, since adding the extension may point to another file. A read-only
        // file, a folder or a parent without write access gives an alert, and the last used
        // directory stays as it was.
        if ((target.exists() && ! target.hasWriteAccess()) || target.isDirectory()
            || ! target.getParentDirectory().hasWriteAccess())
        {
            owner.settings.showAlert ("Problem saving to selected file!", true, 0);
            return;
        }
        owner.settings.setLastUsedDirectory (target.getParentDirectory(), true);
        owner.pads.renderToFile (target, pad, -1, replace);
    });
}

void MidiPadsComp::importPad()
{
    Settings::FileChooserRequest request;
    request.title = "Import Pad";
    request.initialFileOrDirectory = settings.getLastUsedDirectory (false);
    request.filePatterns = padFilePattern;
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    settings.launchFileChooser (request, [safe = juce::Component::SafePointer<MidiPadsComp> (this)] (const juce::Array<juce::File>& chosen)
    {
        if (safe == nullptr || chosen.isEmpty() || chosen[0] == juce::File())
            return;
        auto& owner = *safe;
        owner.settings.setLastUsedDirectory (chosen[0].getParentDirectory(), false);
        // The target is the pad active when the chooser closes, unlike loadSample(), which keeps
        // the pad it was opened for.
        owner.loadSave.loadPadFile (owner.activePad, chosen[0]);
        if (owner.infoLabel != nullptr)
        {
            owner.info.function = "Importing Pad...";
            owner.infoLabel->showInfo (owner.info);
        }
    });
}

// A name typed without an extension gets ".pulsepad"; the file is written through a temporary
// file by the load-save manager, so a failed export keeps the old file.
void MidiPadsComp::exportPad()
{
    Settings::FileChooserRequest request;
    request.title = "Export Pad";
    request.initialFileOrDirectory = settings.getLastUsedDirectory (true);
    request.filePatterns = padFilePattern;
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting;
    request.extensionToAdd = ".pulsepad";
    settings.launchFileChooser (request, [safe = juce::Component::SafePointer<MidiPadsComp> (this)] (const juce::Array<juce::File>& chosen)
    {
        if (safe == nullptr || chosen.isEmpty() || chosen[0] == juce::File())
            return;
        auto& owner = *safe;
        auto target = chosen[0];
        if (! target.hasFileExtension ("pulsepad"))
            target = target.withFileExtension (".pulsepad");
        owner.settings.setLastUsedDirectory (target.getParentDirectory(), true);
        // The message appears only if the save reports success.
        if (owner.loadSave.savePadFile (owner.activePad, target) && owner.infoLabel != nullptr)
        {
            owner.info.function = "Exporting Pad...";
            owner.infoLabel->showInfo (owner.info);
        }
    });
}

//==============================================================================
// Painting

juce::Colour MidiPadsComp::fillColour (const PadController& pad) const
{
    const auto& skin = skins.getCurrentSkin();
    const bool light = skin.lightTheme;
    // The pad's own colour is laid thinly over the skin's: 20% or 10% for a pad with layers, in
    // light and dark themes, and a quarter of that for an empty one.
    if (pad.getNumLayers() > 0)
        return skin.padUsedColor.overlaidWith (pad.getColour().withAlpha (light ? 0.2f : 0.1f));
    return skin.padEmptyColor.overlaidWith (pad.getColour().withAlpha (light ? 0.05f : 0.025f));
}

void MidiPadsComp::paint (juce::Graphics& g)
{
    g.fillAll (skins.getCurrentSkin().padsBackground);

    for (int pad = settings.getVisiblePadsBegin(); pad < settings.getVisiblePadsEnd(); ++pad)
    {
        auto* controller = getPad (pad);
        if (controller == nullptr)
            continue;
        // Skips pads outside the area being redrawn, so repainting one pad does not draw the whole
        // grid.
        if (! g.clipRegionIntersects (getPadBounds (pad).getSmallestIntegerContainer()))
            continue;
        const bool flash = lastFlash[pad];
        const bool pointed = pointerPad.contains (pad);
        paintPad (g, pad, flash, pointed, pad == activePad, pad == hoverPad);
    }
}

// Paints from back to front, so later steps cover earlier ones. The pad must exist, which paint()
// checks before calling.
void MidiPadsComp::paintPad (juce::Graphics& g, int padIndex, bool flash, bool pointed, bool active, bool dropTarget)
{
    auto& pad = *getPad (padIndex);
    const auto& skin = skins.getCurrentSkin();
    const auto B = getPadBounds (padIndex);
    const float h = B.getHeight();
    const float corner = 0.04f * h;
    const auto body = reducedNotNegative (B, 0.04f * h);
    // The frame reaches 1% of the height further out than the body on each side, so a flash makes
    // the pad look slightly larger and an outline shows around it.
    const auto frame = reducedNotNegative (B, 0.03f * h);
    const auto textArea = reducedNotNegative (B, 0.05f * padW);
    const float fontHeight = (float) appState.getProperty (StateIds::guiFontHight, 0.0) * (isWideLayout (layout) ? 1.1f : 1.2f);
    const auto fill = fillColour (pad);
    // Highlights move away from the fill: darker in a light theme, brighter in a dark one.
    auto shade = [&] (float amount) { return skin.lightTheme ? fill.darker (amount) : fill.brighter (amount); };
    const bool selected = isSelected (padIndex);

    if (selected && ! active)
    {
        juce::Graphics::ScopedSaveState state (g);
        // Cutting out the middle 60% in both directions leaves the four corners of the outline,
        // which tells a selected pad from the active one with its full outline.
        g.excludeClipRegion (juce::Rectangle<float> (B.getX() + 0.2f * B.getWidth(), B.getY(), 0.6f * B.getWidth(), B.getHeight())
                                 .getSmallestIntegerContainer());
        g.excludeClipRegion (juce::Rectangle<float> (B.getX(), B.getY() + 0.2f * B.getHeight(), B.getWidth(), 0.6f * B.getHeight())
                                 .getSmallestIntegerContainer());
        g.setColour (pad.getColour());
        g.drawRoundedRectangle (frame, corner, corner);
    }

    g.setColour (fill);
    g.fillRoundedRectangle (body, corner);

    if (flash)
    {
        g.setColour (shade (0.1f));
        g.fillRoundedRectangle (frame, corner);
    }
    else if (pointed && ! lassoActive)
    {
        g.setColour (shade (0.2f));
        g.fillRoundedRectangle (body, corner);
    }

    if (active)
    {
        g.setColour (pad.getColour());
        g.drawRoundedRectangle (frame, corner, corner);
    }

    const bool busy = busyPads[padIndex];
    if (dropTarget && ! busy)
    {
        g.setColour (skin.dropAreaColor);
        g.fillRoundedRectangle (body, corner);
    }

    // Marks the further targets of a drop with several items: hovering pad 4 with three items also
    // marks pads 5 and 6.
    if (hoverPad >= 0 && padIndex > hoverPad && padIndex < hoverPad + dropCount && dropCount >= 2)
    {
        // Alt reverses the preference, so files spread over pads when exactly one of the two is
        // set.
        const bool spreads = getBoolProperty (settings.getPrefTree(), StateIds::DragAndDropDefault)
                             != juce::ModifierKeys::currentModifiers.isAltDown();
        if (spreads || (isPadDrag && pads.PadSelection.countNumberOfSetBits() >= 2))
        {
            g.setColour (skin.dropAreaColor);
            g.fillRoundedRectangle (body, corner);
        }
    }

    if (pads.PadLockSet[padIndex])
    {
        g.setColour (skin.muteColor);
        g.setFont (padFont.withHeight (0.8f * fontHeight).withHorizontalScale (0.8f));
        const juce::Rectangle<float> lockArea (B.getX() + 0.2f * padH, B.getY() + 0.7f * padH,
                                               juce::jmax (0.0f, B.getWidth() - 0.4f * padH),
                                               juce::jmax (0.0f, (B.getHeight() - 0.5f * padH) - 0.4f * padH));
        g.drawFittedText ("--- LOCKED ---", lockArea.toNearestInt(), juce::Justification::centred, 2, 1.0f);
    }

    // While a pad is busy its name, label and details are not drawn.
    if (busy)
    {
        paintBusy (g, body, pad.getColour());
        return;
    }

    if ((active || selected) && (bool) appState.getProperty (StateIds::stateLearningMidiNote, false))
    {
        g.setColour (skin.dropAreaColor);
        g.fillRoundedRectangle (body, corner);
        g.setColour (skin.mainText);
        g.setFont (padFont.withHeight (fontHeight).withHorizontalScale (0.8f));
        g.drawFittedText ("Note Learning", textArea.toNearestInt(), juce::Justification::centred, 2, 1.0f);
        return;
    }

    const auto name = pad.getPadName();
    if (name.isNotEmpty())
    {
        g.setColour (skin.mainText);
        g.setFont (padFont.withHeight (fontHeight).withHorizontalScale (0.8f));
        g.drawFittedText (name, textArea.toNearestInt(), juce::Justification::centred, 2, 1.0f);
    }
    else
    {
        // An unnamed pad shows its label large and faint instead, at 40% of the cell height and
        // 20% opacity.
        const auto label = getPadLabelText (settings.getPrefTree(), &pad);
        g.setColour (skin.mainText.withAlpha (0.2f));
        g.setFont (padFont.withHeight (0.4f * padH).withHorizontalScale (0.8f));
        g.drawText (label, textArea, juce::Justification::centred, true);
    }

    paintDetails (g, pad, body, fontHeight);
}

void MidiPadsComp::paintDetails (juce::Graphics& g, PadController& pad, juce::Rectangle<float> body, float)
{
    const auto& skin = skins.getCurrentSkin();
    const float bodyH = body.getHeight();
    auto strip = reducedNotNegative (body, 0.035f * bodyH);
    // The strip is inset by 3.5% of the body height and 15% of it high.
    strip.setHeight (juce::jmax (0.0f, 0.22f * bodyH - 0.07f * bodyH));

    std::array<juce::Rectangle<float>, 7> cells;
    {
        // The weights add up to 7.9, so in a strip 79 pixels wide the first cell gets 10 pixels
        // and the label cell 17. Cells 0, 2, 4 and 6 carry content; the others space them out.
        const std::array<float, 7> weights { 1.0f, 1.0f, 1.7f, 0.5f, 1.7f, 0.5f, 1.5f };
        float total = 0.0f;
        for (auto w : weights)
            total += w;
        float x = strip.getX();
        for (size_t i = 0; i < cells.size(); ++i)
        {
            const float width = strip.getWidth() * weights[i] / total;
            cells[i] = { x, strip.getY(), width, strip.getHeight() };
            x += width;
        }
    }

    const float square = cells[0].getHeight();
    // Solo wins over silence, so a pad in both states shows the solo colour.
    if (pad.readParameter (ParamKeys::Solo) >= 0.5f)
    {
        g.setColour (skin.soloColor);
        g.fillRect (cells[0].getX(), cells[0].getY(), square, square);
    }
    else if (pad.isSilenced())
    {
        g.setColour (skin.muteColor);
        g.fillRect (cells[0].getX(), cells[0].getY(), square, square);
    }

    const int layers = pad.getNumLayers();
    // An empty pad can still show its solo or mute square, but nothing below applies to it.
    if (layers <= 0)
        return;

    const auto& prefs = settings.getPrefTree();
    if ((int) prefs.getProperty (StateIds::ShowOnPad, 3) != 0)
    {
        g.setColour (skin.mainText.withAlpha (0.8f));
        g.setFont (padFont);
        const bool showOutput = getBoolProperty (prefs, StateIds::ShowOutputOnPad);
        const auto label = getPadLabelText (prefs, &pad);
        // Without the output text the label gets half the body width around the middle of cell 3.
        // That is the middle of the strip, since (1 + 1 + 1.7 + 0.25) / 7.9 = 0.5.
        const auto labelArea = showOutput ? cells[2]
                                          : juce::Rectangle<float> (0.5f * body.getWidth(), strip.getHeight()).withCentre (cells[3].getCentre());
        g.drawFittedText (label, labelArea.toNearestInt(), juce::Justification::centred, 1);

        if (showOutput)
        {
            // Output 0 reads "M", 1 to 4 read "B1" to "B4" and 5 to 20 read "D1" to "D16", so
            // output 7 is "D3". Other values leave the text empty.
            const int output = pad.getOutput();
            juce::String outputText;
            if (output == 0)
                outputText = "M";
            else if (output >= 1 && output <= 4)
                outputText = "B" + juce::String (output);
            else if (output >= 5 && output <= 20)
                outputText = "D" + juce::String (output - 4);
            g.drawText (outputText, cells[4], juce::Justification::centred, false);
        }

        const int cut = (int) pad.getPadTree().getProperty (StateIds::Cut, 0);
        const int cutBy = (int) pad.getPadTree().getProperty (StateIds::CutBy, 0);
        if (cut > 0 || cutBy > 0)
        {
            // An unset side shows as a dash, so cut group 3 with no group to cut it reads "3/-".
            const auto part = [] (int v) { return v < 1 ? juce::String ("-") : juce::String (v); };
            g.drawFittedText (part (cut) + "/" + part (cutBy), cells[6].toNearestInt(), juce::Justification::centred, 1);
        }
    }

    // The bottom 15% of the body holds 16 equal slots, one filled for each layer. More than 16
    // layers look the same as 16.
    const juce::Rectangle<float> slots (body.getX() + 0.02f * padH, body.getY() + 0.85f * bodyH + 0.02f * padH,
                                        juce::jmax (0.0f, body.getWidth() - 0.04f * padH),
                                        juce::jmax (0.0f, 0.15f * bodyH - 0.04f * padH));
    const float slotW = slots.getWidth() / 16.0f;
    g.setColour (pad.getColour());
    for (int j = 0; j < juce::jmin (16, layers); ++j)
        g.fillRect (reducedNotNegative ({ slots.getX() + (float) j * slotW, slots.getY(), slotW, slots.getHeight() }, 0.02f * padH));
}

void MidiPadsComp::paintBusy (juce::Graphics& g, juce::Rectangle<float> body, juce::Colour colour)
{
    // Wide layouts halve the cell width, so they use a smaller side inset to leave room for the
    // boxes.
    const float t = isWideLayout (layout) ? 0.15f : 0.35f;
    auto area = body.reduced (t * body.getHeight(), 0.1f * body.getHeight());
    const float W = area.getWidth();
    const float H = area.getHeight();
    g.setColour (colour);
    for (int i = 0; i < 5; ++i)
    {
        // Each of the five boxes has a fifth of the width less a margin of 2.5% on both sides:
        // over 100 pixels they are 15 wide and start at 2.5, 22.5 and so on.
        const juce::Rectangle<float> box (area.getX() + (float) i * 0.2f * W + 0.025f * W, area.getY() + 0.4f * H,
                                          0.2f * W - 0.05f * W, 0.2f * H);
        // Filled or outlined is drawn by lot at each repaint, so the pattern shows activity and
        // not progress.
        if (busyRandom.nextBool())
            g.fillRect (box);
        else
            g.drawRect (box, 1.0f);
    }
}
