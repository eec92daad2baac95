// scene/drawing/trim_profiles.h - the trimming curves in force for NURBS surfaces.
//
// ProfileCoordinate2 (x, y) and ProfileCoordinate3 (x, y, w, homogeneous)
// give points in a surface's parameter space; LinearProfile (a polyline)
// and NurbsProfile (a NURBS curve) pick them by `index` and add a curve to
// the profiles in force. A profile's `linkage` says where it goes:
// START_FIRST drops the profiles in force and starts the first loop,
// START_NEW starts another loop, ADD_TO_CURRENT continues the last one. A
// surface drawn later is trimmed by every loop (trimmed_domain.h).
#pragma once

#include <memory>
#include <vector>

#include "scene/diagnostics.h"
#include "scene/geometry.h"
#include "scene/drawing/trimmed_domain.h"

struct SceneNode;

enum class ProfileLinkage : uint8_t { kStartFirst, kStartNew, kAddToCurrent };

// One profile as a polyline in parameter space.
struct TrimProfile {
  ProfileLinkage linkage = ProfileLinkage::kStartFirst;
  std::vector<DomainPoint> points;
};

// The profile part of the traversal state; shared and never changed once
// made, so that copying the state costs nothing where no profile is given.
struct ProfileState {
  std::shared_ptr<const PointList> coordinates;  // null: none given
  bool homogeneous = false;                      // (x, y, w): a ProfileCoordinate3's
  std::shared_ptr<const std::vector<TrimProfile>> profiles;  // null: none in force
};

// A ProfileCoordinate2 or ProfileCoordinate3.
void ApplyProfileCoordinates(const SceneNode& node, ProfileState& state);
// A LinearProfile or NurbsProfile: its indices into the profile coordinates
// in force (those beyond them are skipped with a warning), a NurbsProfile
// sampled as `complexityValue` asks (nurbs_basis.h). A NurbsProfile whose
// knots do not fit its points adds nothing, with a warning.
void ApplyProfile(const SceneNode& node, ProfileState& state, float complexityValue, Warnings& warnings);

// The closed loops the profiles in force make: one per START_FIRST or
// START_NEW, with the ADD_TO_CURRENT profiles after it joined on.
std::vector<TrimLoop> TrimLoops(const ProfileState& state);
