// coin_convert IN.iv OUT.obj
//
// The batch benchmarks' peer: the converter one would write with the
// reference library. SoDB::readAll builds the whole scene; a SoCallbackAction
// walks it; each vertex shape writes its coordinates once, in world space
// (getModelMatrix().multVecMatrix()), as `v` lines, and each triangle the
// callback hands over becomes an `f` line naming them. The library gives a
// triangle's corners the SoFaceDetail of the face they come from, which
// lists the face's coordinate indices: a triangle face's are the corners in
// order; a larger face's corner is the listed coordinate equal to the
// corner's point. Numbers are written with %.7g into a 1 MiB buffer that
// goes out in whole writes.
//
// So the OBJ has what korvel's has (a shape's vertices once, triangles as
// faces) and costs what the library costs to get it. A triangle whose
// corners carry no face detail (primitives such as Cube) gets vertex lines
// of its own.
#include <Inventor/SbMatrix.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoPrimitiveVertex.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/details/SoFaceDetail.h>
#include <Inventor/details/SoPointDetail.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShape.h>
#include <Inventor/nodes/SoVertexProperty.h>
#include <Inventor/nodes/SoVertexShape.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

class Output {
 public:
  explicit Output(int fd) : fd_(fd), buffer_(kSize) {}
  ~Output() { Flush(); }
  template <typename... Values>
  void Line(const char* format, Values... values) {
    if (used_ + kLineMost > kSize) Flush();
    used_ += static_cast<size_t>(std::snprintf(buffer_.data() + used_, kSize - used_, format, values...));
  }
  void Flush() {
    for (size_t done = 0; done < used_;) {
      const ssize_t wrote = write(fd_, buffer_.data() + done, used_ - done);
      if (wrote <= 0) {
        std::perror("coin_convert: write");
        std::exit(1);
      }
      done += static_cast<size_t>(wrote);
    }
    used_ = 0;
  }

 private:
  static constexpr size_t kSize = 1 << 20;
  static constexpr size_t kLineMost = 256;
  int fd_;
  std::vector<char> buffer_;
  size_t used_ = 0;
};

struct Conversion {
  Output* out;
  long vertices = 0;  // written so far
  long first = 0;     // the OBJ number of the current shape's coordinate 0, less one
  const SbVec3f* coordinates = nullptr;  // the current shape's, while it is traversed
  int count = 0;
};

void WriteVertex(Conversion& c, const SbMatrix& model, const SbVec3f& point) {
  SbVec3f world;
  model.multVecMatrix(point, world);
  c.out->Line("v %.7g %.7g %.7g\n", double{world[0]}, double{world[1]}, double{world[2]});
  ++c.vertices;
}

SoCallbackAction::Response BeginShape(void* data, SoCallbackAction* action, const SoNode* node) {
  Conversion& c = *static_cast<Conversion*>(data);
  const auto* shape = static_cast<const SoVertexShape*>(node);
  const SoNode* own = shape->vertexProperty.getValue();
  const SbMatrix& model = action->getModelMatrix();
  c.first = c.vertices;
  if (own != nullptr && own->isOfType(SoVertexProperty::getClassTypeId()) &&
      static_cast<const SoVertexProperty*>(own)->vertex.getNum() > 0) {
    const SoMFVec3f& vertex = static_cast<const SoVertexProperty*>(own)->vertex;
    c.coordinates = vertex.getValues(0);
    c.count = vertex.getNum();
  } else {
    c.coordinates = &action->getCoordinate3(0);
    c.count = action->getNumCoordinates();
  }
  for (int i = 0; i < c.count; ++i) WriteVertex(c, model, c.coordinates[i]);
  return SoCallbackAction::CONTINUE;
}

void Triangle(void* data, SoCallbackAction* action, const SoPrimitiveVertex* a, const SoPrimitiveVertex* b,
              const SoPrimitiveVertex* v3) {
  Conversion& c = *static_cast<Conversion*>(data);
  long number[3];
  const SoPrimitiveVertex* corners[3] = {a, b, v3};
  for (int k = 0; k < 3; ++k) {
    const SoDetail* detail = corners[k]->getDetail();
    int index = -1;
    if (detail != nullptr && detail->isOfType(SoFaceDetail::getClassTypeId())) {
      const auto* face = static_cast<const SoFaceDetail*>(detail);
      if (face->getNumPoints() == 3) {
        index = face->getPoint(k)->getCoordinateIndex();
      } else {
        for (int p = 0; p < face->getNumPoints() && index < 0; ++p) {
          const int candidate = face->getPoint(p)->getCoordinateIndex();
          if (candidate < c.count && c.coordinates[candidate] == corners[k]->getPoint()) index = candidate;
        }
      }
    }
    if (index >= 0) {
      number[k] = c.first + index + 1;
    } else {
      WriteVertex(c, action->getModelMatrix(), corners[k]->getPoint());
      number[k] = c.vertices;
    }
  }
  c.out->Line("f %ld %ld %ld\n", number[0], number[1], number[2]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: coin_convert IN.iv OUT.obj\n");
    return 2;
  }
  SoDB::init();
  SoInput input;
  if (!input.openFile(argv[1])) return 1;
  SoSeparator* root = SoDB::readAll(&input);
  if (root == nullptr) return 1;
  root->ref();
  const int fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    std::perror(argv[2]);
    return 1;
  }
  {
    Output out(fd);
    Conversion conversion{&out};
    out.Line("# coin_convert from %s\n", argv[1]);
    SoCallbackAction action;
    action.addPreCallback(SoVertexShape::getClassTypeId(), BeginShape, &conversion);
    action.addTriangleCallback(SoShape::getClassTypeId(), Triangle, &conversion);
    action.apply(root);
  }
  root->unref();
  return close(fd) == 0 ? 0 : 1;
}
