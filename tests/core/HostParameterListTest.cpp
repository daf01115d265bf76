// Hosts store automation and saved values by a parameter's id and index, and show its name,
// range and texts: the instrument's whole list of host parameters, as a host reads it, must
// stay what a project saved with an earlier build refers to. The reference list in the fixtures
// is one line per parameter in host order: index, id, version hint, name, class, minimum,
// maximum, interval, skew, symmetric skew, default (normalised), steps, discrete, boolean,
// automatable, meta, category, label, the default's text, and the text of 0.3 normalised.
#include "support/ProcessorFixture.h"

namespace
{
    juce::String describe (int index, juce::AudioProcessorParameter& parameter)
    {
        juce::StringArray fields;
        fields.add (juce::String (index));

        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (&parameter);
        fields.add (withId != nullptr ? withId->paramID : juce::String ("?"));
        fields.add (withId != nullptr ? juce::String (withId->getVersionHint()) : juce::String ("?"));
        fields.add (parameter.getName (1024));

        juce::String kind = "other";
        if (dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)        kind = "bool";
        else if (dynamic_cast<juce::AudioParameterFloat*> (&parameter) != nullptr)  kind = "float";
        else if (dynamic_cast<juce::AudioParameterInt*> (&parameter) != nullptr)    kind = "int";
        else if (dynamic_cast<juce::AudioParameterChoice*> (&parameter) != nullptr) kind = "choice";
        fields.add (kind);

        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (&parameter))
        {
            const auto& range = ranged->getNormalisableRange();
            fields.add (juce::String (range.start, 9));
            fields.add (juce::String (range.end, 9));
            fields.add (juce::String (range.interval, 9));
            fields.add (juce::String (range.skew, 9));
            fields.add (range.symmetricSkew ? "symmetric" : "plain");
        }

        fields.add (juce::String (parameter.getDefaultValue(), 9));
        fields.add (juce::String (parameter.getNumSteps()));
        fields.add (parameter.isDiscrete() ? "discrete" : "continuous");
        fields.add (parameter.isBoolean() ? "boolean" : "value");
        fields.add (parameter.isAutomatable() ? "automatable" : "fixed");
        fields.add (parameter.isMetaParameter() ? "meta" : "plain");
        fields.add (juce::String ((int) parameter.getCategory()));
        fields.add (parameter.getLabel());
        fields.add (parameter.getText (parameter.getDefaultValue(), 1024));
        fields.add (parameter.getText (0.3f, 1024));
        return fields.joinIntoString ("|");
    }
}

class HostParameterListTest : public ProcessorFixture {};

TEST_F (HostParameterListTest, MatchesTheStoredReferenceInOrderIdsNamesRangesDefaultsAndTexts)
{
    juce::StringArray actual;
    const auto& parameters = processor->getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        actual.add (describe (i, *parameters.getUnchecked (i)));

    const auto referenceFile = juce::File (RIMBALTO_TEST_FIXTURES).getChildFile ("host-parameters.txt");
    juce::StringArray reference;
    reference.addLines (referenceFile.loadFileAsString());
    reference.removeEmptyStrings();

    // A list that differs is written to the test's working folder, for a look with diff.
    const auto written = juce::File::getCurrentWorkingDirectory().getChildFile ("host-parameters-actual.txt");
    if (actual != reference)
        written.replaceWithText (actual.joinIntoString ("\n") + "\n");

    ASSERT_EQ (actual.size(), reference.size()) << "actual list: " << written.getFullPathName();
    for (int i = 0; i < actual.size(); ++i)
        EXPECT_EQ (actual[i], reference[i]) << "parameter " << i << "; actual list: " << written.getFullPathName();
}
