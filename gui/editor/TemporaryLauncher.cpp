/*
 * Starts xdg-open as a child process; true means launched, not opened.
 */
#include "gui/editor/TemporaryLauncher.h"

namespace TemporaryLauncher
{
bool open (const juce::String& pathOrUrl)
{
    juce::ChildProcess process;
    return process.start (juce::StringArray { "xdg-open", pathOrUrl }, 0);
}
}
