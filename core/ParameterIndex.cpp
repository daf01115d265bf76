#include "core/ParameterIndex.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

namespace
{
    // Where a parameter of an id sits in its processor's list, and its class: a parameter found
    // there of the same class is known to be a ranged one without a dynamic cast.
    struct Entry
    {
        int index = 0;
        const std::type_info* type = nullptr;
    };

    struct Table
    {
        std::deque<std::string> ids;                                // the keys' characters
        std::unordered_map<std::string_view, Entry> entries;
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
            {
                const auto& id = table->ids.emplace_back (ranged->paramID.toStdString());
                table->entries.emplace (std::string_view (id), Entry { i, &typeid (*ranged) });
            }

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
    const auto found = table.entries.find (std::string_view (id));

    if (found != table.entries.end())
    {
        const auto& parameters = state.processor.getParameters();
        const auto& entry = found->second;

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
