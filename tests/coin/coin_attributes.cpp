// coin_attributes [--partial] [--normal-tolerance T] [--need n|t|m|c]... SCENE.iv CONVERTED.obj
//
// The read-back check of normals, texture coordinates and materials: loads
// korvel's OBJ (converted with --triangulate) and the .mtl it names through
// assimp, as a program that uses the files would, and compares every
// triangle corner with what the reference library's SoCallbackAction
// reports for the same corner of the same triangle:
//   normal     SoPrimitiveVertex::getNormal() turned by the inverse
//              transpose of the model matrix and scaled to length 1
//              (in double); within 1e-6 of the OBJ's; a triangle written
//              with one normal may match the last corner's instead (a
//              strip's per-triangle normal: the vertex flat shading uses)
//   texture    getTextureCoords() through getTextureMatrix(), as the
//              renderer applies it (the callbacks hand them out without
//              it), s and t divided by q; within 1e-6
//   colour     where the OBJ has vertex colours (v x y z r g b): the
//              diffuse colour of getMaterial(..., getMaterialIndex()) of
//              the same corner, each component clamped to 0..1 as the
//              renderer does; within 1e-6
//   material   getMaterial(..., getMaterialIndex()) of the triangle's first
//              corner (an OBJ face has one material), or of its last for
//              a strip's per-triangle materials: ambient, diffuse,
//              specular, emissive colours within 1e-6, opacity (d) as
//              1 - transparency, and Ns as shininess · 128
// Triangles are paired by their corners' positions (within 1e-4 of the
// scene's size). Where the OBJ has no normals or texture coordinates for a
// corner, there is nothing to compare; --need n (t, m, c) says every triangle
// must have normals (texture coordinates, a material from the .mtl,
// vertex colours).
// --normal-tolerance T allows normals T apart instead of 1e-6: a normal
// through an uneven scale, or at a cone's apex where its neighbours'
// nearly cancel, carries binary32 rounding of a few 1e-6.
// --partial lets reference triangles go unpaired (shapes korvel does not
// convert yet); every triangle of the OBJ must still pair.
//
// Prints one line of counts; exit status 0 when everything compared agrees
// and every triangle paired, 1 otherwise (the first few differences on
// standard error), 2 usage or unreadable files.
#include <Inventor/SbMatrix.h>
#include <Inventor/SoPrimitiveVertex.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShape.h>
#include <Inventor/nodes/SoTexture2.h>

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/coin/coin_reference.h"

namespace {

struct Corner {
  std::array<double, 3> point{};
  std::array<double, 3> normal{};
  std::array<double, 2> texture{};
  std::array<double, 3> color{};
  bool hasNormal = false, hasTexture = false, hasColor = false;
};

struct Surface {
  std::array<double, 3> ambient{}, diffuse{}, specular{}, emissive{};
  double shininess = 0, opacity = 1;
  bool given = false;
};

struct Tri {
  std::array<Corner, 3> corners;
  Surface surface;      // of the first corner
  Surface lastSurface;  // of the third (the reference only)
  bool paired = false;
};

std::array<double, 3> Unit(double x, double y, double z) {
  const double length = std::sqrt(x * x + y * y + z * z);
  if (length == 0) return {0, 0, 0};
  return {x / length, y / length, z / length};
}

void CoinTriangle(void* data, SoCallbackAction* action, const SoPrimitiveVertex* a, const SoPrimitiveVertex* b,
                  const SoPrimitiveVertex* c) {
  auto& triangles = *static_cast<std::vector<Tri>*>(data);
  const SbMatrix model = action->getModelMatrix();
  const SbMatrix normalMatrix = model.inverse().transpose();
  const SbMatrix& textureMatrix = action->getTextureMatrix();
  Tri triangle;
  const SoPrimitiveVertex* corners[3] = {a, b, c};
  for (int k = 0; k < 3; ++k) {
    SbVec3f point, normal;
    model.multVecMatrix(corners[k]->getPoint(), point);
    normalMatrix.multDirMatrix(corners[k]->getNormal(), normal);
    Corner& corner = triangle.corners[size_t(k)];
    corner.point = {point[0], point[1], point[2]};
    corner.normal = Unit(normal[0], normal[1], normal[2]);
    SbVec4f texture;
    textureMatrix.multVecMatrix(corners[k]->getTextureCoords(), texture);
    const double q = texture[3] != 0 ? texture[3] : 1;
    corner.texture = {texture[0] / q, texture[1] / q};
  }
  SbColor ambient, diffuse, specular, emissive;
  float shininess, transparency;
  for (int k = 0; k < 3; ++k) {
    action->getMaterial(ambient, diffuse, specular, emissive, shininess, transparency, corners[k]->getMaterialIndex());
    auto unit = [](float value) { return double(std::min(std::max(value, 0.0f), 1.0f)); };
    triangle.corners[size_t(k)].color = {unit(diffuse[0]), unit(diffuse[1]), unit(diffuse[2])};
  }
  for (const SoPrimitiveVertex* corner : {a, c}) {
    action->getMaterial(ambient, diffuse, specular, emissive, shininess, transparency, corner->getMaterialIndex());
    Surface& s = corner == a ? triangle.surface : triangle.lastSurface;
    s.ambient = {ambient[0], ambient[1], ambient[2]};
    s.diffuse = {diffuse[0], diffuse[1], diffuse[2]};
    s.specular = {specular[0], specular[1], specular[2]};
    s.emissive = {emissive[0], emissive[1], emissive[2]};
    s.shininess = double(shininess) * 128;
    s.opacity = 1 - double(transparency);
  }
  triangles.push_back(triangle);
}

std::array<double, 3> Colour(const aiMaterial* material, const char* key, unsigned type, unsigned index) {
  aiColor3D colour(0, 0, 0);
  material->Get(key, type, index, colour);
  return {colour.r, colour.g, colour.b};
}

// True when some v lines of the OBJ carry colours and others do not:
// assimp pairs colours with vertices by their count, so it misplaces them
// there, and its colours cannot be compared.
bool MixesVertexColors(const char* path) {
  std::ifstream in(path);
  bool plain = false, colored = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("v ", 0) != 0) continue;
    (std::count(line.begin(), line.end(), ' ') > 3 ? colored : plain) = true;
  }
  return plain && colored;
}

bool ReadObj(const char* path, std::vector<Tri>& triangles) {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path, 0);
  if (scene == nullptr) {
    std::fprintf(stderr, "coin_attributes: assimp cannot read %s: %s\n", path, importer.GetErrorString());
    return false;
  }
  const bool mixed = MixesVertexColors(path);
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh* mesh = scene->mMeshes[m];
    Surface surface;
    if (mesh->mMaterialIndex < scene->mNumMaterials) {
      const aiMaterial* material = scene->mMaterials[mesh->mMaterialIndex];
      aiString name;
      material->Get(AI_MATKEY_NAME, name);
      surface.given = std::strcmp(name.C_Str(), AI_DEFAULT_MATERIAL_NAME) != 0;
      surface.ambient = Colour(material, AI_MATKEY_COLOR_AMBIENT);
      surface.diffuse = Colour(material, AI_MATKEY_COLOR_DIFFUSE);
      surface.specular = Colour(material, AI_MATKEY_COLOR_SPECULAR);
      surface.emissive = Colour(material, AI_MATKEY_COLOR_EMISSIVE);
      float value = 0;
      if (material->Get(AI_MATKEY_SHININESS, value) == AI_SUCCESS) surface.shininess = value;
      value = 1;
      if (material->Get(AI_MATKEY_OPACITY, value) == AI_SUCCESS) surface.opacity = value;
    }
    const bool colors = mesh->mColors[0] != nullptr && !mixed;
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      const aiFace& face = mesh->mFaces[f];
      if (face.mNumIndices != 3) continue;
      Tri triangle;
      triangle.surface = surface;
      for (unsigned k = 0; k < 3; ++k) {
        const unsigned v = face.mIndices[k];
        Corner& corner = triangle.corners[k];
        corner.point = {mesh->mVertices[v].x, mesh->mVertices[v].y, mesh->mVertices[v].z};
        if (mesh->mNormals != nullptr) {
          const aiVector3D& n = mesh->mNormals[v];
          corner.hasNormal = !(n.x == 0 && n.y == 0 && n.z == 0);
          corner.normal = {n.x, n.y, n.z};
        }
        if (colors) {
          corner.hasColor = true;
          corner.color = {mesh->mColors[0][v].r, mesh->mColors[0][v].g, mesh->mColors[0][v].b};
        }
        if (mesh->mTextureCoords[0] != nullptr) {
          corner.hasTexture = true;
          corner.texture = {mesh->mTextureCoords[0][v].x, mesh->mTextureCoords[0][v].y};
        }
      }
      triangles.push_back(triangle);
    }
  }
  return true;
}

double Distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return std::max({std::fabs(a[0] - b[0]), std::fabs(a[1] - b[1]), std::fabs(a[2] - b[2])});
}

double Spread(const std::array<Corner, 3>& a, const std::array<Corner, 3>& b) {
  double spread = 0;
  for (size_t k = 0; k < 3; ++k) spread = std::max(spread, Distance(a[k].point, b[k].point));
  return spread;
}

double SurfaceDifference(const Surface& a, const Surface& b) {
  return std::max({Distance(a.ambient, b.ambient), Distance(a.diffuse, b.diffuse), Distance(a.specular, b.specular),
                   Distance(a.emissive, b.emissive), std::fabs(a.opacity - b.opacity),
                   std::fabs(a.shininess - b.shininess) / 128});
}

// How far the OBJ triangle's attributes are from a reference triangle's,
// roughly (the checks below say it exactly): what chooses between
// reference triangles drawn at the same place.
double Disagreement(const Tri& mine, const Tri& theirs) {
  double most = 0;
  for (size_t k = 0; k < 3; ++k) {
    const Corner& a = mine.corners[k];
    const Corner& b = theirs.corners[k];
    if (a.hasNormal) most = std::max(most, Distance(Unit(a.normal[0], a.normal[1], a.normal[2]), b.normal));
    if (a.hasTexture) most = std::max({most, std::fabs(a.texture[0] - b.texture[0]), std::fabs(a.texture[1] - b.texture[1])});
    if (a.hasColor) most = std::max(most, Distance(a.color, b.color));
  }
  if (mine.surface.given) {
    most = std::max(most, std::min(SurfaceDifference(mine.surface, theirs.surface),
                                   SurfaceDifference(mine.surface, theirs.lastSurface)));
  }
  return most;
}

struct Tally {
  size_t normals = 0, textures = 0, materials = 0, colors = 0, differences = 0;
  double normalError = 0, textureError = 0, materialError = 0, colorError = 0;
  void Differ(const char* what, size_t triangle) {
    if (++differences <= 10) std::fprintf(stderr, "coin_attributes: triangle %zu: %s differs\n", triangle, what);
  }
};

}  // namespace

int main(int argc, char** argv) {
  bool needNormals = false, needTextures = false, needMaterials = false, needColors = false;
  int at = 1;
  bool partial = false;
  if (at < argc && std::strcmp(argv[at], "--partial") == 0) partial = true, ++at;
  double normalTolerance = 1e-6;
  if (at + 1 < argc && std::strcmp(argv[at], "--normal-tolerance") == 0) {
    normalTolerance = std::atof(argv[at + 1]);
    at += 2;
  }
  for (; at + 1 < argc && std::strcmp(argv[at], "--need") == 0; at += 2) {
    needNormals |= argv[at + 1][0] == 'n';
    needTextures |= argv[at + 1][0] == 't';
    needMaterials |= argv[at + 1][0] == 'm';
    needColors |= argv[at + 1][0] == 'c';
  }
  if (argc - at != 2) {
    std::fprintf(stderr,
                 "usage: coin_attributes [--partial] [--normal-tolerance T] [--need n|t|m|c]... SCENE.iv CONVERTED.obj\n");
    return 2;
  }
  StartCoin();
  CoinScene scene = CoinScene::FromFile(argv[at]);
  if (scene.root() == nullptr) {
    std::fprintf(stderr, "coin_attributes: the reference cannot read %s\n%s", argv[at], scene.errors().c_str());
    return 2;
  }
  // The library hands out the file's texture coordinates only while a
  // texture is in force: one blank texel above the scene.
  SoSeparator* top = new SoSeparator;
  top->ref();
  SoTexture2* texture = new SoTexture2;
  const unsigned char texel[3] = {255, 255, 255};
  texture->image.setValue(SbVec2s(1, 1), 3, texel);
  top->addChild(texture);
  top->addChild(scene.root());
  std::vector<Tri> reference;
  SoCallbackAction action;
  action.addTriangleCallback(SoShape::getClassTypeId(), CoinTriangle, &reference);
  action.apply(top);
  top->unref();
  std::vector<Tri> converted;
  if (!ReadObj(argv[at + 1], converted)) return 2;

  // The pairing tolerance: 1e-4 of the scene's extent.
  double extent = 1e-30;
  for (const Tri& t : reference) {
    for (const Corner& c : t.corners) extent = std::max({extent, std::fabs(c.point[0]), std::fabs(c.point[1]), std::fabs(c.point[2])});
  }
  const double cell = extent * 1e-4;
  auto key = [cell](const Corner& c) {
    return std::array<long long, 3>{std::llround(c.point[0] / cell), std::llround(c.point[1] / cell),
                                    std::llround(c.point[2] / cell)};
  };
  std::multimap<std::array<long long, 3>, size_t> byFirstCorner;
  for (size_t i = 0; i < reference.size(); ++i) byFirstCorner.emplace(key(reference[i].corners[0]), i);

  Tally tally;
  size_t unpaired = 0;
  for (size_t i = 0; i < converted.size(); ++i) {
    const Tri& mine = converted[i];
    // The nearest unpaired reference triangle around the first corner's
    // cell; among those drawn at the same place (a shape drawn twice, two
    // shapes sharing a face), the one whose attributes agree best, as a
    // viewer shows them all.
    size_t best = SIZE_MAX;
    double bestSpread = 2 * cell;
    double bestDisagreement = 0;
    const auto center = key(mine.corners[0]);
    for (long long dx = -1; dx <= 1; ++dx) {
      for (long long dy = -1; dy <= 1; ++dy) {
        for (long long dz = -1; dz <= 1; ++dz) {
          auto [from, to] = byFirstCorner.equal_range({center[0] + dx, center[1] + dy, center[2] + dz});
          for (auto it = from; it != to; ++it) {
            if (reference[it->second].paired) continue;
            const double spread = Spread(mine.corners, reference[it->second].corners);
            const bool samePlace = best != SIZE_MAX && std::fabs(spread - bestSpread) <= cell * 1e-3;
            if (samePlace) {
              const double disagreement = Disagreement(mine, reference[it->second]);
              if (disagreement < bestDisagreement) bestDisagreement = disagreement, best = it->second;
            } else if (spread < bestSpread) {
              bestSpread = spread, best = it->second;
              bestDisagreement = Disagreement(mine, reference[best]);
            }
          }
        }
      }
    }
    if (best == SIZE_MAX) {
      if (++unpaired <= 10) std::fprintf(stderr, "coin_attributes: triangle %zu of the OBJ has no partner\n", i);
      continue;
    }
    Tri& theirs = reference[best];
    theirs.paired = true;
    // A triangle written flat (one normal) is compared with the reference's
    // last corner when its own corners differ: a strip's per-triangle
    // normal goes out with its third vertex, which decides in flat shading.
    const bool flat = mine.corners[0].normal == mine.corners[1].normal && mine.corners[1].normal == mine.corners[2].normal;
    for (size_t k = 0; k < 3; ++k) {
      const Corner& a = mine.corners[k];
      const Corner& b = theirs.corners[k];
      if (a.hasNormal) {
        ++tally.normals;
        const std::array<double, 3> unit = Unit(a.normal[0], a.normal[1], a.normal[2]);
        double error = Distance(unit, b.normal);
        if (flat) error = std::min(error, Distance(unit, theirs.corners[2].normal));
        tally.normalError = std::max(tally.normalError, error);
        if (error > normalTolerance) {
          tally.Differ("a normal", i);
          if (tally.differences <= 10) {
            std::fprintf(stderr, "  corner %zu at (%g %g %g): OBJ (%g %g %g), reference (%g %g %g)\n", k, a.point[0],
                         a.point[1], a.point[2], a.normal[0], a.normal[1], a.normal[2], b.normal[0], b.normal[1],
                         b.normal[2]);
          }
        }
      } else if (needNormals) {
        tally.Differ("a missing normal", i);
      }
      if (a.hasTexture) {
        ++tally.textures;
        const double error = std::max(std::fabs(a.texture[0] - b.texture[0]), std::fabs(a.texture[1] - b.texture[1]));
        tally.textureError = std::max(tally.textureError, error);
        if (error > 1e-6) {
          tally.Differ("a texture coordinate", i);
          if (tally.differences <= 10) {
            std::fprintf(stderr, "  corner %zu at (%g %g %g): OBJ (%g %g), reference (%g %g)\n", k, a.point[0],
                         a.point[1], a.point[2], a.texture[0], a.texture[1], b.texture[0], b.texture[1]);
          }
        }
      } else if (needTextures) {
        tally.Differ("a missing texture coordinate", i);
      }
      if (a.hasColor) {
        ++tally.colors;
        const double error = Distance(a.color, b.color);
        tally.colorError = std::max(tally.colorError, error);
        if (error > 1e-6) {
          tally.Differ("a vertex colour", i);
          if (tally.differences <= 10) {
            std::fprintf(stderr, "  corner %zu at (%g %g %g): OBJ (%g %g %g), reference (%g %g %g)\n", k, a.point[0],
                         a.point[1], a.point[2], a.color[0], a.color[1], a.color[2], b.color[0], b.color[1],
                         b.color[2]);
          }
        }
      } else if (needColors) {
        tally.Differ("a missing vertex colour", i);
      }
    }
    if (mine.surface.given) {
      ++tally.materials;
      const Surface& a = mine.surface;
      auto differenceTo = [&a](const Surface& b) { return SurfaceDifference(a, b); };
      // The first corner's material, or (a strip's per-triangle one) the last's.
      const Surface& b = theirs.surface;
      const double error = std::min(differenceTo(b), differenceTo(theirs.lastSurface));
      tally.materialError = std::max(tally.materialError, error);
      if (error > 1e-6) {
        tally.Differ("the material", i);
        if (tally.differences <= 10) {
          std::fprintf(stderr, "  first corner at (%g %g %g): OBJ diffuse (%g %g %g), reference (%g %g %g)\n",
                       mine.corners[0].point[0], mine.corners[0].point[1], mine.corners[0].point[2], a.diffuse[0],
                       a.diffuse[1], a.diffuse[2], b.diffuse[0], b.diffuse[1], b.diffuse[2]);
        }
      }
    } else if (needMaterials) {
      tally.Differ("a missing material", i);
    }
  }
  if (!partial) {
    for (const Tri& t : reference) unpaired += t.paired ? 0 : 1;
  }
  std::printf("triangles %zu (reference %zu), unpaired %zu; compared: normals %zu (max %.3g), texture coordinates "
              "%zu (max %.3g), materials %zu (max %.3g), vertex colours %zu (max %.3g); differences %zu\n",
              converted.size(), reference.size(), unpaired, tally.normals, tally.normalError, tally.textures,
              tally.textureError, tally.materials, tally.materialError, tally.colors, tally.colorError,
              tally.differences);
  return unpaired == 0 && tally.differences == 0 ? 0 : 1;
}
