/*
 * Gathers the sheet table from two appenders, and runs a pipeline where worker threads draw while
 * the calling thread saves. Finished pictures wait in slots under one mutex until their index
 * comes up. A failure on either side sets a shared flag that stops both.
 */
#include "tools/datasetbuilder/BirdsKit.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "tools/datasetbuilder/BirdsDraw.h"

namespace Builder {

std::vector<KitSheet> KitSheets()
{
    std::vector<KitSheet> sheets;
    AppendGear(sheets);
    AppendBonuses(sheets);
    return sheets;
}

void DrawAndSaveInOrder(size_t count, const std::function<std::unique_ptr<Canvas>(size_t)>& draw,
                        const std::function<void(size_t, Canvas&)>& save)
{
    constexpr size_t kThreads = 3;
    std::vector<std::unique_ptr<Canvas>> done(count);
    std::mutex mutex;
    std::condition_variable ready;
    std::exception_ptr error;
    bool failed = false;
    std::vector<std::thread> threads;
    for (size_t k = 0; k < kThreads; ++k)
        threads.emplace_back([&, k] {
            // Fixed strides need no shared counter: with count 7, worker 0 draws 0, 3 and 6,
            // worker 1 draws 1 and 4.
            for (size_t i = k; i < count; i += kThreads) {
                std::unique_ptr<Canvas> picture;
                try {
                    // Runs unlocked so drawings overlap; draw must bear concurrent calls and
                    // return non-null, since an empty slot means not ready.
                    picture = draw(i);
                } catch (...) {
                    std::lock_guard<std::mutex> lock(mutex);
                    if (!error)
                        error = std::current_exception();
                    failed = true;
                    ready.notify_all();
                    return;
                }
                std::lock_guard<std::mutex> lock(mutex);
                done[i] = std::move(picture);
                ready.notify_all();
                if (failed)
                    return;
            }
        });
    try {
        for (size_t i = 0; i < count; ++i) {
            std::unique_ptr<Canvas> picture;
            {
                std::unique_lock<std::mutex> lock(mutex);
                ready.wait(lock, [&] { return failed || done[i] != nullptr; });
                if (failed)
                    break;
                // Emptying the slot lets the picture be freed right after its save, which runs
                // unlocked.
                picture = std::move(done[i]);
            }
            save(i, *picture);
        }
    } catch (...) {
        // Caught here so the joins still run; destroying a joinable thread would terminate the
        // program.
        std::lock_guard<std::mutex> lock(mutex);
        if (!error)
            error = std::current_exception();
        failed = true;
    }
    for (auto& t : threads)
        t.join();
    if (error)
        std::rethrow_exception(error);
}

}  // namespace Builder
