#pragma once
// The rows the calling thread may write. Drawing spread over threads gives each thread a
// band of rows and runs every operation on each: an operation walks its whole shape as
// it would alone (so every pixel comes out the same) and writes only the rows inside
// the window. Open by default.

#include <cstdint>

namespace Lumo {

struct RowWindow {
    int64_t top = INT64_MIN;
    int64_t bottom = INT64_MAX;  // one past the last row

    bool Contains(int64_t row) const { return row >= top && row < bottom; }
    bool Open() const { return top == INT64_MIN && bottom == INT64_MAX; }
};

inline thread_local RowWindow tRowWindow;

// Sets the calling thread's window for its lifetime, then opens it again.
class ScopedRowWindow {
public:
    ScopedRowWindow(int64_t top, int64_t bottom) : saved(tRowWindow) { tRowWindow = RowWindow{top, bottom}; }
    ~ScopedRowWindow() { tRowWindow = saved; }
    ScopedRowWindow(const ScopedRowWindow&) = delete;
    ScopedRowWindow& operator=(const ScopedRowWindow&) = delete;

private:
    RowWindow saved;
};

}  // namespace Lumo
