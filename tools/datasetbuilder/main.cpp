// datasetbuilder OUT: writes the game's whole data folder (and the files beside the
// program) under OUT. The parts run on threads of their own; each one's time is
// printed. The output depends on nothing but this program: no clock, fixed seeds.
//
// datasetbuilder --pack SET PACK: writes the pack of the set written under SET (the
// files read through the packed-file layer) to the file PACK.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/datasetbuilder/Pack.h"
#include "tools/datasetbuilder/Parts.h"

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--pack") {
        try {
            const int files = Builder::PackDataSet(argv[2], argv[3]);
            std::printf("datasetbuilder: %d files into %s\n", files, argv[3]);
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "datasetbuilder: %s\n", e.what());
            return 1;
        }
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: datasetbuilder OUT | datasetbuilder --pack SET PACK\n");
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    Builder::DataSet set{std::filesystem::path(argv[1])};

    struct Part {
        const char* name;
        void (*build)(Builder::DataSet&);
    };
    static const Part kParts[] = {
        {"texts", Builder::BuildTexts}, {"settings", Builder::BuildSettings}, {"levels", Builder::BuildLevels},
        {"fonts", Builder::BuildFonts}, {"sounds", Builder::BuildSounds},     {"music", Builder::BuildMusic},
        {"birds", Builder::BuildBirds}, {"effects", Builder::BuildEffects},   {"scenery", Builder::BuildScenery},
        {"menus", Builder::BuildMenus},
    };

    std::mutex reportMutex;
    std::vector<std::string> failures;
    std::vector<std::thread> threads;
    for (const Part& part : kParts)
        threads.emplace_back([&, part] {
            const auto begun = Clock::now();
            try {
                part.build(set);
            } catch (const std::exception& e) {
                std::lock_guard<std::mutex> lock(reportMutex);
                failures.push_back(std::string(part.name) + ": " + e.what());
                return;
            }
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begun).count();
            std::lock_guard<std::mutex> lock(reportMutex);
            std::printf("datasetbuilder: %-8s %6lld ms\n", part.name, static_cast<long long>(ms));
        });
    for (auto& t : threads)
        t.join();
    if (failures.empty()) {
        try {
            set.Finish();
        } catch (const std::exception& e) {
            failures.push_back(std::string("finish: ") + e.what());
        }
    }
    for (const auto& f : failures)
        std::fprintf(stderr, "datasetbuilder: %s\n", f.c_str());
    if (!failures.empty())
        return 1;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    std::printf("datasetbuilder: whole set %lld ms\n", static_cast<long long>(ms));
    return 0;
}
