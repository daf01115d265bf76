// The web addresses and the notice line of this build (set in CMake; empty hides nothing but
// disables the menu item that would open it), and the one way the editor opens a web page.
// Message thread only.
#pragma once

#include <juce_core/juce_core.h>

namespace WebLinks
{
    enum Page { userGuide = 0, content = 1, homePage = 2 };

    juce::String getUrl (int page);          // any other number: the maker's home page
    juce::String getHomePageText();          // the text of the about box's link
    juce::String getNoticeLine();            // the about box's notice line

    // Opens the page in the system's web browser; false when this build names no address.
    bool open (int page);
}
