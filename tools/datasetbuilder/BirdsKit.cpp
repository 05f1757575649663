#include "tools/datasetbuilder/BirdsKit.h"

#include <exception>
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

void ForEachInParallel(size_t count, const std::function<void(size_t)>& work)
{
    constexpr size_t kThreads = 4;
    std::vector<std::thread> threads;
    std::vector<std::exception_ptr> errors(kThreads);
    for (size_t k = 0; k < kThreads; ++k)
        threads.emplace_back([&, k] {
            try {
                for (size_t i = k; i < count; i += kThreads)
                    work(i);
            } catch (...) {
                errors[k] = std::current_exception();
            }
        });
    for (auto& t : threads)
        t.join();
    for (auto& e : errors)
        if (e)
            std::rethrow_exception(e);
}

}  // namespace Builder
