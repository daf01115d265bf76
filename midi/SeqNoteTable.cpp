/*
 * Keeps a fixed array of note events between scheduling and output. Each note takes two entries,
 * and its note-off stays blocked until drain() has sent the note-on. In a playing block the caller
 * adds notes, drains, then advances what is left; on a stop it removes the unsent note-ons first
 * and then flushes the note-offs of sounding notes. Both counters must match the entries, because
 * drain() ends its loops early on them.
 */
#include "SeqNoteTable.h"

bool SeqNoteTable::addNote (int t, int note, int velocity, int channel, int length) noexcept
{
    for (auto& e : entries)
    {
        // Only a note-off whose note-on is already out (or starts earlier) is moved; moving
        // the note-off of a note-on that starts at or after t would release it before it sounds.
        if (e.isNoteOff() && e.note == note && e.channel == channel && e.time > t)
        {
            bool ownNoteOnLater = false;

            for (auto& on : entries)
                if (on.isNoteOn() && on.link == &e && on.time >= t)
                    ownNoteOnLater = true;

            if (! ownNoteOnLater)
            {
                // With t = 100 the old note ends at 99. At t = 0 both events share sample 0, and
                // the order still holds because drain() sends note-offs first.
                e.time = t > 0 ? t - 1 : 0;
                break;
            }
        }
    }

    Event* first = nullptr;
    Event* second = nullptr;

    for (auto& e : entries)
    {
        if (! e.isFree())
            continue;

        if (first == nullptr)
            first = &e;
        else
        {
            second = &e;
            break;
        }
    }

    // One free entry is not enough: a note-on stored without its note-off would hang.
    if (second == nullptr)
        return false;

    first->time = t;
    first->note = static_cast<std::uint8_t> (note);
    first->velocity = static_cast<std::uint8_t> (velocity);
    first->channel = static_cast<std::uint8_t> (channel);
    first->link = second;

    second->time = t + length;
    second->note = static_cast<std::uint8_t> (note);
    second->velocity = 0;
    second->channel = static_cast<std::uint8_t> (channel);
    second->waitingForNoteOn = true;
    second->link = nullptr;

    ++pendingNoteOns;
    ++pendingNoteOffs;
    return true;
}

void SeqNoteTable::removePendingNoteOns() noexcept
{
    for (auto& e : entries)
    {
        if (! e.isNoteOn())
            continue;

        if (e.link != nullptr && e.link->isNoteOff())
        {
            e.link->free();
            --pendingNoteOffs;
        }

        e.free();
    }

    pendingNoteOns = 0;
}

void SeqNoteTable::makeAllDueNow() noexcept
{
    for (auto& e : entries)
        if (! e.isFree())
            e.time = 0;
}

void SeqNoteTable::drain (juce::MidiBuffer& out, int numSamples) noexcept
{
    for (auto& e : entries)
    {
        if (pendingNoteOffs <= 0)
            break;

        if (e.isNoteOff() && ! e.waitingForNoteOn && e.time < numSamples)
        {
            out.addEvent (juce::MidiMessage::noteOff (e.channel, e.note), e.time);
            e.free();
            --pendingNoteOffs;
        }
    }

    // A note-on due at the block's last sample waits for the next block (except in one-sample
    // blocks, which would otherwise hold it back for ever).
    const int noteOnLimit = numSamples == 1 ? 1 : numSamples - 1;

    // Runs after the note-off loop, so a note-off unblocked here goes out with the next block's
    // drain() at the earliest, even if it is due in this one.
    for (auto& e : entries)
    {
        if (pendingNoteOns <= 0)
            break;

        if (e.isNoteOn() && e.time < noteOnLimit)
        {
            out.addEvent (juce::MidiMessage::noteOn (e.channel, e.note, static_cast<juce::uint8> (e.velocity)), e.time);

            if (e.link != nullptr)
                e.link->waitingForNoteOn = false;

            e.free();
            --pendingNoteOns;
        }
    }
}

void SeqNoteTable::flushNoteOffs (juce::MidiBuffer& out) noexcept
{
    for (auto& e : entries)
        if (e.isNoteOff() && ! e.waitingForNoteOn)
            out.addEvent (juce::MidiMessage::noteOff (e.channel, e.note), 0);

    clear();
}

void SeqNoteTable::advance (int numSamples) noexcept
{
    // The limit at 0 keeps an overdue entry alive, since a negative time would mark it free and
    // its note-off would be lost.
    for (auto& e : entries)
        if (! e.isFree())
            e.time = juce::jmax (e.time - numSamples, 0);
}

void SeqNoteTable::clear() noexcept
{
    for (auto& e : entries)
        e.free();

    pendingNoteOns = pendingNoteOffs = 0;
}
