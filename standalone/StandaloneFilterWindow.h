// The standalone application's main window "RIMBALTO 2": a native title bar with only a close
// button, the instrument's editor as its content, its size following the editor's and a drag of
// its edge resizing the editor within the editor's own limits. Owns the plug-in holder (the
// processor, its devices and its saved state), keeps its screen position in the standalone
// settings ("windowX", "windowY"), moves back onto its screen after the editor changed its size,
// and resets the instrument to its default state on request.
// While it exists it is the registered StandaloneShell through which the editor reaches the
// device manager, the last state file and the reset. One short timer (20 ms, from the first
// showing until the window has stayed where it was meant to open for 200 ms, at most 3 s):
// once the window manager has framed the window, a window it left elsewhere is put back (placed
// before its frame was known, the frame would land there instead and each restart would creep
// by the title bar). A move after the window was shown framed in place, other than by its
// frame's offset, is the user's: it ends the placement and is kept. The end of the placement
// goes to the log ("the window is in place at x,y"). It keeps X events from waiting unseen in
// Xlib's queue (XEventQueueWake): a close request read while the program waited for a reply
// would otherwise wait for the next event. Message thread only.
#pragma once

#include "standalone/BorderedBoundsConstrainer.h"
#include "standalone/StandalonePluginHolder.h"
#include "standalone/XEventQueueWake.h"
#include "core/StandaloneShell.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{

class StandaloneFilterWindow : public DocumentWindow,
                               private Timer
{
public:
    using PluginInOuts = StandalonePluginHolder::PluginInOuts;

    static constexpr const char* windowTitle = "RIMBALTO 2";

    // The last six arguments go unchanged to the plug-in holder.
    StandaloneFilterWindow (const String& title,
                            Colour backgroundColour,
                            PropertySet* settingsToUse,
                            bool takeOwnershipOfSettings,
                            const String& preferredDefaultDeviceName = {},
                            const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions = nullptr,
                            const Array<PluginInOuts>& constrainToConfiguration = {},
                            bool autoOpenMidiDevices = false);
    ~StandaloneFilterWindow() override;

    void resized() override;
    // Saves the processor state and asks the application to quit, the same orderly way as a
    // quit request from the system (a dialog still open is cancelled first).
    void closeButtonPressed() override;

    virtual StandalonePluginHolder* getPluginHolder()    { return pluginHolder.get(); }

    AudioProcessor* getAudioProcessor() const noexcept;
    AudioDeviceManager& getDeviceManager() const noexcept;

    // Stops audio, drops the editor and the processor, forgets "filterState", builds a new
    // processor and editor and starts audio again; the devices stay open throughout.
    void resetToDefaultState();

    // Where a window of the given size opens: at the stored position pulled into the user area
    // of its display, else centred in the primary display's user area. Pure function.
    static Point<int> clampToUserArea (Point<int> storedPosition, int width, int height, Rectangle<int> userArea);
    static Point<int> centreInUserArea (int width, int height, Rectangle<int> userArea);

private:
    class MainContentComponent;

    class DecoratorConstrainer final : public BorderedBoundsConstrainer
    {
    public:
        explicit DecoratorConstrainer (StandaloneFilterWindow& windowToDecorate) : window (windowToDecorate) {}

        ComponentBoundsConstrainer* getWrappedConstrainer() const override;
        BorderSize<int> getAdditionalBorder() const override;

        void setMainContentComponent (MainContentComponent* content) noexcept   { contentComponent = content; }

    private:
        StandaloneFilterWindow& window;
        MainContentComponent* contentComponent = nullptr;
    };

    // The editor's way to the standalone: registered while the window exists. The reset it
    // asks for runs after the editor's call has returned (the editor is deleted by it).
    class ShellConnection final : public StandaloneShell
    {
    public:
        explicit ShellConnection (StandaloneFilterWindow& owner) : window (owner) {}

        AudioDeviceManager& getDeviceManager() override;
        File getLastFile() const override;
        void setLastFile (const File& chosen) override;
        void resetToDefaultState() override;
        int getMaxInputChannels() const override;
        int getMaxOutputChannels() const override;

    private:
        StandaloneFilterWindow& window;
    };

    void updateContent();
    void placeWindow();
    // After the editor changed the window's size: moves the window (with its frame) back into
    // the user area of the screen it is on, as at start-up; a window larger than the screen
    // goes to the area's top-left corner.
    void keepOnScreen();
    void visibilityChanged() override;
    void timerCallback() override;
    // Ends the placement of the new window and says where it is in the log.
    void finishPlacement();
    bool isFramed() const;
    // The offset of the window's content from the top-left corner of the system's frame.
    Point<int> getFrameTopLeft() const;
    // Where the system shows the window (JUCE's record can lag behind a new window's moves).
    Point<int> getShownPosition() const;
    void adoptEditorLookAndFeel();
    void showStartupProblems();

    DecoratorConstrainer decoratorConstrainer { *this };
    std::unique_ptr<StandalonePluginHolder> pluginHolder;
    ShellConnection shellConnection { *this };
    static constexpr int settleTickMs = 20, unframedTicks = 150, ticksInPlaceToSettle = 10;
    Point<int> intendedPosition;
    bool positionSettled = false, seenInPlace = false;
    int settleTicksLeft = 0, ticksInPlace = 0;
    XEventQueueWake eventQueueWake { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneFilterWindow)
};

} // namespace juce
