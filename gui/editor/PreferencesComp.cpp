#include "gui/editor/PreferencesComp.h"

PreferencesComp::PreferencesComp (RimbaltoAudioProcessor& p, InfoLabel& info)
    : PlaceholderComp (p, "Preferences"), infoLabel (info)
{
}
