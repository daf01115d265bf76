// Shared by the widget-kit tests: a recorder of the host gestures the processor reports, the
// items of a popup menu as the user sees them, and sending a learnt CC through the processor.
#pragma once

#include <vector>
#include <juce_audio_processors/juce_audio_processors.h>
#include "support/ProcessorFixture.h"

// A processor for widget tests, with the helpers they share.
class KitWidgetFixture : public ProcessorFixture
{
protected:
    // One block carrying a controller message (or none), then the MIDI manager's timer work.
    void sendCc (int controller, int value)
    {
        midi.clear();
        if (controller >= 0)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 0);
        runBlock (blockSize);
        midi.clear();
        processor->midiManager.publishPending();
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        return *processor->getMainApvts().getParameter (id);
    }

    float plainValue (const juce::String& id)
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }
};

// Counts the begin and end of host gestures, per parameter index.
struct GestureRecorder final : public juce::AudioProcessorListener
{
    explicit GestureRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~GestureRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begins.push_back (index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ends.push_back (index); }

    // True when exactly one gesture began and ended, on the parameter of that id.
    bool oneGestureOn (const juce::AudioProcessorParameterWithID& parameter) const
    {
        return begins.size() == 1 && ends.size() == 1 && begins.front() == parameter.getParameterIndex()
               && ends.front() == parameter.getParameterIndex();
    }
    void clear() { begins.clear(); ends.clear(); }

    juce::AudioProcessor& processor;
    std::vector<int> begins, ends;
};

// A mouse event for a component's handler, called directly (for widgets outside an editor).
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                                    int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                             now, position, now, clicks, false);
}

struct MenuEntry
{
    int id;
    juce::String text;
    bool enabled, ticked, custom, hasSubMenu;
};

// The top-level items of a menu (separators left out).
inline std::vector<MenuEntry> readMenu (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        entries.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.customComponent != nullptr,
                             item.subMenu != nullptr });
    }
    return entries;
}

inline juce::StringArray menuTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (const auto& entry : readMenu (menu))
        texts.add (entry.custom ? juce::String ("<value>") : entry.text);
    return texts;
}
