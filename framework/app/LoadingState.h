#pragma once
// The state of the loading thread: started, done, and taken note of by the main loop,
// the throttle of the main loop while it runs, and the progress of its tasks.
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
};

}  // namespace Lumo
