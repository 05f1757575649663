// The crash report's windows and its upload: the report with "Send Report" and "Close
// Now", the details window for the user's words, and the progress window while the
// report goes to the submit host, with a retry when it fails. Made of the platform's
// own windows and controls, so they work whatever state the game's display is in.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/CrashCatcher.h"
#include "app/CrashMapIndex.h"
#include "app/CrashUpload.h"
#include "app/HTTPTransfer.h"
#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/cursor.h"
#include "platform/dbghelp.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/time.h"

namespace Lumo {

// Called at the top of each turn of the loop in OpenReportWindow, before the message queue is
// looked at; null, the default, means no call.
void (*CrashCatcher::reportLoopHook)() = nullptr;

namespace {

// MakeWindow passes this style both to AdjustWindowRect and to CreateWindowExA; the two must
// agree, or the client area comes out the wrong size for the controls.
constexpr DWORD kWindowStyle = WS_POPUP | WS_BORDER | WS_SYSMENU | WS_DLGFRAME | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// UploadProgressProc tells its two timers apart by these ids, which arrive in wParam.
constexpr int kDotTimer = 1;
constexpr int kPollTimer = 0;

// The report session: process-wide, as the fault that started it.
struct Session {
    // Held by SetReportSetup while it writes the setup and by UploadReportThread while it copies
    // it.
    std::mutex setupLock;
    CrashCatcher::ReportSetup setup;
    std::string title;
    std::string report;
    std::string userText;
    // Ends the loop in OpenReportWindow. The window procedures only set it and leave destroying
    // the windows to the code after that loop.
    std::atomic<bool> closeRequested{false};
    HFONT tahoma8 = nullptr;
    HFONT tahoma10Bold = nullptr;
    HFONT arial9Bold = nullptr;
    HFONT courier8 = nullptr;
    int dotCounter = 0;
    CrashCatcher::ReportWindows windows;
    std::thread upload;
};

// Made on the first call and never deleted, so it stays usable while static objects are being
// destroyed at process exit.
Session& TheSession()
{
    static Session* session = new Session();
    return *session;
}

// Heights are minus the point size at 96 pixels per inch.
HFONT MakeFont(const char* face, int points, int weight)
{
    // The minus sign asks for a character height instead of a cell height. MulDiv rounds to
    // nearest: 8 points give 10.67, so -11, and 10 points give 13.33, so -13.
    int height = -MulDiv(points, 96, 72);
    return CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, 0, face);
}

void RegisterWindowClass(const char* name, WNDPROC proc)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = proc;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIconA(nullptr, IDI_ERROR);
    // A system colour is given as its index plus one, because a zero brush would mean that no
    // background is painted.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = name;
    RegisterClassA(&windowClass);  // a second report in one process finds it registered
}

HWND MakeWindow(const char* className, const char* title, int x, int y, int width, int height)
{
    // The width and height are those of the client area; AdjustWindowRect adds the frame. So
    // controls can be laid out against 400 by 300 whatever the border and title bar measure.
    RECT rect{0, 0, width, height};
    AdjustWindowRect(&rect, kWindowStyle, FALSE);
    return CreateWindowExA(0, className, title, kWindowStyle, x, y, rect.right - rect.left, rect.bottom - rect.top,
                           nullptr, nullptr, nullptr, nullptr);
}

HWND MakeControl(HWND parent, const char* className, const char* text, DWORD style, int x, int y, int width, int height,
                 int id, HFONT font)
{
    // For a child window the menu argument carries the control's id, which comes back in the low
    // word of wParam with WM_COMMAND and is what GetDlgItem looks for.
    HWND control = CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                                   reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    // The control uses the font without owning it, so the session must keep its fonts until the
    // windows are destroyed.
    if (control && font)
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return control;
}

void Announce(const char* title)
{
    // The tests that drive the windows from outside wait for these lines.
    char line[128];
    std::snprintf(line, sizeof line, "CrashCatcher: window \"%s\" shown\n", title);
    OutputDebugStringA(line);
}

void ShowAndAnnounce(HWND hwnd, const char* title)
{
    ShowWindow(hwnd, SW_SHOWNORMAL);
    SetForegroundWindow(hwnd);
    // Paints at once instead of waiting for the message loop, so the window has its content before
    // its line is announced.
    UpdateWindow(hwnd);
    Announce(title);
}

void StartUpload()
{
    Session& s = TheSession();
    // A retry finds the earlier thread still joinable even when it has finished, and assigning
    // over a joinable std::thread would terminate the process.
    if (s.upload.joinable())
        s.upload.join();
    s.upload = std::thread(CrashCatcher::UploadReportThread);
}

}  // namespace

void CrashCatcher::SetReportSetup(const ReportSetup& setup)
{
    Session& s = TheSession();
    std::lock_guard<std::mutex> lock(s.setupLock);
    s.setup = setup;
}

// This is a reference to the session's own setup, so a later SetReportSetup shows through it.
const CrashCatcher::ReportSetup& CrashCatcher::CurrentReportSetup() { return TheSession().setup; }

CrashCatcher::ReportWindows CrashCatcher::OpenWindows() { return TheSession().windows; }

// Blocks the caller until the report is closed. The details and progress windows are opened by
// window procedures that this function's own loop dispatches, so all three belong to the calling
// thread, and that thread must also destroy them.
void CrashCatcher::OpenReportWindow(const std::string& report, const std::string& title)
{
    Session& s = TheSession();
    // The session outlives one report, so whatever an earlier report left in it is cleared first.
    s.closeRequested = false;
    s.dotCounter = 0;
    s.userText.clear();
    s.tahoma8 = MakeFont("Tahoma", 8, FW_NORMAL);
    s.tahoma10Bold = MakeFont("Tahoma", 10, FW_BOLD);
    s.arial9Bold = MakeFont("Arial", 9, FW_BOLD);
    s.courier8 = MakeFont("Courier New", 8, FW_NORMAL);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    s.title = title;
    s.report = report;

    RegisterWindowClass("SEHWindow", ReportWindowProc);
    HWND window = MakeWindow("SEHWindow", "Fatal Error!", 64, 64, 400, 300);
    // If creation failed, the controls and the loop are skipped and only the clean-up below runs,
    // which passes over null handles.
    s.windows = ReportWindows{window, nullptr, nullptr};
    if (window) {
        MakeControl(window, "EDIT", "An unexpected error has occured!", ES_MULTILINE | ES_READONLY, 8, 8, 384, 84, 10,
                    s.arial9Bold);
        MakeControl(window, "EDIT", report.c_str(), WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY, 8, 92, 384,
                    168, kTextEdit, s.courier8);
        // With n buttons each is (392 - 8n) / n wide.
        if (!s.setup.submitHost.empty()) {
            // Two buttons are each (392 - 16) / 2 = 188 wide, so the second starts at 8 + 188 + 8
            // = 204. Without a submit host the one button takes (392 - 8) / 1 = 384.
            HWND send = MakeControl(window, "BUTTON", "Send Report", BS_DEFPUSHBUTTON, 8, 268, 188, 24, kFirstButton,
                                    s.arial9Bold);
            if (!s.setup.hasApplication)
                EnableWindow(send, FALSE);
            MakeControl(window, "BUTTON", "Close Now", BS_DEFPUSHBUTTON, 204, 268, 188, 24, kSecondButton,
                        s.arial9Bold);
        } else {
            MakeControl(window, "BUTTON", "Close Now", BS_DEFPUSHBUTTON, 8, 268, 384, 24, kSecondButton, s.arial9Bold);
        }
        ShowAndAnnounce(window, "Fatal Error!");

        while (!s.closeRequested) {
            if (reportLoopHook)
                reportLoopHook();
            MSG msg;
            // The null window takes messages for every window of this thread. The queue is emptied
            // without sleeping, and closeRequested is looked at again after each message.
            if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT)
                    break;
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
                continue;
            }
            Sleep(10);
        }
    }
    // An upload still running is stopped and waited for.
    HTTPTransfer::Instance().Abort();
    if (s.upload.joinable())
        s.upload.join();
    // The windows go in the reverse of their opening order, and before the fonts that their
    // controls still use.
    for (HWND* hwnd : {&s.windows.progress, &s.windows.details, &s.windows.report}) {
        if (*hwnd)
            DestroyWindow(*hwnd);
        *hwnd = nullptr;
    }
    for (HFONT* font : {&s.tahoma8, &s.tahoma10Bold, &s.arial9Bold, &s.courier8}) {
        DeleteObject(*font);
        *font = nullptr;
    }
}

LRESULT CrashCatcher::ReportWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Session& s = TheSession();
    switch (message) {
    case WM_COMMAND:
        // Edit controls send WM_COMMAND for their own notifications too; their ids match neither
        // button, so these are ignored.
        if (LOWORD(wParam) == kFirstButton) {
            ShowWindow(hwnd, SW_HIDE);
            OpenDetailsWindow();
        } else if (LOWORD(wParam) == kSecondButton) {
            s.closeRequested = true;
        }
        return 0;
    // Returning here keeps DefWindowProcA from destroying the window, which would leave a dead
    // handle in the session.
    case WM_CLOSE: s.closeRequested = true; return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void CrashCatcher::OpenDetailsWindow()
{
    Session& s = TheSession();
    RegisterWindowClass("SubmitInfoWindow", DetailsWindowProc);
    HWND window = MakeWindow("SubmitInfoWindow", "Error Details", 80, 80, 400, 300);
    s.windows.details = window;
    if (!window) {
        // The report window is already hidden, so without a details window the user would have
        // nothing left to close and the loop would run on.
        s.closeRequested = true;
        return;
    }
    MakeControl(window, "EDIT", "Please help out by providing as much information as you can about this crash.",
                ES_MULTILINE | ES_READONLY, 8, 8, 384, 84, 10, s.arial9Bold);
    HWND text = MakeControl(window, "EDIT", "", WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                            8, 92, 384, 168, kTextEdit, s.courier8);
    HWND next =
        MakeControl(window, "BUTTON", "Continue", BS_DEFPUSHBUTTON, 8, 268, 188, 24, kFirstButton, s.arial9Bold);
    if (!s.setup.hasApplication)
        EnableWindow(next, FALSE);
    MakeControl(window, "BUTTON", "Abort", BS_DEFPUSHBUTTON, 204, 268, 188, 24, kSecondButton, s.arial9Bold);
    ShowAndAnnounce(window, "Error Details");
    // Focus can be set only once the window is shown; typing then goes straight into the text
    // field.
    SetFocus(text);
}

LRESULT CrashCatcher::DetailsWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Session& s = TheSession();
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == kFirstButton) {
            ShowWindow(hwnd, SW_HIDE);
            char text[8192];
            // At most 8191 characters are taken, plus the closing zero; longer text is cut. It
            // must be stored before StartUpload, since the upload thread reads it.
            GetWindowTextA(GetDlgItem(hwnd, kTextEdit), text, sizeof text);
            s.userText = text;
            OpenUploadProgress();
            StartUpload();
        } else if (LOWORD(wParam) == kSecondButton) {
            s.closeRequested = true;
        }
        return 0;
    case WM_CLOSE: s.closeRequested = true; return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void CrashCatcher::OpenUploadProgress()
{
    Session& s = TheSession();
    RegisterWindowClass("SEHProgressWindow", UploadProgressProc);
    HWND window = MakeWindow("SEHProgressWindow", "Submitting Report", 64, 64, 240, 64);
    s.windows.progress = window;
    if (!window) {
        s.closeRequested = true;
        return;
    }
    // The transfer runs on another thread and sends no message when it ends, so its result is
    // asked for every 20 ms on the thread that owns the windows.
    SetTimer(window, kPollTimer, 20, nullptr);
    SetTimer(window, kDotTimer, 1000, nullptr);
    MakeControl(window, "EDIT", "Please Wait", ES_READONLY, 24, 10, 224, 24, kTextEdit, s.tahoma10Bold);
    MakeControl(window, "BUTTON", "Abort", BS_DEFPUSHBUTTON, 72, 36, 96, 22, kSecondButton, s.tahoma8);
    ShowAndAnnounce(window, "Submitting Report");
}

LRESULT CrashCatcher::UploadProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Session& s = TheSession();
    switch (message) {
    // Abort only raises flags. The window stays until the poll timer reads kAborted and requests
    // the close.
    case WM_CLOSE: HTTPTransfer::Instance().Abort(); return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kSecondButton)
            HTTPTransfer::Instance().Abort();
        return 0;
    case WM_TIMER:
        if (wParam == kPollTimer) {
            int32_t result = HTTPTransfer::Instance().PollResult();
            // kNotStarted counts as waiting because the timer can fire before the upload thread
            // has reached PostRaw.
            if (result == HTTPTransfer::kNotStarted || result == HTTPTransfer::kPending)
                return 0;
            if (result == HTTPTransfer::kDone || result == HTTPTransfer::kAborted) {
                s.closeRequested = true;
                return 0;
            }
            // The message box runs its own message loop, so poll ticks keep arriving while it is
            // open. With the result back at kNotStarted they return at once; otherwise each would
            // open another box.
            HTTPTransfer::Instance().Reset();
            int answer = MessageBoxW(hwnd, L"Failed to connect to server.", L"Connection Failed", MB_RETRYCANCEL);
            if (answer == IDRETRY)
                StartUpload();
            else
                s.closeRequested = true;
        } else if (wParam == kDotTimer) {
            // One dot more each second, starting over every ten: a count of 9 shows nine dots, 10
            // shows none and 11 shows one.
            ++s.dotCounter;
            std::string text = "Please Wait";
            for (int i = 0; i < s.dotCounter % 10; ++i)
                text += " .";
            SetWindowTextA(GetDlgItem(hwnd, kTextEdit), text.c_str());
        }
        return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// Gathers the session's values into one request and gives it to the transfer, whose own worker
// does the network work. This thread therefore ends without waiting for the server's reply.
void CrashCatcher::UploadReportThread()
{
    Session& s = TheSession();
    CrashUpload upload;
    {
        std::lock_guard<std::mutex> lock(s.setupLock);
        upload.extraFields = s.setup.extraFields;
        upload.productName = s.setup.productName;
        upload.productVersion = s.setup.productVersion;
        upload.attach = s.setup.attachFile;
        upload.submitHost = s.setup.submitHost;
        if (upload.attach) {
            // A file that cannot be read goes as an empty part.
            std::ifstream file(s.setup.attachmentPath, std::ios::binary);
            upload.attachment.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
    }
    upload.userText = s.userText;
    upload.title = s.title;
    upload.report = s.report;
    HTTPTransfer::Instance().PostRaw(upload.submitHost, upload.BuildRequest());
}

// Uses the first map file found in the current directory. True means that a file was read, even if
// it covered none of the report's addresses.
bool CrashCatcher::AnnotateWithMapFile(std::string& report)
{
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA("*.map", &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    // The found name has no folder, so it opens only while the current directory is still the one
    // that was searched.
    std::string name = found.cFileName;
    FindClose(search);
    std::ifstream file(name, std::ios::binary);
    if (!file)
        return false;
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    CrashMapIndex index;
    index.Read(text);
    index.Annotate(report);
    return true;
}

void CrashCatcher::UndecorateStackNames(std::string& report)
{
    // A decorated name starts a word with "_Z" and ends at the "+" of its displacement.
    size_t at = 0;
    // For " _Z3foov+10" start is 1 and end is 8, the "+". If the name decodes to "foo()", of
    // length 5, end becomes 6, again the "+", and the search goes on from there.
    while ((at = report.find(" _Z", at)) != std::string::npos) {
        size_t start = at + 1;
        size_t end = report.find_first_of("+ \r\n", start);
        if (end == std::string::npos || report[end] != '+') {
            // This word has no displacement and is left alone. Going on from its first letter
            // passes the space just matched, so the search cannot find it again.
            at = start;
            continue;
        }
        std::string name = report.substr(start, end - start);
        char plain[1024];
        DWORD length = UnDecorateSymbolName(name.c_str(), plain, sizeof plain, 0);
        // A length of zero means the name could not be decoded; it stays in the report as it was.
        if (length > 0) {
            report.replace(start, end - start, plain, length);
            end = start + length;
        }
        at = end;
    }
}

void CrashCatcher::PutReportOnClipboard(const std::string& report)
{
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    // CF_TEXT needs a closing zero, hence the extra byte, and the clipboard takes only a movable
    // block.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, report.size() + 1);
    if (void* bytes = block ? GlobalLock(block) : nullptr) {
        std::copy(report.c_str(), report.c_str() + report.size() + 1, static_cast<char*>(bytes));
        GlobalUnlock(block);
        // After success the system owns the block and it must not be freed here; after failure it
        // is still ours.
        if (!SetClipboardData(CF_TEXT, block))
            GlobalFree(block);
    }
    CloseClipboard();
}

}  // namespace Lumo
