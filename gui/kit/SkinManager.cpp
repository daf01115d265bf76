#include "gui/kit/SkinManager.h"

SkinManager::SkinManager (RimbaltoAudioProcessor& p) : processor (p) {}

void SkinManager::setSkin (const juce::String& name)
{
    skinName = name;
    listeners.call ([] (Listener& l) { l.skinChanged(); });
}
