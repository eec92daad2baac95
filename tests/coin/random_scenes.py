#!/usr/bin/env python3
"""Random Inventor scenes, converted by korvel and compared with the
reference library's triangles, line segments and points in world space.

    random_scenes.py KORVEL COIN_BATCH WORK_DIR [--seeds N] [--first S] [--fixtures DIR]
                     [--attributes COIN_ATTRIBUTES]
    random_scenes.py --show SEED     # prints the scene of one seed

Each seed makes one scene (the same scene on every machine: the generator
draws from random.Random(seed) only), written as ASCII and, for some seeds,
also as the reference library writes it in binary and as gzip copies of
either. korvel converts every file in one run (--triangulate, --report),
coin_batch compares each output with the reference's reading of the ASCII
scene. The scenes vary what the format allows: nested groups of every kind,
DEF and USE of nodes and subgraphs, every transform, the vertex shapes with
random index lists and counts, coordinates in 3 and 4 dimensions, vertex
properties, bindings, shape hints, complexity, the primitives with their
parts, textures with their coordinates; fields in any order, omitted,
ignored or given twice, comments, odd whitespace and every spelling of a
number. With --attributes, each scene drawn alike is also read back through
assimp and its normals, texture coordinates and materials compared
(coin_attributes). Where the reference reads past a list (short index or
colour lists) or departs from its own renderer, the generator stays away;
the comments at those places say why.

A scene where the reference is known to be wrong (coin_batch answers
"fault:", see CoinFaults) is skipped. Every other difference fails: korvel
failing or warning, a different drawing, or a scene the reference does not
read (the generator's own fault). Each failure prints its seed, the file kept
for it and the command that shows it again; reduce_scene.py cuts such a
scene down. The scenes in --fixtures DIR are judged the same way, every run.

Environment: KORVEL_RANDOM_SEEDS=N overrides --seeds (run thousands by hand);
KORVEL_RANDOM_EAR_CLIPPING=1 lets large faces come under UNKNOWN_FACE_TYPE,
where korvel's ear clipper is known to part from the reference's.
"""

import argparse
import gzip
import json
import math
import os
import random
import shutil
import subprocess
import sys

# Every coordinate node holds at least this many points and every index is
# below it, so that an index always names a coordinate in force, whichever
# node put it there.
LEAST_POINTS = 8
# Normal and colour lists are long enough for every binding of the small
# shapes made: the reference reads past shorter ones, and what it finds
# there is no reference.
NORMALS = 64
# KORVEL_RANDOM_EAR_CLIPPING=1 lets faces of any size, and flat polygons
# of many corners (some of them stars), come under UNKNOWN_FACE_TYPE, for
# studying where korvel's ear clipper and the reference's part (see
# Scene.__init__): a failure there is expected, not news.
EAR_CLIPPING = os.environ.get("KORVEL_RANDOM_EAR_CLIPPING") == "1"


class Writer:
    """Spells values the many ways the format allows."""

    def __init__(self, rng):
        self.rng = rng

    def between(self, before, after):
        """What separates two tokens: nothing at times where one of them
        is a brace or a bracket (hand-written files often leave the blank
        out), else a blank."""
        if (before[-1:] in "{}[]" or after[:1] in "{}[]") and self.rng.random() < 0.3:
            return ""
        return self.blank()

    def blank(self):
        r = self.rng.random()
        if r < 0.75:
            return " "
        return self.rng.choice(["\n", "\t", "  \n   ", " # a comment\n", "\r\n", "\n\n\t "])

    def integer(self, value, hex_allowed=True, plus=True):
        """`plus`: the field is signed (the reference reads no '+' before
        an unsigned integer)."""
        r = self.rng.random()
        if hex_allowed and value >= 0 and r < 0.1:
            return hex(value)
        if hex_allowed and 0 < value and r < 0.15:
            return "0" + format(value, "o")
        if hex_allowed and value < 0 and r < 0.15:
            return "-" + hex(-value)
        if plus and value >= 0 and r < 0.2:
            return "+" + str(value)
        return str(value)

    def number(self, value):
        """A float; `value` is a multiple of 1/8 or any float."""
        r = self.rng.random()
        if value == int(value) and abs(value) < 1e6:
            i = int(value)
            if value == 0 and r < 0.15:
                return "-0"
            if r < 0.3:
                return f"{i}."
            if r < 0.4:
                return f"{i}.0e0"
            if r < 0.5 and i != 0:
                return f"{i / 10:g}e1" if abs(i) < 10 else f"{i}E+0"
            if r < 0.55 and i >= 0:
                return f"+{i}"
            return str(i)
        text = repr(float(value))
        if r < 0.25 and text.startswith("0."):
            return text[1:]
        if r < 0.35 and text.startswith("-0."):
            return "-" + text[2:]
        if r < 0.5:
            return f"{value * 1000:.12g}e-3"
        return text

    def numbers(self, values):
        return " ".join(self.number(v) for v in values)


class Scene:
    """One random scene: the generator's state while it writes."""

    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.out = Writer(self.rng)
        self.defined = []  # DEF names made so far, USE-able
        self.properties = []  # DEF names of VertexProperty nodes
        self.projective = False  # a MatrixTransform or MultipleCopy projects
        # Texture coordinates are compared where a texture is in force: the
        # reference's callbacks hand them out only then, and korvel writes
        # a scene's own as given (no texture matrix) where none is. So a
        # textured scene has a texture over all of it, and only a textured
        # scene has texture nodes and coordinates.
        self.textured = self.rng.random() < 0.5
        self.budget = self.rng.randint(4, 14)  # nodes left to make
        self.names = 0
        # Faces of 5 corners or more under faceType UNKNOWN_FACE_TYPE go
        # through the reference's ear clipper, whose choice between ears
        # korvel does not always make (scene/drawing/tessellator.h names
        # the known differences), and random corners make polygons that
        # cross themselves: a scene that may say UNKNOWN_FACE_TYPE keeps
        # its faces to 3 and 4 corners.
        self.unknown_faces = self.rng.random() < 0.25
        self.most_corners = 4 if self.unknown_faces and not EAR_CLIPPING else 8

    # --- values -----------------------------------------------------------

    def coordinate(self):
        return self.rng.randint(-16, 16) / 4

    def vec3(self):
        return [self.coordinate() for _ in range(3)]

    def unit(self):
        return self.rng.randint(0, 8) / 8

    def axis(self):
        while True:
            axis = [self.rng.randint(-2, 2) for _ in range(3)]
            if any(axis):
                return axis

    def angle(self):
        return self.rng.choice([0, 0.5, 1, 1.5707963, -0.75, 3.1415927, 2.25])

    def scale(self):
        return [self.rng.choice([1, 2, 0.5, -1, 1.5, -0.25, 3]) for _ in range(3)]

    # --- text ---------------------------------------------------------------

    def node(self, kind, fields, children=()):
        """`fields` is a list of (name, value text), a value of None for a
        field left out; their order is shuffled, and one may come twice
        (a field read again replaces its value: a list is not appended to)."""
        fields = [field for field in fields if field[1] is not None]
        self.rng.shuffle(fields)
        if fields and self.rng.random() < 0.1:
            fields.insert(0, self.rng.choice(fields))
        b, t = self.out.blank, self.out.between
        text = kind + t(kind, "{") + "{"
        for name, value in fields:
            text += t(text, name) + name + b() + value
            # An ignored field ('~') keeps its default where it counts.
            if name in ("translation", "rotation", "scaleFactor", "center", "angle", "width", "radius",
                        "height", "point") and self.rng.random() < 0.05:
                text += b() + "~"
        for child in children:
            text += t(text, child) + child
        return text + t(text, "}") + "}"

    def mf(self, items, join=", "):
        """An MF value: one item may go without brackets."""
        if len(items) == 1 and self.rng.random() < 0.5:
            return items[0]
        trailing = "," if items and self.rng.random() < 0.2 else ""
        sep = join if self.rng.random() < 0.7 else " "
        t = self.out.between
        return "[" + t("[", "") + sep.join(items) + trailing + t("", "]") + "]"

    def ints(self, values, hex_allowed=True):
        return self.mf([self.out.integer(v, hex_allowed) for v in values])

    def vecs(self, vectors):
        return self.mf([self.out.numbers(v) for v in vectors])

    def maybe(self, probability, name, value):
        return (name, value) if self.rng.random() < probability else (name, None)

    def named(self, text, group=False):
        """DEF some nodes, sometimes reusing a name (a later DEF wins; not
        on a group, whose children might USE the name: the reader binds it
        before the children, and the scene would contain itself)."""
        if self.rng.random() < 0.2:
            if self.defined and not group and self.rng.random() < 0.2:
                name = self.rng.choice(self.defined)
            else:
                self.names += 1
                name = self.rng.choice(["Part", "_x", "Node-", "a_b", "Q"]) + str(self.names)
            self.defined.append(name)
            return "DEF " + name + self.out.blank() + text
        return text

    # --- nodes --------------------------------------------------------------

    def any_node(self, depth):
        self.budget -= 1
        r = self.rng.random()
        if self.defined and r < 0.08:
            # A name takes every byte up to a blank, a brace too.
            return "USE " + self.rng.choice(self.defined) + self.out.blank()
        if depth < 4 and r < 0.3:
            return self.named(self.group(depth), group=True)
        if r < 0.55:
            return self.named(self.property())
        return self.named(self.shape())

    def children(self, depth, least=0):
        count = self.rng.randint(least, 4)
        nodes = []
        for _ in range(count):
            if self.budget <= 0 and len(nodes) >= least:
                break
            nodes.append(self.any_node(depth + 1))
        return nodes

    def group(self, depth):
        kind = self.rng.choice(["Separator", "Separator", "Group", "TransformSeparator", "Switch", "LOD",
                                "Array", "MultipleCopy", "LevelOfDetail"])
        if kind == "Switch":
            kids = self.children(depth)
            # -2 takes the choice of the Switch above (none at the top).
            choices = [-1, -3, -3, -2] + list(range(len(kids)))
            return self.node(kind, [("whichChild", self.out.integer(self.rng.choice(choices)))], kids)
        if kind == "LOD":
            kids = self.children(depth, 1)
            ranges = sorted(self.rng.choice([0.5, 2, 5, 10, 20, 50]) for _ in range(self.rng.randint(0, 3)))
            return self.node(kind, [self.maybe(0.7, "range", self.mf([self.out.number(r) for r in ranges])),
                                    self.maybe(0.5, "center", self.out.numbers(self.vec3()))], kids)
        if kind == "LevelOfDetail":
            # screenArea chooses by a viewport: a single child or none.
            return self.node(kind, [], [self.any_node(depth + 1)] if self.rng.random() < 0.8 else [])
        if kind == "Array":
            fields = [self.maybe(0.5, "origin", self.rng.choice(["FIRST", "CENTER", "LAST"]))]
            for i in "123":
                fields.append(self.maybe(0.7, "numElements" + i, self.out.integer(self.rng.randint(1, 3))))
                fields.append(self.maybe(0.7, "separation" + i, self.out.numbers(self.vec3())))
            return self.node(kind, fields, self.children(depth))
        if kind == "MultipleCopy":
            matrices = [self.matrix() for _ in range(self.rng.randint(1, 3))]
            return self.node(kind, [("matrix", self.mf(matrices))], self.children(depth))
        extra = []
        if kind == "Separator":
            extra = [self.maybe(0.2, "renderCaching", self.rng.choice(["AUTO", "ON", "OFF"])),
                     self.maybe(0.1, "boundingBoxCaching", "AUTO")]
        return self.node(kind, extra, self.children(depth))

    def matrix(self):
        r = self.rng.random()
        if r < 0.3:
            rows = [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], self.vec3() + [1]]
        else:
            rows = [[self.rng.choice([0, 1, -1, 0.5, 2]) for _ in range(4)] for _ in range(3)] + [self.vec3() + [1]]
            projective = self.rng.random() < 0.1
            # A projection gives normals no one meaning: such scenes are
            # compared by position only.
            self.projective |= projective
            for i in range(3):
                rows[i][3] = self.rng.choice([0, 0.01, -0.01]) if projective else 0
            # A singular matrix has no inverse to turn normals by.
            a = [row[:3] for row in rows[:3]]
            determinant = (a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1])
                           - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0])
                           + a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]))
            if determinant == 0:
                for i in range(3):
                    rows[i][:3] = [2 if j == i else 0 for j in range(3)]
        return self.out.numbers([v for row in rows for v in row])

    def property(self):
        return self.property_of(self.rng.choice([
            "Transform", "Translation", "Rotation", "RotationXYZ", "Scale", "MatrixTransform", "ResetTransform",
            "Coordinate3", "Coordinate3", "Coordinate4", "Normal", "NormalBinding", "MaterialBinding", "Material",
            "ShapeHints", "ShapeHints", "Complexity", "DrawStyle", "BaseColor", "Units", "Harmless", "Texture2",
            "TextureCoordinate2", "Texture2Transform", "TextureCoordinateDefault", "TextureCoordinateBinding"]))

    def property_of(self, kind):
        if not self.textured and kind.startswith("Texture"):
            kind = "Translation"
        o = self.out
        if kind == "Transform":
            return self.node(kind, [self.maybe(0.7, "translation", o.numbers(self.vec3())),
                                    self.maybe(0.6, "rotation", o.numbers(self.axis() + [self.angle()])),
                                    self.maybe(0.6, "scaleFactor", o.numbers(self.scale())),
                                    self.maybe(0.3, "scaleOrientation", o.numbers(self.axis() + [self.angle()])),
                                    self.maybe(0.3, "center", o.numbers(self.vec3()))])
        if kind == "Translation":
            return self.node(kind, [self.maybe(0.9, "translation", o.numbers(self.vec3()))])
        if kind == "Rotation":
            return self.node(kind, [self.maybe(0.9, "rotation", o.numbers(self.axis() + [self.angle()]))])
        if kind == "RotationXYZ":
            return self.node(kind, [self.maybe(0.8, "axis", self.rng.choice(["X", "Y", "Z"])),
                                    self.maybe(0.9, "angle", o.number(self.angle()))])
        if kind == "Scale":
            return self.node(kind, [self.maybe(0.9, "scaleFactor", o.numbers(self.scale()))])
        if kind == "MatrixTransform":
            return self.node(kind, [("matrix", self.matrix())])
        if kind == "ResetTransform":
            return self.node(kind, [self.maybe(0.5, "whatToReset",
                                               self.rng.choice(["TRANSFORM", "BBOX", "(TRANSFORM | BBOX)"]))])
        if kind == "Texture2":
            # An image in the file (a file name would need a file).
            image = "2 2 3 0xff0000 0x00ff00 0x0000ff 0xffffff"
            # One wrap for both: a .mtl cannot say two (korvel warns).
            wrap = self.rng.choice(["REPEAT", "CLAMP", None])
            return self.node(kind, [("image", image), ("wrapS", wrap), ("wrapT", wrap)])
        if kind == "TextureCoordinate2":
            return self.node(kind, [("point", self.vecs([[self.unit() * 2 - 0.5, self.unit()]
                                                         for _ in range(NORMALS)]))])
        if kind == "Texture2Transform":
            return self.node(kind, [self.maybe(0.6, "translation", o.numbers([self.unit(), self.unit()])),
                                    self.maybe(0.5, "rotation", o.number(self.angle())),
                                    self.maybe(0.5, "scaleFactor", o.numbers([self.size(), self.size()])),
                                    self.maybe(0.3, "center", o.numbers([self.unit(), self.unit()]))])
        if kind == "TextureCoordinatePlane":
            return self.node(kind, [self.maybe(0.8, "directionS", o.numbers(self.axis())),
                                    self.maybe(0.8, "directionT", o.numbers(self.axis()))])
        if kind == "TextureCoordinateBinding":
            return self.node(kind, [("value", self.rng.choice(["DEFAULT", "PER_VERTEX", "PER_VERTEX_INDEXED"]))])
        if kind.startswith("TextureCoordinate"):
            return self.node(kind, [])
        if kind == "Units":
            # Not ANGSTROMS or MICROMETERS: coin_attributes pairs triangles
            # within 1e-4 of the scene's size, which shapes that small are.
            return self.node(kind, [self.maybe(0.9, "units", self.rng.choice(
                ["METERS", "CENTIMETERS", "MILLIMETERS", "INCHES", "FEET", "MILES", "NAUTICAL_MILES",
                 "KILOMETERS"]))])
        if kind == "Harmless":
            # Nodes users' files hold that change no geometry.
            return self.rng.choice([
                'Info { string "made by hand" }', 'Label { label "part" }',
                "DirectionalLight { direction 0 -1 -1 }", "PointLight { location 0 5 0 on FALSE }",
                "SpotLight { }", "LightModel { model BASE_COLOR }", "PickStyle { style UNPICKABLE }",
                "Environment { ambientIntensity 0.5 }", "Font { name \"Times-Roman\" size 12 }"])
        if kind == "Coordinate3":
            return self.node(kind, [("point", self.vecs(self.points(3)))])
        if kind == "Coordinate4":
            # Indexed shapes under Coordinate4 need normals (CoinFaults).
            normals = ""
            if self.rng.random() < 0.8:
                normals = self.out.blank() + self.node("Normal", [("vector", self.vecs([self.axis()
                                                                                        for _ in range(NORMALS)]))])
            return self.node(kind, [("point", self.vecs(self.points(4)))]) + normals
        if kind == "Normal":
            return self.node(kind, [("vector", self.vecs([self.axis() for _ in range(NORMALS)]))])
        if kind == "NormalBinding":
            # With normals beside it, in the same scope: where no normals
            # are in force, the reference makes its own per vertex and then
            # reads them by the binding (per face it reads past them).
            normals = self.node("Normal", [("vector", self.vecs([self.axis() for _ in range(NORMALS)]))])
            return normals + self.out.blank() + self.node(kind, [("value", self.binding())])
        if kind == "MaterialBinding":
            return self.node(kind, [("value", self.binding())])
        if kind == "Material":
            n = NORMALS
            return self.node(kind, [
                ("diffuseColor", self.vecs([[self.unit() for _ in range(3)] for _ in range(n)])),
                self.maybe(0.3, "ambientColor", self.vecs([[self.unit() for _ in range(3)]])),
                self.maybe(0.3, "specularColor", self.vecs([[self.unit() for _ in range(3)]])),
                self.maybe(0.3, "emissiveColor", self.vecs([[self.unit() for _ in range(3)]])),
                self.maybe(0.3, "shininess", self.mf([o.number(self.unit())])),
                self.maybe(0.3, "transparency", self.mf([o.number(self.unit()) for _ in range(n)]))])
        if kind == "BaseColor":
            n = NORMALS
            return self.node(kind, [("rgb", self.vecs([[self.unit() for _ in range(3)] for _ in range(n)]))])
        if kind == "ShapeHints":
            return self.node(kind, [
                self.maybe(0.6, "vertexOrdering", self.rng.choice(["UNKNOWN_ORDERING", "CLOCKWISE",
                                                                   "COUNTERCLOCKWISE"])),
                self.maybe(0.5, "shapeType", self.rng.choice(["UNKNOWN_SHAPE_TYPE", "SOLID"])),
                self.maybe(0.7, "faceType", "UNKNOWN_FACE_TYPE" if self.unknown_faces else "CONVEX"),
                self.maybe(0.5, "creaseAngle", o.number(self.rng.choice([0, 0.5, 1.2, 3.14])))])
        if kind == "Complexity":
            return self.node(kind, [
                self.maybe(0.4, "type", self.rng.choice(["OBJECT_SPACE", "SCREEN_SPACE", "BOUNDING_BOX"])),
                self.maybe(0.8, "value", o.number(self.rng.choice([0, 0.1, 0.25, 0.5, 0.75, 1, 1.5, -0.5]))),
                self.maybe(0.2, "textureQuality", o.number(0.5))])
        # DrawStyle other than FILLED draws edges or points, which the
        # reference's callback does not show (CoinFaults): FILLED only.
        return self.node(kind, [self.maybe(0.3, "style", "FILLED"),
                                self.maybe(0.5, "lineWidth", o.number(self.rng.choice([0, 1, 2.5]))),
                                self.maybe(0.5, "pointSize", o.number(self.rng.choice([0, 1, 3]))),
                                self.maybe(0.2, "linePattern", o.integer(0xffff, plus=False))])

    def points(self, dimension):
        count = self.rng.randint(LEAST_POINTS, LEAST_POINTS + 4)
        if dimension == 3:
            return [self.vec3() for _ in range(count)]
        return [[c * w for c in self.vec3()] + [w]
                for w in (self.rng.choice([1, 1, 2, 0.5, 4, -1]) for _ in range(count))]

    def binding(self, default=True):
        """A binding value; a VertexProperty's have no DEFAULT."""
        return self.rng.choice((["DEFAULT"] if default else []) + ["OVERALL", "PER_PART", "PER_PART_INDEXED", "PER_FACE",
                                "PER_FACE_INDEXED", "PER_VERTEX", "PER_VERTEX_INDEXED"])

    # --- shapes -------------------------------------------------------------

    def shape(self):
        kind = self.rng.choice(["IndexedFaceSet", "IndexedFaceSet", "FaceSet", "IndexedTriangleStripSet",
                                "TriangleStripSet", "QuadMesh", "IndexedLineSet", "LineSet", "PointSet",
                                "IndexedPointSet", "Cube", "Sphere", "Cone", "Cylinder", "Polygon"])
        o = self.out
        if kind == "Polygon" and (EAR_CLIPPING or not self.unknown_faces):
            return self.polygon()
        if kind == "Polygon":
            kind = "Cube"
        if kind == "Cube":
            return self.node(kind, [self.maybe(0.6, name, o.number(self.size())) for name in
                                    ("width", "height", "depth")])
        if kind == "Sphere":
            return self.node(kind, [self.maybe(0.7, "radius", o.number(self.size()))])
        if kind in ("Cone", "Cylinder"):
            parts = ["SIDES", "BOTTOM"] + (["TOP"] if kind == "Cylinder" else [])
            chosen = [p for p in parts if self.rng.random() < 0.6]
            if self.rng.random() < 0.2:
                chosen = ["ALL"]
            partsText = chosen[0] if len(chosen) == 1 else "(" + " | ".join(chosen) + ")"
            size = "bottomRadius" if kind == "Cone" else "radius"
            return self.node(kind, [self.maybe(0.6, "parts", partsText),
                                    self.maybe(0.6, size, o.number(self.size())),
                                    self.maybe(0.6, "height", o.number(self.size()))])
        fields = []
        r = self.rng.random()
        if r < 0.05 and self.properties:
            fields.append(("vertexProperty", "USE " + self.rng.choice(self.properties) + self.out.blank()))
        elif r < 0.3:
            fields.append(("vertexProperty", self.vertex_property()))
        if kind in ("IndexedFaceSet", "IndexedTriangleStripSet", "IndexedLineSet", "IndexedPointSet"):
            least = 2 if kind == "IndexedLineSet" else 1 if kind == "IndexedPointSet" else 3
            most = 2 if kind == "IndexedTriangleStripSet" else 0
            longest = self.most_corners if kind == "IndexedFaceSet" else 8 + most
            indices = self.index_runs(least, longest, kind == "IndexedFaceSet")
            fields.append(("coordIndex", self.ints(indices)))
            # As long as coordIndex: enough for every binding (the reference
            # reads past a shorter list, and what it finds is no reference).
            for name in ("materialIndex", "normalIndex") + (("textureCoordIndex",) if self.textured else ()):
                if self.rng.random() < 0.6:
                    count = len(indices) + self.rng.randint(0, 3)
                    fields.append((name, self.ints([self.rng.randint(0, 3) for _ in range(count)])))
            return self.node(kind, fields)
        start = self.rng.randint(0, 2) if self.rng.random() < 0.3 else 0
        if start:
            fields.append(("startIndex", o.integer(start)))
        available = LEAST_POINTS - start
        if kind == "QuadMesh":
            rows = self.rng.randint(1, 4)
            columns = self.rng.randint(1, max(1, available // rows))
            fields += [("verticesPerRow", o.integer(columns)), ("verticesPerColumn", o.integer(rows))]
            return self.node(kind, fields)
        if kind == "PointSet":
            fields.append(self.maybe(0.7, "numPoints", o.integer(self.rng.choice([-1, 1, available]))))
            return self.node(kind, fields)
        least = 2 if kind == "LineSet" else 3
        if self.rng.random() < 0.15 and not (kind == "FaceSet" and self.most_corners == 4):
            counts = [-1]
        else:
            counts = []
            while available >= least and (not counts or self.rng.random() < 0.6):
                longest = self.most_corners if kind == "FaceSet" else available
                counts.append(self.rng.randint(least, min(longest, available)))
                available -= counts[-1]
        if counts:
            fields.append(("numVertices", self.ints(counts)))
        return self.node(kind, fields)

    def polygon(self):
        """A flat polygon of many corners around a centre, in its own
        Separator: nearly round (convex or nearly so), or with
        EAR_CLIPPING at times a star (concave at every other corner)."""
        n = self.rng.randint(5, 12)
        star = EAR_CLIPPING and self.rng.random() < 0.5
        points = []
        for k in range(n):
            angle = 2 * math.pi * (k + self.rng.uniform(-0.3, 0.3)) / n
            radius = (0.4 if star and k % 2 else 1) * self.rng.uniform(0.8, 1.2) * 2
            points.append([round(radius * math.cos(angle), 3), round(radius * math.sin(angle), 3), 0])
        order = list(range(n))
        if self.rng.random() < 0.5:
            order.reverse()
        shape = self.node("IndexedFaceSet", [("coordIndex", self.ints(order + [-1]))])
        return self.node("Separator", [], [self.node("Coordinate3", [("point", self.vecs(points))]), shape])

    def size(self):
        # No 0: the normals of a cone without a radius come out of rounding.
        return self.rng.choice([1, 2, 0.5, 3, 0.25, 1.5, -1, 0.125])

    def index_runs(self, least, most, degenerate):
        """Polygons, strips or polylines of `least`..`most` corners,
        separated by -1, the last -1 sometimes left out."""
        runs = []
        for _ in range(self.rng.randint(1, 5)):
            size = self.rng.randint(least, most)
            if degenerate and self.rng.random() < 0.15:
                corner = self.rng.randrange(LEAST_POINTS)
                runs.append([corner] * size)
            else:
                runs.append([self.rng.randrange(LEAST_POINTS) for _ in range(size)])
        indices = []
        for run in runs:
            indices += run + [-1]
        if self.rng.random() < 0.4:
            indices.pop()
        return indices

    def vertex_property(self):
        o = self.out
        fields = []
        if self.rng.random() < 0.8:
            fields.append(("vertex", self.vecs(self.points(3))))
        if self.rng.random() < 0.3:
            fields.append(("normal", self.vecs([self.axis() for _ in range(NORMALS)])))
            fields.append(self.maybe(0.8, "normalBinding", self.binding(False)))
        if self.textured and self.rng.random() < 0.2:
            fields.append(("texCoord", self.vecs([[self.unit(), self.unit()] for _ in range(NORMALS)])))
        if self.rng.random() < 0.3:
            colours = [self.rng.choice([0xff0000ff, 0x00ff00ff, 0x0000ff80, 0xffffffff])
                       for _ in range(NORMALS)]
            fields.append(("orderedRGBA", self.mf([o.integer(c, plus=False) for c in colours])))
            fields.append(self.maybe(0.8, "materialBinding", self.binding(False)))
        text = self.node("VertexProperty", fields)
        if self.rng.random() < 0.3:
            self.names += 1
            name = "VP" + str(self.names)
            self.properties.append(name)
            return "DEF " + name + self.out.blank() + text
        return text

    # --- the file -------------------------------------------------------------

    def text(self):
        header = self.rng.choice(["#Inventor V2.1 ascii", "#Inventor V2.1 ascii", "#Inventor V2.0 ascii"])
        nodes = []
        while self.budget > 0 or not nodes:
            nodes.append(self.any_node(0))
        # Coordinates first, so that every index names one wherever the
        # shape is (the library's default is a single point).
        first = self.node("Coordinate3", [("point", self.vecs(self.points(3)))])
        # A material first, so that every object of the OBJ names its own:
        # korvel names none for shapes drawn before the scene's first
        # material (the .mtl is not begun yet), and assimp then gives them
        # the first material of the .mtl, where the reference shows its
        # default grey.
        first += "\n" + self.node("Material", [("diffuseColor", self.vecs([[0.8, 0.8, 0.8]] * NORMALS))])
        if self.textured:
            first += "\n" + self.property_of("Texture2")
        return header + "\n\n" + first + "\n" + "\n".join(nodes) + "\n"


def scene_text(seed):
    return Scene(seed).text()


def made_scene(seed):
    """The scene's text and whether its normals can be compared."""
    scene = Scene(seed)
    text = scene.text()
    return text, not scene.projective


# --- the test ---------------------------------------------------------------


def variants(seed):
    """The copies of a seed's scene: always ASCII, then some of binary,
    gzip-compressed ASCII and gzip-compressed binary."""
    r = random.Random(seed * 7919 + 1)
    chosen = ["ascii"]
    if r.random() < 0.35:
        chosen.append("binary")
    if r.random() < 0.15:
        chosen.append("ascii.gz")
    if r.random() < 0.1 and "binary" in chosen:
        chosen.append("binary.gz")
    return chosen


def seed_of(path):
    """The seed a kept scene was made from, or None for a fixture."""
    name = os.path.basename(path)
    if not name.startswith("seed-"):
        return None
    return int(name[len("seed-"):].split(".")[0])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("korvel", nargs="?")
    parser.add_argument("coin_batch", nargs="?")
    parser.add_argument("work", nargs="?")
    parser.add_argument("--seeds", type=int, default=1000)
    parser.add_argument("--first", type=int, default=1)
    parser.add_argument("--fixtures")
    parser.add_argument("--show", type=int)
    parser.add_argument("--attributes", metavar="COIN_ATTRIBUTES",
                        help="also compare normals, texture coordinates and materials with this tool")
    args = parser.parse_args()
    if args.show is not None:
        sys.stdout.write(scene_text(args.show))
        return 0
    if not (args.korvel and args.coin_batch and args.work):
        parser.print_usage(sys.stderr)
        return 2
    seeds = int(os.environ.get("KORVEL_RANDOM_SEEDS", args.seeds))

    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    scenes, out = os.path.join(work, "scenes"), os.path.join(work, "out")
    os.makedirs(scenes)
    os.makedirs(out)

    # Each case: (label, the file korvel reads, the ASCII file the reference reads).
    cases = []
    binaries = []
    unprojected = set()  # the originals whose normals are compared
    for seed in range(args.first, args.first + seeds):
        original = os.path.join(scenes, f"seed-{seed}.iv")
        text, normals = made_scene(seed)
        if normals:
            unprojected.add(original)
        with open(original, "w", newline="") as f:
            f.write(text)
        for variant in variants(seed):
            path = original if variant == "ascii" else os.path.join(scenes, f"seed-{seed}.{variant}.iv")
            cases.append((f"seed {seed} ({variant})", path, original))
            if variant == "binary":
                binaries.append((original, path))
    if args.fixtures:
        for name in sorted(os.listdir(args.fixtures)):
            if name.endswith(".iv"):
                path = os.path.join(args.fixtures, name)
                cases.append((f"fixture {name}", path, path))

    coin = None

    def ask(*request):
        """coin_batch's answer; a crash of it is an answer too (and it is
        started again for the next request)."""
        nonlocal coin
        if coin is None:
            coin = subprocess.Popen([args.coin_batch], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        try:
            coin.stdin.write("\t".join(request) + "\n")
            coin.stdin.flush()
            answer = coin.stdout.readline()
        except BrokenPipeError:
            answer = ""
        if answer:
            return answer.rstrip("\n")
        coin.kill()
        coin.wait()
        coin = None
        return "crash: the reference crashed on it"

    failures = []
    for original, path in binaries:
        answer = ask("binary", original, path)
        if answer != "written":
            failures.append((path, f"the reference does not write it in binary: {answer}"))
    for label, path, original in cases:
        if path.endswith(".gz.iv") and os.path.exists(path[: -len(".gz.iv")].replace(".ascii", "") + ".iv"):
            source = path[: -len(".gz.iv")].replace(".ascii", "") + ".iv"
            with open(source, "rb") as f, gzip.open(path, "wb") as g:
                g.write(f.read())

    report = os.path.join(work, "report.jsonl")
    run = subprocess.run([args.korvel, "--triangulate", "-q", "-j2", "--report", report, "-o", out + "/"]
                         + [path for _, path, _ in cases], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         text=True)
    if not os.path.exists(report):
        print(f"random_scenes: korvel wrote no report (exit {run.returncode}):\n{run.stderr}")
        return 1
    verdicts = {}
    with open(report) as f:
        for line in f:
            if line.strip():
                entry = json.loads(line)
                verdicts[entry["input"]] = entry

    counts = {"equal": 0, "fault": 0}
    for label, path, original in cases:
        entry = verdicts.get(path)
        if entry is None:
            failures.append((path, f"{label}: korvel reported nothing"))
            continue
        answer = ask("compare", original, entry["outputs"][0] if entry["outputs"] else "-")
        if answer.startswith("fault:"):
            counts["fault"] += 1
            continue
        if answer.startswith("unreadable:") and "the OBJ" not in answer:
            failures.append((path, f"{label}: the generator made a scene the reference does not read: {answer}"))
            continue
        if entry["status"] != "converted":
            messages = "; ".join(m["message"] for m in entry["messages"])
            failures.append((path, f"{label}: korvel {entry['status']}: {messages}"))
            continue
        warnings = [m["message"] for m in entry["messages"]]
        if warnings:
            failures.append((path, f"{label}: korvel warns: {'; '.join(warnings)}"))
            continue
        if not answer.startswith("equal"):
            failures.append((path, f"{label}: {answer}"))
            continue
        counts["equal"] += 1
        if args.attributes and (original in unprojected or label.startswith("fixture")):
            check = subprocess.run([args.attributes, "--normal-tolerance", "1e-5", original, entry["outputs"][0]],
                                   capture_output=True, text=True)
            if check.returncode != 0:
                first = (check.stderr.strip().split("\n") or [""])[:2]
                failures.append((path, f"{label}: attributes differ: {check.stdout.strip()}: {' '.join(first)}"))
    if coin is not None:
        coin.stdin.close()
        coin.wait()

    again = [sys.executable, os.path.abspath(__file__), args.korvel, args.coin_batch, work + "-again"]
    if args.attributes:
        again += ["--attributes", args.attributes]
    for path, why in failures:
        print(f"FAILED {why}\n  kept: {path}")
        seed = seed_of(path)
        if seed is not None:
            print("  again: " + " ".join(again + ["--first", str(seed), "--seeds", "1"]))
    print(f"random_scenes: {len(cases)} files of {seeds} seeds from {args.first}: {counts['equal']} equal, "
          f"{counts['fault']} skipped where the reference is wrong, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
