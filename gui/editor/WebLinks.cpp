/*
 * Maps page numbers to addresses fixed at build time and hands them to the launcher, with a
 * fallback for each macro so the code compiles when the build defines none.
 */
#include "gui/editor/WebLinks.h"
#include "core/Launcher.h"

#ifndef RIMBALTO_USER_GUIDE_URL
 #define RIMBALTO_USER_GUIDE_URL ""
#endif
#ifndef RIMBALTO_CONTENT_URL
 #define RIMBALTO_CONTENT_URL ""
#endif
#ifndef RIMBALTO_HOME_URL
 #define RIMBALTO_HOME_URL ""
#endif
#ifndef RIMBALTO_ABOUT_NOTICE
 #define RIMBALTO_ABOUT_NOTICE ""
#endif

namespace WebLinks
{
juce::String getUrl (int page)
{
    switch (page)
    {
        case userGuide: return juce::String (RIMBALTO_USER_GUIDE_URL).trim();
        case content:   return juce::String (RIMBALTO_CONTENT_URL).trim();
        default:        return juce::String (RIMBALTO_HOME_URL).trim();
    }
}

juce::String getHomePageText()
{
    const auto url = getUrl (homePage);
    return url.fromFirstOccurrenceOf ("://", false, false).upToFirstOccurrenceOf ("/", false, false);
}

juce::String getNoticeLine()
{
    return juce::String (RIMBALTO_ABOUT_NOTICE);
}

bool open (int page)
{
    return Launcher::openWebPage (getUrl (page));
}
}
