#include "gui/kit/MuteSoloButton.h"
#include "core/RimbaltoAudioProcessor.h"

MuteSoloButton::MuteSoloButton (RimbaltoAudioProcessor& p, InfoLabel* infoLine, const char* controlName, int type, int kind)
    : SvgButton (p, infoLine, controlName, type, kind, true)
{
    getProperties().set ("hideBackground", false);
    setClickingTogglesState (true);
    updateImages();
}

void MuteSoloButton::updateImages()
{
    const auto& set = skinManager.getCurrentSkin().getIconSet (iconKind);
    auto copy = [] (const std::unique_ptr<juce::Drawable>& source)
    {
        return source != nullptr ? source->createCopy() : std::unique_ptr<juce::Drawable>();
    };
    normalImage = copy (set.normal);
    overImage = copy (set.over);
    downImage = copy (set.down);
    disabledImage = copy (set.disabled);
    normalOn = copy (set.normalOn);
    handImagesToButton();
}
