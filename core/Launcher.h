// Everything the instrument opens outside itself: files, folders and web pages go to the
// desktop's handler (`xdg-open <path or address>`), and a layer's sample goes to the user's
// external audio editor (`<editor> <absolute file path>`). Programs are started from an
// argument list, never through a shell, so no path or address can change what runs. Each
// program runs detached with its output discarded; starting the editor again never stops a
// running one. Finished programs are reaped by a 1 s timer while any is running (0.1 s while
// one is awaited, see runThen).
//
// Tests install a recorder that receives each argument list instead of starting anything.
//
// Message thread only.
#pragma once

#include <functional>
#include <memory>
#include <juce_core/juce_core.h>

namespace Launcher
{
    // Opens an existing file or folder in the desktop's handler; false when it does not exist
    // or nothing could be started.
    bool openInSystem (const juce::File& fileOrFolder);
    // Opens a web address (http or https only) in the system browser; false for an empty or
    // other address.
    bool openWebPage (const juce::String& address);
    // Starts the external audio editor on a file; false when either does not exist.
    bool startExternalEditor (const juce::File& editorProgram, const juce::File& file);
    // Shows a file selected in the desktop's file manager: asks the freedesktop file-manager
    // service (`dbus-send … org.freedesktop.FileManager1.ShowItems <file URI>`) and, when that
    // does not answer, opens the folder holding the file in the desktop's handler. False when
    // the file does not exist or nothing could be started.
    bool showInFileManager (const juce::File& file);
    // The file as a file:// URI, its path percent-encoded byte by byte (UTF-8) except for
    // letters, digits, "-._~" and the "/" separators.
    juce::String fileUri (const juce::File& file);

    // Starts a program from an argument list (first item: the program), detached, output
    // discarded. True when it started (or the test recorder accepted it).
    bool run (const juce::StringArray& arguments);
    // As run(), and once the program has ended, onExit gets (on the message thread) whether it
    // ended with exit code 0; a program that could not start calls nothing and returns false.
    // With the test recorder, onExit gets the recorder's answer at once.
    bool runThen (const juce::StringArray& arguments, std::function<void (bool succeeded)> onExit);

    // Tests: every argument list goes to the recorder, which returns what run() returns. A null
    // recorder starts programs again.
    using Recorder = std::function<bool (const juce::StringArray& arguments)>;
    void setRecorderForTesting (Recorder recorder);
}
