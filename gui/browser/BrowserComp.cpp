#include "gui/browser/BrowserComp.h"

BrowserComp::BrowserComp (RimbaltoAudioProcessor& p, InfoLabel& info)
    : PlaceholderComp (p, "Browser"), infoLabel (info)
{
}
