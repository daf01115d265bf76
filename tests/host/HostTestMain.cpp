// Entry point of the host test: points HOME at a fresh temporary folder before any plug-in is
// loaded (the plug-ins read their settings from there), then runs the tests on the JUCE message
// thread, as a host's main thread would.
#include <cstdlib>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

void* createWindowManagerAtoms();
void closeWindowManagerAtoms (void* display);

int main (int argc, char** argv)
{
    char homeTemplate[] = "/tmp/rimbalto-host-home-XXXXXX";
    const char* home = mkdtemp (homeTemplate);
    if (home == nullptr)
        return 2;
    setenv ("HOME", home, 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DOCUMENTS_DIR");

    ::testing::InitGoogleTest (&argc, argv);

    // Window-manager atoms for editor windows on a bare X server (WindowManagerAtoms.cpp).
    void* display = createWindowManagerAtoms();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    closeWindowManagerAtoms (display);
    juce::File (home).deleteRecursively();
    return result;
}
