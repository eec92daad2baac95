// assimp_gltf_to_obj MODEL.glb OUT.obj [MODEL.glb OUT.obj]...
//
// Reads each .glb with assimp and writes what it holds, in world space, as
// OBJ `v`, `f`, `l` and `p` lines, node by node and mesh by mesh: the form
// the reference comparison reads, as gltf_to_obj.mjs writes three.js's
// view. A second, independent reader of the node tree, its matrices and
// the accessors: a file both read alike is not one reader's quirk.
// Node matrices are composed in binary64 (as three.js composes them) and
// each corner rounded to binary32 once.
//
// Exit status: 0 all read, 1 one could not be read (said on stdout), 2 usage.
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

using Matrix = std::array<double, 16>;  // row-major, column vectors: assimp's

Matrix Times(const Matrix& a, const aiMatrix4x4& b) {
  const float* m = &b.a1;
  Matrix product{};
  for (size_t row = 0; row < 4; ++row) {
    for (size_t column = 0; column < 4; ++column) {
      double sum = 0;
      for (size_t k = 0; k < 4; ++k) sum += a[row * 4 + k] * double{m[k * 4 + column]};
      product[row * 4 + column] = sum;
    }
  }
  return product;
}

struct Writer {
  std::FILE* out;
  size_t vertices = 0;

  void Node(const aiScene& scene, const aiNode& node, const Matrix& parent) {
    const Matrix world = Times(parent, node.mTransformation);
    for (unsigned i = 0; i < node.mNumMeshes; ++i) Mesh(*scene.mMeshes[node.mMeshes[i]], world);
    for (unsigned i = 0; i < node.mNumChildren; ++i) Node(scene, *node.mChildren[i], world);
  }

  void Mesh(const aiMesh& mesh, const Matrix& world) {
    for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
      const aiVector3D& p = mesh.mVertices[i];
      float placed[3];
      for (size_t row = 0; row < 3; ++row) {
        placed[row] = float(world[row * 4] * p.x + world[row * 4 + 1] * p.y + world[row * 4 + 2] * p.z +
                            world[row * 4 + 3]);
      }
      std::fprintf(out, "v %.9g %.9g %.9g\n", double{placed[0]}, double{placed[1]}, double{placed[2]});
    }
    const char* kinds[] = {"", "p", "l", "f"};
    for (unsigned i = 0; i < mesh.mNumFaces; ++i) {
      const aiFace& face = mesh.mFaces[i];
      if (face.mNumIndices < 1 || face.mNumIndices > 3) continue;
      std::fprintf(out, "%s", kinds[face.mNumIndices]);
      for (unsigned k = 0; k < face.mNumIndices; ++k) std::fprintf(out, " %zu", vertices + 1 + face.mIndices[k]);
      std::fprintf(out, "\n");
    }
    vertices += mesh.mNumVertices;
  }
};

bool Convert(const char* input, const char* output) {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(input, 0);
  if (!scene || !scene->mRootNode) {
    std::printf("%s: assimp cannot read it: %s\n", input, importer.GetErrorString());
    return false;
  }
  std::FILE* out = std::fopen(output, "w");
  if (!out) return false;
  Writer writer{out};
  writer.Node(*scene, *scene->mRootNode, Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 == 0) {
    std::fprintf(stderr, "usage: assimp_gltf_to_obj MODEL.glb OUT.obj [MODEL.glb OUT.obj]...\n");
    return 2;
  }
  bool ok = true;
  for (int i = 1; i + 1 < argc; i += 2) ok = Convert(argv[i], argv[i + 1]) && ok;
  return ok ? 0 : 1;
}
