/*
 * Stands in for an application's widget tree, so that a test can feed window messages to the
 * application and read what arrives as lines of text such as "down 10 20 1". TestApp owns the
 * recording tree and connects it in its constructor; calls the application makes on the tree then
 * end up in its log, counters and held-state fields, which tests read directly. TestFolder
 * redirects the settings, data and runtime folders through environment variables, so it has to run
 * before anything that looks them up.
 */
#pragma once
// Shared pieces of the application tests: a widget tree that records what reaches it,
// an application with that tree, and private folders for settings and data.
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppWidgetTree.h"
#include "app/LumoAppBase.h"
#include "platform/threads.h"
#include "core/Rect.h"

namespace LumoTest {

// Records every input call as a line of text, counts passes and keeps held state.
class RecordingTree : public Lumo::AppWidgetTree {
public:
    void HandleMousePosition(int x, int y) override { Log("pos " + Num(x) + " " + Num(y)); }
    void HandleMouseDown(int x, int y, int code) override
    {
        // The held buttons form a bit mask: a right press, code -1, sets bit 2, while a left press
        // (1) and a left double-click (2) share bit 1.
        buttons |= Bit(code);
        Log("down " + Num(x) + " " + Num(y) + " " + Num(code));
    }
    void HandleMouseUp(int x, int y, int code) override
    {
        // Clears this button's bit alone, so HeldButtons still reports another button that is
        // down.
        buttons &= ~Bit(code);
        Log("up " + Num(x) + " " + Num(y) + " " + Num(code));
    }
    void HandleMouseWheel(int notches) override { Log("wheel " + Num(notches)); }
    void HandleMouseLeftWindow(int x, int y) override { Log("left"); }
    void HandleKeyDown(int key) override
    {
        // Codes outside the array are still logged but never count as held.
        if (key >= 0 && key < 256)
            keys[key] = true;
        Log("keydown " + Num(key));
    }
    void HandleKeyUp(int key) override
    {
        if (key >= 0 && key < 256)
            keys[key] = false;
        Log("keyup " + Num(key));
    }
    // The cast keeps bytes above 127 positive: 0xE9 is logged as 233 even where char is signed.
    void HandleChar(char c) override { Log("char " + Num(static_cast<unsigned char>(c))); }
    bool IsKeyDown(int key) const override { return key >= 0 && key < 256 && keys[key]; }
    int HeldButtons() const override { return buttons; }
    void ReleaseAllKeys() override
    {
        // Held mouse buttons are not touched here; they change only through the mouse handlers.
        for (bool& k : keys)
            k = false;
        Log("releaseall");
    }
    bool UpdateWidgets() override
    {
        ++updates;
        return false;
    }
    bool DrawWidgets() override
    {
        ++draws;
        return drawResult;
    }
    void InvalidateAll() override { ++invalidations; }
    void SystemColorsChangedTree() override { Log("syscolors"); }
    void SetMouseRects(const Lumo::Rect&, const Lumo::Rect&) override {}
    // The references are left as they came in, so window and game coordinates are the same in
    // these tests.
    void MapWindowToGame(int&, int&) const override {}
    void OnAppActivated() override { Log("activated"); }
    void OnAppDeactivated() override { Log("deactivated"); }
    void ReleasePressedWidget() override {}
    // The pointer is only noted, not freed, so whoever made the widget still owns it.
    void DeleteWidget(Lumo::Widget* widget) override { deleted.push_back(widget); }

    std::vector<std::string> log;
    std::vector<Lumo::Widget*> deleted;
    int updates = 0;
    int draws = 0;
    int invalidations = 0;
    bool drawResult = false;
    int buttons = 0;
    bool keys[256] = {};

private:
    static std::string Num(int v) { return std::to_string(v); }
    static int Bit(int code) { return code == 3 ? 4 : code < 0 ? 2 : 1; }
    void Log(const std::string& line) { log.push_back(line); }
};

// An application driving a recording tree, on the calling thread.
class TestApp : public Lumo::LumoAppBase {
public:
    TestApp()
    {
        SetWidgetTree(&tree);
        // The running number gives each application its own product name, so two in one run do not
        // take each other for a second instance.
        productName = "LumoTest" + std::to_string(++instances);
    }
    // The tree is a member and is destroyed before the base class destructor runs, so the base
    // must drop its pointer to it here first.
    ~TestApp() override { SetWidgetTree(nullptr); }

    using Lumo::LumoAppBase::overlays;
    using Lumo::LumoAppBase::PlaceSoftwareCursor;
    using Lumo::LumoAppBase::screenSaver;

    RecordingTree tree;
    static inline int instances = 0;
};

// A private folder for this test process; settings and data folders point into it.
inline const std::string& TestFolder()
{
    // A static initialiser runs once, so later calls leave the environment alone and return the
    // same folder.
    static std::string folder = [] {
        // Under the temporary folder, which the test main keeps in the build tree.
        const std::string temporary = std::filesystem::temp_directory_path().string();
        // mkdtemp replaces the six X characters in place, which is why it gets a writable string.
        // If it fails, the temporary folder itself is used.
        std::string pattern = temporary + "/lumo-app-test-XXXXXX";
        std::string made = mkdtemp(pattern.data()) ? pattern : temporary;
        setenv("XDG_CONFIG_HOME", (made + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (made + "/data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (made + "/run").c_str(), 1);
        std::string run = made + "/run";
        // A runtime folder is expected to be accessible to its owner alone, hence the mode 0700.
        mkdir(run.c_str(), 0700);
        return made;
    }();
    return folder;
}

// A file that cannot be opened gives an empty vector, the same result as an empty file.
inline std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        int c;
        // The int keeps EOF apart from a byte of 0xFF, which would look the same in a signed char.
        while ((c = std::fgetc(file)) != EOF)
            bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(file);
    }
    return bytes;
}

// Replaces what the file held; an empty vector still leaves an empty file behind.
inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

}  // namespace LumoTest
