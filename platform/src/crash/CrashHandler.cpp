// Fatal signals turned into one call of the crash handler, on an alternate stack.
#include "platform/crash.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unwind.h>
#include <unistd.h>

namespace {

// Installing, uninstalling and the reset of signals in a spawned child all walk this list;
// `previous` in the state uses the same indexes.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
// Room for the handler and the report it builds.
constexpr size_t kAlternateStackSize = 256 * 1024;
// A fault this close below the stack pointer is the stack running out.
constexpr uint64_t kStackOverflowReach = 64 * 1024;

// The process's crash handling; set up once, read by the signal handler.
struct CrashState {
    std::atomic<PlatformCrashHandler> handler{nullptr};
    std::atomic<void*> user{nullptr};
    // Becomes 1 at the first fault, and installing a handler sets it back to 0.
    std::atomic<int> entered{0};
    // Kept for the watchdog, which has no other way to learn which signal it should end the
    // process with.
    std::atomic<int> faultSignal{0};
    struct sigaction previous[kSignalCount];
    std::atomic<bool> installed{false};
};

CrashState& State()
{
    static CrashState state;
    return state;
}

// The calling thread's alternate stack, released when the thread ends.
struct AlternateStack {
    void* memory = nullptr;
    ~AlternateStack()
    {
        if (memory == nullptr)
            return;
        // The kernel must stop using the stack before its memory is unmapped, or a later signal on
        // this thread would be delivered onto a hole.
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(memory, kAlternateStackSize);
    }
};

thread_local AlternateStack tAlternateStack;

void FillRegisters(const ucontext_t* context, PlatformCrashRegisters& r)
{
    // Registers that are not read below stay zero, which on other processors means all of them.
    std::memset(&r, 0, sizeof r);
#if defined(__x86_64__)
    const greg_t* g = context->uc_mcontext.gregs;
    r.rax = static_cast<uint64_t>(g[REG_RAX]);
    r.rbx = static_cast<uint64_t>(g[REG_RBX]);
    r.rcx = static_cast<uint64_t>(g[REG_RCX]);
    r.rdx = static_cast<uint64_t>(g[REG_RDX]);
    r.rsi = static_cast<uint64_t>(g[REG_RSI]);
    r.rdi = static_cast<uint64_t>(g[REG_RDI]);
    r.rbp = static_cast<uint64_t>(g[REG_RBP]);
    r.rsp = static_cast<uint64_t>(g[REG_RSP]);
    r.rip = static_cast<uint64_t>(g[REG_RIP]);
    r.r8 = static_cast<uint64_t>(g[REG_R8]);
    r.r9 = static_cast<uint64_t>(g[REG_R9]);
    r.r10 = static_cast<uint64_t>(g[REG_R10]);
    r.r11 = static_cast<uint64_t>(g[REG_R11]);
    r.r12 = static_cast<uint64_t>(g[REG_R12]);
    r.r13 = static_cast<uint64_t>(g[REG_R13]);
    r.r14 = static_cast<uint64_t>(g[REG_R14]);
    r.r15 = static_cast<uint64_t>(g[REG_R15]);
    // Four 16-bit selectors share this one value, lowest first: cs, gs, fs, ss. For example
    // 0x002B000000000033 gives cs 0x33, gs 0, fs 0 and ss 0x2B.
    uint64_t segments = static_cast<uint64_t>(g[REG_CSGSFS]);
    r.cs = static_cast<uint16_t>(segments);
    r.gs = static_cast<uint16_t>(segments >> 16);
    r.fs = static_cast<uint16_t>(segments >> 32);
    r.ss = static_cast<uint16_t>(segments >> 48);
    r.flags = static_cast<uint64_t>(g[REG_EFL]);
#else
    (void)context;
#endif
}

// Runs on the faulting thread, on its alternate stack if it has prepared one. It never returns to
// the interrupted code: when the handler comes back, the process still ends by the same signal.
void OnSignal(int signal, siginfo_t* info, void* rawContext)
{
    CrashState& state = State();
    PlatformCrashHandler handler = state.handler.load();
    // A second fault (while reporting, or on another thread) ends the process at once.
    if (state.entered.exchange(1) != 0 || handler == nullptr)
        PlatformEndBySignal(signal);
    // Stored before the handler runs, because a watchdog armed by the handler may fire while it is
    // still working.
    state.faultSignal = signal;
    PlatformCrashInfo crash{};
    crash.signal = signal;
    crash.code = PlatformExceptionCodeOf(signal, info != nullptr ? info->si_code : 0);
    crash.dataAddress = info != nullptr ? reinterpret_cast<uint64_t>(info->si_addr) : 0;
    crash.threadId = static_cast<uint64_t>(syscall(SYS_gettid));
    FillRegisters(static_cast<const ucontext_t*>(rawContext), crash.registers);
    crash.address = crash.registers.rip;
    // The first comparison keeps the unsigned subtraction from wrapping. With rsp at
    // 0x7FFE00010000, a fault at 0x7FFE0000FFF8 is 8 bytes below and counts as overflow; one 64
    // KiB or more below stays an access violation.
    if (crash.code == EXCEPTION_ACCESS_VIOLATION && crash.dataAddress <= crash.registers.rsp &&
        crash.registers.rsp - crash.dataAddress < kStackOverflowReach)
        crash.code = EXCEPTION_STACK_OVERFLOW;
    handler(crash, state.user.load());
    PlatformEndBySignal(signal);
}

// The address and the path buffer go in; the segment, the offset and `found` come out of the walk
// over the loaded objects.
struct LocateRequest {
    uint64_t address;
    char* path;
    size_t pathSize;
    uint32_t segment;
    uint32_t offset;
    bool found;
};

// Cuts the text to fit and terminates it whenever there is room for at least one byte: "abcdef"
// into 4 bytes gives "abc".
void CopyText(char* out, size_t size, const char* text)
{
    if (size == 0)
        return;
    size_t n = 0;
    while (text[n] != '\0' && n + 1 < size) {
        out[n] = text[n];
        ++n;
    }
    out[n] = '\0';
}

// Called by dl_iterate_phdr for each loaded object; returning 1 stops the walk at the first match,
// 0 goes on to the next object.
int LocateInObject(dl_phdr_info* object, size_t, void* raw)
{
    LocateRequest& request = *static_cast<LocateRequest*>(raw);
    uint32_t loadable = 0;
    for (int i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = object->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        // Counts loadable segments only, from 1, so the number differs from the index in the
        // program headers.
        ++loadable;
        uint64_t start = object->dlpi_addr + header.p_vaddr;
        uint64_t size = header.p_memsz > header.p_filesz ? header.p_memsz : header.p_filesz;
        // The end of a segment still belongs to it.
        if (request.address < start || request.address > start + size)
            continue;
        request.segment = loadable;
        // Relative to the segment, not to the object: with the object at 0x7F0000000000 and the
        // segment at 0x1000 in it, address 0x7F0000001234 gives 0x234.
        request.offset = static_cast<uint32_t>(request.address - start);
        const char* name = object->dlpi_name;
        if (name == nullptr || name[0] == '\0') {
            // The program itself.
            ssize_t n = request.pathSize > 0 ? readlink("/proc/self/exe", request.path, request.pathSize - 1) : -1;
            if (n < 0)
                n = 0;
            if (request.pathSize > 0)
                request.path[n] = '\0';
        } else {
            CopyText(request.path, request.pathSize, name);
        }
        request.found = true;
        return 1;
    }
    return 0;
}

// `frames` must have room for `maxFrames` entries, and `maxFrames` must be above zero, since
// WalkFrame stores an entry before it compares the count.
struct WalkRequest {
    uint64_t address;
    uint64_t* frames;
    int maxFrames;
    int count;
    bool reached;
};

_Unwind_Reason_Code WalkFrame(_Unwind_Context* context, void* raw)
{
    WalkRequest& request = *static_cast<WalkRequest*>(raw);
    int beforeInstruction = 0;
    uint64_t pc = _Unwind_GetIPInfo(context, &beforeInstruction);
    if (pc == 0)
        return _URC_END_OF_STACK;
    // Frames of the handler come first; the interrupted one is a signal frame whose
    // address is the faulting instruction itself.
    if (!request.reached) {
        if (pc != request.address)
            return _URC_NO_REASON;
        request.reached = true;
    }
    // The first entry stored is the faulting address itself; the ones after it come from its
    // callers, outwards.
    request.frames[request.count++] = pc;
    return request.count < request.maxFrames ? _URC_NO_REASON : _URC_END_OF_STACK;
}

struct ListRequest {
    void (*visit)(const char*, uint64_t, void*);
    void* user;
};

// Returns 0 so that the walk covers each object. For the program itself the name lies in a local
// buffer, so the visitor must copy it if it needs it after the call.
int ListObject(dl_phdr_info* object, size_t, void* raw)
{
    ListRequest& request = *static_cast<ListRequest*>(raw);
    char program[1024];
    const char* name = object->dlpi_name;
    if (name == nullptr || name[0] == '\0') {
        ssize_t n = readlink("/proc/self/exe", program, sizeof program - 1);
        program[n < 0 ? 0 : n] = '\0';
        name = program;
    }
    request.visit(name, object->dlpi_addr, request.user);
    return 0;
}

}  // namespace

// Alternate stacks belong to a thread, so each thread that should survive its own stack overflow
// long enough to report it has to call this itself. A second call on the same thread changes
// nothing.
extern "C" BOOL PlatformPrepareThreadForCrashes()
{
    if (tAlternateStack.memory != nullptr)
        return TRUE;
    void* memory = mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return FALSE;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAlternateStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, kAlternateStackSize);
        return FALSE;
    }
    // Recorded only once the kernel has accepted the stack; on failure the memory is already
    // unmapped and the thread's destructor has nothing to undo.
    tAlternateStack.memory = memory;
    return TRUE;
}

// Prepares the calling thread's alternate stack as well. Calling it again replaces the handler and
// its user value and lets a new fault be reported.
extern "C" BOOL PlatformInstallCrashHandler(PlatformCrashHandler handler, void* user)
{
    CrashState& state = State();
    if (handler == nullptr || !PlatformPrepareThreadForCrashes())
        return FALSE;
    // Stored before the handler: a signal that finds the new handler then finds its user value
    // too.
    state.user = user;
    state.handler = handler;
    state.entered = 0;
    // The signals are taken over once only. Doing it again would save OnSignal as the previous
    // action and lose the one that uninstalling has to restore.
    if (state.installed.exchange(true))
        return TRUE;
    struct sigaction action {};
    action.sa_sigaction = OnSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // No further signals are blocked while the handler runs, so a different fatal signal raised
    // meanwhile reaches OnSignal and ends the process there.
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &action, &state.previous[i]);
    return TRUE;
}

extern "C" void PlatformUninstallCrashHandler()
{
    CrashState& state = State();
    if (!state.installed.exchange(false))
        return;
    // The earlier actions go back first and the handler is cleared last, so a signal arriving
    // before its own action is restored can still be reported.
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &state.previous[i], nullptr);
    state.handler = nullptr;
}

// The signal code matters for SIGFPE alone, where codes without a case of their own count as
// integer division by zero. SIGABRT has no case, so its own number is returned.
extern "C" DWORD PlatformExceptionCodeOf(int signal, int signalCode)
{
    switch (signal) {
    case SIGSEGV: return EXCEPTION_ACCESS_VIOLATION;
    case SIGBUS: return EXCEPTION_IN_PAGE_ERROR;
    case SIGILL: return EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGTRAP: return EXCEPTION_BREAKPOINT;
    case SIGFPE:
        switch (signalCode) {
        case FPE_INTOVF: return EXCEPTION_INT_OVERFLOW;
        case FPE_FLTDIV: return EXCEPTION_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF: return EXCEPTION_FLT_OVERFLOW;
        case FPE_FLTUND: return EXCEPTION_FLT_UNDERFLOW;
        case FPE_FLTRES: return EXCEPTION_FLT_INEXACT_RESULT;
        case FPE_FLTINV: return EXCEPTION_FLT_INVALID_OPERATION;
        case FPE_FLTSUB: return EXCEPTION_FLT_STACK_CHECK;
        default: return EXCEPTION_INT_DIVIDE_BY_ZERO;
        }
    default: return static_cast<DWORD>(signal);
    }
}

extern "C" BOOL PlatformMemoryReadable(const void* address, size_t size)
{
    // The kernel reads the bytes for a write into a pipe and reports a hole as EFAULT
    // instead of faulting. (Reading another process's memory may be forbidden here,
    // writing into our own pipe never is.)
    int ends[2];
    // Non-blocking, so that the draining loop below ends when the pipe is empty instead of waiting
    // for more. A size of 0 counts as readable once the pipe exists.
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return FALSE;
    const char* at = static_cast<const char*>(address);
    bool readable = true;
    while (size > 0 && readable) {
        // Small pieces, each drained before the next, keep the pipe from filling up: 10000 bytes
        // go as 4096, 4096 and 1808. After a short write the next round starts at the first byte
        // not taken, and fails if that is a hole.
        size_t n = size < 4096 ? size : 4096;
        ssize_t written = write(ends[1], at, n);
        if (written <= 0) {
            readable = false;
            break;
        }
        char scratch[4096];
        while (read(ends[0], scratch, sizeof scratch) > 0) {
        }
        at += written;
        size -= static_cast<size_t>(written);
    }
    close(ends[0]);
    close(ends[1]);
    return readable ? TRUE : FALSE;
}

extern "C" BOOL PlatformLocateCodeAddress(uint64_t address, char* path, size_t pathSize, uint32_t* segment,
                                          uint32_t* offset)
{
    // Segment and offset start at 0 and the path empty, so a caller gets these values when no
    // object holds the address.
    LocateRequest request{address, path, pathSize, 0, 0, false};
    if (pathSize > 0)
        path[0] = '\0';
    dl_iterate_phdr(LocateInObject, &request);
    if (segment != nullptr)
        *segment = request.segment;
    if (offset != nullptr)
        *offset = request.offset;
    return request.found ? TRUE : FALSE;
}

extern "C" BOOL PlatformSymbolOfAddress(uint64_t address, char* name, size_t nameSize, uint64_t* displacement)
{
    Dl_info info{};
    // dladdr can find the object and still no symbol, so the name is checked too. On failure the
    // outputs are left untouched.
    if (dladdr(reinterpret_cast<void*>(address), &info) == 0 || info.dli_sname == nullptr)
        return FALSE;
    CopyText(name, nameSize, info.dli_sname);
    // Distance from the start of the symbol: address 0x401020 in a function at 0x401000 gives
    // 0x20.
    if (displacement != nullptr)
        *displacement = address - reinterpret_cast<uint64_t>(info.dli_saddr);
    return TRUE;
}

extern "C" void PlatformListLoadedObjects(void (*visit)(const char*, uint64_t, void*), void* user)
{
    ListRequest request{visit, user};
    dl_iterate_phdr(ListObject, &request);
}

extern "C" void PlatformDescribeSystem(char* text, size_t size)
{
    utsname names{};
    if (uname(&names) != 0)
        CopyText(text, size, "System: unknown");
    else
        std::snprintf(text, size, "System: %s %s %s", names.sysname, names.release, names.machine);
}

namespace {

// Only calls a fault handler may make: no heap, no locks, no stdio.
bool WriteAllBytes(int fd, const char* at, size_t size)
{
    // A write may take fewer bytes than asked, so the rest is offered again. An interrupted write
    // is repeated; a result of 0 counts as failure, which keeps the loop from spinning.
    while (size > 0) {
        ssize_t n = write(fd, at, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// "<path>.tmp" and six letters made from the process, the clock and a counter.
bool TemporaryNameBeside(const char* path, unsigned attempt, char* out, size_t size)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    size_t length = 0;
    while (path[length] != '\0')
        ++length;
    // Room for the path, the mark, six letters and the terminator: with 4096 bytes the longest
    // path that fits has 4085 characters.
    if (length + 4 + 6 + 1 > size)
        return false;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The attempt number takes part so that a retry gets a different mix even if the clock has not
    // moved.
    uint64_t mix = static_cast<uint64_t>(getpid()) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(now.tv_nsec) ^
                   (static_cast<uint64_t>(now.tv_sec) << 20) ^ (static_cast<uint64_t>(attempt) * 0xBF58476D1CE4E5B9ull);
    for (size_t i = 0; i < length; ++i)
        out[i] = path[i];
    const char mark[] = ".tmp";
    for (size_t i = 0; i < 4; ++i)
        out[length + i] = mark[i];
    for (size_t i = 0; i < 6; ++i) {
        // Digits in base 62, lowest first; the array's terminator is not counted. A mix of 63
        // would give "BBAAAA".
        out[length + 4 + i] = kLetters[mix % (sizeof kLetters - 1)];
        mix /= sizeof kLetters - 1;
    }
    out[length + 10] = '\0';
    return true;
}

}  // namespace

extern "C" BOOL PlatformWriteWholeFile(const char* path, const void* bytes, size_t size)
{
    // A new file under a name nobody else chose, created exclusively and never through a
    // link, written, flushed and renamed over the name: a link planted under the name is
    // replaced, not written through, and the name never holds a part of the text.
    char temporary[4096];
    int fd = -1;
    // Only a name already taken leads to another attempt, 50 at most; other errors would come back
    // under a new name as well. The temporary file sits in the target's folder because rename
    // cannot cross file systems.
    for (unsigned attempt = 0; attempt < 50 && fd < 0; ++attempt) {
        if (!TemporaryNameBeside(path, attempt, temporary, sizeof temporary))
            return FALSE;
        fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            return FALSE;
    }
    if (fd < 0)
        return FALSE;
    // Flushed before the rename, so the final name does not come to stand for data that has not
    // reached the disk.
    bool ok = WriteAllBytes(fd, static_cast<const char*>(bytes), size) && fsync(fd) == 0;
    // The close comes first in the expression so that it also happens after a failed write.
    ok = close(fd) == 0 && ok;
    // On failure the temporary file is removed and whatever was at the path stays as it was.
    if (!ok || rename(temporary, path) != 0) {
        unlink(temporary);
        return FALSE;
    }
    return TRUE;
}

// Ends the process by the signal itself, so the parent sees a death by that signal rather than an
// ordinary exit code.
extern "C" void PlatformEndBySignal(int signal)
{
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    // Inside its own handler a signal is blocked; without this, raise would leave it pending and
    // the process would go on to the plain exit below.
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal);
    // A signal whose default is to go on (none of ours) still ends the process.
    _exit(128 + signal);
}

// Has to be called from within the crash handler on the faulting thread, since it unwinds the
// current stack and waits for `address` to turn up. If it never does, the result is 0 frames.
extern "C" int PlatformWalkFaultingStack(uint64_t address, uint64_t* frames, int maxFrames)
{
    if (frames == nullptr || maxFrames <= 0)
        return 0;
    WalkRequest request{address, frames, maxFrames, 0, false};
    _Unwind_Backtrace(WalkFrame, &request);
    return request.count;
}

// TRUE means that the child was started and waited for, not that it succeeded: its exit status is
// not looked at. The path must be absolute.
extern "C" BOOL PlatformSpawnAndWait(const char* path, char* const* argv)
{
    if (path == nullptr || path[0] != '/' || argv == nullptr)
        return FALSE;
    // posix_spawn makes the child without the allocator (a vfork-style clone), so it
    // works from the handler; the fatal signals go back to their defaults in the child.
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return FALSE;
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : kSignals)
        sigaddset(&defaults, signal);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The child would otherwise inherit the handler's mask, with the fatal signal being handled
    // still blocked.
    posix_spawnattr_setsigmask(&attributes, &none);
    // Without these flags posix_spawn ignores the two signal sets given above.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t child = 0;
    int failed = posix_spawn(&child, path, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0)
        return FALSE;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return TRUE;
}

namespace {

void OnWatchdog(int)
{
    // With no fault recorded there is no signal to repeat, so the process is killed outright.
    int signal = State().faultSignal.load();
    PlatformEndBySignal(signal != 0 ? signal : SIGKILL);
}

}  // namespace

// Bounds the time a report may take. A new call replaces the pending alarm, and 0 seconds cancels
// it.
extern "C" void PlatformArmCrashWatchdog(unsigned seconds)
{
    if (seconds > 0) {
        struct sigaction action {};
        action.sa_handler = OnWatchdog;
        action.sa_flags = SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(SIGALRM, &action, nullptr);
        sigset_t unblock;
        sigemptyset(&unblock);
        sigaddset(&unblock, SIGALRM);
        // The handler may run with SIGALRM blocked by the interrupted thread, and the alarm would
        // then stay pending here.
        pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    }
    alarm(seconds);
}
