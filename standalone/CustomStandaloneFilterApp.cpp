// The standalone application: one main window that holds the instrument, its audio and MIDI
// devices and the standalone settings file (saved state, device set-up, window position),
// kept with the instrument's other user files in ~/.config/Tavimora/Rimbalto2/.
// Message thread only.
#include <JuceHeader.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace juce
{

class CustomStandaloneFilterApp : public JUCEApplication
{
public:
    CustomStandaloneFilterApp()
    {
        PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
       #if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config/Tavimora/Rimbalto2";
       #endif
        appProperties.setStorageParameters (options);
    }

    ~CustomStandaloneFilterApp() override
    {
        mainWindow = nullptr;
    }

    const String getApplicationName() override              { return "Rimbalto2"; }
    const String getApplicationVersion() override           { return "2.2.0"; }
    bool moreThanOneInstanceAllowed() override              { return true; }
    void anotherInstanceStarted (const String&) override    {}

    virtual StandaloneFilterWindow* createWindow()
    {
        auto* window = new StandaloneFilterWindow (getApplicationName(),
                                                   LookAndFeel::getDefaultLookAndFeel().findColour (ResizableWindow::backgroundColourId),
                                                   appProperties.getUserSettings(), false, {}, nullptr, {}, false);
        window->setName ("RIMBALTO 2");
        return window;
    }

    void initialise (const String&) override
    {
        mainWindow.reset (createWindow());
        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    // A quit while a dialog is open closes the dialog first and tries again 100 ms later.
    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            Timer::callAfterDelay (100, []
            {
                if (auto* app = JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    ApplicationProperties appProperties;
    std::unique_ptr<StandaloneFilterWindow> mainWindow;
};

} // namespace juce

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new juce::CustomStandaloneFilterApp(); }
