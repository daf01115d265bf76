// The layer page's velocity view: one two-thumb range slider per layer of the shown pad
// ("VelocityMin"/"VelocityMax" of each layer), the pad's own velocity curve (on/off button and
// curve editor, "VelocityCurveIsOn"/"VelocityCurve" of the "Pad" tree) and a menu that spreads the
// ranges falling or rising, resets, inverts them or removes their overlaps. A thumb the user drags
// on the active or a selected layer moves the same thumb of every selected layer, at every step
// of the drag. A range set elsewhere (a controller, a host restore or host thread, an action on
// the layer) is shown as the layer holds it and copied nowhere.
// The page calls setPad on every re-bind and attachToLayers whenever it re-attaches its controls;
// the range sliders follow their layers' parameters through those attachments.
// Message thread only (parameter changes from other threads arrive through the attachments'
// asynchronous updates); no timers.
#pragma once

#include <array>
#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/kit/SvgButton.h"
#include "gui/kit/TextButton.h"
#include "gui/kit/SlopeSlider.h"
#include "gui/pads/VelocityRangeSlider.h"

class RimbaltoAudioProcessor;
class InfoLabel;
class PadController;

class VelocityRangeEditorComp final : public juce::Component
{
public:
    // Integer velocity ranges (0..127), one per layer.
    using Ranges = std::vector<std::pair<int, int>>;

    VelocityRangeEditorComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~VelocityRangeEditorComp() override;

    void setPad (int padIndex);
    int getPadIndex() const noexcept { return padIndex; }
    // Lets every range slider of the pad's layers follow "VelocityMin" and "VelocityMax" through
    // attachments in the editor's attachment list, which is cleared before a layer's parameters
    // go; the page's binding calls it right after it cleared that list, as for its other controls.
    void attachToLayers (int padIndex);

    void onCurveToggleClicked (bool write);
    // A thumb moved: its layer's parameters follow; a step of the user's own drag (userStep)
    // also moves the same thumb of the selected layers.
    void onRangeSliderChanged (int layerIndex, bool userStep);

    // The range menu (tests read and choose its items); it opens only for a pad with layers.
    juce::PopupMenu buildRangeMenu() const;
    void handleRangeMenuChoice (int itemId);
    void onLayerMenuButtonClick();

    void fallBy (int layersPerBand);
    void riseBy (int layersPerBand);
    void invertRanges();
    void resetRanges();
    void removeOverlaps();

    // The operations on plain ranges, as the menu applies them.
    static Ranges fallByRanges (int numLayers, int layersPerBand);
    static Ranges invertedRanges (const Ranges& ranges);
    static Ranges withoutOverlaps (const Ranges& ranges);

    // The 16-column row the velocity view and the layer mixer share: a title strip, then one
    // column per layer (hidden ones keep their place), then the rest.
    static juce::FlexBox layerColumns (const std::vector<juce::Component*>& columns);

    void paint (juce::Graphics&) override;
    void resized() override;

    VelocityRangeSlider& getRangeSlider (int layer) { return *rangeSliders[(size_t) layer]; }
    TextButton curveButton;
    SlopeSlider curveSlider;
    SvgButton menuButton;

    static constexpr int fallByFirstId = 1;    // 1..4 "Fall by", 11..14 "Rise by"
    static constexpr int riseByFirstId = 11;
    static constexpr int resetId = 21, invertId = 22, removeOverlapsId = 23;

private:
    PadController* getPad() const;
    // Shows layer i's range as its parameters hold it (a change made elsewhere); nothing while
    // the panel sets its sliders itself.
    void showLayerRange (int layerIndex);
    Ranges readRanges() const;
    void writeRanges (const Ranges& ranges);

    RimbaltoAudioProcessor& processor;
    InfoLabel& infoLabel;
    juce::ValueTree appState, padTree;
    int padIndex = 0;
    bool updating = false;
    juce::Label title, curveLabel;
    std::vector<std::unique_ptr<VelocityRangeSlider>> rangeSliders;
    // JUCE's slider attachment binds a slider's single value, so each thumb's parameter is
    // followed by an unseen slider of its own; a change moves the range slider of the same index.
    std::array<juce::Slider, 16> minimumFollowers, maximumFollowers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelocityRangeEditorComp)
};
