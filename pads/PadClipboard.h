// Copy, cut and paste of whole pads through the pad manager's clipboard (PadsManager::clipboard,
// a list of PadClipboardEntry in copy order). A copy snapshots the selected pads (or the active
// pad) with fresh copies of their layers. A cut takes the same snapshot and remembers its
// source: the source pad is cleared only once its entry has been pasted, so a refused paste
// never loses it. A paste puts entry k onto pad first + k; an entry whose target pad refuses
// (busy or locked) stays on the clipboard, every pasted entry leaves it.
// Holds no state of its own; PadsManager forwards copyPads / pastePads here.
// Threads: message thread only.
#pragma once

#include <memory>
#include <juce_core/juce_core.h>

class PadsManager;
class PadController;
class RimbaltoAudioProcessor;
class Settings;
struct PadClipboardEntry;

class PadClipboard
{
public:
    PadClipboard (PadsManager& manager, RimbaltoAudioProcessor& processor);

    // False (with "Another action already in progress") while any pad is busy; nothing changes.
    bool copyPads (bool cut);
    void copyPadToClipboard (int padIndex, bool cut);
    // False when refused as a whole (a pad is busy) or when the clipboard is empty.
    bool pastePads (int firstPad);
    void clear();

private:
    bool pasteEntry (PadClipboardEntry& entry, PadController& target);
    void clearCutSource (const PadClipboardEntry& entry);

    PadsManager& manager;
    RimbaltoAudioProcessor& processor;
    Settings& settings;
};
