// scene/drawing/trim_profiles.cpp - profile coordinates, profiles and the loops they make.
#include "scene/drawing/trim_profiles.h"

#include <algorithm>
#include <cmath>

#include "scene/drawing/nurbs_curve.h"
#include "scene/scene_node.h"

namespace {

// A trimming curve is sampled to at most this many segments: the loops are
// walked once per grid cell they cross.
constexpr uint64_t kMaxProfileSegments = 1 << 16;

// A missing linkage and an unknown word both count as START_FIRST, which discards the profiles
// gathered so far.
ProfileLinkage LinkageOf(const SceneNode& node) {
  const FieldValue* linkage = node.Field("linkage");
  if (!linkage) return ProfileLinkage::kStartFirst;
  if (linkage->word == "START_NEW") return ProfileLinkage::kStartNew;
  if (linkage->word == "ADD_TO_CURRENT") return ProfileLinkage::kAddToCurrent;
  return ProfileLinkage::kStartFirst;
}

// The profile coordinate picked by an index, homogeneous (x w, y w, 0, w).
Homogeneous ProfilePoint(const ProfileState& state, size_t index) {
  // There is no check here: the caller must have tested the index against the list, which also
  // rules out a null list.
  const Vec3& point = state.coordinates->points[index];
  if (state.homogeneous) return {point.x, point.y, 0, point.z};
  return {point.x, point.y, 0, 1};
}

}  // namespace

// A node without points clears the list in force, so every index of a later profile is then
// outside.
void ApplyProfileCoordinates(const SceneNode& node, ProfileState& state) {
  const FieldValue* point = node.Field("point");
  state.coordinates = point && point->points ? point->points : nullptr;
  state.homogeneous = node.kind->role == NodeRole::kProfileCoordinate3;
}

void ApplyProfile(const SceneNode& node, ProfileState& state, float complexityValue, Warnings& warnings) {
  const FieldValue* index = node.Field("index");
  const size_t available = state.coordinates ? state.coordinates->points.size() : 0;
  std::vector<Homogeneous> points;
  // The flag gathers all bad indices of a node into one warning.
  bool outside = false;
  if (index) {
    for (int32_t i : index->integers) {
      if (i < 0 || size_t(i) >= available) {
        outside = true;
        continue;
      }
      points.push_back(ProfilePoint(state, size_t(i)));
    }
  }
  if (outside) {
    warnings.Add("profile-index", node.place,
                 std::string(node.kind->name) + " index beyond the " + std::to_string(available) +
                     " profile coordinates in force: those points are left out");
  }
  TrimProfile profile;
  profile.linkage = LinkageOf(node);
  if (node.kind->role == NodeRole::kNurbsProfile) {
    const FieldValue* knotField = node.Field("knotVector");
    std::span<const float> knots = knotField ? std::span<const float>(knotField->floats) : std::span<const float>();
    std::string why;
    // The knots are matched against the points left after the bad indices were dropped, not
    // against the length of the index field.
    std::optional<KnotVector> vector = MakeKnotVector(knots, int(points.size()), why);
    if (!vector) {
      warnings.Add("profile-knots", node.place, "NurbsProfile not used: " + why);
      // Leaving before state.profiles is touched keeps the earlier profiles in force, even when
      // this one's linkage would have replaced them.
      return;
    }
    CurveSamples samples = SampleCurve(*vector, points, CurveStepsPerSpan(complexityValue), kMaxProfileSegments);
    for (const auto& sample : samples.points) profile.points.push_back(DomainPoint{sample[0], sample[1]});
  } else {
    for (const Homogeneous& point : points) {
      // A weight of 0 is taken as 1 to avoid dividing by zero. Otherwise (4, 2) with weight 2
      // becomes the point (2, 1).
      const double w = point[3] == 0 ? 1 : point[3];
      profile.points.push_back(DomainPoint{point[0] / w, point[1] / w});
    }
  }
  // The list is copied and extended, never changed in place, because saved traversal states may
  // share the old one and must not see the new profile. START_FIRST skips the copy and begins with
  // an empty list.
  auto profiles = std::make_shared<std::vector<TrimProfile>>();
  if (profile.linkage != ProfileLinkage::kStartFirst && state.profiles) *profiles = *state.profiles;
  profiles->push_back(std::move(profile));
  state.profiles = std::move(profiles);
}

std::vector<TrimLoop> TrimLoops(const ProfileState& state) {
  std::vector<TrimLoop> loops;
  if (!state.profiles) return loops;
  for (const TrimProfile& profile : *state.profiles) {
    // The first profile opens a loop whatever its linkage. After that, START_NEW A, ADD_TO_CURRENT
    // B, START_NEW C make two loops: A followed by B, and C alone.
    if (loops.empty() || profile.linkage != ProfileLinkage::kAddToCurrent) loops.emplace_back();
    TrimLoop& loop = loops.back();
    for (const DomainPoint& point : profile.points) {
      // Where an added profile begins at the point the previous one ended on, the joint is kept
      // once, so no edge has length zero.
      if (loop.empty() || loop.back() != point) loop.push_back(point);
    }
  }
  // A loop closes on its own start: a last point equal to the first is one point.
  for (TrimLoop& loop : loops) {
    // One removal is enough, since neighbouring points already differ. A square given as five
    // points, the last repeating the first, ends with four.
    if (loop.size() > 1 && loop.front() == loop.back()) loop.pop_back();
  }
  // This has to follow the closing step: A, B, A counts three points before it and two after, and
  // encloses nothing. Loops opened by empty profiles go here too.
  std::erase_if(loops, [](const TrimLoop& loop) { return loop.size() < 3; });
  return loops;
}
