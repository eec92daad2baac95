// scene/engine_kinds.cpp - the engines: read past, never run.
//
// An engine computes the value of a field it is connected to (`translation
// 0 0 0 = ComposeVec3f { x 5 } . vector`). The reference library does not
// run one while it reads or draws the scene for the first time: the field
// holds the value the file wrote, and so it does here. Engines appear only
// as the source of a connection; their inputs are fields like a node's, and
// none is kept.
//
// SelectOne, Gate and Concatenate take the type of their inputs from a
// `type` written first (`SelectOne { type "MFVec3f" input [ ... ] }`);
// their table entries list only the inputs whose type is fixed
// (ReadContext::TypedEngineKind adds the others).
#include "scene/kind_tables.h"

namespace {

using enum NodeRole;

// As the reference library declares them (Coin 4.0.0).
const KindEntry kEngines[] = {
    {"BoolOperation", kEngine, false, "MFBool a, MFBool b, MFEnum operation"},
    {"Calculator", kEngine, false,
     "MFFloat a b c d e f g h, MFVec3f A B C D E F G H, MFString expression"},
    {"ComposeVec2f", kEngine, false, "MFFloat x, MFFloat y"},
    {"ComposeVec3f", kEngine, false, "MFFloat x, MFFloat y, MFFloat z"},
    {"ComposeVec4f", kEngine, false, "MFFloat x, MFFloat y, MFFloat z, MFFloat w"},
    {"DecomposeVec2f", kEngine, false, "MFVec2f vector"},
    {"DecomposeVec3f", kEngine, false, "MFVec3f vector"},
    {"DecomposeVec4f", kEngine, false, "MFVec4f vector"},
    {"ComposeRotation", kEngine, false, "MFVec3f axis, MFFloat angle"},
    {"ComposeRotationFromTo", kEngine, false, "MFVec3f from, MFVec3f to"},
    {"DecomposeRotation", kEngine, false, "MFRotation rotation"},
    {"ComposeMatrix", kEngine, false,
     "MFVec3f translation, MFRotation rotation, MFVec3f scaleFactor, "
     "MFRotation scaleOrientation, MFVec3f center"},
    {"DecomposeMatrix", kEngine, false, "MFMatrix matrix, MFVec3f center"},
    {"ComputeBoundingBox", kEngine, false, "SFNode node, SFPath path"},
    {"Concatenate", kTypedEngine, false, ""},
    {"Counter", kEngine, false, "SFShort min, SFShort max, SFShort step, SFTrigger trigger, SFShort reset"},
    {"ElapsedTime", kEngine, false, "SFTime timeIn, SFFloat speed, SFBool on, SFBool pause, SFTrigger reset"},
    {"Gate", kTypedEngine, false, "SFBool enable, SFTrigger trigger"},
    {"InterpolateFloat", kEngine, false, "SFFloat alpha, MFFloat input0, MFFloat input1"},
    {"InterpolateRotation", kEngine, false, "SFFloat alpha, MFRotation input0, MFRotation input1"},
    {"InterpolateVec2f", kEngine, false, "SFFloat alpha, MFVec2f input0, MFVec2f input1"},
    {"InterpolateVec3f", kEngine, false, "SFFloat alpha, MFVec3f input0, MFVec3f input1"},
    {"InterpolateVec4f", kEngine, false, "SFFloat alpha, MFVec4f input0, MFVec4f input1"},
    {"OnOff", kEngine, false, "SFTrigger on, SFTrigger off, SFTrigger toggle"},
    {"OneShot", kEngine, false, "SFTime timeIn, SFTime duration, SFTrigger trigger, SFBitMask flags, SFBool disable"},
    {"SelectOne", kTypedEngine, false, "SFInt32 index"},
    {"TimeCounter", kEngine, false,
     "SFTime timeIn, SFShort min, SFShort max, SFShort step, SFBool on, "
     "SFFloat frequency, MFFloat duty, SFShort reset, SFTrigger syncIn"},
    {"TransformVec3f", kEngine, false, "MFVec3f vector, MFMatrix matrix"},
    {"TriggerAny", kEngine, false,
     "SFTrigger input0 input1 input2 input3 input4 input5 input6 input7 input8 input9"},
    {"HeightMapToNormalMap", kEngine, false, "SFImage sourceImage, SFEnum format"},
};

}  // namespace

std::span<const KindEntry> EngineKinds() { return kEngines; }
