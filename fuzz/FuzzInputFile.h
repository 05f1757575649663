#pragma once
// Fuzz inputs for readers that take a file name. The bytes are written to "input<ext>"
// in a scratch folder of this process under the temporary folder ($TMPDIR, else /tmp),
// and the reader is called while that folder is the working folder: the pack layer
// serves only relative names from the disk. The working folder goes back after each
// input, as libFuzzer names its corpus folders by the names it was given. The scratch
// folder is removed when the process ends through exit(), which is also how libFuzzer
// ends at -max_total_time or -runs, and on SIGINT and SIGTERM (a run stopped by
// `timeout`), where libFuzzer's own handlers end the process with _Exit.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

class FuzzScratchFolder {
public:
    static const std::string& Path()
    {
        static FuzzScratchFolder folder;
        return folder.path;
    }

private:
    FuzzScratchFolder()
    {
        const char* temporary = std::getenv("TMPDIR");
        std::string base = temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp";
        path = base + "/lumo-fuzz-" + std::to_string(::getpid());
        std::error_code error;
        std::filesystem::create_directories(path, error);
        if (path.size() < kSignalPathSize) {
            std::memcpy(SignalPath(), path.c_str(), path.size() + 1);
            // Made at the first input, after libFuzzer put its handlers in place: these
            // go in front of them.
            for (int signal : {SIGINT, SIGTERM}) {
                struct sigaction action {};
                action.sa_sigaction = &OnSignal;
                action.sa_flags = SA_SIGINFO;
                sigemptyset(&action.sa_mask);
                sigaction(signal, &action, &Previous(signal));
                if ((Previous(signal).sa_flags & SA_SIGINFO) == 0 && Previous(signal).sa_handler == SIG_IGN) {
                    sigaction(signal, &Previous(signal), nullptr);  // stays ignored
                }
            }
        }
    }
    ~FuzzScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    static constexpr size_t kSignalPathSize = 4096;
    static char* SignalPath()
    {
        static char signalPath[kSignalPathSize];
        return signalPath;
    }
    static struct sigaction& Previous(int signal)
    {
        static struct sigaction previous[2];
        return previous[signal == SIGINT ? 0 : 1];
    }
    // Empties the folder open as `folder` and closes it, with calls safe in a signal
    // handler only (the folder holds a few files and folders a few levels deep).
    static void EmptyFolder(int folder, int depth)
    {
        alignas(8) char entries[4096];
        long got;
        while (depth < 8 && (got = syscall(SYS_getdents64, folder, entries, sizeof entries)) > 0) {
            for (long at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
                at += entry->d_reclen;
                const char* name = entry->d_name;
                if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
                    continue;
                }
                if (entry->d_type == DT_DIR) {
                    const int inner = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (inner >= 0) {
                        EmptyFolder(inner, depth + 1);
                    }
                    unlinkat(folder, name, AT_REMOVEDIR);
                } else {
                    unlinkat(folder, name, 0);
                }
            }
        }
        close(folder);
    }
    static void OnSignal(int signal, siginfo_t* info, void* context)
    {
        const int folder = open(SignalPath(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder >= 0) {
            EmptyFolder(folder, 0);
            rmdir(SignalPath());
        }
        const struct sigaction& previous = Previous(signal);
        if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
            previous.sa_sigaction(signal, info, context);
        } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
            previous.sa_handler(signal);
        }
        ::signal(signal, SIG_DFL);
        raise(signal);
    }

    std::string path;
};

class FuzzInputFile {
public:
    FuzzInputFile(const uint8_t* data, size_t size, const char* extension) : name(std::string("input") + extension)
    {
        const std::string& folder = FuzzScratchFolder::Path();
        FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
        if (file == nullptr) {
            return;
        }
        const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
        if (std::fclose(file) != 0 || !written) {
            return;
        }
        std::error_code error;
        previous = std::filesystem::current_path(error);
        if (error) {
            return;
        }
        std::filesystem::current_path(folder, error);
        entered = !error;
    }
    ~FuzzInputFile()
    {
        if (entered) {
            std::error_code ignored;
            std::filesystem::current_path(previous, ignored);
        }
    }
    FuzzInputFile(const FuzzInputFile&) = delete;
    FuzzInputFile& operator=(const FuzzInputFile&) = delete;

    explicit operator bool() const { return entered; }
    // The file's name relative to the working folder while this object lives.
    const char* Name() const { return name.c_str(); }

private:
    std::string name;
    std::filesystem::path previous;
    bool entered = false;
};

