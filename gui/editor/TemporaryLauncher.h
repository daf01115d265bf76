// Temporary: opens a file, folder or web page with xdg-open (argument list, no shell) until the
// shared launcher of the widget kit takes over. Message thread only.
#pragma once

#include <juce_core/juce_core.h>

namespace TemporaryLauncher
{
    bool open (const juce::String& pathOrUrl);
}
