// The instrument's own files, loaded into the running instrument the way the menus load them:
// kits (".pulsekit"), pads (".pulsepad"), patterns (".pulsepat"), pattern banks (".pulsebank")
// and whole states (".pulsestate"). The first byte picks the kind, the rest is the file. Loads
// that list missing samples go on as the dialog's "Ignore missing" does; every load is driven
// to its end, then blocks are played.
#include "FuzzSupport.h"

// Seeds: each kind of file as the instrument saves it.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    if (fuzz::seedFolder() == juce::File())
        return 0;
    auto& files = fuzz::processor().loadSaveManager;
    const auto folder = fuzz::seedFolder().getChildFile ("written");
    folder.createDirectory();
    const auto kit = folder.getChildFile ("kit.pulsekit"), pad = folder.getChildFile ("pad.pulsepad"),
               pattern = folder.getChildFile ("pattern.pulsepat"), bank = folder.getChildFile ("bank.pulsebank"),
               state = folder.getChildFile ("state.pulsestate");
    files.saveKit (kit, false, nullptr);
    files.savePadFile (0, pad);
    files.savePatternFile (0, pattern);
    files.savePatternBankFile (bank);
    files.saveStateFile (state);
    fuzz::writeSeed ("kit", 0, kit);
    fuzz::writeSeed ("pad", 1, pad);
    fuzz::writeSeed ("pattern", 2, pattern);
    fuzz::writeSeed ("bank", 3, bank);
    fuzz::writeSeed ("state", 4, state);
    folder.deleteRecursively();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const char* extensions[] = { ".pulsekit", ".pulsepad", ".pulsepat", ".pulsebank", ".pulsestate" };
    const int kind = data[0] % 5;
    const auto file = fuzz::writeInput (data + 1, size - 1, extensions[kind]);

    auto& instrument = fuzz::processor();
    auto& files = instrument.loadSaveManager;
    const int target = (data[0] >> 3) % 16;

    switch (kind)
    {
        case 0: files.loadDrumKit (file); break;
        case 1: files.loadPadFile (target, file); break;
        case 2: files.loadPatternFile (target, file); break;
        case 3: files.loadPatternBankFile (file); break;
        default: files.loadStateFile (file); break;
    }

    // Drive the loading phases to their end (the sample loader and search run on threads).
    const auto start = juce::Time::getMillisecondCounter();
    while (files.getLoadingPhase() != LoadSaveManager::idle && juce::Time::getMillisecondCounter() - start < 5000)
    {
        if (files.getLoadingPhase() == LoadSaveManager::missingListed)
            files.startLoadingAudio();
        fuzz::pumpMessages();
    }
    if (files.getLoadingPhase() != LoadSaveManager::idle)
        abort();   // a load that never ends blocks every later load

    fuzz::playBlocks (2);
    return 0;
}
