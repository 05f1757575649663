#pragma once
// The one GL context of the process, made on first use on a hidden window of the host's
// video system (headless: its off-screen driver), with the entry points the device calls.
// GL runs on the thread that made the context; the others never call it.
#include <SDL_opengl.h>

#include <functional>
#include <string>

struct SDL_Window;

namespace LumoPlatform {

struct GLFunctions {
    const GLubyte* (*GetString)(GLenum) = nullptr;
    void (*GetIntegerv)(GLenum, GLint*) = nullptr;
    GLenum (*GetError)() = nullptr;
    void (*GenTextures)(GLsizei, GLuint*) = nullptr;
    void (*DeleteTextures)(GLsizei, const GLuint*) = nullptr;
    void (*BindTexture)(GLenum, GLuint) = nullptr;
    void (*TexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) = nullptr;
    void (*TexParameteri)(GLenum, GLenum, GLint) = nullptr;
    void (*TexEnvi)(GLenum, GLenum, GLint) = nullptr;
    void (*PixelStorei)(GLenum, GLint) = nullptr;
    void (*GenFramebuffers)(GLsizei, GLuint*) = nullptr;
    void (*DeleteFramebuffers)(GLsizei, const GLuint*) = nullptr;
    void (*BindFramebuffer)(GLenum, GLuint) = nullptr;
    void (*FramebufferTexture2D)(GLenum, GLenum, GLenum, GLuint, GLint) = nullptr;
    GLenum (*CheckFramebufferStatus)(GLenum) = nullptr;
    void (*Viewport)(GLint, GLint, GLsizei, GLsizei) = nullptr;
    void (*Scissor)(GLint, GLint, GLsizei, GLsizei) = nullptr;
    void (*Enable)(GLenum) = nullptr;
    void (*Disable)(GLenum) = nullptr;
    void (*ClearColor)(GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;
    void (*Clear)(GLbitfield) = nullptr;
    void (*BlendFunc)(GLenum, GLenum) = nullptr;
    void (*MatrixMode)(GLenum) = nullptr;
    void (*LoadIdentity)() = nullptr;
    void (*Ortho)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) = nullptr;
    void (*Translatef)(GLfloat, GLfloat, GLfloat) = nullptr;
    void (*EnableClientState)(GLenum) = nullptr;
    void (*DisableClientState)(GLenum) = nullptr;
    void (*VertexPointer)(GLint, GLenum, GLsizei, const void*) = nullptr;
    void (*ColorPointer)(GLint, GLenum, GLsizei, const void*) = nullptr;
    void (*TexCoordPointer)(GLint, GLenum, GLsizei, const void*) = nullptr;
    void (*ActiveTexture)(GLenum) = nullptr;
    void (*ClientActiveTexture)(GLenum) = nullptr;
    void (*DrawArrays)(GLenum, GLint, GLsizei) = nullptr;
    void (*ReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) = nullptr;
    void (*CopyTexSubImage2D)(GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei) = nullptr;
    void (*Flush)() = nullptr;
};

// The context made current on the calling thread, or null when this process has no GL
// (or the caller is not the GL thread).
const GLFunctions* UseGL();
// Whether a context exists or can be made (makes it on first ask).
bool GLAvailable();
// Turns off the GL driver's disk cache of compiled shaders for this process, before the
// video system loads the driver: the driver writes that cache from a thread of its own
// into the user's cache folder, and on a full disk a write through its mapped file ends
// the whole program (SIGBUS). The shaders here are few and small; compiling them again
// at each start costs nothing the player sees.
void TurnOffDriverDiskCache();
// Draws into the default framebuffer of a window of the host's video system made for
// GL, `width` x `height` pixels, and shows it without waiting for the screen's refresh;
// the context goes back to its own window after. False when the window cannot take
// the context or is of another size (the caller shows the window another way).
bool DrawOnWindow(SDL_Window* window, int width, int height, const std::function<void(const GLFunctions&)>& draw);
// True on the thread that owns the context.
bool OnGLThread();
// The renderer's description and the file of the driver that draws.
std::string GLRenderer();
std::string GLDriverFile();
void DenyGL(bool deny);

}  // namespace LumoPlatform
