#include "standalone/CustomStandaloneFilterApp.h"
#include "core/Settings.h"

namespace juce
{

CustomStandaloneFilterApp::CustomStandaloneFilterApp()
{
    PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
   #if JUCE_LINUX || JUCE_BSD
    options.folderName = getMakerDataFolder().getFullPathName();
   #endif
    // Written only on purpose (a dropped state at once, everything else at the end), so an
    // instance that does not quit last never overwrites the file behind another one's back.
    options.millisecondsBeforeSaving = -1;
    appProperties.setStorageParameters (options);
}

CustomStandaloneFilterApp::~CustomStandaloneFilterApp()
{
    mainWindow = nullptr;
}

File CustomStandaloneFilterApp::getSettingsFile() const
{
    return appProperties.getStorageParameters().getDefaultFile();
}

StandaloneFilterWindow* CustomStandaloneFilterApp::createWindow()
{
    return new StandaloneFilterWindow (getApplicationName(),
                                       LookAndFeel::getDefaultLookAndFeel().findColour (ResizableWindow::backgroundColourId),
                                       appProperties.getUserSettings(), false, {}, nullptr, {}, false);
}

void CustomStandaloneFilterApp::initialise (const String&)
{
    // Replaces JUCE's own Ctrl-C handling, which ends the loop without saving anything.
    quitSignals = std::make_unique<QuitSignalWatcher> ([]
    {
        if (auto* app = JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    });

    instances = std::make_unique<StandaloneInstanceRegistry> (getSettingsFile().getParentDirectory());

    // A damaged file is replaced by an empty one before the framework reads it: every key
    // then takes its default.
    Settings::makePreferencesFileReadable (getSettingsFile());

    mainWindow.reset (createWindow());
    mainWindow->setVisible (true);
}

void CustomStandaloneFilterApp::shutdown()
{
    // Stores the window position, stops audio, deletes the editor, the processor (which saves
    // the instrument's preferences) and the holder (which stores the device set-up).
    mainWindow = nullptr;

    writeSettingsFile();
    quitSignals = nullptr;
}

void CustomStandaloneFilterApp::writeSettingsFile()
{
    auto* file = appProperties.getUserSettings();

    const auto write = [this, file]
    {
        // Written whole even when nothing changed here: the last instance's state is the one
        // kept, whatever was written to the file while it ran.
        if (file != nullptr)
            file->setNeedsToBeSaved (true);

        if (! appProperties.saveIfNeeded())
            Logger::writeToLog ("Rimbalto2: could not write " + getSettingsFile().getFullPathName());
    };

    if (instances == nullptr || ! instances->isRegistered())
    {
        write();
        return;
    }

    if (! instances->writeIfLastAndLeave (write))
    {
        // The properties file would otherwise write itself when it is deleted.
        if (file != nullptr)
            file->setNeedsToBeSaved (false);

        Logger::writeToLog ("Rimbalto2: another instance is still running; it writes the settings when it quits");
    }

    instances = nullptr;
}

void CustomStandaloneFilterApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->getPluginHolder()->savePluginState();

    // A dialog (device settings, file chooser, alert) is closed first; the quit follows once
    // nothing modal is left.
    if (ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        Timer::callAfterDelay (quitRetryDelayMs, []
        {
            if (auto* app = JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
        return;
    }

    quit();
}

} // namespace juce

// The program's application object (JUCE's standalone client is told to use this one).
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new juce::CustomStandaloneFilterApp(); }
