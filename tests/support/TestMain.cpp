// Entry point of every test executable: points HOME at a fresh temporary folder before any
// code of the instrument runs, so no test touches the real home, and runs the tests on the
// JUCE message thread.
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

void* createWindowManagerAtoms();                 // WindowManagerAtoms.cpp
void closeWindowManagerAtoms (void* display);

int main (int argc, char** argv)
{
    char homeTemplate[] = "/tmp/rimbalto-test-home-XXXXXX";
    const char* home = mkdtemp (homeTemplate);
    if (home == nullptr)
        return 2;
    setenv ("HOME", home, 1);

    // Each test process gets its own temporary folder too: tests run in parallel under CTest.
    const auto tempFolder = std::string (home) + "/tmp";
    mkdir (tempFolder.c_str(), 0700);
    setenv ("TMPDIR", tempFolder.c_str(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DOCUMENTS_DIR");

    ::testing::InitGoogleTest (&argc, argv);

    // Editor windows of GUI tests on a bare X server (Xvfb runs no window manager); nothing
    // happens without a display.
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
