/*
 * Implements Windows-style critical sections, threads, waits and priorities on C++ mutexes and
 * detached pthreads. CreateThread and _beginthread fill a ThreadObject and pass it to Launch,
 * which starts ThreadMain; that runs the caller's routine, then stores the exit code and signals
 * the waiters. The object is shared by the running thread and, for CreateThread, the handle table,
 * so it lives until both have let go. WaitForSingleObject and GetExitCodeThread read the result
 * under the object's lock.
 */
#include "platform/threads.h"

#include "core/Context.h"
#include "core/Handles.h"
#include "platform/errors.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace LumoPlatform;

// The mutex is built inside the caller's structure, so a library whose mutex is larger or more
// strictly aligned must stop the build here.
static_assert(sizeof(std::recursive_mutex) <= sizeof(CRITICAL_SECTION::opaque));
static_assert(alignof(std::recursive_mutex) <= alignof(CRITICAL_SECTION));

namespace {

// Valid only between InitializeCriticalSection and DeleteCriticalSection, while a mutex lives in
// the opaque bytes.
std::recursive_mutex* MutexOf(CRITICAL_SECTION* section)
{
    return std::launder(reinterpret_cast<std::recursive_mutex*>(section->opaque));
}

// A thread: shared by its handle (in the handle table) and the running thread.
struct ThreadObject : HandleObject {
    // Recorded and read back only; nothing here passes it to the system's scheduler.
    std::atomic<int> priority{THREAD_PRIORITY_NORMAL};
    // Guards finished and exitCode. The start fields need no lock: they are set before Launch and
    // not changed afterwards.
    std::mutex lock;
    std::condition_variable finishedSignal;
    bool finished = false;
    DWORD exitCode = STILL_ACTIVE;
    // One of start and startVoid is set: CreateThread uses start, whose result becomes the exit
    // code, and _beginthread uses startVoid, which leaves the code 0.
    LPTHREAD_START_ROUTINE start = nullptr;
    void (*startVoid)(void*) = nullptr;
    void* parameter = nullptr;
    // Zero means the thread has not begun to run; CreateThread polls for the change.
    std::atomic<DWORD> threadId{0};
};

// Carries a counted reference through the plain void* argument of pthread_create.
struct ThreadStart {
    std::shared_ptr<ThreadObject> object;
};

// Priority of a thread not started through this layer (such as the main thread).
thread_local int tForeignPriority = THREAD_PRIORITY_NORMAL;
// Does not own the object. It is set only inside ThreadMain, whose startInfo keeps the object
// alive for that time.
thread_local ThreadObject* tCurrent = nullptr;

// This value stands for whichever thread uses it and is not looked up in the handle table; the
// priority functions and CloseHandle test for it first.
HANDLE const kCurrentThreadPseudoHandle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

void* ThreadMain(void* arg)
{
    // Takes over the allocation made in Launch. The reference inside lasts until this function
    // returns, so closing the handle early does not destroy the object under the running thread.
    std::unique_ptr<ThreadStart> startInfo(static_cast<ThreadStart*>(arg));
    ThreadObject* object = startInfo->object.get();
    tCurrent = object;
    object->threadId.store(static_cast<DWORD>(syscall(SYS_gettid)), std::memory_order_release);
    DWORD code = 0;
    if (object->start != nullptr) {
        code = object->start(object->parameter);
    } else if (object->startVoid != nullptr) {
        object->startVoid(object->parameter);
    }
    {
        // Both fields change under the lock, so a waiter cannot test finished, miss the change and
        // then sleep through the signal.
        std::lock_guard<std::mutex> guard(object->lock);
        object->finished = true;
        object->exitCode = code;
    }
    object->finishedSignal.notify_all();
    tCurrent = nullptr;
    return nullptr;
}

bool Launch(const std::shared_ptr<ThreadObject>& object, size_t stackSize)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Nobody joins these threads; their end is reported through finished and finishedSignal, and
    // the system frees them by itself.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (stackSize != 0) {
        // Small requests are raised to 64 KiB, so 4096 becomes 65536. Zero keeps the default size.
        pthread_attr_setstacksize(&attributes, stackSize < 65536 ? 65536 : stackSize);
    }
    auto* startInfo = new ThreadStart{object};
    pthread_t thread;
    int rc = pthread_create(&thread, &attributes, ThreadMain, startInfo);
    pthread_attr_destroy(&attributes);
    if (rc != 0) {
        // ThreadMain owns startInfo only if the thread was created; after a failure it is still
        // ours to free.
        delete startInfo;
        return false;
    }
    return true;
}

}  // namespace

// Builds the mutex in place without allocating. The structure must not be moved or copied while in
// use.
extern "C" void InitializeCriticalSection(CRITICAL_SECTION* section) { new (section->opaque) std::recursive_mutex(); }

extern "C" void EnterCriticalSection(CRITICAL_SECTION* section) { MutexOf(section)->lock(); }

extern "C" BOOL TryEnterCriticalSection(CRITICAL_SECTION* section)
{
    // The mutex is recursive, so this also succeeds for the thread that already holds it; each
    // success needs its own LeaveCriticalSection.
    return MutexOf(section)->try_lock() ? TRUE : FALSE;
}

extern "C" void LeaveCriticalSection(CRITICAL_SECTION* section) { MutexOf(section)->unlock(); }

// Ends the mutex's life but leaves the memory to the caller. No thread may hold the section at
// this point.
extern "C" void DeleteCriticalSection(CRITICAL_SECTION* section) { MutexOf(section)->~recursive_mutex(); }

extern "C" HANDLE CreateThread(void* securityAttributes, size_t stackSize, LPTHREAD_START_ROUTINE start,
                               void* parameter, DWORD creationFlags, DWORD* threadId)
{
    DWORD error = ERROR_NOT_ENOUGH_MEMORY;
    if (start == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Launch sets the thread running at once, so a suspended start is refused.
    if ((creationFlags & CREATE_SUSPENDED) != 0) {
        LogUnsupported("CreateThread(CREATE_SUSPENDED)");
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return nullptr;
    }
    if (ShouldFail("CreateThread", &error)) {
        // A simulated failure may carry its own error code; a code of zero would look like no
        // error and is replaced.
        SetLastError(error != 0 ? error : ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto object = std::make_shared<ThreadObject>();
    object->start = start;
    object->parameter = parameter;
    if (!Launch(object, stackSize)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (threadId != nullptr) {
        // The id is known once the thread runs; wait for it to start.
        while (object->threadId.load(std::memory_order_acquire) == 0) {
            sched_yield();
        }
        *threadId = object->threadId.load(std::memory_order_acquire);
    }
    return RegisterHandle(object);
}

extern "C" uintptr_t _beginthread(void (*start)(void*), unsigned stackSize, void* parameter)
{
    if (start == nullptr || ShouldFail("_beginthread")) {
        return static_cast<uintptr_t>(-1);
    }
    auto object = std::make_shared<ThreadObject>();
    object->startVoid = start;
    object->parameter = parameter;
    if (!Launch(object, stackSize)) {
        return static_cast<uintptr_t>(-1);
    }
    // Nobody closes this handle; the number only tells success from failure.
    return static_cast<uintptr_t>(1);
}

extern "C" DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    auto object = LookupHandleAs<ThreadObject>(handle);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    std::unique_lock<std::mutex> guard(object->lock);
    if (milliseconds == INFINITE) {
        // The condition is tested before sleeping, so a thread that has already finished returns
        // at once, and a spurious wakeup goes back to waiting.
        object->finishedSignal.wait(guard, [&object] { return object->finished; });
        return WAIT_OBJECT_0;
    }
    // A timeout of 0 just reports the present state: WAIT_OBJECT_0 if finished, otherwise
    // WAIT_TIMEOUT.
    bool done = object->finishedSignal.wait_for(guard, std::chrono::milliseconds(milliseconds),
                                                [&object] { return object->finished; });
    return done ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

extern "C" BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode)
{
    auto object = LookupHandleAs<ThreadObject>(thread);
    if (object == nullptr || exitCode == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(object->lock);
    *exitCode = object->finished ? object->exitCode : STILL_ACTIVE;
    return TRUE;
}

extern "C" BOOL CloseHandle(HANDLE handle)
{
    if (handle == kCurrentThreadPseudoHandle) {
        return TRUE;
    }
    // Removes the table's entry without stopping the thread, which holds a reference of its own.
    if (!UnregisterHandle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

extern "C" HANDLE GetCurrentThread() { return kCurrentThreadPseudoHandle; }

extern "C" DWORD GetCurrentThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }

extern "C" int GetThreadPriority(HANDLE thread)
{
    if (thread == kCurrentThreadPseudoHandle) {
        // tCurrent is null on threads that ThreadMain did not start; those keep their priority in
        // a thread-local value.
        return tCurrent != nullptr ? tCurrent->priority.load() : tForeignPriority;
    }
    auto object = LookupHandleAs<ThreadObject>(thread);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    return object->priority.load();
}

extern "C" BOOL SetThreadPriority(HANDLE thread, int priority)
{
    // Accepts the range from lowest to highest plus the two separate extremes; values in the gaps
    // are refused.
    bool valid = (priority >= THREAD_PRIORITY_LOWEST && priority <= THREAD_PRIORITY_HIGHEST) ||
                 priority == THREAD_PRIORITY_IDLE || priority == THREAD_PRIORITY_TIME_CRITICAL;
    if (!valid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (thread == kCurrentThreadPseudoHandle) {
        if (tCurrent != nullptr) {
            tCurrent->priority.store(priority);
        } else {
            tForeignPriority = priority;
        }
        return TRUE;
    }
    auto object = LookupHandleAs<ThreadObject>(thread);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    object->priority.store(priority);
    return TRUE;
}
