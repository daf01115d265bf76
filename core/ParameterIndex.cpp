#include "core/ParameterIndex.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace
{
    // Where a parameter of an id sits in its processor's list, and its class: a parameter found
    // there of the same class is known to be a ranged one without a dynamic cast.
    struct Entry
    {
        std::size_t idHash = 0;
        int index = 0;
        const std::type_info* type = nullptr;
    };

    std::size_t hashOf (std::string_view id) noexcept
    {
        return std::hash<std::string_view>() (id);
    }

    // Entries sorted by their id's hash. The ids themselves are not kept: a hit is always checked
    // against the found parameter's own id, so two ids of one hash only ever cost the state's own
    // look-up, and thousands of copied ids would take several times the table's memory.
    struct Table
    {
        std::vector<Entry> entries;

        const Entry* find (std::string_view id) const noexcept
        {
            const auto hash = hashOf (id);
            const auto found = std::lower_bound (entries.begin(), entries.end(), hash,
                                                 [] (const Entry& entry, std::size_t h) { return entry.idHash < h; });
            return found != entries.end() && found->idHash == hash ? &*found : nullptr;
        }
    };

    struct Tables
    {
        std::mutex lock;
        std::unordered_map<const char*, std::unique_ptr<Table>> byType;
    };

    Tables& tables()
    {
        static Tables shared;
        return shared;
    }

    std::unique_ptr<Table> makeTable (const juce::Array<juce::AudioProcessorParameter*>& parameters)
    {
        auto table = std::make_unique<Table>();
        table->entries.reserve ((size_t) parameters.size());

        for (int i = 0; i < parameters.size(); ++i)
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters.getUnchecked (i)))
                table->entries.push_back ({ hashOf (ranged->paramID.toRawUTF8()), i, &typeid (*ranged) });

        // Of two ids of one hash the first in the list stays first: look-ups find it, as the
        // state's own look-up would.
        std::stable_sort (table->entries.begin(), table->entries.end(),
                          [] (const Entry& a, const Entry& b) { return a.idHash < b.idHash; });
        table->entries.shrink_to_fit();
        return table;
    }

    const Table& tableOf (juce::AudioProcessorValueTreeState& state)
    {
        auto& shared = tables();
        const std::lock_guard<std::mutex> hold (shared.lock);

        // Identifiers are pooled: one type, one address.
        auto& table = shared.byType[state.state.getType().getCharPointer().getAddress()];
        if (table == nullptr)
            table = makeTable (state.processor.getParameters());

        return *table;
    }
}

juce::RangedAudioParameter* ParameterIndex::find (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterId)
{
    const auto& table = tableOf (state);
    const char* const id = parameterId.text.getAddress();
    if (const auto* found = table.find (std::string_view (id)))
    {
        const auto& parameters = state.processor.getParameters();
        const auto& entry = *found;

        if (juce::isPositiveAndBelow (entry.index, parameters.size()))
        {
            auto* candidate = parameters.getUnchecked (entry.index);
            if (typeid (*candidate) == *entry.type)
            {
                auto* parameter = static_cast<juce::RangedAudioParameter*> (candidate);
                if (std::strcmp (parameter->paramID.toRawUTF8(), id) == 0)
                    return parameter;
            }
        }
    }

    return state.getParameter (parameterId);
}
