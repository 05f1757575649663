// The process's GL context over the host's video system.
#include "d3d/GLContext.h"

#include "platform/debug.h"
#include "platform/testing.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace LumoPlatform {

namespace {

// Process-wide GL state. The mutex makes the first attempt happen once, while the atomic flag can
// be flipped and read without taking it.
struct GLState {
    std::mutex lock;
    // Set before the attempt and never cleared, so a failed attempt is final and later calls get
    // the stored result.
    bool tried = false;
    bool ok = false;
    std::atomic<bool> denied{false};
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::thread::id thread;
    GLFunctions gl;
};

GLState& State()
{
    // Allocated once and never deleted, so no destructor runs at exit and the references handed
    // out stay valid until the process ends.
    static GLState* state = new GLState();
    return *state;
}

// The slot's own pointer type drives the cast, so the compiler cannot check it: each signature in
// GLFunctions has to match the entry point named here.
template <typename F>
bool Load(F& slot, const char* name)
{
    slot = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    return slot != nullptr;
}

// The &= does not short-circuit: every name is looked up even after a miss, and a single null
// pointer makes the result false.
bool LoadAll(GLFunctions& f)
{
    bool ok = true;
    ok &= Load(f.GetString, "glGetString");
    ok &= Load(f.GetIntegerv, "glGetIntegerv");
    ok &= Load(f.GetError, "glGetError");
    ok &= Load(f.GenTextures, "glGenTextures");
    ok &= Load(f.DeleteTextures, "glDeleteTextures");
    ok &= Load(f.BindTexture, "glBindTexture");
    ok &= Load(f.TexImage2D, "glTexImage2D");
    ok &= Load(f.TexParameteri, "glTexParameteri");
    ok &= Load(f.TexEnvi, "glTexEnvi");
    ok &= Load(f.PixelStorei, "glPixelStorei");
    ok &= Load(f.GenFramebuffers, "glGenFramebuffers");
    ok &= Load(f.DeleteFramebuffers, "glDeleteFramebuffers");
    ok &= Load(f.BindFramebuffer, "glBindFramebuffer");
    ok &= Load(f.FramebufferTexture2D, "glFramebufferTexture2D");
    ok &= Load(f.CheckFramebufferStatus, "glCheckFramebufferStatus");
    ok &= Load(f.Viewport, "glViewport");
    ok &= Load(f.Scissor, "glScissor");
    ok &= Load(f.Enable, "glEnable");
    ok &= Load(f.Disable, "glDisable");
    ok &= Load(f.ClearColor, "glClearColor");
    ok &= Load(f.Clear, "glClear");
    ok &= Load(f.BlendFunc, "glBlendFunc");
    ok &= Load(f.MatrixMode, "glMatrixMode");
    ok &= Load(f.LoadIdentity, "glLoadIdentity");
    ok &= Load(f.Ortho, "glOrtho");
    ok &= Load(f.Translatef, "glTranslatef");
    ok &= Load(f.EnableClientState, "glEnableClientState");
    ok &= Load(f.DisableClientState, "glDisableClientState");
    ok &= Load(f.VertexPointer, "glVertexPointer");
    ok &= Load(f.ColorPointer, "glColorPointer");
    ok &= Load(f.TexCoordPointer, "glTexCoordPointer");
    ok &= Load(f.ActiveTexture, "glActiveTexture");
    ok &= Load(f.ClientActiveTexture, "glClientActiveTexture");
    ok &= Load(f.DrawArrays, "glDrawArrays");
    ok &= Load(f.ReadPixels, "glReadPixels");
    ok &= Load(f.CopyTexSubImage2D, "glCopyTexSubImage2D");
    ok &= Load(f.Flush, "glFlush");
    return ok;
}

// Headless, the layer has not started the host's video system for windows: the
// off-screen driver is started here for GL alone. Otherwise the windows' driver is
// shared (under a desktop, GL comes through it).
bool StartVideo()
{
    TurnOffDriverDiskCache();
    // A video system that is already running is shared whatever its driver, so the headless choice
    // below matters only when none has been started.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    if (PlatformIsHeadless())
        return SDL_VideoInit("offscreen") == 0;
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool Make(GLState& s)
{
    if (!StartVideo()) {
        OutputDebugStringA("platform: no video system for GL; Direct3D is unavailable\n");
        return false;
    }
    s.window = SDL_CreateWindow("gl", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!s.window) {
        OutputDebugStringA("platform: no GL window; Direct3D is unavailable\n");
        return false;
    }
    // Creating the context also makes it current on this thread, which is why the entry points are
    // looked up only afterwards.
    s.context = SDL_GL_CreateContext(s.window);
    if (!s.context) {
        OutputDebugStringA("platform: no GL context; Direct3D is unavailable\n");
        SDL_DestroyWindow(s.window);
        s.window = nullptr;
        return false;
    }
    if (!LoadAll(s.gl)) {
        OutputDebugStringA("platform: GL lacks entry points the device needs; Direct3D is unavailable\n");
        return false;
    }
    // Whichever thread first gets here through GLAvailable becomes the GL thread for the rest of
    // the process.
    s.thread = std::this_thread::get_id();
    return true;
}

// Called once per loaded object; a nonzero return ends the walk, so the first matching path is the
// one kept.
int FindDriObject(struct dl_phdr_info* info, size_t, void* data)
{
    const char* name = info->dlpi_name;
    if (name && std::strstr(name, "_dri.so")) {
        *static_cast<std::string*>(data) = name;
        return 1;
    }
    return 0;
}

}  // namespace

void TurnOffDriverDiskCache()
{
    // The names the drivers read (overriding a setting that would turn the cache on).
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    setenv("__GL_SHADER_DISK_CACHE", "0", 1);
}

bool GLAvailable()
{
    GLState& s = State();
    // Checked ahead of the lock and the attempt: denying neither makes nor destroys a context, and
    // lifting the denial brings back the stored result.
    if (s.denied)
        return false;
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.tried) {
        s.tried = true;
        s.ok = Make(s);
    }
    return s.ok;
}

bool DrawOnWindow(SDL_Window* window, int width, int height, const std::function<void(const GLFunctions&)>& draw)
{
    GLState& s = State();
    // OnGLThread is false until a context exists, so this call never creates one.
    if (!window || !OnGLThread() || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL))
        return false;
    int w = 0, h = 0;
    // Measured in pixels, which can differ from window units: an 800 x 600 window on a display
    // scaled by 2 may report 1600 x 1200, and a request for 800 x 600 is then refused.
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (w != width || h != height)
        return false;
    if (SDL_GL_MakeCurrent(window, s.context) != 0) {
        SDL_GL_MakeCurrent(s.window, s.context);
        return false;
    }
    // The game paces its frames itself: a swap does not wait for the screen.
    SDL_GL_SetSwapInterval(0);
    draw(s.gl);
    // The swap has to come while this window is still current, before the context moves back.
    SDL_GL_SwapWindow(window);
    // UseGL compares only the context, not the window it is bound to, so without this step later
    // GL calls would keep drawing against the caller's window.
    SDL_GL_MakeCurrent(s.window, s.context);
    return true;
}

bool OnGLThread()
{
    GLState& s = State();
    return s.ok && std::this_thread::get_id() == s.thread;
}

const GLFunctions* UseGL()
{
    // The order matters: GLAvailable may create the context and record the thread, which lets the
    // very first caller pass the thread test.
    if (!GLAvailable() || !OnGLThread())
        return nullptr;
    GLState& s = State();
    if (SDL_GL_GetCurrentContext() != s.context)
        SDL_GL_MakeCurrent(s.window, s.context);
    return &s.gl;
}

std::string GLRenderer()
{
    const GLFunctions* gl = UseGL();
    if (!gl)
        return {};
    const GLubyte* text = gl->GetString(GL_RENDERER);
    return text ? reinterpret_cast<const char*>(text) : "";
}

std::string GLDriverFile()
{
    // A DRI driver draws when one is loaded; otherwise the object that gave glGetString.
    std::string file;
    dl_iterate_phdr(&FindDriObject, &file);
    if (!file.empty())
        return file;
    const GLFunctions* gl = UseGL();
    Dl_info info{};
    // dladdr maps the function's address back to the shared object that contains it.
    if (gl && dladdr(reinterpret_cast<void*>(gl->GetString), &info) && info.dli_fname)
        return info.dli_fname;
    return {};
}

// Only GLAvailable reads this flag, so it makes UseGL return null but leaves OnGLThread and
// pointers already handed out unchanged.
void DenyGL(bool deny) { State().denied = deny; }

}  // namespace LumoPlatform
