// The skin of the editor: the active skin's colours and images, the user skins folder and
// the listeners that recolour themselves when the skin changes. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RimbaltoAudioProcessor;

class SkinManager
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void skinChanged() = 0;
    };

    explicit SkinManager (RimbaltoAudioProcessor& processor);

    void setSkin (const juce::String& skinName);
    juce::String getSkinName() const { return skinName; }

    void addListener (Listener* listener)     { listeners.add (listener); }
    void removeListener (Listener* listener)  { listeners.remove (listener); }

private:
    RimbaltoAudioProcessor& processor;
    juce::String skinName { "Dark" };
    juce::ListenerList<Listener> listeners;
};
