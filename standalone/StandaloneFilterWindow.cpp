/*
 * Builds the standalone window around a plug-in holder and keeps the editor, the content component
 * and the window at matching sizes. A size change can start at the editor or at the window, and
 * two flags in the content component stop it from echoing back. After the window is first shown, a
 * timer compares its real position with the intended one and corrects it until the window manager
 * has finished. Destruction and reset share one order: look-and-feel, audio, editor, then
 * processor, because each borrows from something released later.
 */
#include "standalone/StandaloneFilterWindow.h"
#include "standalone/StandaloneSettingsKeys.h"
#include "standalone/NativeWindowPosition.h"
#include "core/RimbaltoAudioProcessor.h"

namespace juce
{

namespace Keys = StandaloneSettingsKeys;

//==============================================================================
// Holds the processor's editor (or a generic one for a processor without editor) and takes
// its size, so the window, which resizes to fit its content, follows the editor.
class StandaloneFilterWindow::MainContentComponent final : public Component,
                                                           private ComponentListener
{
public:
    // The window must already have its plug-in holder, since the processor is asked for here. With
    // no processor the content stays empty, and the other methods allow for a null editor.
    explicit MainContentComponent (StandaloneFilterWindow& filterWindow)
        : owner (filterWindow)
    {
        if (auto* processor = owner.getAudioProcessor())
            editor.reset (processor->hasEditor() ? processor->createEditorIfNeeded()
                                                 : new GenericAudioProcessorEditor (*processor));

        if (editor == nullptr)
            return;

        editor->addComponentListener (this);
        // Called by hand to take over the editor's size at once: the window measures this
        // component as soon as it is installed as content.
        componentMovedOrResized (*editor, false, true);
        addAndMakeVisible (editor.get());
    }

    ~MainContentComponent() override
    {
        if (editor == nullptr)
            return;

        // Listening ends first, so no size callback arrives while the content is being taken
        // apart.
        editor->removeComponentListener (this);

        // The processor has to forget its active editor before the editor is deleted. This is why
        // the content must go while the plug-in holder is still alive.
        if (auto* processor = owner.getAudioProcessor())
            processor->editorBeingDeleted (editor.get());

        editor = nullptr;
    }

    void resized() override
    {
        if (editor == nullptr)
            return;

        const auto area = getLocalBounds();
        // Bounds are set in the editor's coordinates before its transform, so the content's corner
        // is mapped back through the inverse.
        const auto editorPosition = area.getTopLeft().toFloat().transformedBy (editor->getTransform().inverted());

        // The size came from the editor in this case, so only its position is set; setting the
        // size again would feed the change back to it.
        if (preventResizingEditor)
        {
            editor->setTopLeftPosition (editorPosition.roundToInt());
        }
        else
        {
            // getLocalArea undoes the editor's scale: at 1.5, a content of 1200 x 900 asks for an
            // editor of 800 x 600. The flag tells the editor's callback that the window started
            // this change.
            const ScopedValueSetter<bool> fromWindow (resizingFromWindow, true);
            editor->setBoundsConstrained (editor->getLocalArea (this, area.toFloat())
                                                .withPosition (editorPosition)
                                                .toNearestInt());
        }
    }

    AudioProcessorEditor* getEditor() const noexcept    { return editor.get(); }

private:
    // The editor changed its own size (its size menu, a scale change): take it, so the window
    // follows.
    void componentMovedOrResized (Component&, bool, bool) override
    {
        const ScopedValueSetter<bool> adapting (preventResizingEditor, true);

        if (editor != nullptr)
        {
            // The editor's bounds as seen from here, with its transform applied: 800 x 600 at
            // scale 1.5 makes the content 1200 x 900. setSize calls resized(), where the flag
            // above leaves the editor's size alone.
            const auto editorArea = getLocalArea (editor.get(), editor->getLocalBounds());
            setSize (editorArea.getWidth(), editorArea.getHeight());

            // The window has grown from its top-left corner: put it back on its screen. Not
            // while the user drags the window's edge, which the constrainer keeps in bounds.
            if (! resizingFromWindow)
                owner.keepOnScreen();
        }
    }

    StandaloneFilterWindow& owner;
    std::unique_ptr<AudioProcessorEditor> editor;
    // True while the content takes the editor's size; the flag below is true while the editor
    // takes the content's. ScopedValueSetter restores the earlier value on exit, so nested
    // callbacks keep both right.
    bool preventResizingEditor = false;
    bool resizingFromWindow = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};

//==============================================================================
ComponentBoundsConstrainer* StandaloneFilterWindow::DecoratorConstrainer::getWrappedConstrainer() const
{
    if (contentComponent != nullptr)
        if (auto* editor = contentComponent->getEditor())
            return editor->getConstrainer();

    // Null makes the constrainer fall back to plain JUCE behaviour; this covers the time before
    // the content exists and after it is cleared.
    return nullptr;
}

BorderSize<int> StandaloneFilterWindow::DecoratorConstrainer::getAdditionalBorder() const
{
    if (contentComponent == nullptr)
        return {};

    // Stays zero until the peer can report a frame size, which may be some time after the window
    // is created.
    BorderSize<int> nativeFrame;

    if (auto* peer = window.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            nativeFrame = *frame;

    return nativeFrame.addedTo (window.getContentComponentBorder());
}

//==============================================================================
AudioDeviceManager& StandaloneFilterWindow::ShellConnection::getDeviceManager()
{
    return window.getDeviceManager();
}

File StandaloneFilterWindow::ShellConnection::getLastFile() const
{
    return window.pluginHolder->getLastFile();
}

void StandaloneFilterWindow::ShellConnection::setLastFile (const File& chosen)
{
    window.pluginHolder->setLastFile (chosen);
}

void StandaloneFilterWindow::ShellConnection::resetToDefaultState()
{
    // The caller is usually a menu of the editor that the reset deletes.
    MessageManager::callAsync ([safeWindow = Component::SafePointer<StandaloneFilterWindow> (&window)]
    {
        // The window may have been closed before this message is delivered; the safe pointer is
        // then null and nothing happens.
        if (safeWindow != nullptr)
            safeWindow->resetToDefaultState();
    });
}

int StandaloneFilterWindow::ShellConnection::getMaxInputChannels() const
{
    return window.pluginHolder->getMaxInputChannels();
}

int StandaloneFilterWindow::ShellConnection::getMaxOutputChannels() const
{
    return window.pluginHolder->getMaxOutputChannels();
}

//==============================================================================
StandaloneFilterWindow::StandaloneFilterWindow (const String& title,
                                                Colour backgroundColour,
                                                PropertySet* settingsToUse,
                                                bool takeOwnershipOfSettings,
                                                const String& preferredDefaultDeviceName,
                                                const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                                const Array<PluginInOuts>& constrainToConfiguration,
                                                bool autoOpenMidiDevices)
    : DocumentWindow (title, backgroundColour, DocumentWindow::closeButton, false)
{
    setConstrainer (&decoratorConstrainer);
    // Native from the start: the desktop window is created once, already with the system frame.
    setUsingNativeTitleBar (true);
    setTitleBarButtonsRequired (DocumentWindow::closeButton, false);
    // The last argument of the base constructor kept the window off the desktop until the title
    // bar style was chosen.
    addToDesktop();

    pluginHolder = std::make_unique<StandalonePluginHolder> (settingsToUse, takeOwnershipOfSettings,
                                                             preferredDefaultDeviceName, preferredSetupOptions,
                                                             constrainToConfiguration, autoOpenMidiDevices);

    // The order matters: the content needs the holder's processor, placing needs the size that the
    // content gives the window, and the look-and-feel comes from the editor just made.
    updateContent();
    setName (windowTitle);
    placeWindow();
    adoptEditorLookAndFeel();

    // The connection's methods use pluginHolder without a null check, so it is published only once
    // the holder exists.
    StandaloneShell::set (&shellConnection);
    showStartupProblems();
}

StandaloneFilterWindow::~StandaloneFilterWindow()
{
    stopTimer();

    // Withdrawn only if it is still this window's own; a connection installed by another window is
    // left alone.
    if (StandaloneShell::get() == &shellConnection)
        StandaloneShell::set (nullptr);

    if (auto* props = pluginHolder->settings.get())
    {
        // Read while the native window still exists. placeWindow() reads the same two keys at the
        // next start.
        const auto shown = getShownPosition();
        props->setValue (Keys::windowX, shown.x);
        props->setValue (Keys::windowY, shown.y);
    }

    // The look-and-feel belongs to the processor that goes below.
    setLookAndFeel (nullptr);
    // The content's destructor reports to the processor, so it runs before the holder is released.
    // The constrainer holds a plain pointer to the content and must drop it once the content is
    // deleted.
    pluginHolder->stopPlaying();
    clearContentComponent();
    decoratorConstrainer.setMainContentComponent (nullptr);
    pluginHolder = nullptr;
}

//==============================================================================
AudioProcessor* StandaloneFilterWindow::getAudioProcessor() const noexcept
{
    // Null both before the holder is made and while it is being destroyed.
    return pluginHolder != nullptr ? pluginHolder->processor.get() : nullptr;
}

AudioDeviceManager& StandaloneFilterWindow::getDeviceManager() const noexcept
{
    return pluginHolder->deviceManager;
}

void StandaloneFilterWindow::resized()
{
    DocumentWindow::resized();
}

void StandaloneFilterWindow::closeButtonPressed()
{
    // The application's quit saves the state itself.
    if (auto* app = JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
    else
        pluginHolder->savePluginState();
}

void StandaloneFilterWindow::resetToDefaultState()
{
    // Same teardown order as in the destructor, but the holder, with its devices and settings, is
    // kept. The saved state is removed before createPlugin(), so the new processor finds none in
    // the settings. The window is not placed afresh, and audio starts again only when the new
    // editor is in place.
    setLookAndFeel (nullptr);
    pluginHolder->stopPlaying();
    clearContentComponent();
    decoratorConstrainer.setMainContentComponent (nullptr);
    pluginHolder->deletePlugin();

    if (auto* props = pluginHolder->settings.get())
        props->removeValue (Keys::filterState);

    pluginHolder->createPlugin();
    updateContent();
    adoptEditorLookAndFeel();
    pluginHolder->startPlaying();
}

//==============================================================================
void StandaloneFilterWindow::updateContent()
{
    // setContentOwned takes ownership, and its true argument makes the window follow the content's
    // size from now on. The constrainer only borrows the pointer, so every clearContentComponent()
    // needs a matching reset of it.
    auto* content = new MainContentComponent (*this);
    decoratorConstrainer.setMainContentComponent (content);
    setContentOwned (content, true);
}

Point<int> StandaloneFilterWindow::clampToUserArea (Point<int> stored, int width, int height, Rectangle<int> userArea)
{
    // In an area from 0 to 1920, a window 800 wide may start at 1120 at most, so a stored x of
    // 1500 becomes 1120. For a window 2000 wide the upper limit would be -80; jmax raises it to 0,
    // which keeps the range valid and lets the left and top edges win.
    return { jlimit (userArea.getX(), jmax (userArea.getX(), userArea.getRight() - width), stored.x),
             jlimit (userArea.getY(), jmax (userArea.getY(), userArea.getBottom() - height), stored.y) };
}

Point<int> StandaloneFilterWindow::centreInUserArea (int width, int height, Rectangle<int> userArea)
{
    // A window 800 wide in an area from 0 to 1920 starts at 960 - 400 = 560.
    return { userArea.getCentreX() - width / 2, userArea.getCentreY() - height / 2 };
}

// Starts from the centre of the primary display and replaces that with the stored position if
// there is one. It needs the final window size, so the content must be installed first.
void StandaloneFilterWindow::placeWindow()
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto& displays = Desktop::getInstance().getDisplays();

    Point<int> position;

    if (displays.displays.isEmpty())
    {
        position = {};
    }
    else
    {
        const auto* primary = displays.getPrimaryDisplay();
        const auto primaryArea = primary != nullptr ? primary->userArea : displays.displays.getReference (0).userArea;
        position = centreInUserArea (width, height, primaryArea);

        if (auto* props = pluginHolder->settings.get())
        {
            const Point<int> stored { props->getIntValue (Keys::windowX, Keys::noWindowPosition),
                                      props->getIntValue (Keys::windowY, Keys::noWindowPosition) };

            // Both coordinates must be present. The display is looked up from the whole stored
            // rectangle, and clamping brings the window back if the screens have changed since.
            if (stored.x != Keys::noWindowPosition && stored.y != Keys::noWindowPosition)
                if (auto* display = displays.getDisplayForRect ({ stored.x, stored.y, width, height }))
                    position = clampToUserArea (stored, width, height, display->userArea);
        }
    }

    // The settling timer compares the shown position with this one.
    intendedPosition = position;
    setBoundsConstrained ({ position.x, position.y, width, height });
}

void StandaloneFilterWindow::keepOnScreen()
{
    const auto& displays = Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForRect (getBounds());

    if (display == nullptr)
        return;

    // The frame the window manager draws counts too, so the title bar stays reachable.
    BorderSize<int> frame;
    if (auto* peer = getPeer())
        if (const auto size = peer->getFrameSizeIfPresent())
            frame = *size;

    // With a frame of 4 at the left and 30 at the top, content at (10, 10) has its frame at (6,
    // -20). Clamping to an area starting at (0, 0) gives (6, 0), and translating back puts the
    // content at (10, 30).
    const auto framed = frame.addedTo (getBounds());
    const auto position = clampToUserArea (framed.getPosition(), framed.getWidth(), framed.getHeight(), display->userArea)
                              .translated (frame.getLeft(), frame.getTop());

    if (position == getPosition())
        return;

    // The settling timer, if still running, keeps the window here rather than where it opened.
    intendedPosition = position;
    // The new position has not been seen yet. If this stayed true, the timer could take the old
    // position for a move by the user and stop.
    seenInPlace = false;
    setTopLeftPosition (position);
}

void StandaloneFilterWindow::visibilityChanged()
{
    DocumentWindow::visibilityChanged();

    // Showing the window again does not restart a running timer, nor start one once the position
    // has settled.
    if (isVisible() && ! positionSettled && ! isTimerRunning())
    {
        settleTicksLeft = unframedTicks;
        ticksInPlace = 0;
        startTimer (settleTickMs);
    }
}

bool StandaloneFilterWindow::isFramed() const
{
    auto* peer = getPeer();
    const auto frame = peer != nullptr ? peer->getFrameSizeIfPresent() : ComponentPeer::OptionalBorderSize {};
    // A frame size that is not known yet and one that is all zero both count as unframed.
    return frame && ! frame->isEmpty();
}

// The distance from the frame's corner to the content's: (4, 30) for a frame with 4 at the left
// and 30 at the top, or (0, 0) while unknown.
Point<int> StandaloneFilterWindow::getFrameTopLeft() const
{
    if (auto* peer = getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            return { frame->getLeft(), frame->getTop() };

    return {};
}

Point<int> StandaloneFilterWindow::getShownPosition() const
{
    if (const auto shown = getNativeWindowPosition (*this))
        return *shown;

    // JUCE's own record is the fallback when the system gives no answer.
    return getPosition();
}

// Takes intended (560, 240) and a frame of (4, 30) as an example. Shown at (560, 240), the window
// is in place and the tick counts. At (564, 270) the window manager has put the frame's corner on
// the intended point, so the window is moved back, even if it was in place before. At (700, 300)
// it is moved back too, unless it has been seen in place: then the user moved it and placement
// ends.
void StandaloneFilterWindow::timerCallback()
{
    const bool framed = isFramed();

    if (framed)
    {
        const auto shown = getShownPosition();

        if (shown == intendedPosition)
        {
            seenInPlace = true;
            ++ticksInPlace;
        }
        else if (seenInPlace && shown != intendedPosition + getFrameTopLeft())
        {
            // Framed and shown in place already, the window manager's placement is over: the
            // user has moved the window, and it stays there.
            finishPlacement();
            return;
        }
        else
        {
            // Placed by the window manager (its frame where the window was meant to be, or a
            // place of its own choosing): put back.
            // JUCE sends no move for a position it believes the window has already.
            if (getPosition() == intendedPosition)
                setTopLeftPosition (intendedPosition.translated (0, 1));

            setTopLeftPosition (intendedPosition);
            // Ticks in place must follow one another, so a correction starts the count again.
            ticksInPlace = 0;
        }
    }

    // Ends when the framed window has stayed in place long enough, or when the ticks run out,
    // which also covers a window that never gets a frame. A tick that settles the window skips the
    // countdown; with 3 ticks left, the third one that does not settle it ends the wait.
    if ((framed && ticksInPlace >= ticksInPlaceToSettle) || --settleTicksLeft <= 0)
        finishPlacement();
}

void StandaloneFilterWindow::finishPlacement()
{
    // Set so that visibilityChanged() does not start the timer again.
    positionSettled = true;
    stopTimer();

    // From here on the window moves only when the user (or the editor's size) moves it.
    const auto shown = getShownPosition();
    Logger::writeToLog ("Rimbalto2: the window is in place at " + String (shown.x) + "," + String (shown.y));
}

void StandaloneFilterWindow::adoptEditorLookAndFeel()
{
    if (auto* processor = getAudioProcessor())
    {
        // A generic editor is built directly rather than through createEditorIfNeeded(), so it is
        // not the active editor and the window keeps its defaults. The look-and-feel is only
        // borrowed, which is why it is cleared before the editor or processor goes.
        if (auto* editor = processor->getActiveEditor())
        {
            setResizable (editor->isResizable(), false);
            setLookAndFeel (&editor->getLookAndFeel());
        }
    }
}

void StandaloneFilterWindow::showStartupProblems()
{
    const auto problems = pluginHolder->takeStartupProblems();

    if (problems.isEmpty())
        return;

    // Shown by the editor's alert popup, and kept until the user dismisses it.
    if (auto* instrument = dynamic_cast<RimbaltoAudioProcessor*> (getAudioProcessor()))
        instrument->settings.showAlert (problems.joinIntoString ("\n\n"), false, 0);
}

} // namespace juce
