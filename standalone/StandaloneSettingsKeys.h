// The keys of the standalone settings file "Rimbalto2.settings" (kept beside the instrument's
// own preferences): the processor state, the device set-up, the input mute, the window
// position and the state file last used from the editor's menu.
#pragma once

namespace StandaloneSettingsKeys
{
    inline constexpr const char* filterState     = "filterState";
    inline constexpr const char* audioSetup      = "audioSetup";
    inline constexpr const char* shouldMuteInput = "shouldMuteInput";
    inline constexpr const char* windowX         = "windowX";
    inline constexpr const char* windowY         = "windowY";
    inline constexpr const char* lastStateFile   = "lastStateFile";

    // "windowX"/"windowY" of a window that has no stored position.
    inline constexpr int noWindowPosition = -100;
}
