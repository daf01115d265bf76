// The real editor over the real processor, for the frame's tests: created through createEditor
// at a given "guiSizeHeight", components found by their info text, menus read as item lists, and
// the message loop pumped until a condition holds.
#pragma once

#include <functional>
#include <gtest/gtest.h>
#include "support/ProcessorFixture.h"
#include "gui/editor/RimbaltoAudioProcessorEditor.h"

// Owns one editor on top of the fixture's processor and gives tests the means to open it, find its
// parts and read its menus. A test calls openEditor first, since button() and the message-driven
// checks work on the editor it creates. Components are then found by walking the child tree for an
// info text, and menus are flattened into plain lines that can be compared. Results that arrive
// through the message loop are awaited with waitFor.
class EditorFixture : public ProcessorFixture
{
protected:
    void TearDown() override
    {
        // The editor works on the processor, so it has to be destroyed before the base class takes
        // the processor down.
        editor.reset();
        ProcessorFixture::TearDown();
    }

    RimbaltoAudioProcessorEditor& openEditor (int height = 750)
    {
        // Written before createEditor, so the new editor finds the height already in the state.
        processor->getAppState().setProperty (StateIds::guiSizeHeight, height, nullptr);
        editor.reset (dynamic_cast<RimbaltoAudioProcessorEditor*> (processor->createEditor()));
        return *editor;
    }

    bool waitFor (std::function<bool()> condition, int timeoutMs = 10000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition() && juce::Time::getMillisecondCounter() < end)
            pumpMessages (5);
        // Checked once more after the loop, so a condition that came true during the last pump
        // still counts when the time has run out. The condition therefore runs at least twice and
        // should have no side effects.
        return condition();
    }

    juce::ValueTree& appState()  { return processor->getAppState(); }
    juce::ValueTree& prefTree()  { return processor->getPrefTree(); }

    static juce::Component* findByInfo (juce::Component& root, const juce::String& infoFunction)
    {
        for (auto* child : root.getChildren())
        {
            if (child->getProperties()["controlInfoFunc"].toString() == infoFunction)
                return child;
            // The search goes depth first and returns the first match in child order. The root
            // itself is not tested, only what lies below it.
            if (auto* found = findByInfo (*child, infoFunction))
                return found;
        }
        return nullptr;
    }

    juce::Button& button (const juce::String& infoFunction)
    {
        auto* b = dynamic_cast<juce::Button*> (findByInfo (*editor, infoFunction));
        EXPECT_NE (b, nullptr) << infoFunction;
        return *b;
    }

    struct MenuLine { juce::String text; int id; bool enabled, ticked, header, separator, hasSubMenu; };

    static std::vector<MenuLine> linesOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuLine> lines;
        // The iterator stays on the top level. A submenu gives one line with hasSubMenu set, and
        // its own items are read through subMenuOf.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            lines.push_back ({ item.text, item.itemID, item.isEnabled, item.isTicked, item.isSectionHeader,
                               item.isSeparator, item.subMenu != nullptr });
        }
        return lines;
    }

    static const juce::PopupMenu* subMenuOf (const juce::PopupMenu& menu, const juce::String& prefix)
    {
        // The first item with the prefix decides, so the result is also null when that item has no
        // submenu. The menu owns the returned pointer, which must not outlive it.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text.startsWith (prefix))
                return it.getItem().subMenu.get();
        return nullptr;
    }

    std::unique_ptr<RimbaltoAudioProcessorEditor> editor;
};

// A temporary folder that goes with the test.
struct KitTestFolderForEditor
{
    // The random name keeps tests that run at the same time out of each other's folders.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("editor-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    KitTestFolderForEditor()  { folder.createDirectory(); }
    ~KitTestFolderForEditor() { folder.deleteRecursively(); }
};

// Makes the process look like the standalone application while it lives.
struct PretendStandalone
{
    // JUCE takes a process for a standalone application when createInstance is set, so a function
    // that returns null is enough. The earlier pointer is kept and put back afterwards, because it
    // is shared by the whole process.
    PretendStandalone()  { previous = juce::JUCEApplicationBase::createInstance; juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; }; }
    ~PretendStandalone() { juce::JUCEApplicationBase::createInstance = previous; }
    juce::JUCEApplicationBase::CreateInstanceFunction previous;
};
