/*
 * Builds each key-plus-suffix text on first request and returns references into two process-wide
 * maps guarded by one mutex. Both functions fill and reuse the same id texts, whichever is called
 * first.
 */
#include "core/ParamIdTexts.h"

#include <map>
#include <mutex>
#include <utility>

namespace
{
    struct Cache
    {
        std::mutex lock;
        // A std::map leaves its nodes in place when it grows, and nothing is erased, so returned
        // references stay valid.
        std::map<std::pair<const void*, juce::String>, juce::String> ids;
        std::map<std::pair<const void*, juce::String>, ParamIdMap> maps;
    };

    Cache& cache()
    {
        static Cache shared;
        return shared;
    }
}

const juce::String& ParamIdTexts::idOf (const char* key, const juce::String& suffix)
{
    auto& shared = cache();
    const std::lock_guard<std::mutex> hold (shared.lock);

    auto& text = shared.ids[{ key, suffix }];
    if (text.isEmpty())
        text = juce::String (key) + suffix;
    return text;
}

const ParamIdMap& ParamIdTexts::mapOf (const char* const* keys, size_t numKeys, const juce::String& suffix)
{
    auto& shared = cache();
    const std::lock_guard<std::mutex> hold (shared.lock);

    auto& map = shared.maps[{ keys, suffix }];
    if (map.empty())
    {
        // Filled in key order, as each owner filled its own map: a copy iterates the same way.
        for (size_t k = 0; k < numKeys; ++k)
        {
            // Looks the text up directly: idOf() would lock the mutex already held here.
            auto& text = shared.ids[{ keys[k], suffix }];
            if (text.isEmpty())
                text = juce::String (keys[k]) + suffix;
            map[keys[k]] = text;
        }
    }
    return map;
}
