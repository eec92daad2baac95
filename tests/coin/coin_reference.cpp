/*
 * Reads Inventor scenes with the Coin library, keeps them alive, and turns what its traversal
 * produces into plain world-space triangles, segments and points. A read first makes sure the
 * library is started, then gathers the top-level nodes under one referenced Separator while the
 * library's messages flow into the scene's error text. Primitives come from an SoCallbackAction,
 * whose callbacks place the corners and pass them to the caller's functions; the node census is a
 * recursion over fields and children. The message collector is one global pointer without a lock,
 * so reads must not overlap.
 */
#include "tests/coin/coin_reference.h"

#include <Inventor/SbMatrix.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoInteraction.h>
#include <Inventor/SoPrimitiveVertex.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/errors/SoReadError.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/lists/SoFieldList.h>
#include <Inventor/misc/SoChildList.h>
#include <Inventor/nodekits/SoNodeKit.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShape.h>

#include <set>

namespace {

// The read's messages; the library reports through a process-wide handler,
// so a read collects them here while it runs.
std::string* gReadErrors = nullptr;

// Messages that arrive while no read is collecting are dropped, since the handler stays installed
// for the rest of the process.
void CollectReadError(const SoError* error, void*) {
  if (gReadErrors == nullptr) return;
  *gReadErrors += error->getDebugString().getString();
  *gReadErrors += '\n';
}

// Reads every top-level node into a Separator of our own, as SoDB::readAll
// does, except that readAll hands back the file's own Separator when that is
// the only top-level node, and then no one can tell the two apart.
SoNode* ReadAll(SoInput& input, std::string& errors) {
  gReadErrors = &errors;
  SoSeparator* root = nullptr;
  if (!input.isValidFile()) {
    errors += "not a valid Inventor file\n";
  } else {
    root = new SoSeparator;
    // A new node starts with no references; this one becomes the reference the CoinScene gives up
    // in its destructor.
    root->ref();
    SoNode* node = nullptr;
    // A successful read that yields no node marks the end of the input, so a header with nothing
    // after it gives an empty Separator, not a failure.
    do {
      if (!SoDB::read(&input, node)) {
        // Dropping the only reference destroys the Separator and lets go of the nodes read so far,
        // so no partial scene is handed out.
        root->unref();
        root = nullptr;
        break;
      }
      if (node != nullptr) root->addChild(node);
    } while (node != nullptr);
  }
  // Every path above ends here, because the loop breaks instead of returning; the pointer must not
  // outlive the caller's string.
  gReadErrors = nullptr;
  return root;
}

struct TriangleTaker {
  const std::function<void(const Triangle&)>* take;
};

// The corners' points placed in world space, three numbers each.
template <size_t N>
void Place(SoCallbackAction* action, std::initializer_list<const SoPrimitiveVertex*> corners,
           std::array<float, N>& xyz) {
  const SbMatrix& model = action->getModelMatrix();
  size_t at = 0;
  for (const SoPrimitiveVertex* corner : corners) {
    if (at + 3 > N) break;  // never: each caller gives N / 3 corners; it lets the optimiser see the bound
    SbVec3f world;
    model.multVecMatrix(corner->getPoint(), world);
    for (int axis = 0; axis < 3; ++axis) xyz[at++] = world[axis];
  }
}

void TakeTriangle(void* data, SoCallbackAction* action, const SoPrimitiveVertex* a, const SoPrimitiveVertex* b,
                  const SoPrimitiveVertex* c) {
  Triangle triangle;
  Place(action, {a, b, c}, triangle.xyz);
  (*static_cast<TriangleTaker*>(data)->take)(triangle);
}

void TakeTriangleToo(void* data, SoCallbackAction* action, const SoPrimitiveVertex* a, const SoPrimitiveVertex* b,
                     const SoPrimitiveVertex* c) {
  Triangle triangle;
  Place(action, {a, b, c}, triangle.xyz);
  // The cast checks nothing: data must be a CoinTakers here, but a TriangleTaker in TakeTriangle.
  static_cast<const CoinTakers*>(data)->triangle(triangle);
}

void TakeSegment(void* data, SoCallbackAction* action, const SoPrimitiveVertex* a, const SoPrimitiveVertex* b) {
  Segment segment;
  Place(action, {a, b}, segment.xyz);
  static_cast<const CoinTakers*>(data)->segment(segment);
}

void TakePoint(void* data, SoCallbackAction* action, const SoPrimitiveVertex* a) {
  WorldPoint point;
  Place(action, {a}, point.xyz);
  static_cast<const CoinTakers*>(data)->point(point);
}

void CountNodes(SoNode* node, std::set<SoNode*>& seen, std::map<std::string, int>& counts) {
  // The node is marked before its fields and children are visited, so shared nodes count once and
  // a cycle ends.
  if (node == nullptr || !seen.insert(node).second) return;
  ++counts[CoinNodeName(node)];
  SoFieldList fields;
  node->getFields(fields);
  for (int i = 0; i < fields.getLength(); ++i) {
    SoField* field = fields[i];
    if (field->isOfType(SoSFNode::getClassTypeId())) {
      CountNodes(static_cast<SoSFNode*>(field)->getValue(), seen, counts);
    } else if (field->isOfType(SoMFNode::getClassTypeId())) {
      const SoMFNode* list = static_cast<SoMFNode*>(field);
      for (int k = 0; k < list->getNum(); ++k) CountNodes((*list)[k], seen, counts);
    }
  }
  if (const SoChildList* children = node->getChildren()) {
    for (int i = 0; i < children->getLength(); ++i) CountNodes((*children)[i], seen, counts);
  }
}

}  // namespace

// The library keeps getFileFormatName protected; a name taken through a
// class of our own may reach it.
struct FileFormatName : SoNode {
  // getFileFormatName is virtual, so the call through the member pointer still reaches the node's
  // own override.
  static const char* Of(const SoNode* node) { return (node->*(&FileFormatName::getFileFormatName))(); }
};

std::string CoinNodeName(const SoNode* node) { return FileFormatName::Of(node); }

void StartCoin() {
  static const bool started = [] {
    SoDB::init();
    SoNodeKit::init();
    // Manips and draggers: without them their files do not read.
    SoInteraction::init();
    SoReadError::setHandlerCallback(CollectReadError, nullptr);
    return true;
  }();
  (void)started;
}

CoinScene CoinScene::FromFile(const std::string& path) {
  StartCoin();
  CoinScene scene;
  SoInput input;
  // Opening can report errors too, before ReadAll sets the collector itself.
  gReadErrors = &scene.errors_;
  const bool opened = input.openFile(path.c_str());
  gReadErrors = nullptr;
  if (!opened) {
    scene.errors_ += "cannot open " + path + "\n";
    return scene;
  }
  scene.root_ = ReadAll(input, scene.errors_);
  // Keeps the rule that a null root comes with a reason, even when the library reported none.
  if (scene.root_ == nullptr && scene.errors_.empty()) scene.errors_ = "the read failed without a message\n";
  return scene;
}

CoinScene CoinScene::FromText(std::string_view text) {
  StartCoin();
  CoinScene scene;
  SoInput input;
  input.setBuffer(text.data(), text.size());
  scene.root_ = ReadAll(input, scene.errors_);
  if (scene.root_ == nullptr && scene.errors_.empty()) scene.errors_ = "the read failed without a message\n";
  return scene;
}

CoinScene::CoinScene(CoinScene&& other) noexcept : root_(other.root_), errors_(std::move(other.errors_)) {
  // The reference moves without a new ref(), so the source must forget it or both destructors
  // would unref.
  other.root_ = nullptr;
}

CoinScene::~CoinScene() {
  if (root_ != nullptr) root_->unref();
}

void ForEachCoinTriangle(SoNode* root, const std::function<void(const Triangle&)>& take) {
  TriangleTaker taker{&take};
  SoCallbackAction action;
  // Registering for SoShape covers the classes derived from it. The taker may live on this stack
  // frame because apply makes its callbacks before it returns.
  action.addTriangleCallback(SoShape::getClassTypeId(), TakeTriangle, &taker);
  action.apply(root);
}

std::map<std::string, int> CoinNodeCounts(SoNode* root) {
  std::map<std::string, int> counts;
  // Shared across the top-level nodes, so a node used under two of them counts once.
  std::set<SoNode*> seen;
  // readAll's own Separator around the file's top-level nodes is not the
  // file's: count from its children.
  if (const SoChildList* top = root->getChildren()) {
    for (int i = 0; i < top->getLength(); ++i) CountNodes((*top)[i], seen, counts);
  }
  return counts;
}

void ForEachCoinPrimitive(SoNode* root, const CoinTakers& take) {
  void* data = const_cast<CoinTakers*>(&take);
  SoCallbackAction action;
  // All three functions must be set: calling an empty std::function throws as soon as its kind of
  // primitive turns up.
  action.addTriangleCallback(SoShape::getClassTypeId(), TakeTriangleToo, data);
  action.addLineSegmentCallback(SoShape::getClassTypeId(), TakeSegment, data);
  action.addPointCallback(SoShape::getClassTypeId(), TakePoint, data);
  action.apply(root);
}

Primitives CoinPrimitives(SoNode* root) {
  Primitives primitives;
  ForEachCoinPrimitive(root, {[&](const Triangle& t) { primitives.triangles.push_back(t); },
                              [&](const Segment& s) { primitives.segments.push_back(s); },
                              [&](const WorldPoint& p) { primitives.points.push_back(p); }});
  return primitives;
}
