// coin_gl_edges SCENE.iv
//
// What the reference library's own renderer draws, counted: renders the
// scene once with SoGLRenderAction (through SoOffscreenRenderer, under an
// X server such as Xvfb) in OpenGL feedback mode and prints
//   segments S points P polygons F places D colours C
// the GL_LINE_TOKEN and GL_LINE_RESET_TOKEN entries (one per line segment:
// a line set's segments, and each polygon edge the renderer draws under
// DrawStyle LINES, where it sets glPolygonMode(GL_LINE)), GL_POINT_TOKEN
// entries (under DrawStyle POINTS, one per polygon corner: a vertex shared
// by several faces comes once for each), GL_POLYGON_TOKEN entries (filled
// faces), and the number of distinct places the points were drawn at,
// which is what a viewer sees of them (to a hundredth of a pixel, and of
// depth 1e-5: a seam's two vertices a rounding apart are one place).
// C says which colour shows at those places: the last point drawn at each
// (the renderer's depth test passes equal depths), as `r,g,b*n` entries,
// channels to 2 decimals, sorted and joined by `;` (`-` when none). Under
// LightModel BASE_COLOR that is the material's diffuse colour.
//
// Feedback reports what survives clipping and culling: an orthographic
// camera views the whole scene (viewAll; a perspective one loses segments
// near its planes), and every ShapeHints is made UNKNOWN_SHAPE_TYPE
// first, so that no back face is culled: korvel writes every face's
// outline, whichever way it faces.
//
// Exit status 0 when the scene was drawn, 1 when the feedback buffer
// overflowed or the renderer failed, 2 usage or an unreadable scene.
#include <GL/gl.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoOffscreenRenderer.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoCallback.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShapeHints.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/coin/coin_reference.h"

namespace {

struct Feedback {
  std::vector<GLfloat> buffer;
  GLint used = 0;
  bool started = false;
};

// The first node of the scene turns feedback on, in the renderer's context.
void StartFeedback(void* data, SoAction* action) {
  if (!action->isOfType(SoGLRenderAction::getClassTypeId())) return;
  auto& feedback = *static_cast<Feedback*>(data);
  glFeedbackBuffer(GLsizei(feedback.buffer.size()), GL_3D_COLOR, feedback.buffer.data());
  glRenderMode(GL_FEEDBACK);
  feedback.started = true;
}

// The last one ends it: the entries written, or -1 when they overflowed.
void EndFeedback(void* data, SoAction* action) {
  if (!action->isOfType(SoGLRenderAction::getClassTypeId())) return;
  auto& feedback = *static_cast<Feedback*>(data);
  if (feedback.started) feedback.used = glRenderMode(GL_RENDER);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: coin_gl_edges SCENE.iv\n");
    return 2;
  }
  StartCoin();
  CoinScene scene = CoinScene::FromFile(argv[1]);
  if (scene.root() == nullptr) {
    std::fprintf(stderr, "coin_gl_edges: the reference cannot read %s\n%s", argv[1], scene.errors().c_str());
    return 2;
  }
  SoSearchAction search;
  search.setType(SoShapeHints::getClassTypeId());
  search.setInterest(SoSearchAction::ALL);
  search.setSearchingAll(TRUE);
  search.apply(scene.root());
  for (int i = 0; i < search.getPaths().getLength(); ++i) {
    auto* hints = static_cast<SoShapeHints*>(search.getPaths()[i]->getTail());
    hints->shapeType = SoShapeHints::UNKNOWN_SHAPE_TYPE;
  }

  Feedback feedback;
  SoSeparator* top = new SoSeparator;
  top->ref();
  SoOrthographicCamera* camera = new SoOrthographicCamera;
  top->addChild(camera);
  top->addChild(new SoDirectionalLight);
  SoCallback* start = new SoCallback;
  start->setCallback(StartFeedback, &feedback);
  top->addChild(start);
  top->addChild(scene.root());
  SoCallback* end = new SoCallback;
  end->setCallback(EndFeedback, &feedback);
  top->addChild(end);
  const SbViewportRegion viewport(256, 256);
  camera->viewAll(scene.root(), viewport);
  SoOffscreenRenderer renderer(viewport);
  // A buffer that overflows is doubled and the scene drawn again.
  bool drawn = false;
  for (size_t size = size_t(1) << 20; size <= size_t(1) << 28; size *= 2) {
    feedback.buffer.assign(size, 0);
    feedback.started = false;
    drawn = renderer.render(top) && feedback.started;
    if (!drawn || feedback.used >= 0) break;
  }
  top->unref();
  if (!drawn) {
    std::fprintf(stderr, "coin_gl_edges: the renderer did not draw %s (no GL context?)\n", argv[1]);
    return 1;
  }
  if (feedback.used < 0) {
    std::fprintf(stderr, "coin_gl_edges: the feedback buffer overflowed on %s\n", argv[1]);
    return 1;
  }
  // Entries: a token, then its vertices (x y z and r g b a each under
  // GL_3D_COLOR in RGBA mode).
  constexpr GLint kVertex = 7;
  auto value = [&feedback](GLint at) { return feedback.buffer[size_t(at)]; };
  unsigned long segments = 0, points = 0, polygons = 0;
  std::map<std::array<long, 3>, std::array<long, 3>> places;  // a place's last colour, in hundredths
  for (GLint at = 0; at < feedback.used;) {
    const auto token = GLint(value(at++));
    switch (token) {
      case GL_LINE_TOKEN:
      case GL_LINE_RESET_TOKEN: ++segments, at += 2 * kVertex; break;
      case GL_POINT_TOKEN:
        ++points;
        places[{std::lround(value(at) * 100.0), std::lround(value(at + 1) * 100.0), std::lround(value(at + 2) * 1e5)}] =
            {std::lround(value(at + 3) * 100.0), std::lround(value(at + 4) * 100.0), std::lround(value(at + 5) * 100.0)};
        at += kVertex;
        break;
      case GL_POLYGON_TOKEN: ++polygons, at += 1 + kVertex * GLint(value(at)); break;
      case GL_BITMAP_TOKEN:
      case GL_DRAW_PIXEL_TOKEN:
      case GL_COPY_PIXEL_TOKEN: at += kVertex; break;
      case GL_PASS_THROUGH_TOKEN: at += 1; break;
      default:
        std::fprintf(stderr, "coin_gl_edges: unknown feedback token %d\n", token);
        return 1;
    }
  }
  std::map<std::array<long, 3>, unsigned long> colours;
  for (const auto& [place, colour] : places) ++colours[colour];
  std::string shown;
  for (const auto& [colour, count] : colours) {
    char entry[64];
    std::snprintf(entry, sizeof entry, "%s%.2f,%.2f,%.2f*%lu", shown.empty() ? "" : ";", double(colour[0]) / 100,
                  double(colour[1]) / 100, double(colour[2]) / 100, count);
    shown += entry;
  }
  std::printf("segments %lu points %lu polygons %lu places %zu colours %s\n", segments, points, polygons, places.size(),
              shown.empty() ? "-" : shown.c_str());
  return 0;
}
