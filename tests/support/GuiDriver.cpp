/*
 * Drives the plug-in's editor as a user would, by handing mouse and key events to JUCE's window
 * peers and then running the message loop so that their effects take place. Gestures are built
 * from single events that carry a simulated clock, and they keep going when a component is deleted
 * halfway. File choosers and launches of other programs are intercepted and recorded instead of
 * happening. The modifier state is global to the process, so it is set before an event and cleared
 * at the end of a gesture. Message thread only, since each step runs the dispatch loop.
 */
#include "support/GuiDriver.h"

#include <typeinfo>

void installForgivingXErrorHandler();   // WindowManagerAtoms.cpp
#include "core/Launcher.h"
#include "support/RealPointer.h"

GuiDriver::GuiDriver (RimbaltoAudioProcessor& p, juce::Point<int> editorSize)
    : processor (p), size (editorSize), eventClockMs (juce::Time::currentTimeMillis())
{
    // The answer is read at the time of each request, so a test can change it between two
    // choosers. The lambda captures this driver, which is why the destructor has to take it out
    // again; the same goes for the launch recorder.
    processor.settings.setFileChooserAnswererForTesting ([this] (const Settings::FileChooserRequest& request)
    {
        requests.push_back (request);
        return chooserAnswer;
    });

    Launcher::setRecorderForTesting ([this] (const juce::StringArray& arguments)
    {
        launched.push_back (arguments);
        return true;
    });

    // Keep the real pointer off the window: a window mapped under it would get a real
    // mouse-enter that races the driver's own events.
    juce::Desktop::setMousePosition ({ 0, 0 });
    openEditor();
}

// The editor goes first, while the hooks still stand, so nothing it does on closing can open a
// real chooser or start a program.
GuiDriver::~GuiDriver()
{
    closeEditor();
    processor.settings.setFileChooserAnswererForTesting (nullptr);
    Launcher::setRecorderForTesting (nullptr);
    juce::ModifierKeys::currentModifiers = {};
}

void GuiDriver::openEditor()
{
    // The editor opens at the height the settings hold, as after a host restores it.
    processor.getAppState().setProperty ("guiSizeHeight", size.y, nullptr);
    editorComponent.reset (processor.createEditorIfNeeded());
    if (editorComponent == nullptr)
    {
        ADD_FAILURE() << "the processor made no editor";
        return;
    }

    // Set before the window exists, so it opens at its final place and size. The small offset
    // leaves room around the editor for a pointer position outside it.
    editorComponent->setTopLeftPosition (8, 8);
    editorComponent->setSize (size.x, size.y);
    editorComponent->setVisible (true);
    editorComponent->addToDesktop (0);
    if (auto* editorPeer = editorComponent->getPeer())
        RealPointer::keepOut (editorPeer->getNativeHandle());
    // A window closed while a message for it is still queued (the stress run closes and opens
    // dialogs and editors quickly) draws an X error; Xlib's default handler would end the whole
    // test process, where a host keeps running. JUCE resets the handler with each window.
    installForgivingXErrorHandler();
    pump (30);
}

// Does nothing without an editor, so the destructor may call it after a test has closed the editor
// itself or when none could be made.
void GuiDriver::closeEditor()
{
    if (editorComponent == nullptr)
        return;

    // Sent while the components still exist, so the one under the pointer gets its mouse-exit
    // before it is deleted.
    moveAway();
    editorComponent->removeFromDesktop();
    editorComponent.reset();
    pump (10);
}

void GuiDriver::reopenEditor()
{
    closeEditor();
    openEditor();
}

void GuiDriver::setEditorSize (int width, int height)
{
    // Remembered for openEditor(), so that a reopened editor comes back at this size.
    size = { width, height };
    editorComponent->setSize (width, height);
    pump (10);
}

//==============================================================================
static bool isMenuWindow (juce::Component& c)
{
    // JUCE's menu window class is private to its own source file, so there is no type to cast to.
    // The compiler's type name contains the class name.
    return juce::String (typeid (c).name()).contains ("MenuWindow");
}

// A menu can be a child of the editor or a desktop window of its own, so both places are searched.
// Hidden ones are left out, as a menu may outlive its closing for a moment.
std::vector<juce::Component*> GuiDriver::openMenus() const
{
    auto menus = findAll ([] (juce::Component& c) { return c.isShowing() && isMenuWindow (c); });
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->isShowing() && isMenuWindow (*c))
            menus.push_back (c);
    return menus;
}

int GuiDriver::linesOf (const juce::PopupMenu& menu)
{
    int lines = 0;
    bool lastIsSeparator = false;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        ++lines;
        lastIsSeparator = it.getItem().isSeparator;
    }
    // A separator at the very end is not counted: item, separator, item, separator gives 3, not 4.
    // An empty menu gives 0.
    return lastIsSeparator ? lines - 1 : lines;
}

int GuiDriver::tallestLineOf (juce::Component& openMenu)
{
    int tallest = 0;
    for (auto* line : openMenu.getChildren())
        tallest = juce::jmax (tallest, line->getHeight());
    return tallest;
}

// Call it with 100 percent first: that run stores the reference height in lineAt100, and without a
// reference the height is not checked. The tolerance is 15 percent of the expected ratio: with 20
// px at 100 %, a line at 150 % may be 26 to 34 px high.
testing::AssertionResult GuiDriver::menuLinesAtScale (juce::Component& openMenu, int lines, int percent, int& lineAt100)
{
    if (linesOf (openMenu) != lines)
        return testing::AssertionFailure() << "the menu shows " << linesOf (openMenu) << " lines, " << lines << " expected";
    const int line = tallestLineOf (openMenu);
    if (percent == 100)
        lineAt100 = line;
    else if (lineAt100 > 0 && std::abs ((double) line / lineAt100 - percent / 100.0) > 0.15 * percent / 100.0)
        return testing::AssertionFailure() << "its tallest line is " << line << " px high, " << lineAt100 << " at 100 %";
    return testing::AssertionSuccess();
}

// Expects exactly one open menu, inside the part of the editor that is on the screen and no
// further than the gap from the clicked area. All rectangles are in screen coordinates.
testing::AssertionResult GuiDriver::menuOpenBeside (juce::Rectangle<int> clicked, int gap) const
{
    const auto menus = openMenus();
    if (menus.size() != 1)
        return testing::AssertionFailure() << menus.size() << " menus open, one expected";
    const auto menu = menus.front()->getScreenBounds();
    const auto screen = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (clicked.getCentre())->totalArea;
    const auto allowed = editorComponent->getScreenBounds().getIntersection (screen);
    const auto text = [] (juce::Rectangle<int> r) { return r.toString().replace (" ", ", "); };
    if (! allowed.contains (menu))
        return testing::AssertionFailure() << "the menu lies at " << text (menu) << ", outside the editor's visible "
                                           << text (allowed);
    // The gap between the two areas on each axis (0 where they overlap or touch).
    const int dx = juce::jmax (0, clicked.getX() - menu.getRight(), menu.getX() - clicked.getRight());
    const int dy = juce::jmax (0, clicked.getY() - menu.getBottom(), menu.getY() - clicked.getBottom());
    // The axes are judged separately: an area ending at x = 120 and a menu starting at x = 125 on
    // the same height give dx = 5 and dy = 0, which a gap of 5 allows and a gap of 4 does not.
    if (juce::jmax (dx, dy) > gap)
        return testing::AssertionFailure() << "the menu lies at " << text (menu) << ", " << dx << " px across and " << dy
                                           << " px up or down from what was clicked, " << text (clicked);
    return testing::AssertionSuccess() << "the menu lies at " << text (menu);
}

void GuiDriver::bringOnScreen (juce::Rectangle<int> area)
{
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    // Shifts by the overhang only: on a screen 1920 wide, an area ending at 2000 gives -80, and
    // one starting at -30 gives 30. If the area is larger than the screen, its right or bottom
    // edge wins.
    const int dx = area.getRight() > screen.getRight() ? screen.getRight() - area.getRight()
                                                        : juce::jmax (0, screen.getX() - area.getX());
    const int dy = area.getBottom() > screen.getBottom() ? screen.getBottom() - area.getBottom()
                                                          : juce::jmax (0, screen.getY() - area.getY());
    if (dx != 0 || dy != 0)
    {
        // The whole editor window moves, so an area in screen coordinates that the caller took
        // earlier is out of date afterwards.
        editorComponent->setTopLeftPosition (editorComponent->getPosition().translated (dx, dy));
        pump (10);
    }
}

//==============================================================================
std::vector<juce::Component*> GuiDriver::findAll (const std::function<bool (juce::Component&)>& predicate) const
{
    std::vector<juce::Component*> found;
    // A named std::function, because a lambda cannot call itself by name. A parent is visited
    // before its children and siblings go in child order, which decides what find() returns as the
    // first match. Components that are not visible are visited too.
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (predicate (c))
            found.push_back (&c);
        for (auto* child : c.getChildren())
            visit (*child);
    };

    if (editorComponent != nullptr)
        visit (*editorComponent);
    return found;
}

juce::Component* GuiDriver::find (const std::function<bool (juce::Component&)>& predicate) const
{
    auto all = findAll (predicate);
    return all.empty() ? nullptr : all.front();
}

juce::Component* GuiDriver::findByName (const juce::String& name) const
{
    return find ([&name] (juce::Component& c) { return c.getName() == name; });
}

juce::Component* GuiDriver::findByInfoFunc (const juce::String& function) const
{
    return find ([&function] (juce::Component& c)
    {
        // Null for components without this property, so they are passed over and never compared as
        // empty text.
        const auto* value = c.getProperties().getVarPointer ("controlInfoFunc");
        return value != nullptr && value->toString() == function;
    });
}

//==============================================================================
juce::ComponentPeer& GuiDriver::peer() const
{
    // Needs an editor that is on the desktop: the assertion reports a missing peer in debug builds
    // only, and the reference returned cannot express one.
    auto* windowPeer = editorComponent->getPeer();
    jassert (windowPeer != nullptr);
    return *windowPeer;
}

juce::Point<float> GuiDriver::toPeer (juce::Component& target, juce::Point<int> local) const
{
    // A menu or dialog may be a window of its own, and events take coordinates relative to the
    // window that receives them. A target without a peer is measured against the editor.
    auto* targetPeer = target.getPeer();
    auto& window = targetPeer != nullptr ? targetPeer->getComponent() : *editorComponent;
    return window.getLocalPoint (&target, local.toFloat());
}

// Event times come from this counter and not from the real clock, so whether two clicks form a
// double-click does not depend on how fast the machine runs. The time only ever moves forward.
juce::Time GuiDriver::nextEventTime (int advanceMs)
{
    eventClockMs += advanceMs;
    return juce::Time (eventClockMs);
}

void GuiDriver::sendMouse (juce::Component& target, juce::Point<int> at, Mods mods)
{
    auto* targetPeer = target.getPeer();
    auto& windowPeer = targetPeer != nullptr ? *targetPeer : peer();
    RealPointer::keepOut (windowPeer.getNativeHandle());   // a menu or dialog window of its own too

    // Components read the keyboard modifiers from the global state, as after a real event.
    juce::ModifierKeys::currentModifiers = mods;
    windowPeer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, toPeer (target, at), mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 nextEventTime (16).toMilliseconds());
}

static juce::Point<int> centreOf (juce::Component& c, std::optional<juce::Point<int>> at)
{
    return at.value_or (c.getLocalBounds().getCentre());
}

void GuiDriver::moveTo (juce::Component& target, std::optional<juce::Point<int>> at)
{
    // Held keyboard modifiers are kept but buttons are dropped, so this is a hover and never a
    // drag.
    sendMouse (target, centreOf (target, at), juce::ModifierKeys::currentModifiers.withoutMouseButtons());
    pump (1);
}

void GuiDriver::moveAway()
{
    if (editorComponent == nullptr || editorComponent->getPeer() == nullptr)
        return;
    sendMouse (*editorComponent, { -20, -20 }, {});
}

// The pointer belongs to one gesture. It watches its target without owning it and remembers the
// last position, so the gesture can be finished even when the press deletes the target.
GuiDriver::Pointer GuiDriver::pointerOn (juce::Component& target) const
{
    Pointer pointer;
    pointer.target = &target;
    return pointer;
}

// While the target lives, the position is worked out from where it is now, so a target that moves
// takes the pointer along.
void GuiDriver::sendMouse (Pointer& pointer, juce::Point<int> at, Mods mods)
{
    if (auto* target = pointer.target.getComponent())
    {
        auto* targetPeer = target->getPeer();
        pointer.window = targetPeer != nullptr ? &targetPeer->getComponent() : editorComponent.get();
        pointer.lastInWindow = toPeer (*target, at);
        pointer.lastLocal = at;
    }
    else
    {
        // The target is gone, so only the movement since the last event counts: last at (10, 10)
        // locally and (110, 60) in the window, a step to (15, 10) gives (115, 60).
        pointer.lastInWindow += (at - pointer.lastLocal).toFloat();
        pointer.lastLocal = at;
    }

    auto* window = pointer.window.getComponent();
    auto* windowPeer = window != nullptr ? window->getPeer() : nullptr;
    // The window itself may have been closed by an earlier event of the gesture; the rest of the
    // gesture is then dropped.
    if (windowPeer == nullptr)
        return;
    RealPointer::keepOut (windowPeer->getNativeHandle());

    juce::ModifierKeys::currentModifiers = mods;
    windowPeer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pointer.lastInWindow, mods,
                                  juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                  nextEventTime (16).toMilliseconds());
}

void GuiDriver::pressAt (Pointer& pointer, juce::Point<int> at, Mods mods)
{
    sendMouse (pointer, at, mods.withoutMouseButtons());          // enter and hover first, as a hand does
    // The left button is the default. A caller that names another button keeps it, which is how
    // right and middle clicks share this code.
    if (! mods.isAnyMouseButtonDown())
        mods = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
    sendMouse (pointer, at, mods);
}

void GuiDriver::releaseAt (Pointer& pointer, juce::Point<int> at, Mods mods)
{
    // An event without buttons is the release: the peer tells press, drag and release apart by
    // comparing the button flags with those of the event before.
    sendMouse (pointer, at, mods.withoutMouseButtons());
    juce::ModifierKeys::currentModifiers = {};
    pump (1);
}

// For gestures that a test takes apart itself. Each of the three calls makes its own reference to
// the target, so the target has to be alive at each call, unlike in click() and dragTo().
void GuiDriver::mouseDown (juce::Component& target, juce::Point<int> at, Mods mods)
{
    auto pointer = pointerOn (target);
    pressAt (pointer, at, mods);
}

void GuiDriver::mouseDragTo (juce::Component& target, juce::Point<int> at, Mods mods)
{
    if (! mods.isAnyMouseButtonDown())
        mods = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
    sendMouse (target, at, mods);
}

void GuiDriver::mouseUp (juce::Component& target, juce::Point<int> at, Mods mods)
{
    auto pointer = pointerOn (target);
    releaseAt (pointer, at, mods);
}

void GuiDriver::click (juce::Component& target, Mods mods, std::optional<juce::Point<int>> at)
{
    nextEventTime (1000);   // far from the last click: never a double-click by accident
    const auto point = centreOf (target, at);
    auto pointer = pointerOn (target);
    pressAt (pointer, point, mods);
    releaseAt (pointer, point, mods);
}

void GuiDriver::rightClick (juce::Component& target, Mods mods, std::optional<juce::Point<int>> at)
{
    click (target, mods.withFlags (juce::ModifierKeys::rightButtonModifier), at);
}

void GuiDriver::middleClick (juce::Component& target, Mods mods, std::optional<juce::Point<int>> at)
{
    click (target, mods.withFlags (juce::ModifierKeys::middleButtonModifier), at);
}

void GuiDriver::doubleClick (juce::Component& target, Mods mods, std::optional<juce::Point<int>> at)
{
    nextEventTime (1000);
    const auto point = centreOf (target, at);
    auto pointer = pointerOn (target);
    // Both presses lie 48 ms of simulated time apart: after the first press come its release, the
    // next hover and the second press, 16 ms each. That is well inside JUCE's double-click time.
    for (int i = 0; i < 2; ++i)
    {
        pressAt (pointer, point, mods);
        releaseAt (pointer, point, mods);
    }
}

void GuiDriver::dragTo (juce::Component& target, juce::Point<int> from, juce::Point<int> to, Mods mods, int steps)
{
    nextEventTime (1000);
    auto pointer = pointerOn (target);
    pressAt (pointer, from, mods);
    // pressAt() added the default button to its own copy only, so it has to be added here too;
    // otherwise the first move would count as a release.
    if (! mods.isAnyMouseButtonDown())
        mods = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
    // At least one step, which also keeps the division below from dividing by zero.
    steps = juce::jmax (1, steps);
    for (int i = 1; i <= steps; ++i)
    {
        const auto t = (float) i / (float) steps;
        // The last step lands exactly on the end point: from x = 0 to 40 in 4 steps goes through
        // 10, 20, 30 and 40. The message loop runs after each step, so the drag's effects show
        // before the next.
        sendMouse (pointer, (from.toFloat() + (to - from).toFloat() * t).roundToInt(), mods);
        pump (1);
    }
    releaseAt (pointer, to, mods);
}

void GuiDriver::drag (juce::Component& target, juce::Point<int> delta, Mods mods, int steps)
{
    const auto from = target.getLocalBounds().getCentre();
    dragTo (target, from, from + delta, mods, steps);
}

void GuiDriver::dragBetween (juce::Component& source, juce::Component& destination, Mods mods, int steps)
{
    const auto from = source.getLocalBounds().getCentre();
    // Expressed in the source's coordinates, since the component pressed on keeps receiving the
    // drag until the release, wherever the pointer goes.
    const auto to = source.getLocalPoint (&destination, destination.getLocalBounds().getCentre());
    dragTo (source, from, to, mods, steps);
}

void GuiDriver::wheel (juce::Component& target, float deltaY, Mods mods, std::optional<juce::Point<int>> at)
{
    const auto point = centreOf (target, at);
    auto pointer = pointerOn (target);
    // This hover puts the pointer over the target and also fills in the window and position that
    // the wheel event below uses.
    sendMouse (pointer, point, mods.withoutMouseButtons());

    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;

    auto* window = pointer.window.getComponent();
    if (auto* windowPeer = window != nullptr ? window->getPeer() : nullptr)
        windowPeer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, pointer.lastInWindow,
                                      nextEventTime (16).toMilliseconds(), details);
    juce::ModifierKeys::currentModifiers = {};
    pump (1);
}

bool GuiDriver::pressKey (const juce::KeyPress& key)
{
    juce::ModifierKeys::currentModifiers = key.getModifiers();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // As on a real desktop, the key goes to the window that has the focus, such as an open dialog,
    // and to the editor's window when nothing is focused.
    auto* targetPeer = focused != nullptr && focused->getPeer() != nullptr ? focused->getPeer() : &peer();
    const auto used = targetPeer->handleKeyPress (key);
    juce::ModifierKeys::currentModifiers = {};
    pump (1);
    return used;
}

bool GuiDriver::pressKeyOn (juce::Component& target, const juce::KeyPress& key)
{
    const juce::Component::SafePointer<juce::Component> safeTarget (&target);
    // The test processes of a run share one display, and each window they open takes its focus:
    // the focus is asked for again while another window took it meanwhile, so that the key goes
    // in through the window as a real key does (key listeners first), not around it below.
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        // The target is still alive here in every round: a round that finds it deleted leaves the
        // function below.
        safeTarget->grabKeyboardFocus();
        pump (5);

        // The messages run meanwhile may have deleted the target (a view rebuilt by a change of
        // state): the key then goes wherever the focus is, as a real key would.
        if (safeTarget == nullptr || safeTarget->hasKeyboardFocus (true))
            return pressKey (key);
    }

    // The window could not take the focus (no window manager): offer the key as JUCE would,
    // from the target up to the editor (a key may delete the component that takes it, or its
    // parents).
    juce::ModifierKeys::currentModifiers = key.getModifiers();
    bool used = false;
    for (juce::Component::SafePointer<juce::Component> c (safeTarget); c != nullptr && ! used;)
    {
        // Fetched before the key is offered, because the component may be deleted by it and could
        // not be asked for its parent afterwards. If the parent goes too, the safe pointer becomes
        // null and the loop ends.
        const juce::Component::SafePointer<juce::Component> parent (c->getParentComponent());
        used = c->keyPressed (key);
        c = parent;
    }
    juce::ModifierKeys::currentModifiers = {};
    pump (1);
    return used;
}

//==============================================================================
void GuiDriver::pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool GuiDriver::pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    // Sanitizer builds run several times slower: the effect is waited for as long again.
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    timeoutMs *= 5;
#endif
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // The condition is tested before the first wait, so one that already holds costs no time. On a
    // timeout the result is false and nothing is reported; the caller has to check it.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        pump (10);
    }
    return true;
}

void GuiDriver::answerChoosersWith (juce::Array<juce::File> files)
{
    // Stays in force for every later chooser until it is replaced.
    chooserAnswer = std::move (files);
}

juce::Image GuiDriver::snapshot() const
{
    // A scale of 1 gives one image pixel per editor unit, so component coordinates can be used
    // directly to look up pixels.
    return editorComponent->createComponentSnapshot (editorComponent->getLocalBounds(), true, 1.0f);
}
