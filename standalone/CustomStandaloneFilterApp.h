// The standalone application: one main window "RIMBALTO 2" holding the instrument, its audio
// and MIDI devices and the standalone settings file "Rimbalto2.settings" (saved state, device
// set-up, window position), kept with the instrument's other user files in
// ~/.config/Tavimora/Rimbalto2/. Start: the window, whose holder creates the processor, opens
// the devices, restores the state and starts audio before the editor is made. Quit (window
// close, system request, SIGINT, SIGTERM, SIGHUP): the processor state is saved first; an open
// dialog is cancelled and the quit retried 100 ms later. Shut-down: the window goes (position,
// then the holder: processor, device set-up), then the settings file is written, by the last
// of several running instances only. Message thread only.
#pragma once

#include "standalone/StandaloneFilterWindow.h"
#include "standalone/StandaloneInstanceRegistry.h"
#include "standalone/QuitSignalWatcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{

class CustomStandaloneFilterApp : public JUCEApplication
{
public:
    static constexpr int quitRetryDelayMs = 100;

    CustomStandaloneFilterApp();
    ~CustomStandaloneFilterApp() override;

    const String getApplicationName() override              { return "Rimbalto2"; }
    const String getApplicationVersion() override           { return "2.2.0"; }
    // Several may run: each reads the settings file when it starts; only the last one to quit
    // writes it.
    bool moreThanOneInstanceAllowed() override              { return true; }

    void initialise (const String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const String&) override    {}
    void systemRequestedQuit() override;

    virtual StandaloneFilterWindow* createWindow();

private:
    File getSettingsFile() const;
    void writeSettingsFile();

    ApplicationProperties appProperties;
    std::unique_ptr<QuitSignalWatcher> quitSignals;
    std::unique_ptr<StandaloneInstanceRegistry> instances;
    std::unique_ptr<StandaloneFilterWindow> mainWindow;
};

} // namespace juce
