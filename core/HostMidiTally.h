// Counts, per instance, the MIDI events a host passes the instrument in offline blocks, and
// writes each instance's count to a file of its own when the instance goes: a DAW session test
// tells by it whether the host fed an export's notes to the instrument at all. Off (every call
// returns at once) unless the environment variable RIMBALTO_HOST_MIDI_REPORT names a folder;
// then each instance writes "offline-midi-events <n>" to instance*.txt there.
// Threads: open and close on the message thread; add on the audio thread (no lock, no
// allocation: a fixed table of slots, claimed with atomics).
#pragma once

#include <juce_core/juce_core.h>

namespace HostMidiTally
{
    void open (const void* instance);                          // [message]
    void add (const void* instance, int numEvents) noexcept;   // [audio]
    void close (const void* instance);                         // [message]
}
