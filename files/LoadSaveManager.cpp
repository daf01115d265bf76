#include "files/LoadSaveManager.h"
#include "core/RimbaltoAudioProcessor.h"

LoadSaveManager::LoadSaveManager (RimbaltoAudioProcessor& p) : processor (p) {}

void LoadSaveManager::beginKitLoading()
{
    processor.getAppState().setProperty (StateIds::stateKitLoading, true, nullptr);
}

void LoadSaveManager::endKitLoading (bool)
{
    processor.getAppState().setProperty (StateIds::stateKitLoading, false, nullptr);
}
