// assimp_to_inventor MODEL OUT.iv
//
// Makes an Inventor scene of a mesh file, for the comparison corpus: assimp
// reads the model (any format it knows), and the reference library writes
// the scene with its own SoWriteAction, so the file has the layout and the
// number forms of a real Inventor writer.
//
// The scene follows the model's node hierarchy: one Separator per node,
// named after it, holding a MatrixTransform when the node's transform is
// not the identity, then one Separator per mesh with a Coordinate3 and an
// IndexedFaceSet, then the child nodes. Faces of fewer than 3 corners
// (points and lines) are left out. Polygons stay whole.
//
// Exit status: 0 written, 1 the model did not load or has no faces (nothing
// is written), 2 usage.
#include <Inventor/SoDB.h>
#include <Inventor/SoOutput.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoMatrixTransform.h>
#include <Inventor/nodes/SoSeparator.h>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cstdio>
#include <string>

namespace {

// Inventor names: a letter or '_' first, then letters, digits and '_'.
// Anything else becomes '_', so that every reader takes the name as one.
SbName InventorName(const aiString& name) {
  const char* given = name.C_Str();
  std::string text;
  if (*given >= '0' && *given <= '9') text += '_';
  for (const char* c = given; *c != '\0'; ++c) {
    const bool letter = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || *c == '_';
    text += letter || (*c >= '0' && *c <= '9') ? *c : '_';
  }
  return SbName(text.c_str());
}

// assimp's matrices act on column vectors, Inventor's on row vectors: one is
// the transpose of the other (assimp's translation a4 b4 c4 lands in
// Inventor's row 3).
SbMatrix InventorMatrix(const aiMatrix4x4& m) {
  return SbMatrix(m.a1, m.b1, m.c1, m.d1, m.a2, m.b2, m.c2, m.d2, m.a3, m.b3, m.c3, m.d3, m.a4, m.b4, m.c4, m.d4);
}

// A mesh's coordinates and its faces of 3 or more corners; null when it has
// no such face.
SoSeparator* MeshSeparator(const aiMesh& mesh, long& faces) {
  SoIndexedFaceSet* faceSet = new SoIndexedFaceSet;
  faceSet->ref();
  int at = 0;
  faceSet->coordIndex.setNum(0);
  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    const aiFace& face = mesh.mFaces[f];
    if (face.mNumIndices < 3) continue;
    for (unsigned k = 0; k < face.mNumIndices; ++k) faceSet->coordIndex.set1Value(at++, static_cast<int32_t>(face.mIndices[k]));
    faceSet->coordIndex.set1Value(at++, -1);
    ++faces;
  }
  if (at == 0) {
    faceSet->unref();
    return nullptr;
  }
  SoCoordinate3* coordinates = new SoCoordinate3;
  coordinates->point.setNum(static_cast<int>(mesh.mNumVertices));
  SbVec3f* points = coordinates->point.startEditing();
  for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
    points[v].setValue(mesh.mVertices[v].x, mesh.mVertices[v].y, mesh.mVertices[v].z);
  }
  coordinates->point.finishEditing();
  SoSeparator* separator = new SoSeparator;
  separator->setName(InventorName(mesh.mName));
  separator->addChild(coordinates);
  separator->addChild(faceSet);
  faceSet->unrefNoDelete();
  return separator;
}

SoSeparator* NodeSeparator(const aiScene& scene, const aiNode& node, long& faces) {
  SoSeparator* separator = new SoSeparator;
  separator->setName(InventorName(node.mName));
  if (!node.mTransformation.IsIdentity()) {
    SoMatrixTransform* transform = new SoMatrixTransform;
    transform->matrix.setValue(InventorMatrix(node.mTransformation));
    separator->addChild(transform);
  }
  for (unsigned m = 0; m < node.mNumMeshes; ++m) {
    if (SoSeparator* mesh = MeshSeparator(*scene.mMeshes[node.mMeshes[m]], faces)) separator->addChild(mesh);
  }
  for (unsigned c = 0; c < node.mNumChildren; ++c) separator->addChild(NodeSeparator(scene, *node.mChildren[c], faces));
  return separator;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: assimp_to_inventor MODEL OUT.iv\n");
    return 2;
  }
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(argv[1], aiProcess_JoinIdenticalVertices);
  if (scene == nullptr || scene->mRootNode == nullptr) {
    std::fprintf(stderr, "assimp_to_inventor: %s: %s\n", argv[1], importer.GetErrorString());
    return 1;
  }
  SoDB::init();
  long faces = 0;
  SoSeparator* root = NodeSeparator(*scene, *scene->mRootNode, faces);
  root->ref();
  if (faces == 0) {
    std::fprintf(stderr, "assimp_to_inventor: %s: no faces of 3 or more corners\n", argv[1]);
    return 1;
  }
  SoOutput output;
  if (!output.openFile(argv[2])) {
    std::fprintf(stderr, "assimp_to_inventor: cannot write %s\n", argv[2]);
    return 1;
  }
  SoWriteAction writer(&output);
  writer.apply(root);
  output.closeFile();
  root->unref();
  return 0;
}
