#pragma once
// The state of the loading thread: started, done, and taken note of by the main loop,
// the throttle of the main loop while it runs, and the progress of its tasks.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>

namespace Lumo {

struct LoadingState {
    bool autoStartLoading = true;
    std::atomic<bool> loadingStarted{false};
    std::atomic<bool> loadingDone{false};
    bool loadingHandled = false;
    std::atomic<bool> loadingThrottle{false};
    std::atomic<int32_t> loadingTasksTotal{0};
    std::atomic<int32_t> loadingTasksDone{0};
    std::thread loadingThread;

    // 1 once the main loop took note of the end, 0 before the start; in between the
    // share of the tasks done.
    double Progress() const
    {
        if (loadingHandled)
            return 1.0;
        if (!loadingStarted)
            return 0.0;
        int32_t total = loadingTasksTotal;
        if (total == 0)
            return 0.0;
        return std::min(1.0, static_cast<double>(loadingTasksDone) / total);
    }
};

}  // namespace Lumo
