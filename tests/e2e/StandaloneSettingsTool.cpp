// Reads and edits the standalone settings file for the end-to-end test, with JUCE's own
// properties-file and value-tree code (the saved state is a value tree in JUCE's text form):
//   keys  <file>                       the keys, one a line
//   get   <file> <key>                 a key's value
//   put   <file> <key> <text>          sets a key (e.g. a damaged "filterState")
//   param <file> <parameterId>         a host parameter's value in "filterState"
//   setparam <file> <parameterId> <v>  sets it and writes "filterState" back
// Exit status: 0 done, 1 usage, 2 key or parameter missing, 3 state not readable, 4 not written.
#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <iostream>

namespace
{
    juce::ValueTree readState (juce::PropertiesFile& settings)
    {
        juce::MemoryBlock block;
        if (! block.fromBase64Encoding (settings.getValue ("filterState")) || block.getSize() == 0)
            return {};
        return juce::ValueTree::readFromData (block.getData(), block.getSize());
    }

    juce::ValueTree findParameter (const juce::ValueTree& state, const juce::String& parameterId)
    {
        return state.getChildWithName ("MainApvts").getChildWithProperty ("id", parameterId);
    }

    int run (const juce::StringArray& args)
    {
        if (args.size() < 2)
            return 1;

        const auto& command = args[0];
        juce::PropertiesFile::Options options;
        options.millisecondsBeforeSaving = -1;
        juce::PropertiesFile settings (juce::File (args[1]), options);

        if (command == "keys")
        {
            for (const auto& key : settings.getAllProperties().getAllKeys())
                std::cout << key << "\n";
            return 0;
        }

        if (command == "get" && args.size() == 3)
        {
            if (! settings.containsKey (args[2]))
                return 2;
            std::cout << settings.getValue (args[2]) << "\n";
            return 0;
        }

        if (command == "put" && args.size() == 4)
        {
            settings.setValue (args[2], args[3]);
            return settings.saveIfNeeded() ? 0 : 4;
        }

        if ((command == "param" && args.size() == 3) || (command == "setparam" && args.size() == 4))
        {
            if (! settings.containsKey ("filterState"))
                return 2;

            auto state = readState (settings);
            if (! state.isValid())
                return 3;

            auto parameter = findParameter (state, args[2]);
            if (! parameter.isValid())
                return 2;

            if (command == "param")
            {
                std::cout << parameter.getProperty ("value").toString() << "\n";
                return 0;
            }

            parameter.setProperty ("value", args[3].getDoubleValue(), nullptr);
            juce::MemoryOutputStream stream;
            state.writeToStream (stream);
            settings.setValue ("filterState", stream.getMemoryBlock().toBase64Encoding());
            return settings.saveIfNeeded() ? 0 : 4;
        }

        return 1;
    }
}

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const int result = run (args);
    if (result == 1)
        std::cerr << "usage: keys|get|put|param|setparam <settings file> ...\n";
    return result;
}
