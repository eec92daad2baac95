// scene/interaction_kinds.cpp - the draggers: interaction handles, read and left out.
//
// A dragger is the handle a viewer's user drags to move, turn or scale
// something; it is not part of the model, so a converted scene leaves it
// out (the reader warns once per kind). Draggers are node kits whose parts
// are node fields, and a binary file cannot be read past one without its
// field types: hence the whole list, as the reference library declares it
// (Coin 4.0.0). None of the fields is kept.
#include "scene/kind_tables.h"

namespace {

// Gives the node type table its entries for draggers, so that a reader can look one up by name and
// learn the type of each field it may meet. The rows are plain data: DraggerKinds hands them out
// as a span, AddKinds in node_kinds.cpp parses their field strings while the lookup table is
// built, and FindNodeKind then answers from that table. Shared base fields sit in the two strings
// at the top, and each row names one of them as inherited. The field names stored later are views
// into these string literals, so no text is copied.
constexpr std::string_view kInteractionKitFields =
    "SFNode callbackList, SFEnum renderCaching, SFEnum boundingBoxCaching, SFEnum renderCulling, "
    "SFEnum pickCulling, SFNode topSeparator, SFNode geomSeparator";
// Repeats the seven fields of kInteractionKitFields and adds motionMatrix and isActive, because a
// row can name just one inherited string and AddKinds follows no chain from it. A field added to
// the shared part therefore has to be written in both strings. The order sets the indices: these
// nine fields take 0 to 8 in a dragger's field list, and the row's own fields follow from 9.
constexpr std::string_view kDraggerFields =
    "SFNode callbackList, SFEnum renderCaching, SFEnum boundingBoxCaching, SFEnum renderCulling, "
    "SFEnum pickCulling, SFNode topSeparator, SFNode geomSeparator, SFNode motionMatrix, SFBool isActive";

using enum NodeRole;

// Each row's text follows the grammar AddFieldList parses: a comma ends a type's run of names, and
// a space parts the names within it. Adjacent literals are joined with nothing between them, so a
// line that breaks within a run must end in a space; without it "YRotator" and "ZAxis" would
// become one name. PointLightDragger, for example, parses to nine inherited fields, then material
// at index 9, translator at 10 and translation at 11. No name carries a *, so none of these fields
// is marked as used, and an empty string simply adds no fields.
const KindEntry kDraggers[] = {
    {"InteractionKit", kDragger, false,
     "",
     kInteractionKitFields},
    {"Dragger", kDragger, false,
     "",
     kDraggerFields},
    {"CenterballDragger", kDragger, false,
     "SFNode XAxis XAxisSwitch XCenterChanger XRotator YAxis YAxisSwitch YCenterChanger YRotator "
     "ZAxis ZAxisSwitch ZCenterChanger ZRotator antiSquish lightModel rot2X90 rotX90 rotY90 rotator "
     "surroundScale translateToCenter, SFRotation rotation, SFVec3f center",
     kDraggerFields},
    {"DirectionalLightDragger", kDragger, false,
     "SFNode material rotator translator translatorRotInv translatorSep, SFRotation rotation, "
     "SFVec3f translation",
     kDraggerFields},
    {"DragPointDragger", kDragger, false,
     "SFNode noRotSep planeFeedbackSep planeFeedbackSwitch planeFeedbackTranslation rotX rotXSep "
     "rotY rotYSep rotZ rotZSep xFeedback xFeedbackSep xFeedbackSwitch xFeedbackTranslation "
     "xTranslator xTranslatorSwitch xyFeedback xyTranslator xyTranslatorSwitch xzFeedback "
     "xzTranslator xzTranslatorSwitch yFeedback yFeedbackSep yFeedbackSwitch yFeedbackTranslation "
     "yTranslator yTranslatorSwitch yzFeedback yzTranslator yzTranslatorSwitch zFeedback "
     "zFeedbackSep zFeedbackSwitch zFeedbackTranslation zTranslator zTranslatorSwitch, "
     "SFVec3f translation",
     kDraggerFields},
    {"HandleBoxDragger", kDragger, false,
     "SFNode surroundScale drawStyle translator1Switch translator1 translator1Active "
     "translator2Switch translator2 translator2Active translator3Switch translator3 "
     "translator3Active translator4Switch translator4 translator4Active translator5Switch "
     "translator5 translator5Active translator6Switch translator6 translator6Active extruder1Switch "
     "extruder1 extruder1Active extruder2Switch extruder2 extruder2Active extruder3Switch extruder3 "
     "extruder3Active extruder4Switch extruder4 extruder4Active extruder5Switch extruder5 "
     "extruder5Active extruder6Switch extruder6 extruder6Active uniform1Switch uniform1 "
     "uniform1Active uniform2Switch uniform2 uniform2Active uniform3Switch uniform3 uniform3Active "
     "uniform4Switch uniform4 uniform4Active uniform5Switch uniform5 uniform5Active uniform6Switch "
     "uniform6 uniform6Active uniform7Switch uniform7 uniform7Active uniform8Switch uniform8 "
     "uniform8Active arrowTranslation arrow1Switch arrow1 arrow2Switch arrow2 arrow3Switch arrow3 "
     "arrow4Switch arrow4 arrow5Switch arrow5 arrow6Switch arrow6, SFVec3f translation scaleFactor",
     kDraggerFields},
    {"JackDragger", kDragger, false,
     "SFNode surroundScale antiSquish scaler rotator translator, SFRotation rotation, "
     "SFVec3f translation scaleFactor",
     kDraggerFields},
    {"PointLightDragger", kDragger, false,
     "SFNode material translator, SFVec3f translation",
     kDraggerFields},
    {"RotateCylindricalDragger", kDragger, false,
     "SFNode rotatorSwitch rotator rotatorActive feedbackSwitch feedback feedbackActive, "
     "SFRotation rotation",
     kDraggerFields},
    {"RotateDiscDragger", kDragger, false,
     "SFNode rotatorSwitch rotator rotatorActive feedbackSwitch feedback feedbackActive, "
     "SFRotation rotation",
     kDraggerFields},
    {"RotateSphericalDragger", kDragger, false,
     "SFNode rotatorSwitch rotator rotatorActive feedbackSwitch feedback feedbackActive, "
     "SFRotation rotation",
     kDraggerFields},
    {"Scale1Dragger", kDragger, false,
     "SFNode scalerSwitch scaler scalerActive feedbackSwitch feedback feedbackActive, "
     "SFVec3f scaleFactor",
     kDraggerFields},
    {"Scale2Dragger", kDragger, false,
     "SFNode scalerSwitch scaler scalerActive feedbackSwitch feedback feedbackActive, "
     "SFVec3f scaleFactor",
     kDraggerFields},
    {"Scale2UniformDragger", kDragger, false,
     "SFNode scalerSwitch scaler scalerActive feedbackSwitch feedback feedbackActive, "
     "SFVec3f scaleFactor",
     kDraggerFields},
    {"ScaleUniformDragger", kDragger, false,
     "SFNode scalerSwitch scaler scalerActive feedbackSwitch feedback feedbackActive, "
     "SFVec3f scaleFactor",
     kDraggerFields},
    {"SpotLightDragger", kDragger, false,
     "SFNode material translatorSep translatorRotInv translator rotator beamSep beamPlacement "
     "beamScale beamSwitch beam beamActive, SFRotation rotation, SFVec3f translation, SFFloat angle",
     kDraggerFields},
    {"TabBoxDragger", kDragger, false,
     "SFNode surroundScale tabPlane1Sep tabPlane1Xf tabPlane1 tabPlane2Sep tabPlane2Xf tabPlane2 "
     "tabPlane3Sep tabPlane3Xf tabPlane3 tabPlane4Sep tabPlane4Xf tabPlane4 tabPlane5Sep tabPlane5Xf "
     "tabPlane5 tabPlane6Sep tabPlane6Xf tabPlane6 boxGeom, SFVec3f translation scaleFactor",
     kDraggerFields},
    {"TabPlaneDragger", kDragger, false,
     "SFNode planeSwitch translator scaleTabs scaleTabMaterial scaleTabHints scaleTabMaterialBinding "
     "scaleTabNormalBinding scaleTabNormal edgeScaleCoords edgeScaleTab0 edgeScaleTab1 edgeScaleTab2 "
     "edgeScaleTab3 cornerScaleCoords cornerScaleTab0 cornerScaleTab1 cornerScaleTab2 "
     "cornerScaleTab3, SFVec3f translation scaleFactor",
     kDraggerFields},
    {"TrackballDragger", kDragger, false,
     "SFNode surroundScale antiSquish rotatorSwitch rotator rotatorActive XRotatorSwitch XRotator "
     "XRotatorActive YRotatorSwitch YRotator YRotatorActive ZRotatorSwitch ZRotator ZRotatorActive "
     "userAxisRotation userAxisSwitch userAxis userAxisActive userRotatorSwitch userRotator "
     "userRotatorActive, SFRotation rotation, SFVec3f scaleFactor",
     kDraggerFields},
    {"TransformBoxDragger", kDragger, false,
     "SFNode surroundScale antiSquish scaler rotator1Sep rotator1Rot rotator1 rotator2Sep "
     "rotator2Rot rotator2 rotator3Sep rotator3Rot rotator3 translator1Sep translator1Rot "
     "translator1 translator2Sep translator2Rot translator2 translator3Sep translator3Rot "
     "translator3 translator4Sep translator4Rot translator4 translator5Sep translator5Rot "
     "translator5 translator6Sep translator6Rot translator6, SFRotation rotation, "
     "SFVec3f translation scaleFactor",
     kDraggerFields},
    {"TransformerDragger", kDragger, false,
     "SFNode surroundScale overallStyle translatorSep translator1Switch translator1LocateGroup "
     "translator1 translator1Active translator2Switch translator2LocateGroup translator2 "
     "translator2Active translator3Switch translator3LocateGroup translator3 translator3Active "
     "translator4Switch translator4LocateGroup translator4 translator4Active translator5Switch "
     "translator5LocateGroup translator5 translator5Active translator6Switch translator6LocateGroup "
     "translator6 translator6Active rotatorSep rotator1Switch rotator1LocateGroup rotator1 "
     "rotator1Active rotator2Switch rotator2LocateGroup rotator2 rotator2Active rotator3Switch "
     "rotator3LocateGroup rotator3 rotator3Active rotator4Switch rotator4LocateGroup rotator4 "
     "rotator4Active rotator5Switch rotator5LocateGroup rotator5 rotator5Active rotator6Switch "
     "rotator6LocateGroup rotator6 rotator6Active scaleSep scale1Switch scale1LocateGroup scale1 "
     "scale1Active scale2Switch scale2LocateGroup scale2 scale2Active scale3Switch scale3LocateGroup "
     "scale3 scale3Active scale4Switch scale4LocateGroup scale4 scale4Active scale5Switch "
     "scale5LocateGroup scale5 scale5Active scale6Switch scale6LocateGroup scale6 scale6Active "
     "scale7Switch scale7LocateGroup scale7 scale7Active scale8Switch scale8LocateGroup scale8 "
     "scale8Active axisFeedbackSep axisFeedbackLocation xAxisFeedbackSwitch xAxisFeedbackActive "
     "xAxisFeedbackSelect xCrosshairFeedback yAxisFeedbackSwitch yAxisFeedbackActive "
     "yAxisFeedbackSelect yCrosshairFeedback zAxisFeedbackSwitch zAxisFeedbackActive "
     "zAxisFeedbackSelect zCrosshairFeedback translateBoxFeedbackSep translateBoxFeedbackSwitch "
     "translateBoxFeedbackRotation translateBoxFeedback scaleBoxFeedbackSwitch scaleBoxFeedback "
     "posXWallFeedbackSwitch posXWallFeedback posXRoundWallFeedback posYWallFeedbackSwitch "
     "posYWallFeedback posYRoundWallFeedback posZWallFeedbackSwitch posZWallFeedback "
     "posZRoundWallFeedback negXWallFeedbackSwitch negXWallFeedback negXRoundWallFeedback "
     "negYWallFeedbackSwitch negYWallFeedback negYRoundWallFeedback negZWallFeedbackSwitch "
     "negZWallFeedback negZRoundWallFeedback radialFeedbackSwitch radialFeedback circleFeedbackSep "
     "circleFeedbackTransformSwitch circleFeedbackAntiSquish circleFeedbackTransform "
     "xCircleFeedbackSwitch xCircleFeedback yCircleFeedbackSwitch yCircleFeedback "
     "zCircleFeedbackSwitch zCircleFeedback, SFRotation rotation, SFVec3f translation scaleFactor, "
     "SFFloat minDiscRotDot",
     kDraggerFields},
    {"Translate1Dragger", kDragger, false,
     "SFNode translatorSwitch translator translatorActive feedbackSwitch feedback feedbackActive, "
     "SFVec3f translation, SFFloat minTranslation maxTranslation",
     kDraggerFields},
    {"Translate2Dragger", kDragger, false,
     "SFNode translatorSwitch translator translatorActive feedbackSwitch feedback feedbackActive "
     "axisFeedbackSwitch xAxisFeedback yAxisFeedback, SFVec3f translation, SFVec2f minTranslation "
     "maxTranslation",
     kDraggerFields},
};

}  // namespace

// The span points at the constant array, which lives as long as the program, so a caller may keep
// it and the views in its rows. KindTable asks for it once, when the lookup table is first built,
// and adds these rows after the scene's own nodes; since AddKinds keeps the first entry for a
// name, a dragger row that repeated a scene node's name would have no effect. A new dragger needs
// just a row in the array, as the span takes its length from it.
std::span<const KindEntry> DraggerKinds() { return kDraggers; }
