// The main window: it opens around the editor at 1200 × 750 with the title "RIMBALTO 2", at
// the stored position pulled into the screen (or centred), stores its position when it goes,
// registers itself as the editor's way to the standalone only while it exists, tells the user
// when no audio device could be opened, resets the instrument to its default state with
// the device left running, and keeps a move the user makes while it is still being placed.
#include "standalone/StandaloneFilterWindow.h"
#include "standalone/NativeWindowPosition.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/editor/RimbaltoAudioProcessorEditor.h"
#include "StandaloneTestSupport.h"
#include "TestWindowManager.h"

namespace Keys = StandaloneSettingsKeys;

namespace
{
    using Window = juce::StandaloneFilterWindow;

    std::unique_ptr<Window> makeWindow (juce::PropertySet* settings)
    {
        return std::make_unique<Window> ("Rimbalto2", juce::Colours::black, settings, false);
    }

    juce::Rectangle<int> primaryUserArea()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    }

    juce::BorderSize<int> frameOf (const juce::Component& window)
    {
        if (auto* peer = window.getPeer())
            if (const auto frame = peer->getFrameSizeIfPresent())
                return *frame;
        return {};
    }

    // Counts its own ticks: once it has ticked, every other timer of the same period started
    // before it has ticked too.
    class TickCounter final : public juce::Timer
    {
    public:
        explicit TickCounter (int periodMs)  { startTimer (periodMs); }
        ~TickCounter() override              { stopTimer(); }

        int ticks = 0;

    private:
        void timerCallback() override        { ++ticks; }
    };

    // Collects what the program writes to its log.
    class LogCapture final : public juce::Logger
    {
    public:
        LogCapture()    { juce::Logger::setCurrentLogger (this); }
        ~LogCapture() override  { juce::Logger::setCurrentLogger (nullptr); }

        bool contains (const juce::String& text) const  { return lines.joinIntoString ("\n").contains (text); }

    private:
        void logMessage (const juce::String& message) override  { lines.add (message); }
        juce::StringArray lines;
    };
}

using StandaloneFilterWindowTest = StandaloneShellTest;

TEST_F (StandaloneFilterWindowTest, OpensAroundTheEditorAndIsTheShellWhileItExists)
{
    ASSERT_EQ (StandaloneShell::get(), nullptr);
    {
        auto window = makeWindow (settings.get());

        EXPECT_EQ (window->getName(), "RIMBALTO 2");
        EXPECT_TRUE (window->isUsingNativeTitleBar());
        ASSERT_NE (window->getContentComponent(), nullptr);
        EXPECT_EQ (window->getContentComponent()->getWidth(), 1200);
        EXPECT_EQ (window->getContentComponent()->getHeight(), 750);
        EXPECT_NE (window->getAudioProcessor()->getActiveEditor(), nullptr);

        auto* shell = StandaloneShell::get();
        ASSERT_NE (shell, nullptr);
        EXPECT_EQ (&shell->getDeviceManager(), &window->getDeviceManager());
        EXPECT_EQ (shell->getMaxInputChannels(), 0);
        EXPECT_EQ (shell->getMaxOutputChannels(), 2);

        const auto chosen = settingsFile.getSiblingFile ("state.pulsestate");
        shell->setLastFile (chosen);
        EXPECT_EQ (shell->getLastFile(), chosen);
    }
    EXPECT_EQ (StandaloneShell::get(), nullptr);
}

TEST_F (StandaloneFilterWindowTest, OpensCentredWithoutAStoredPositionAndStoresItsPositionWhenItGoes)
{
    const auto area = primaryUserArea();

    for (const bool storedAsNone : { false, true })
    {
        SCOPED_TRACE (storedAsNone ? "stored -100" : "missing");
        settings->clear();
        if (storedAsNone)
        {
            settings->setValue (Keys::windowX, Keys::noWindowPosition);
            settings->setValue (Keys::windowY, 300);
        }

        auto window = makeWindow (settings.get());
        EXPECT_EQ (window->getPosition(), Window::centreInUserArea (window->getWidth(), window->getHeight(), area));

        window->setTopLeftPosition (area.getX() + 17, area.getY() + 23);
        window = nullptr;
        EXPECT_EQ (settings->getIntValue (Keys::windowX), area.getX() + 17);
        EXPECT_EQ (settings->getIntValue (Keys::windowY), area.getY() + 23);
    }

    // Stored inside the screen: opens there.
    auto window = makeWindow (settings.get());
    EXPECT_EQ (window->getPosition(), juce::Point<int> (area.getX() + 17, area.getY() + 23));
}

TEST (StandaloneWindowPlacement, AStoredPositionIsPulledIntoTheUserArea)
{
    const juce::Rectangle<int> area { 0, 30, 1600, 970 };
    struct PlacementCase { const char* name; juce::Point<int> stored; int width, height; juce::Point<int> expected; };
    const PlacementCase cases[] = {
        { "inside",                 { 100, 120 },   1200, 750,  { 100, 120 } },
        { "past the right edge",    { 900, 100 },   1200, 750,  { 400, 100 } },
        { "past the bottom edge",   { 10, 800 },    1200, 750,  { 10, 250 } },
        { "above and left",         { -500, -40 },  1200, 750,  { 0, 30 } },
        { "wider than the area",    { 300, 100 },   2400, 750,  { 0, 100 } },
        { "taller than the area",   { 300, 500 },   1200, 1500, { 300, 30 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (Window::clampToUserArea (c.stored, c.width, c.height, area), c.expected);
    }

    EXPECT_EQ (Window::centreInUserArea (1200, 750, area), juce::Point<int> (200, 140));
}

TEST_F (StandaloneFilterWindowTest, WithoutAudioDeviceTheWindowOpensAndTheEditorShowsWhy)
{
    useFakeDevice (false);
    auto window = makeWindow (settings.get());

    auto* editor = dynamic_cast<RimbaltoAudioProcessorEditor*> (window->getAudioProcessor()->getActiveEditor());
    ASSERT_NE (editor, nullptr);
    pumpMessages (50);

    // Stays until the user dismisses it.
    EXPECT_TRUE (editor->getAlertPopup().isVisible());
    EXPECT_TRUE (editor->getAlertPopup().getText().contains (juce::StandalonePluginHolder::noAudioDeviceText));
}

TEST_F (StandaloneFilterWindowTest, ResetToDefaultStateKeepsTheDeviceRunningAndForgetsTheSavedState)
{
    auto window = makeWindow (settings.get());
    auto* device = window->getDeviceManager().getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);

    auto* processorBefore = window->getAudioProcessor();
    const float defaultVolume = masterVolume (*processorBefore)->getValue();
    masterVolume (*processorBefore)->setValueNotifyingHost (0.2f);
    window->getPluginHolder()->savePluginState();
    ASSERT_TRUE (settings->containsKey (Keys::filterState));

    // The editor asks from inside its own menu: nothing happens until that call has returned.
    StandaloneShell::get()->resetToDefaultState();
    EXPECT_EQ (window->getAudioProcessor(), processorBefore);
    pumpMessages (50);

    auto* processorAfter = window->getAudioProcessor();
    ASSERT_NE (processorAfter, nullptr);
    EXPECT_FLOAT_EQ (masterVolume (*processorAfter)->getValue(), defaultVolume);
    EXPECT_FALSE (settings->containsKey (Keys::filterState));
    EXPECT_NE (processorAfter->getActiveEditor(), nullptr);
    EXPECT_EQ (window->getContentComponent()->getWidth(), 1200);
    EXPECT_EQ (window->getPluginHolder()->player.getCurrentProcessor(), processorAfter);

    // The same device, never stopped.
    EXPECT_EQ (window->getDeviceManager().getCurrentAudioDevice(), device);
    EXPECT_TRUE (device->isPlaying());
    EXPECT_NE (StandaloneShell::get(), nullptr);

    // Quitting afterwards saves the new state again.
    window->getPluginHolder()->savePluginState();
    EXPECT_TRUE (settings->containsKey (Keys::filterState));
}

TEST_F (StandaloneFilterWindowTest, TheWindowFollowsTheEditorAndADragOfItsEdgeKeepsTheEditorsLimits)
{
    auto window = makeWindow (settings.get());
    auto* editor = window->getAudioProcessor()->getActiveEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (window->isResizable());

    // The editor's own size menu: the window takes the new size (no frame of its own: native).
    editor->setSize (1800, 1125);
    EXPECT_EQ (window->getContentComponent()->getBounds().getWidth(), 1800);
    EXPECT_EQ (window->getWidth(), 1800);
    EXPECT_EQ (window->getHeight(), 1125);

    // A drag of the window's edge to sizes the editor refuses: its aspect ratio and limits hold.
    struct DragCase { const char* name; int width, height; };
    const DragCase cases[] = {
        { "wider than tall enough", 1500, 700 },
        { "below the smallest",     300, 200 },
        { "beyond the largest",     4000, 2600 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        window->setBoundsConstrained ({ window->getX(), window->getY(), c.width, c.height });
        const auto editorSize = editor->getBounds();
        EXPECT_NEAR ((double) editorSize.getWidth() / editorSize.getHeight(), 1.6, 0.01);
        EXPECT_GE (editorSize.getWidth(), 600);
        EXPECT_LE (editorSize.getWidth(), 2400);
        EXPECT_EQ (window->getWidth(), editorSize.getWidth());
        EXPECT_EQ (window->getHeight(), editorSize.getHeight());
    }
}

// A window manager frames the new window, and the window is put where it was meant to open
// (openbox first puts its frame there). A move the user makes in the moments that follow,
// while the program still watches that the window stays in place, is kept: the window stays
// where the user put it and that place is stored.
TEST_F (StandaloneFilterWindowTest, AMoveByTheUserWhileTheWindowIsPlacedIsKept)
{
    TestWindowManager windowManager;
    if (! windowManager.isRunning())
        GTEST_SKIP() << "no window manager (openbox) on the display";

    const auto area = primaryUserArea();
    const juce::Point<int> stored { area.getX() + 140, area.getY() + 130 };
    settings->setValue (Keys::windowX, stored.x);
    settings->setValue (Keys::windowY, stored.y);

    LogCapture log;
    auto window = makeWindow (settings.get());
    window->setVisible (true);

    const auto shown = [&] { return getNativeWindowPosition (*window).value_or (juce::Point<int> { -1, -1 }); };
    ASSERT_TRUE (pumpUntil ([&] { return ! frameOf (*window).isEmpty() && shown() == stored; }, 30000))
        << "framed: " << ! frameOf (*window).isEmpty() << ", shown at " << shown().toString();
    // The program has looked again since.
    TickCounter sincePlaced (20);
    ASSERT_TRUE (pumpUntil ([&] { return sincePlaced.ticks > 0; }, 30000));
    ASSERT_EQ (shown(), stored);
    ASSERT_FALSE (log.contains ("window is in place")) << "the placement ended before the user's move";

    const auto frame = frameOf (*window);
    const juce::Point<int> frameTarget { area.getX() + 300, area.getY() + 200 };
    const auto moved = frameTarget.translated (frame.getLeft(), frame.getTop());
    windowManager.moveFrameAsUser (*window, frameTarget);

    ASSERT_TRUE (pumpUntil ([&] { return log.contains ("window is in place"); }, 30000));
    pumpUntil ([&] { return shown() == moved; }, 5000);
    EXPECT_EQ (shown(), moved) << "shown at " << shown().toString() << ", moved to " << moved.toString();

    window = nullptr;
    EXPECT_EQ (settings->getIntValue (Keys::windowX), moved.x);
    EXPECT_EQ (settings->getIntValue (Keys::windowY), moved.y);
}

// A size chosen from the editor's menu grows the window from its top-left corner; the window is
// then pulled back onto its screen as it is at start-up (at the screen's corner when larger).
TEST_F (StandaloneFilterWindowTest, AfterASizeChangeTheWindowLiesOnItsScreen)
{
    using Editor = RimbaltoAudioProcessorEditor;
    const auto area = primaryUserArea();
    auto window = makeWindow (settings.get());
    auto* editor = dynamic_cast<Editor*> (window->getAudioProcessor()->getActiveEditor());
    ASSERT_NE (editor, nullptr);

    struct SizeCase { const char* name; int fromId, toId; juce::Point<int> start, expected; };
    const SizeCase cases[] = {
        { "100 % to 200 % near the far corner", Editor::size100Id, Editor::size200Id,
          { area.getRight() - 1250, area.getBottom() - 800 }, area.getTopLeft() },
        { "50 % to 100 % near the far corner", Editor::size50Id, Editor::size100Id,
          { area.getRight() - 650, area.getBottom() - 400 }, { area.getRight() - 1200, area.getBottom() - 750 } },
        { "150 % to 100 % stays put", Editor::size150Id, Editor::size100Id,
          { area.getX() + 40, area.getY() + 30 }, { area.getX() + 40, area.getY() + 30 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor->handleMakerLogoMenuChoice (c.fromId);
        window->setTopLeftPosition (c.start);
        ASSERT_EQ (window->getPosition(), c.start);

        editor->handleMakerLogoMenuChoice (c.toId);
        EXPECT_EQ (window->getPosition(), c.expected);
        EXPECT_EQ (window->getWidth(), editor->getWidth());
    }
}
