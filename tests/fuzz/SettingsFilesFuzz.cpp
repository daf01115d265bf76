// The user's own files that the instrument reads back at start: the preferences file (a JUCE
// properties file, first byte even) and the favourites file (first byte odd); the rest is the
// file. Both sit in the instrument's folder of the (temporary) home.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    if (fuzz::seedFolder() == juce::File())
        return 0;
    auto& settings = fuzz::processor().settings;
    settings.savePreferences (false);
    fuzz::writeSeed ("preferences", 0, settings.getPreferencesFile());
    settings.saveFavourites();
    fuzz::writeSeed ("favourites", 1, settings.getFavouritesFile());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    auto& settings = fuzz::processor().settings;
    const bool favourites = (data[0] & 1) != 0;
    const auto file = favourites ? settings.getFavouritesFile() : settings.getPreferencesFile();
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data + 1, size - 1);

    if (favourites)
    {
        settings.loadFavourites();
    }
    else
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        Settings::makePreferencesFileReadable (file);   // as the instrument does before it reads
        juce::PropertiesFile source (file, options);
        settings.loadPreferences (&source);
    }
    fuzz::pumpMessages();
    fuzz::playBlocks (1);
    return 0;
}
