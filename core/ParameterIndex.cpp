#include "core/ParameterIndex.h"

#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace
{
    struct Table
    {
        std::deque<std::string> ids;                                // the keys' characters
        std::unordered_map<std::string_view, int> indexOfId;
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
        table->indexOfId.reserve ((size_t) parameters.size());

        for (int i = 0; i < parameters.size(); ++i)
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters.getUnchecked (i)))
            {
                const auto& id = table->ids.emplace_back (withId->paramID.toStdString());
                table->indexOfId.emplace (std::string_view (id), i);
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
    const std::string_view id (parameterId.text.getAddress());
    const auto found = table.indexOfId.find (id);

    if (found != table.indexOfId.end())
    {
        const auto& parameters = state.processor.getParameters();
        if (juce::isPositiveAndBelow (found->second, parameters.size()))
            if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters.getUnchecked (found->second));
                parameter != nullptr && parameter->paramID == parameterId)
                return parameter;
    }

    return state.getParameter (parameterId);
}
