/*
 * Keeps one running count per instance in a fixed table, keyed by the instance's address. open()
 * claims a free slot, add() finds it again and raises its count, and close() writes the total and
 * frees it. The shared flag stays false until a first slot is claimed.
 */
#include "core/HostMidiTally.h"

#include <array>
#include <atomic>

namespace
{
    constexpr int numSlots = 64;

    struct Slot
    {
        std::atomic<const void*> owner { nullptr };
        std::atomic<juce::int64> events { 0 };
        juce::File report;   // [message] written by its owner only
    };

    std::array<Slot, numSlots> slots;

    juce::File reportFolder()
    {
        const auto path = juce::SystemStats::getEnvironmentVariable ("RIMBALTO_HOST_MIDI_REPORT", {});
        return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).isDirectory()
                   ? juce::File (path) : juce::File();
    }

    std::atomic<bool> enabled { false };

    Slot* find (const void* instance) noexcept
    {
        for (auto& slot : slots)
            if (slot.owner.load (std::memory_order_acquire) == instance)
                return &slot;
        return nullptr;
    }
}

namespace HostMidiTally
{
    void open (const void* instance)
    {
        const auto folder = reportFolder();
        if (folder == juce::File())
            return;

        // With all 64 slots taken the loop ends without a claim, and that instance is simply not
        // counted.
        for (auto& slot : slots)
        {
            if (slot.owner.load() != nullptr)
                continue;
            // Made now, so that instances alive together never pick the same name.
            slot.report = folder.getNonexistentChildFile ("instance", ".txt", false);
            slot.report.create();
            slot.events.store (0);
            // Stored last with release, paired with the acquire in find(): whoever sees the owner
            // also sees the count at zero.
            slot.owner.store (instance, std::memory_order_release);
            enabled.store (true);
            return;
        }
    }

    void add (const void* instance, int numEvents) noexcept
    {
        if (! enabled.load (std::memory_order_relaxed))
            return;
        if (auto* slot = find (instance))
            slot->events.fetch_add (numEvents, std::memory_order_relaxed);
    }

    void close (const void* instance)
    {
        if (! enabled.load())
            return;
        if (auto* slot = find (instance))
        {
            // Adds of 3 and 5 give "offline-midi-events 8". The owner is cleared only afterwards,
            // so the slot is not free while its report is in use.
            slot->report.replaceWithText ("offline-midi-events " + juce::String (slot->events.load()) + "\n");
            slot->report = juce::File();
            slot->owner.store (nullptr);
        }
    }
}
