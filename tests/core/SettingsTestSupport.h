// Helpers of the settings tests: a fresh HOME per test (so every Settings object starts from
// an empty user folder), reading and writing the preferences file the way another instance
// would, counting "AppState" signals, and a local web server for the update check.
#pragma once

#include "core/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace settings_test
{

// Points HOME at a new empty folder for the lifetime of the object, then restores it.
class TempHome
{
public:
    TempHome()
        : previous (std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "")
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("rb2-settings-home-" + juce::Uuid().toString());
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TempHome()
    {
        setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::File getFolder() const                 { return folder; }
    juce::File userFolder() const                { return folder.getChildFile (".config/Tavimora/Rimbalto2"); }
    juce::File preferencesFile() const           { return userFolder().getChildFile ("rb2.settings"); }
    juce::File favouritesFile() const            { return userFolder().getChildFile ("Rb2.favorites"); }

private:
    juce::String previous;
    juce::File folder;
};

inline void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Runs the message loop until the condition holds or the time runs out; returns the condition.
template <typename Condition>
bool pumpUntil (Condition condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        pump (10);
    }

    return true;
}

inline juce::PropertiesFile::Options fileOptions()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1;
    return options;
}

// The preferences file as another reader sees it now.
inline std::map<juce::String, juce::String> readPreferencesFile (const juce::File& file)
{
    juce::PropertiesFile reader (file, fileOptions());
    std::map<juce::String, juce::String> values;
    auto& all = reader.getAllProperties();

    for (int i = 0; i < all.size(); ++i)
        values[all.getAllKeys()[i]] = all.getAllValues()[i];

    return values;
}

inline void writePreferencesFile (const juce::File& file, const std::map<juce::String, juce::String>& values)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::PropertiesFile writer (file, fileOptions());

    for (const auto& [key, value] : values)
        writer.setValue (key, value);

    ASSERT_TRUE (writer.save());
}

// Counts change notifications of chosen "AppState" keys (value changes and pure signals).
struct SignalCounter final : public juce::ValueTree::Listener
{
    explicit SignalCounter (juce::ValueTree treeToWatch) : tree (treeToWatch)  { tree.addListener (this); }
    ~SignalCounter() override                                                    { tree.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key) override
    {
        ++counts[key.toString()];
    }

    int count (const juce::Identifier& key) const
    {
        const auto it = counts.find (key.toString());
        return it == counts.end() ? 0 : it->second;
    }

    juce::ValueTree tree;
    std::map<juce::String, int> counts;
};

// python3's http.server on 127.0.0.1 at a free port, serving a folder and logging every
// request path to requests.log in that folder.
class LocalWebServer
{
public:
    LocalWebServer()
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("rb2-web-" + juce::Uuid().toString());
        root.getChildFile ("versions").createDirectory();

        const auto script = root.getChildFile ("server.py");
        script.replaceWithText (
            "import http.server, os, sys\n"
            "root = sys.argv[1]\n"
            "log = os.path.join(root, 'requests.log')\n"
            "class Handler(http.server.SimpleHTTPRequestHandler):\n"
            "    def __init__(self, *args, **kwargs):\n"
            "        super().__init__(*args, directory=root, **kwargs)\n"
            "    def log_message(self, fmt, *args):\n"
            "        with open(log, 'a') as f:\n"
            "            f.write(self.path + '\\n')\n"
            "server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)\n"
            "with open(os.path.join(root, 'port.tmp'), 'w') as f:\n"
            "    f.write(str(server.server_address[1]))\n"
            "os.rename(os.path.join(root, 'port.tmp'), os.path.join(root, 'port'))\n"
            "server.serve_forever()\n");

        started = process.start (juce::StringArray { "python3", script.getFullPathName(), root.getFullPathName() },
                                 0);

        const auto portFile = root.getChildFile ("port");

        for (int i = 0; i < 500 && started && ! portFile.existsAsFile(); ++i)
            juce::Thread::sleep (10);

        port = portFile.loadFileAsString().getIntValue();
    }

    ~LocalWebServer()
    {
        process.kill();
        process.waitForProcessToFinish (2000);
        root.deleteRecursively();
    }

    bool isRunning() const              { return started && port > 0; }
    juce::String baseUrl() const        { return "http://127.0.0.1:" + juce::String (port) + "/"; }

    void serveVersionList (const juce::String& text) const
    {
        root.getChildFile ("versions/versions.xml").replaceWithText (text);
    }

    void removeVersionList() const      { root.getChildFile ("versions/versions.xml").deleteFile(); }

    int numRequests() const
    {
        juce::StringArray lines;
        root.getChildFile ("requests.log").readLines (lines);
        lines.removeEmptyStrings();
        return lines.size();
    }

private:
    juce::File root;
    juce::ChildProcess process;
    bool started = false;
    int port = 0;
};

} // namespace settings_test
