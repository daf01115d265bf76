// The layer menu (right-click on a layer button) and its actions: delete, duplicate, render to a
// WAV file (through the settings' chooser),
// load the sample into the slicer, show its folder and open it in the external editor (through
// the launcher). The menu is built by one function and handled by another, so tests read and
// choose its items. Message thread only; the menu and the chooser answer asynchronously.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PadLayerComp;

class LayerMenu final
{
public:
    explicit LayerMenu (PadLayerComp& owner) : page (owner) {}

    juce::PopupMenu buildLayerMenu() const;
    void handleLayerMenuChoice (int itemId);
    void onLayerButtonPopupMenu (int layer);
    void exportRenderToFile (bool replace);
    void loadActiveLayerInSlicer();
    void showActiveLayerFile();
    void editActiveLayerExternally();

private:
    PadLayerComp& page;

    JUCE_DECLARE_NON_COPYABLE (LayerMenu)
};
