#pragma once
// Fatal faults: a handler called on an alternate stack on the faulting thread with what
// a report needs, and the heap-free helpers it may use there.
//
// Everything callable from the handler neither allocates nor takes a lock, so it works
// when the fault happened inside the allocator or with a lock held.
#include "platform/types.h"

// The exception codes the faults are reported as.
constexpr DWORD EXCEPTION_ACCESS_VIOLATION = 0xC0000005;
constexpr DWORD EXCEPTION_IN_PAGE_ERROR = 0xC0000006;
constexpr DWORD EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001D;
constexpr DWORD EXCEPTION_FLT_DENORMAL_OPERAND = 0xC000008D;
constexpr DWORD EXCEPTION_FLT_DIVIDE_BY_ZERO = 0xC000008E;
constexpr DWORD EXCEPTION_FLT_INEXACT_RESULT = 0xC000008F;
constexpr DWORD EXCEPTION_FLT_INVALID_OPERATION = 0xC0000090;
constexpr DWORD EXCEPTION_FLT_OVERFLOW = 0xC0000091;
constexpr DWORD EXCEPTION_FLT_STACK_CHECK = 0xC0000092;
constexpr DWORD EXCEPTION_FLT_UNDERFLOW = 0xC0000093;
constexpr DWORD EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094;
constexpr DWORD EXCEPTION_INT_OVERFLOW = 0xC0000095;
constexpr DWORD EXCEPTION_STACK_OVERFLOW = 0xC00000FD;
constexpr DWORD EXCEPTION_BREAKPOINT = 0x80000003;

// The faulting thread's registers (x86-64 names; 0 where the host has none).
struct PlatformCrashRegisters {
    uint64_t rax, rbx, rcx, rdx, rsi, rdi, rbp, rsp, rip;
    uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
    uint16_t cs, ss, ds, es, fs, gs;
    uint64_t flags;
};

struct PlatformCrashInfo {
    int signal;            // the host's signal number
    DWORD code;            // the exception code (the signal number for others)
    uint64_t address;      // the faulting instruction
    uint64_t dataAddress;  // the address touched, for access faults
    uint64_t threadId;
    PlatformCrashRegisters registers;
};

// Called once, for the first fault, on the faulting thread's alternate stack. When it
// returns, the process ends by the same signal. A fault inside it ends the process at
// once by that second signal.
using PlatformCrashHandler = void (*)(const PlatformCrashInfo& info, void* user);

// Catches SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP and SIGABRT, and gives the calling
// thread its alternate stack. FALSE when the handler could not be installed.
extern "C" LUMO_PLATFORM_API BOOL PlatformInstallCrashHandler(PlatformCrashHandler handler, void* user);
// Puts the previous handling back.
extern "C" LUMO_PLATFORM_API void PlatformUninstallCrashHandler();
// Gives the calling thread an alternate stack, so even its stack overflow is reported.
// Every thread the framework starts calls it first.
extern "C" LUMO_PLATFORM_API BOOL PlatformPrepareThreadForCrashes();

// The exception code of a host signal and its code (si_code).
extern "C" LUMO_PLATFORM_API DWORD PlatformExceptionCodeOf(int signal, int signalCode);

// True when `size` bytes at `address` can be read; never faults.
extern "C" LUMO_PLATFORM_API BOOL PlatformMemoryReadable(const void* address, size_t size);

// The loaded object holding a code address: its path (cut to fit, terminated), the
// 1-based number of its loadable segment that holds the address and the offset in it.
extern "C" LUMO_PLATFORM_API BOOL PlatformLocateCodeAddress(uint64_t address, char* path, size_t pathSize,
                                                            uint32_t* segment, uint32_t* offset);
// The name of the function holding a code address (as the object's symbol table has it)
// and the distance from its start. FALSE when none is known.
extern "C" LUMO_PLATFORM_API BOOL PlatformSymbolOfAddress(uint64_t address, char* name, size_t nameSize,
                                                          uint64_t* displacement);
// Calls visit(path, loadAddress, user) for every loaded object.
extern "C" LUMO_PLATFORM_API void PlatformListLoadedObjects(void (*visit)(const char* path, uint64_t loadAddress,
                                                                          void* user),
                                                            void* user);
// One line naming the system: kernel, release and machine.
extern "C" LUMO_PLATFORM_API void PlatformDescribeSystem(char* text, size_t size);
// Writes the bytes as the whole file: a temporary beside it, created exclusively and
// never through a link, flushed and renamed over the name (a link under the name is
// replaced, not followed); FALSE, with no temporary left, when any of it failed.
// Callable from the crash handler.
extern "C" LUMO_PLATFORM_API BOOL PlatformWriteWholeFile(const char* path, const void* bytes, size_t size);
// The file a fault handler writes its report to: `name` (relative to the current folder)
// where the file layer writes it, so under a kept program folder the player's folder.
// Worked out now and again whenever the current folder (SetCurrentDirectoryA) or the
// kept program folder changes, and kept where PlatformFaultReportPath reads it without
// the heap or a lock. A null or empty name, or one too long, gives FALSE.
extern "C" LUMO_PLATFORM_API BOOL PlatformSetFaultReportName(const char* name);
// Callable from the crash handler: that path ("" before any name was set).
extern "C" LUMO_PLATFORM_API const char* PlatformFaultReportPath();
// Ends the process at once by the signal, with its default action.
extern "C" [[noreturn]] LUMO_PLATFORM_API void PlatformEndBySignal(int signal);
// From inside the crash handler: the code addresses of the faulting thread's frames,
// innermost first, starting at the faulting instruction `address`; the count found
// (0 when the unwinder does not reach it).
extern "C" LUMO_PLATFORM_API int PlatformWalkFaultingStack(uint64_t address, uint64_t* frames, int maxFrames);
// From inside the crash handler: starts the program at the absolute `path` with the
// argument vector (null-terminated; no shell) and waits for it to end. FALSE when it
// could not be started.
extern "C" LUMO_PLATFORM_API BOOL PlatformSpawnAndWait(const char* path, char* const* argv);
// From inside the crash handler: ends the process by the fault's signal if it is still
// in the handler `seconds` from now (0: no longer), for work there that may never return
// (a lock held by the faulting code).
extern "C" LUMO_PLATFORM_API void PlatformArmCrashWatchdog(unsigned seconds);
