#include "gui/sequencer/SeqRowMiniButton.h"
#include "core/RimbaltoAudioProcessor.h"

SeqRowMiniButton::SeqRowMiniButton (RimbaltoAudioProcessor& p, InfoLabel* info, const char* name, int kind)
    : SvgButton (p, info, name, 0, kind, true)
{
    getProperties().set ("hideBackground", false);
    updateImages();
}

void SeqRowMiniButton::updateImages()
{
    const auto& set = processor.skinManager.getCurrentSkin().getIconSet (iconKind);
    const auto copy = [] (const std::unique_ptr<juce::Drawable>& source)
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
