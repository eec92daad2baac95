// scene/drawing/node_kits.h - the order in which a node kit draws its parts.
//
// A kit (ShapeKit, SeparatorKit, WrapperKit, AppearanceKit) keeps its parts
// in node fields, and the file may write them in any order. The reference
// library does not draw them in file order: it builds a hidden tree from
// the kit's catalog and traverses that. For the kits here the catalog lists
// every part after its parent and before its right sibling, so a walk of
// the table below, in order, is that traversal:
//
//  * ShapeKit: callbackList, then a separator (topSeparator) holding
//    pickStyle, appearance, units, transform, texture2Transform,
//    materialBinding, normalBinding, textureCoordinateBinding, shapeHints,
//    coordinate3, coordinate4, normal, textureCoordinate2,
//    profileCoordinate2, profileCoordinate3, profileList, childList,
//    textureCoordinateFunction, localTransform, and a last separator
//    (shapeSeparator) holding shape. A ShapeKit without a shape draws the
//    default one, a Cube.
//  * SeparatorKit: callbackList, then topSeparator holding pickStyle,
//    appearance, units, transform, texture2Transform, childList.
//  * WrapperKit: as SeparatorKit, then localTransform and contents, still
//    inside topSeparator.
//  * AppearanceKit: callbackList, lightModel, environment, drawStyle,
//    material, complexity, texture2, font, with no separator of its own:
//    they apply within the enclosing kit's topSeparator.
//
// A NodeKitListPart (childList, callbackList, profileList) holds its
// children in its containerNode, a Separator or a Group, which is drawn
// as any such group is.
#pragma once

#include <span>
#include <string_view>

#include "scene/node_kinds.h"

struct KitPart {
  std::string_view name;
  std::string_view parent;  // "this" for the kit itself
  bool separator;           // a part the kit builds itself: its children do not leak state out
};

// The parts of a kit of `role`, in traversal order; empty for other roles.
std::span<const KitPart> KitParts(NodeRole role);
