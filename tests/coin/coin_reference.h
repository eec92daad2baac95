// tests/coin/coin_reference.h - the reference library (Coin) as the tests
// use it: read a scene, list what in it the library gets wrong, and hand
// out its triangles in world space.
//
// Test and benchmark code only: the product never links the library.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/coin/triangle_compare.h"

class SoNode;

// Starts the library once per process: the database, the node kits,
// without which some SGI sample files do not read, and the manips and
// draggers.
void StartCoin();

// A scene as the library read it. `root` holds one reference while the
// CoinScene lives; it is null when the read failed, and `errors` then says
// why in the library's words (one message per line).
class CoinScene {
 public:
  static CoinScene FromFile(const std::string& path);
  static CoinScene FromText(std::string_view text);
  CoinScene(CoinScene&& other) noexcept;
  CoinScene& operator=(CoinScene&&) = delete;
  ~CoinScene();

  SoNode* root() const { return root_; }
  const std::string& errors() const { return errors_; }

 private:
  CoinScene() = default;
  SoNode* root_ = nullptr;
  std::string errors_;
};

// Calls `take` for every triangle the library's SoCallbackAction hands its
// triangle callback, in that order: each corner's getPoint() (object space)
// placed by getModelMatrix().multVecMatrix(), as the library itself places
// points. Every shape kind is asked, primitives and text included.
void ForEachCoinTriangle(SoNode* root, const std::function<void(const Triangle&)>& take);

// The same for triangles, line segments and points, each from its own
// callback and placed the same way, in the order the library hands them out.
struct CoinTakers {
  std::function<void(const Triangle&)> triangle;
  std::function<void(const Segment&)> segment;
  std::function<void(const WorldPoint&)> point;
};
void ForEachCoinPrimitive(SoNode* root, const CoinTakers& take);

// All of them, each kind in order.
Primitives CoinPrimitives(SoNode* root);

// The file-format names of the nodes in the scene, each node counted once
// however often it is used, including nodes held in fields
// (`vertexProperty`), unchosen Switch children and a File node's children.
std::map<std::string, int> CoinNodeCounts(SoNode* root);

// The node's kind as files write it ("IndexedFaceSet"; an unknown node's own
// name, "MyGlow").
std::string CoinNodeName(const SoNode* node);

// What in the scene, as traversed, makes the library's triangles wrong or
// makes it crash or hang, so that no converter can be measured against it
// there (each message once, in traversal order):
// - an IndexedFaceSet face of fewer than 3 corners with a whole face after
//   it (the library drops the rest of the shape);
// - a coordinate index beyond the coordinates in force (it reads memory
//   past them);
// - an IndexedTriangleStripSet strip of 1 or 2 corners (it is not noticed
//   and uses the terminator as an index);
// - FaceSet or TriangleStripSet counts: -1 other than as the only value
//   (crash, hang), a face or strip under 3 (crash; strips are skipped
//   without using up their coordinates), more coordinates asked than exist;
// - QuadMesh rows asking for more coordinates than exist;
// - an indexed shape under Coordinate4 with no normals in force (crash);
// - a PER_FACE_INDEXED or PER_PART_INDEXED material or normal binding on an
//   indexed shape without its own index list (crash);
// - an IndexedLineSet's or IndexedPointSet's own materialIndex or
//   normalIndex shorter than its binding reads (a corner each under
//   PER_VERTEX_INDEXED and on point sets, else a polyline or segment each):
//   it reads past the list and crashes;
// - an IndexedLineSet with a VertexProperty under a PER_PART or
//   PER_PART_INDEXED binding (its vertices stay in force after it, or the
//   library crashes);
// - NURBS shapes (the library needs an OpenGL display for them: crash);
// - a Switch without children inheriting (whichChild -2) a choice of one
//   (it takes the choice modulo its children: a division by zero);
// - Blinker (what it shows depends on the clock) and LevelOfDetail choosing
//   by screen area (depends on a viewport the traversal does not have);
// - Cone, Cylinder or Sphere under SCREEN_SPACE complexity after a camera
//   (without one, the library's default view decides, which is known);
// - manips and draggers, whose handles the library draws and a converted
//   model leaves out.
std::vector<std::string> CoinFaults(SoNode* root);
