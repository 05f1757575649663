// The process command line as one text.
#include "platform/cmdline.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The text is built at most once unless the override changes; built and overridden tell a cached
// process line from one set by a test.
struct CommandLineState {
    std::mutex lock;
    bool built = false;
    bool overridden = false;
    std::string text;
};

// Allocated once and never deleted, so the text behind a returned pointer is not destroyed at
// exit.
CommandLineState& State()
{
    static CommandLineState* state = new CommandLineState();
    return *state;
}

// An empty argument is quoted too, or it would vanish between two spaces. With always set, even a
// plain word gets quotes.
std::string Quoted(const std::string& argument, bool always)
{
    if (!always && !argument.empty() && argument.find_first_of(" \t\"") == std::string::npos)
        return argument;
    std::string out = "\"";
    for (char c : argument)
        out += c == '"' ? '\'' : c;  // a quote inside cannot be expressed; keep the text
    return out + "\"";
}

// Each argument ends in a zero byte, and a tail without one is still kept. The arguments /bin/app,
// "a b" and x become "/bin/app" "a b" x. An unreadable file gives an empty text.
std::string BuildFromProcess()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::string current;
    for (char c : raw) {
        if (c == '\0') {
            arguments.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        arguments.push_back(current);
    std::string text;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i)
            text += ' ';
        text += Quoted(arguments[i], i == 0);
    }
    return text;
}

}  // namespace

extern "C" {

const char* GetCommandLineA()
{
    CommandLineState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    if (!s.built && !s.overridden) {
        s.text = BuildFromProcess();
        s.built = true;
    }
    return s.text.c_str();
}

// Null drops the override, and the next GetCommandLineA rebuilds the process's own line. Pointers
// returned earlier must not be used after this call, as the assignment may move the text.
void PlatformTestSetCommandLine(const char* commandLine)
{
    CommandLineState& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    s.overridden = commandLine != nullptr;
    s.built = false;
    s.text = commandLine ? commandLine : "";
}

}  // extern "C"
