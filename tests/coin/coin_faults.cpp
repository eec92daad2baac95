// CoinFaults: a traversal that looks at every shape the library would draw,
// with the state it would draw it in, and at nothing else: no shape is asked
// for its triangles (only pre-callbacks are registered), so the shapes that
// crash or hang the library are looked at safely.
#include <Inventor/SbViewVolume.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/draggers/SoDragger.h>
#include <Inventor/elements/SoCoordinateElement.h>
#include <Inventor/elements/SoDrawStyleElement.h>
#include <Inventor/manips/SoClipPlaneManip.h>
#include <Inventor/manips/SoDirectionalLightManip.h>
#include <Inventor/manips/SoPointLightManip.h>
#include <Inventor/manips/SoSpotLightManip.h>
#include <Inventor/manips/SoTransformManip.h>
#include <Inventor/nodes/SoBlinker.h>
#include <Inventor/nodes/SoCone.h>
#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoFaceSet.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoIndexedPointSet.h>
#include <Inventor/nodes/SoIndexedNurbsCurve.h>
#include <Inventor/nodes/SoIndexedNurbsSurface.h>
#include <Inventor/nodes/SoIndexedTriangleStripSet.h>
#include <Inventor/nodes/SoInfo.h>
#include <Inventor/nodes/SoLevelOfDetail.h>
#include <Inventor/nodes/SoLineSet.h>
#include <Inventor/nodes/SoNurbsCurve.h>
#include <Inventor/nodes/SoNurbsSurface.h>
#include <Inventor/nodes/SoShape.h>
#include <Inventor/nodes/SoPointSet.h>
#include <Inventor/nodes/SoQuadMesh.h>
#include <Inventor/elements/SoSwitchElement.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoText3.h>
#include <Inventor/nodes/SoAsciiText.h>
#include <Inventor/elements/SoFontNameElement.h>
#include <Inventor/elements/SoFontSizeElement.h>
#include <Inventor/nodes/SoTriangleStripSet.h>
#include <Inventor/nodes/SoVertexProperty.h>

#include <set>

#include "tests/coin/coin_reference.h"

namespace {

class FaultList {
 public:
  void Add(const std::string& message) {
    if (seen_.insert(message).second) messages_.push_back(message);
  }
  std::vector<std::string> Take() { return std::move(messages_); }

 private:
  std::set<std::string> seen_;
  std::vector<std::string> messages_;
};

std::string Kind(const SoNode* node) { return CoinNodeName(node); }

// The shape's own VertexProperty, if it has one.
const SoVertexProperty* OwnProperties(const SoVertexShape* shape) {
  const SoNode* node = shape->vertexProperty.getValue();
  return node != nullptr && node->isOfType(SoVertexProperty::getClassTypeId())
             ? static_cast<const SoVertexProperty*>(node)
             : nullptr;
}

// What the shape draws with: its own non-empty `vertex` list, or the state's.
struct Coordinates {
  int count = 0;
  bool homogeneous = false;  // Coordinate4
  bool normals = false;      // normals in force for this shape
};

Coordinates CoordinatesOf(SoCallbackAction* action, const SoVertexShape* shape) {
  Coordinates coordinates;
  const SoVertexProperty* own = OwnProperties(shape);
  if (own != nullptr && own->vertex.getNum() > 0) {
    coordinates.count = own->vertex.getNum();
  } else {
    coordinates.count = action->getNumCoordinates();
    coordinates.homogeneous = !SoCoordinateElement::getInstance(action->getState())->is3D();
  }
  coordinates.normals = action->getNumNormals() > 0 || (own != nullptr && own->normal.getNum() > 0);
  return coordinates;
}

bool IndexedBinding(int binding) {
  return binding == SoMaterialBinding::PER_FACE_INDEXED || binding == SoMaterialBinding::PER_PART_INDEXED;
}

// An index field left at its default [-1] (or emptied) gives a
// *_INDEXED binding nothing to index with.
bool NoOwnIndices(const SoMFInt32& indices) {
  return indices.getNum() == 0 || (indices.getNum() == 1 && indices[0] < 0);
}

// The bindings of a shape, its own VertexProperty's where that gives the
// values they bind.
int MaterialBindingOf(SoCallbackAction* action, const SoIndexedShape* shape) {
  const SoVertexProperty* own = OwnProperties(shape);
  return own != nullptr && own->orderedRGBA.getNum() > 0 ? own->materialBinding.getValue()
                                                         : action->getMaterialBinding();
}
int NormalBindingOf(SoCallbackAction* action, const SoIndexedShape* shape) {
  const SoVertexProperty* own = OwnProperties(shape);
  return own != nullptr && own->normal.getNum() > 0 ? own->normalBinding.getValue() : action->getNormalBinding();
}

// How many entries of an index list a binding reads: one per corner
// (counting the -1 between faces, as the library steps through both lists
// together) for PER_VERTEX_INDEXED and on point sets, else one per face,
// strip, triangle, polyline or segment as the shape counts its parts and
// faces.
long IndicesRead(const SoIndexedShape* shape, int binding, bool points) {
  const int32_t* index = shape->coordIndex.getValues(0);
  const int count = shape->coordIndex.getNum();
  if (binding == SoMaterialBinding::PER_VERTEX_INDEXED || points) return count;
  const bool strips = shape->isOfType(SoIndexedTriangleStripSet::getClassTypeId());
  const bool lines = shape->isOfType(SoIndexedLineSet::getClassTypeId());
  const bool perPart = binding == SoMaterialBinding::PER_PART_INDEXED;
  long read = 0;
  int run = 0;
  for (int i = 0; i <= count; ++i) {
    if (i < count && index[i] >= 0) {
      ++run;
      continue;
    }
    if (run > 0) {
      if (strips) read += perPart ? 1 : std::max(run - 2, 0);
      else if (lines) read += perPart ? std::max(run - 1, 0) : 1;
      else read += 1;
    }
    run = 0;
  }
  return read;
}

// An index list of the shape's own that is shorter than its binding reads
// is read past its end. The library crashes on point and line sets; face
// shapes read garbage indices but draw the same triangles, which are what
// is compared, so they are let be.
void CheckIndexLengths(SoCallbackAction* action, const SoIndexedShape* shape, bool points, FaultList& faults) {
  if (!shape->isOfType(SoIndexedLineSet::getClassTypeId()) && !shape->isOfType(SoIndexedPointSet::getClassTypeId())) {
    return;
  }
  const auto check = [&](int binding, const SoMFInt32& indices, const char* name) {
    if (!IndexedBinding(binding) && binding != SoMaterialBinding::PER_VERTEX_INDEXED) return;
    const long read = IndicesRead(shape, binding, points);
    if (!NoOwnIndices(indices) && indices.getNum() < read) {
      faults.Add(Kind(shape) + " " + name + " of " + std::to_string(indices.getNum()) + " where its binding reads " +
                 std::to_string(read) + ": the library reads past it");
    }
  };
  check(MaterialBindingOf(action, shape), shape->materialIndex, "materialIndex");
  // Without normals in force the library makes its own and reads no index.
  if (CoordinatesOf(action, shape).normals) check(NormalBindingOf(action, shape), shape->normalIndex, "normalIndex");
}

// An IndexedLineSet drawing its segments one colour or normal each
// (PER_PART, PER_PART_INDEXED) leaves its VertexProperty's values in force
// for the nodes after it, or crashes: a later shape takes the vertices of
// this one.
void CheckLineSetProperties(SoCallbackAction* action, const SoIndexedShape* shape, FaultList& faults) {
  if (OwnProperties(shape) == nullptr) return;
  const auto perSegment = [](int binding) {
    return binding == SoMaterialBinding::PER_PART || binding == SoMaterialBinding::PER_PART_INDEXED;
  };
  if (perSegment(MaterialBindingOf(action, shape)) || perSegment(NormalBindingOf(action, shape))) {
    faults.Add(Kind(shape) + " with a VertexProperty under a per-segment binding: the library leaves the "
                             "VertexProperty's values in force after it, or crashes");
  }
}

void CheckIndexedShape(SoCallbackAction* action, const SoIndexedShape* shape, FaultList& faults) {
  const std::string kind = Kind(shape);
  const Coordinates coordinates = CoordinatesOf(action, shape);
  if (coordinates.homogeneous && !coordinates.normals) {
    faults.Add(kind + " under Coordinate4 without normals: the library crashes");
  }
  const int material = MaterialBindingOf(action, shape);
  const int normal = NormalBindingOf(action, shape);
  if (IndexedBinding(material) && NoOwnIndices(shape->materialIndex)) {
    faults.Add(kind + " with an indexed per-face material binding and no materialIndex: the library crashes");
  }
  if (IndexedBinding(normal) && NoOwnIndices(shape->normalIndex)) {
    faults.Add(kind + " with an indexed per-face normal binding and no normalIndex: the library crashes");
  }

  const bool strips = shape->isOfType(SoIndexedTriangleStripSet::getClassTypeId());
  const int32_t* index = shape->coordIndex.getValues(0);
  const int count = shape->coordIndex.getNum();
  int run = 0;          // corners of the face or strip being read
  bool short_ = false;  // a face of fewer than 3 corners came before
  int32_t highest = -1;
  for (int i = 0; i <= count; ++i) {
    const bool ends = i == count || index[i] < 0;
    if (!ends) {
      highest = std::max(highest, index[i]);
      ++run;
      continue;
    }
    if (i == count && run == 0) break;  // the list ended with its terminator
    if (strips && run > 0 && run < 3) {
      faults.Add(kind + " strip of " + std::to_string(run) +
                 " corners: the library does not notice it and reads the terminator as a corner");
    }
    if (!strips && run < 3) short_ = true;
    if (!strips && run >= 3 && short_) {
      faults.Add(kind + " face of fewer than 3 corners before other faces: the library drops the rest of the shape");
    }
    run = 0;
  }
  if (highest >= coordinates.count) {
    faults.Add(kind + " coordinate index " + std::to_string(highest) + " beyond its " +
               std::to_string(coordinates.count) + " coordinates: the library reads past them");
  }
}

// FaceSet and TriangleStripSet: consecutive coordinates, counted by
// numVertices.
void CheckCountedShape(SoCallbackAction* action, const SoNonIndexedShape* shape, const SoMFInt32& numVertices,
                       const char* piece, FaultList& faults) {
  const std::string kind = Kind(shape);
  const int available = CoordinatesOf(action, shape).count - shape->startIndex.getValue();
  if (numVertices.getNum() == 1 && numVertices[0] == -1) return;  // one piece over all coordinates
  long asked = 0;
  for (int i = 0; i < numVertices.getNum(); ++i) {
    const int n = numVertices[i];
    if (n < 0) {
      faults.Add(kind + " numVertices holds " + std::to_string(n) +
                 " beside other counts: the library crashes or hangs");
      return;
    }
    if (n < 3) {
      faults.Add(kind + " " + piece + " of " + std::to_string(n) +
                 " coordinates: the library crashes on it, or skips it without using them up");
    }
    asked += n;
  }
  if (asked > available) {
    faults.Add(kind + " asks for " + std::to_string(asked) + " coordinates, " + std::to_string(available) +
               " exist: the library reads past them");
  }
}

// IndexedLineSet and IndexedPointSet: indices past the coordinates, and
// polylines too short to be lines with more after them.
void CheckIndexedLines(SoCallbackAction* action, const SoIndexedShape* shape, bool points, FaultList& faults) {
  const std::string kind = Kind(shape);
  CheckIndexLengths(action, shape, points, faults);
  if (!points) CheckLineSetProperties(action, shape, faults);
  const int32_t* index = shape->coordIndex.getValues(0);
  const int count = shape->coordIndex.getNum();
  int32_t highest = -1;
  int run = 0;
  bool short_ = false;  // a polyline of 0 or 1 corners came before
  for (int i = 0; i < count; ++i) {
    if (index[i] >= 0) {
      highest = std::max(highest, index[i]);
      if (++run == 1 && short_ && !points) {
        faults.Add(kind + " polyline of fewer than 2 corners before others: the library joins it to the next "
                          "through a garbage point");
      }
      continue;
    }
    short_ = run < 2;
    run = 0;
  }
  const int coordinates = CoordinatesOf(action, shape).count;
  if (highest >= coordinates) {
    faults.Add(kind + " coordinate index " + std::to_string(highest) + " beyond its " + std::to_string(coordinates) +
               " coordinates: the library reads past them");
  }
}

// LineSet's counts and PointSet's numPoints: beyond the coordinates, the
// library reads past them.
void CheckCountedLines(SoCallbackAction* action, const SoNonIndexedShape* shape, FaultList& faults) {
  const std::string kind = Kind(shape);
  const int available = CoordinatesOf(action, shape).count - shape->startIndex.getValue();
  long asked = 0;
  if (shape->isOfType(SoPointSet::getClassTypeId())) {
    asked = static_cast<const SoPointSet*>(shape)->numPoints.getValue();
    if (asked < 0) return;  // all that are left
  } else {
    const SoMFInt32& numVertices = static_cast<const SoLineSet*>(shape)->numVertices;
    if (numVertices.getNum() == 1 && numVertices[0] == -1) return;  // one polyline over all coordinates
    for (int i = 0; i < numVertices.getNum(); ++i) {
      if (numVertices[i] < 0) {
        faults.Add(kind + " numVertices holds " + std::to_string(numVertices[i]) +
                   " beside other counts: the library miscounts");
        return;
      }
      asked += numVertices[i];
    }
  }
  if (asked > available) {
    faults.Add(kind + " asks for " + std::to_string(asked) + " coordinates, " + std::to_string(available) +
               " exist: the library reads past them");
  }
}

SoCallbackAction::Response CheckShape(void* data, SoCallbackAction* action, const SoNode* node) {
  FaultList& faults = *static_cast<FaultList*>(data);
  if (node->isOfType(SoIndexedLineSet::getClassTypeId()) || node->isOfType(SoIndexedPointSet::getClassTypeId())) {
    CheckIndexedLines(action, static_cast<const SoIndexedShape*>(node),
                      node->isOfType(SoIndexedPointSet::getClassTypeId()), faults);
  } else if (node->isOfType(SoLineSet::getClassTypeId()) || node->isOfType(SoPointSet::getClassTypeId())) {
    CheckCountedLines(action, static_cast<const SoNonIndexedShape*>(node), faults);
  } else if (node->isOfType(SoIndexedFaceSet::getClassTypeId()) ||
      node->isOfType(SoIndexedTriangleStripSet::getClassTypeId())) {
    CheckIndexedShape(action, static_cast<const SoIndexedShape*>(node), faults);
  } else if (node->isOfType(SoFaceSet::getClassTypeId())) {
    const auto* faceSet = static_cast<const SoFaceSet*>(node);
    CheckCountedShape(action, faceSet, faceSet->numVertices, "face", faults);
  } else if (node->isOfType(SoTriangleStripSet::getClassTypeId())) {
    const auto* stripSet = static_cast<const SoTriangleStripSet*>(node);
    CheckCountedShape(action, stripSet, stripSet->numVertices, "strip", faults);
  } else if (node->isOfType(SoQuadMesh::getClassTypeId())) {
    const auto* mesh = static_cast<const SoQuadMesh*>(node);
    const Coordinates coordinates = CoordinatesOf(action, mesh);
    const long rows = mesh->verticesPerColumn.getValue();
    const long columns = mesh->verticesPerRow.getValue();
    if (coordinates.homogeneous && !coordinates.normals) {
      faults.Add("QuadMesh under Coordinate4 without normals: the library crashes");
    }
    if (rows >= 2 && columns >= 2 && mesh->startIndex.getValue() + rows * columns > coordinates.count) {
      faults.Add("QuadMesh asks for more coordinates than exist: the library reads past them");
    }
  }
  return SoCallbackAction::CONTINUE;
}

// The view a traversal has before it meets a camera.
SbMatrix DefaultViewMatrix() {
  SbMatrix matrix;
  SoCallbackAction action;
  action.addPreCallback(
      SoInfo::getClassTypeId(),
      [](void* data, SoCallbackAction* seen, const SoNode*) {
        SbMatrix affine, projection;
        seen->getViewVolume().getMatrices(affine, projection);
        *static_cast<SbMatrix*>(data) = affine * projection;
        return SoCallbackAction::CONTINUE;
      },
      &matrix);
  SoInfo* info = new SoInfo;
  info->ref();
  action.apply(info);
  info->unref();
  return matrix;
}

// Without a camera the library judges SCREEN_SPACE complexity through its
// default view and viewport, which a converter can do too; a camera in the
// file moves that view.
SoCallbackAction::Response CheckPrimitive(void* data, SoCallbackAction* action, const SoNode* node) {
  static const SbMatrix kDefaultView = DefaultViewMatrix();
  if (action->getComplexityType() == SoComplexity::SCREEN_SPACE) {
    SbMatrix affine, projection;
    action->getViewVolume().getMatrices(affine, projection);
    if (affine * projection != kDefaultView) {
      static_cast<FaultList*>(data)->Add(Kind(node) +
                                         " under SCREEN_SPACE complexity and a camera: its size depends on the view");
    }
  }
  return SoCallbackAction::CONTINUE;
}

// whichChild -2 (SO_SWITCH_INHERIT) takes the choice of the Switch above,
// modulo its own number of children: a Switch with none divides by zero
// (the library dies of SIGFPE).
SoCallbackAction::Response CheckInheritedChoice(void* data, SoCallbackAction* action, const SoNode* node) {
  const auto* choice = static_cast<const SoSwitch*>(node);
  if (choice->whichChild.getValue() != SO_SWITCH_INHERIT || choice->getNumChildren() > 0) {
    return SoCallbackAction::CONTINUE;
  }
  const int inherited = SoSwitchElement::get(action->getState());
  if (inherited >= 0) {
    static_cast<FaultList*>(data)->Add("Switch without children inheriting child " + std::to_string(inherited) +
                                       ": the library divides by zero");
    return SoCallbackAction::PRUNE;  // as this traversal would
  }
  return SoCallbackAction::CONTINUE;
}

SoCallbackAction::Response CheckLevelOfDetail(void* data, SoCallbackAction*, const SoNode* node) {
  const auto* level = static_cast<const SoLevelOfDetail*>(node);
  if (level->getNumChildren() > 1 && level->screenArea.getNum() > 0) {
    static_cast<FaultList*>(data)->Add("LevelOfDetail chooses by screen area, which depends on a viewport");
  }
  return SoCallbackAction::CONTINUE;
}

SoCallbackAction::Response Refuse(void* data, SoCallbackAction*, const SoNode* node) {
  const std::string kind = Kind(node);
  static_cast<FaultList*>(data)->Add(kind + (node->isOfType(SoBlinker::getClassTypeId())
                                                 ? ": what the library draws depends on its clock"
                                                 : ": the library needs an OpenGL display for it and crashes"));
  return SoCallbackAction::CONTINUE;
}

// Text: the library cuts letters with a tessellator of its own, so its
// triangles are never korvel's one for one (text_coin_test compares them by
// geometry), and where it departs from the letters it says what that is.
SoCallbackAction::Response CheckText(void* data, SoCallbackAction* action, const SoNode* node) {
  SoState* state = action->getState();
  const SbName font = SoFontNameElement::get(state);
  const float size = SoFontSizeElement::get(state);
  std::string why = ": the library cuts letters with its own tessellator (compared by geometry in text_coin_test)";
  if (font == SoFontNameElement::getDefault()) {
    why = " in the default font: the library draws built-in letters that no font file holds";
  } else if (node->isOfType(SoText3::getClassTypeId()) &&
             (static_cast<const SoText3*>(node)->parts.getValue() & SoText3::SIDES) != 0 && size != 1) {
    why = " with sides at font size " + std::to_string(size) + ": the library scales the sides by the size twice";
  }
  static_cast<FaultList*>(data)->Add(Kind(node) + why);
  return SoCallbackAction::CONTINUE;
}

// A shape under a DrawStyle other than FILLED: korvel writes its edges as
// lines, its vertices as points, or nothing, as the library's renderer
// shows it; the callback action still hands out its triangles.
SoCallbackAction::Response CheckDrawStyle(void* data, SoCallbackAction* action, const SoNode* node) {
  const SoDrawStyleElement::Style style = SoDrawStyleElement::get(action->getState());
  if (style == SoDrawStyleElement::FILLED) return SoCallbackAction::CONTINUE;
  const char* name = style == SoDrawStyleElement::LINES ? "LINES" : style == SoDrawStyleElement::POINTS ? "POINTS"
                                                                                                          : "INVISIBLE";
  static_cast<FaultList*>(data)->Add(Kind(node) + " under DrawStyle " + name +
                                     ": the library's callback gives triangles where its renderer draws " +
                                     (style == SoDrawStyleElement::INVISIBLE ? "nothing" : "edges or points"));
  return SoCallbackAction::CONTINUE;
}

// Manips and draggers: the library draws the handles a user drags, which a
// converted model leaves out on purpose; the rest of such a scene is
// compared in coin_scene_test, with the handles taken out of the reference.
// (A search finds them: the callback action calls no pre-callback for a kit
// or a manip.)
void NoteHandles(SoNode* root, FaultList& faults) {
  for (SoType type : {SoDragger::getClassTypeId(), SoTransformManip::getClassTypeId(),
                      SoPointLightManip::getClassTypeId(), SoDirectionalLightManip::getClassTypeId(),
                      SoSpotLightManip::getClassTypeId(), SoClipPlaneManip::getClassTypeId()}) {
    SoSearchAction search;
    search.setType(type);
    search.setInterest(SoSearchAction::ALL);
    search.setSearchingAll(TRUE);
    search.apply(root);
    const SoPathList& found = search.getPaths();
    for (int i = 0; i < found.getLength(); ++i) {
      faults.Add(Kind(found[i]->getTail()) + ": the library draws its interaction handle, which is left out");
    }
  }
}

}  // namespace

std::vector<std::string> CoinFaults(SoNode* root) {
  FaultList faults;
  SoCallbackAction action;
  action.addPreCallback(SoVertexShape::getClassTypeId(), CheckShape, &faults);
  for (SoType type : {SoCone::getClassTypeId(), SoCylinder::getClassTypeId(), SoSphere::getClassTypeId()}) {
    action.addPreCallback(type, CheckPrimitive, &faults);
  }
  action.addPreCallback(SoLevelOfDetail::getClassTypeId(), CheckLevelOfDetail, &faults);
  action.addPreCallback(SoSwitch::getClassTypeId(), CheckInheritedChoice, &faults);
  action.addPreCallback(SoShape::getClassTypeId(), CheckDrawStyle, &faults);
  for (SoType type : {SoText3::getClassTypeId(), SoAsciiText::getClassTypeId()}) {
    action.addPreCallback(type, CheckText, &faults);
  }
  for (SoType type : {SoBlinker::getClassTypeId(), SoNurbsSurface::getClassTypeId(),
                      SoIndexedNurbsSurface::getClassTypeId(), SoNurbsCurve::getClassTypeId(),
                      SoIndexedNurbsCurve::getClassTypeId()}) {
    action.addPreCallback(type, Refuse, &faults);
  }
  action.apply(root);
  NoteHandles(root, faults);
  return faults.Take();
}
