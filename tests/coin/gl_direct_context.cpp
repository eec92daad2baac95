// Linked into the reference tools that need an OpenGL context: the
// library tessellates NURBS through GL and crashes without one. Under Xvfb
// the library asks for an indirect context, which Xvfb refuses; this
// definition, found before libGL's, asks for a direct one (Mesa's software
// renderer) instead. Run with COIN_GLXGLUE_NO_PBUFFERS=1 so the library
// makes a pixmap context, which Xvfb supports.
#include <GL/glx.h>
#include <dlfcn.h>

extern "C" GLXContext glXCreateContext(Display* display, XVisualInfo* visual, GLXContext share, Bool) {
  using Create = GLXContext (*)(Display*, XVisualInfo*, GLXContext, Bool);
  static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "glXCreateContext"));
  return real ? real(display, visual, share, True) : nullptr;
}
