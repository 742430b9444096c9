#!/usr/bin/env python3
"""Worst-case inputs of every reader's shapes, of a chosen size, for the cost-per-byte check.

    worst_inputs.py list                       the shapes: name, reader, what the input is
    worst_inputs.py SHAPE MEGABYTES OUT        writes one input of about that size

Each shape stresses one thing a reader's cost could grow with faster than its input: many
tiny blocks, deep nesting, long lines, many objects, many materials, many keys, large
counts. An input is a header, a unit repeated until the size is reached, and a footer; the
units are small and alike, so the size is what changes between two inputs of a shape.
Inputs are valid where the format lets them be (the read builds something), so the whole
reader runs, not just its refusal. reader_slope.py times the reads.
"""
import struct
import sys
import zlib

SHAPES = {}


def shape(name, reader, what):
    def register(function):
        SHAPES[name] = (reader, what, function)
        return function
    return register


def repeated(size, header, unit, footer=b""):
    """header + unit * n + footer, n chosen so that the whole is about size bytes."""
    count = max(1, (size - len(header) - len(footer)) // len(unit))
    return header + unit * count + footer


def count_for(size, unit_size):
    return max(1, size // unit_size)


# ---------------------------------------------------------------------------- Metasequoia
# The reader reads the object named "o"; every other object is named differently.

MQO_HEAD = b"Metasequoia Document\nFormat Text Ver 1.0\n"
MQO_MATERIAL = b'Material 1 {\n\t"m" col(1.000 1.000 1.000 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.000) power(5.00)\n}\n'
MQO_TRIANGLE_OBJECT = (b'Object "o" {\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n'
                       b'\tface 1 {\n\t\t3 V(0 1 2) M(0)\n\t}\n}\n')


@shape("mqo-many-objects", "mqo", "tiny objects (a triangle each), the one read last")
def mqo_many_objects(size):
    other = MQO_TRIANGLE_OBJECT.replace(b'"o"', b'"x"')
    return repeated(size, MQO_HEAD + MQO_MATERIAL, other, MQO_TRIANGLE_OBJECT + b"Eof\n")


@shape("mqo-many-materials", "mqo", "one Material chunk of many materials, one triangle")
def mqo_many_materials(size):
    line = b'\t"m" col(0.5 0.5 0.5 1.0) dif(0.800) amb(0.600) emi(0.000) spc(0.000) power(5.00)\n'
    body = repeated(size - 200, b"", line)
    count = len(body) // len(line)
    return MQO_HEAD + b"Material %d {\n" % count + body + b"}\n" + MQO_TRIANGLE_OBJECT + b"Eof\n"


@shape("mqo-many-chunks", "mqo", "many tiny unknown chunks inside the object")
def mqo_many_chunks(size):
    head = MQO_HEAD + MQO_MATERIAL + b'Object "o" {\n'
    tail = MQO_TRIANGLE_OBJECT[len(b'Object "o" {\n'):] + b"Eof\n"
    return repeated(size, head, b"\tattr {\n\t}\n", tail)


@shape("mqo-deep-nesting", "mqo", "chunks nested 255 deep, again and again")
def mqo_deep_nesting(size):
    unit = b"a {\n" * 255 + b"}\n" * 255
    return repeated(size, MQO_HEAD + MQO_MATERIAL, unit, MQO_TRIANGLE_OBJECT + b"Eof\n")


@shape("mqo-long-lines", "mqo", "lines of 1 MB (an unknown attribute of many numbers)")
def mqo_long_lines(size):
    line = b"\tuid" + b" 1" * (1 << 19) + b"\n"
    head = MQO_HEAD + MQO_MATERIAL + b'Object "o" {\n'
    tail = MQO_TRIANGLE_OBJECT[len(b'Object "o" {\n'):] + b"Eof\n"
    return repeated(size, head, line, tail)


@shape("mqo-many-faces", "mqo", "one object of many triangles on three vertices")
def mqo_many_faces(size):
    line = b"\t\t3 V(0 1 2) M(0) UV(0 0 1 0 0 1)\n"
    count = count_for(size, len(line))
    return (MQO_HEAD + MQO_MATERIAL + b'Object "o" {\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n'
            + b"\tface %d {\n" % count + line * count + b"\t}\n}\nEof\n")


# ---------------------------------------------------------------------------- the character's files
# The model is read whole (every object); the joint and motion files are read on the stick
# character of the test fixtures (four objects).

def actor_object(index):
    return (b'Object "o%d" {\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n'
            b'\tface 1 {\n\t\t3 V(0 1 2) M(0)\n\t}\n}\n' % index)


@shape("actor-many-objects", "actor_object", "a model of many tiny objects (a triangle each)")
def actor_many_objects(size):
    unit_size = len(actor_object(100000))
    objects = b"".join(actor_object(i) for i in range(count_for(size, unit_size)))
    return MQO_HEAD + MQO_MATERIAL + objects + b"Eof\n"


@shape("actor-many-materials", "actor_object", "a model of many materials, one object")
def actor_many_materials(size):
    return mqo_many_materials(size).replace(b'Object "o"', b'Object "body"')


@shape("actor-long-lines", "actor_object", "a model with lines of 1 MB in its object")
def actor_long_lines(size):
    return mqo_long_lines(size).replace(b'Object "o"', b'Object "body"')


@shape("joint-many-entries", "actor_joint", "a parent table of many entries")
def joint_many_entries(size):
    return repeated(size, b"QVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n", b"1,0\n2,1\n3,2\n",
                    b"[ENUM PARENT TABLE END]\n[ENUM JOINT POSITION BEGIN]\n0,0,0\n0,0,0\n0,10,0\n5,10,0\n"
                    b"[ENUM JOINT POSITION END]\n")


@shape("joint-long-lines", "actor_joint", "parent table lines of 1 MB (extra fields)")
def joint_long_lines(size):
    line = b"1,0" + b",0" * (1 << 19) + b"\n"
    return repeated(size, b"QVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n", line,
                    b"[ENUM PARENT TABLE END]\n[ENUM JOINT POSITION BEGIN]\n0,0,0\n[ENUM JOINT POSITION END]\n")


MOTION_KEY = b"1,0,0,0,0,0,0,1,1\n"


@shape("motion-many-keys", "actor_motion", "one track of many keys")
def motion_many_keys(size):
    return repeated(size, b"QVM_HEADER_0.2\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n", MOTION_KEY,
                    b"[PARENT OBJECT KEYFRAME DATA END]\n[CHILD OBJECT KEYFRAME DATA BEGIN]\n"
                    b"[CHILD OBJECT KEYFRAME DATA END]\n")


@shape("motion-many-tracks", "actor_motion", "many object blocks of one key each")
def motion_many_tracks(size):
    return repeated(size, b"QVM_HEADER_0.2\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n" + MOTION_KEY +
                    b"[PARENT OBJECT KEYFRAME DATA END]\n[CHILD OBJECT KEYFRAME DATA BEGIN]\n",
                    b"[a BEGIN]\n" + MOTION_KEY + b"[a END]\n", b"[CHILD OBJECT KEYFRAME DATA END]\n")


@shape("motion-long-lines", "actor_motion", "key lines of 1 MB (extra fields)")
def motion_long_lines(size):
    line = MOTION_KEY[:-1] + b",0" * (1 << 19) + b"\n"
    return repeated(size, b"QVM_HEADER_0.2\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n", line,
                    b"[PARENT OBJECT KEYFRAME DATA END]\n[CHILD OBJECT KEYFRAME DATA BEGIN]\n"
                    b"[CHILD OBJECT KEYFRAME DATA END]\n")


# ---------------------------------------------------------------------------- DirectX .x

X_HEAD = b"xof 0303txt 0032\n"
X_FRAME_AND_MESH = (b"Frame Bone {\n FrameTransformMatrix {\n  1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n }\n"
                    b" Mesh M {\n  3;\n  0;0;0;,\n  1;0;0;,\n  0;1;0;;\n  1;\n  3;0,1,2;;\n }\n}\n")
X_KEY = b"  0;4;1,0,0,0;;;\n"


@shape("x-many-animations", "x", "many Animation blocks of one AnimationKey each, one bone")
def x_many_animations(size):
    unit = b" Animation {\n  { Bone }\n  AnimationKey {\n   0;\n   1;\n" + X_KEY + b"  }\n }\n"
    return repeated(size, X_HEAD + X_FRAME_AND_MESH + b"AnimationSet Walk {\n", unit, b"}\n")


@shape("x-many-animation-keys", "x", "one Animation of many AnimationKey blocks")
def x_many_animation_keys(size):
    unit = b"  AnimationKey {\n   0;\n   1;\n" + X_KEY + b"  }\n"
    return repeated(size, X_HEAD + X_FRAME_AND_MESH + b"AnimationSet Walk {\n Animation {\n  { Bone }\n",
                    unit, b" }\n}\n")


@shape("x-many-keys", "x", "one AnimationKey of many keys")
def x_many_keys(size):
    key = b"   %d;4;1,0,0,0;;,\n"
    body = b"".join(key % i for i in range(count_for(size, len(key % 10000000))))
    body = body[:-3] + b";;\n"
    count = body.count(b"\n")
    return (X_HEAD + X_FRAME_AND_MESH + b"AnimationSet Walk {\n Animation {\n  { Bone }\n  AnimationKey {\n   0;\n"
            + b"   %d;\n" % count + body + b"  }\n }\n}\n")


@shape("x-many-blocks", "x", "many tiny unknown blocks")
def x_many_blocks(size):
    return repeated(size, X_HEAD + X_FRAME_AND_MESH, b"Extra {\n 1;\n}\n")


@shape("x-deep-nesting", "x", "blocks nested 255 deep, again and again")
def x_deep_nesting(size):
    unit = b"Frame {\n" * 255 + b"}\n" * 255
    return repeated(size, X_HEAD + X_FRAME_AND_MESH, unit)


@shape("x-many-frames", "x", "many frames (bones) side by side")
def x_many_frames(size):
    frame = b"Frame F%d {\n FrameTransformMatrix {\n  1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n }\n}\n"
    frames = b"".join(frame % i for i in range(count_for(size, len(frame % 1000000))))
    return X_HEAD + X_FRAME_AND_MESH + frames


@shape("x-long-lines", "x", "a mesh whose vertex list is one line of the whole file")
def x_long_lines(size):
    vertex = b"1;0;0;,"
    count = count_for(size, len(vertex))
    return (X_HEAD + b"Mesh M {\n %d;\n " % count + vertex * (count - 1) + b"0;1;0;;\n 1;\n 3;0,1,2;;\n}\n")


@shape("x-many-materials", "x", "a material list of many materials, a face index each")
def x_many_materials(size):
    material = b"  Material {\n   1;1;1;1;;\n   1;\n   0;0;0;;\n   0;0;0;;\n  }\n"
    count = count_for(size, len(material) + 3)
    faces = count
    return (X_HEAD + b"Mesh M {\n 3;\n 0;0;0;,\n 1;0;0;,\n 0;1;0;;\n %d;\n" % faces + b" 3;0,1,2;,\n" * (faces - 1)
            + b" 3;0,1,2;;\n MeshMaterialList {\n  %d;\n  %d;\n" % (count, faces)
            + b"".join(b"  %d,\n" % i for i in range(faces - 1)) + b"  %d;;\n" % (faces - 1)
            + material * count + b" }\n}\n")


# ---------------------------------------------------------------------------- BVH

def bvh(joints, frames, values_per_line=None):
    lines = [b"HIERARCHY\nROOT Hips\n{\n\tOFFSET 0 0 0\n\tCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"]
    for j in range(joints - 1):
        lines.append(b"\tJOINT J%d\n\t{\n\t\tOFFSET 0 1 0\n\t\tCHANNELS 3 Zrotation Xrotation Yrotation\n"
                     b"\t\tEnd Site\n\t\t{\n\t\t\tOFFSET 0 1 0\n\t\t}\n\t}\n" % j)
    lines.append(b"}\n")
    channels = 6 + 3 * (joints - 1)
    line = b" ".join([b"1.5"] * (values_per_line or channels)) + b"\n"
    return b"".join(lines), channels, line


@shape("bvh-many-frames", "bvh", "three joints, many frames")
def bvh_many_frames(size):
    hierarchy, _, line = bvh(3, 0)
    frames = count_for(size, len(line))
    return hierarchy + b"MOTION\nFrames: %d\nFrame Time: 0.0333333\n" % frames + line * frames


@shape("bvh-many-joints", "bvh", "512 joints with an end site each (the joint limit), long frame lines")
def bvh_many_joints(size):
    hierarchy, _, line = bvh(512, 0)
    frames = count_for(size, len(line))
    return hierarchy + b"MOTION\nFrames: %d\nFrame Time: 0.0333333\n" % frames + line * frames


@shape("bvh-extra-values", "bvh", "three joints, frame lines of 60,000 characters (values past the channels)")
def bvh_extra_values(size):
    hierarchy, _, line = bvh(3, 0, values_per_line=15000)
    frames = count_for(size, len(line))
    return hierarchy + b"MOTION\nFrames: %d\nFrame Time: 0.0333333\n" % frames + line * frames


# ---------------------------------------------------------------------------- mesh readers

@shape("smf-many-faces", "smf", "one vertex list and many faces")
def smf_many_faces(size):
    line = b"f 1 2 3\n"
    faces = count_for(size, len(line))
    return b"#$SMF 1.0\n#$vertices 3\n#$faces %d\nv 0 0 0\nv 1 0 0\nv 0 1 0\n" % faces + line * faces


@shape("smf-many-markers", "smf", "many count lines (the last one counts)")
def smf_many_markers(size):
    return repeated(size, b"#$SMF 1.0\n", b"#$vertices 3\n#$faces 1\n", b"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")


@shape("smf-long-lines", "smf", "comment lines of 1 MB")
def smf_long_lines(size):
    return repeated(size, b"#$SMF 1.0\n#$vertices 3\n#$faces 1\n", b"#" + b" x" * (1 << 19) + b"\n",
                    b"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")


STL_FACET = (b"facet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n  vertex 0 1 0\n endloop\n"
             b"endfacet\n")


@shape("stl-many-solids", "stl", "many solids of one facet each (merged)")
def stl_many_solids(size):
    return repeated(size, b"", b"solid a\n" + STL_FACET + b"endsolid a\n")


@shape("stl-many-vertices", "stl", "one solid of many facets, every position new (merged)")
def stl_many_vertices(size):
    facet = (b"facet normal 0 0 1\n outer loop\n  vertex %d 0 0\n  vertex %d 1 0\n  vertex %d 0 1\n endloop\n"
             b"endfacet\n")
    count = count_for(size, len(facet % (10**7, 10**7, 10**7)))
    return b"solid a\n" + b"".join(facet % (i, i, i) for i in range(count)) + b"endsolid a\n"


@shape("stl-long-lines", "stl", "lines of 1 MB between the facets")
def stl_long_lines(size):
    return repeated(size, b"solid a\n", b"x" * (1 << 20) + b"\n" + STL_FACET, b"endsolid a\n")


HRC_HEAD = b"HRCH: Softimage 4D Creative Environment v3.00\n"


@shape("hrc-many-polygons", "hrc", "one mesh of many triangles on three vertices")
def hrc_many_polygons(size):
    polygon = (b"      [0] nodes  3\n      {\n        [0] vertex  0\n        [1] vertex  1\n        [2] vertex  2\n"
               b"      }\n")
    count = count_for(size, len(polygon))
    return (HRC_HEAD + b"model\n{\n  name \"m\"\n  mesh\n  {\n    vertices   3\n    {\n"
            b"      [0] position 0 0 0\n      [1] position 1 0 0\n      [2] position 0 1 0\n    }\n"
            + b"    polygons   %d\n    {\n" % count + polygon * count + b"    }\n  }\n}\n")


@shape("hrc-many-vertex-lines", "hrc", "a vertex section of many lines that are no position")
def hrc_many_vertex_lines(size):
    return repeated(size, HRC_HEAD + b"model\n{\n  mesh\n  {\n    vertices   3\n    {\n"
                    b"      [0] position 0 0 0\n      [1] position 1 0 0\n      [2] position 0 1 0\n",
                    b"      x\n", b"    }\n    polygons 1\n    {\n      [0] nodes 3\n      {\n"
                    b"        [0] vertex 0\n        [1] vertex 1\n        [2] vertex 2\n      }\n    }\n  }\n}\n")


@shape("hrc-long-lines", "hrc", "lines of 1 MB before the mesh")
def hrc_long_lines(size):
    return repeated(size, HRC_HEAD, b"x" * (1 << 20) + b"\n",
                    hrc_many_polygons(1000)[len(HRC_HEAD):])


@shape("3dc-many-groups", "3dc", "many vertex groups of one position each (merged)")
def c3dc_many_groups(size):
    return repeated(size, b"3DC chunk file\n", b"Vrts {\n VerS {\n  Posn 0 0 0\n }\n}\nvmda\n",
                    b"Pgns {\n PgSz 3\n Pgon 0,1,2\n}\n")


@shape("3dc-many-polygons", "3dc", "three positions and many triangles")
def c3dc_many_polygons(size):
    return repeated(size, b"3DC chunk file\nVrts {\n VerS {\n  Posn 0 0 0\n  Posn 1 0 0\n  Posn 0 1 0\n }\n}\n"
                    b"Pgns {\n PgSz 3\n", b" Pgon 0,1,2\n", b"}\n")


@shape("3dc-long-lines", "3dc", "lines of 1 MB in the polygon block")
def c3dc_long_lines(size):
    return repeated(size, b"3DC chunk file\nVrts {\n VerS {\n  Posn 0 0 0\n  Posn 1 0 0\n  Posn 0 1 0\n }\n}\n"
                    b"Pgns {\n PgSz 3\n", b"x" * (1 << 20) + b"\n Pgon 0,1,2\n", b"}\n")


DXF_FACE = (b"  0\n3DFACE\n  8\nlayer\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n0.0\n 31\n0.0\n"
            b" 12\n0.0\n 22\n1.0\n 32\n0.0\n 13\n0.0\n 23\n1.0\n 33\n0.0\n")


@shape("dxf-many-faces", "dxf", "many 3DFACEs on three positions (merged)")
def dxf_many_faces(size):
    return repeated(size, b"  0\nSECTION\n  2\nENTITIES\n", DXF_FACE, b"  0\nENDSEC\n  0\nEOF\n")


@shape("dxf-many-entities", "dxf", "many entities of other kinds, then one 3DFACE")
def dxf_many_entities(size):
    return repeated(size, b"  0\nSECTION\n  2\nENTITIES\n" + DXF_FACE,
                    b"  0\nLINE\n  8\nlayer\n 10\n0.0\n 20\n0.0\n 30\n0.0\n", b"  0\nENDSEC\n  0\nEOF\n")


@shape("dxf-long-lines", "dxf", "value lines of 1 MB (layer names)")
def dxf_long_lines(size):
    face = DXF_FACE.replace(b"layer", b"l" * (1 << 20))
    return repeated(size, b"  0\nSECTION\n  2\nENTITIES\n", face, b"  0\nENDSEC\n  0\nEOF\n")


VRML_HEAD = b"#VRML V2.0 utf8\n"
VRML_SHAPE = (b"Shape {\n appearance Appearance { material Material { diffuseColor 1 0 0 } }\n"
              b" geometry IndexedFaceSet {\n  coord Coordinate { point [\n0 0 0\n1 0 0\n0 1 0\n] }\n"
              b"  coordIndex [ 0 1 2 -1 ]\n }\n}\n")


@shape("vrml-many-shapes", "vrml", "many Shapes of one triangle and a Material each")
def vrml_many_shapes(size):
    return repeated(size, VRML_HEAD, VRML_SHAPE)


@shape("vrml-deep-nesting", "vrml", "Transforms nested 1000 deep around a Shape, again and again")
def vrml_deep_nesting(size):
    unit = b"Transform { children [\n" * 1000 + VRML_SHAPE + b"] }\n" * 1000
    return repeated(size, VRML_HEAD, unit)


@shape("vrml-long-lines", "vrml", "one Shape whose point list and index list are one line each")
def vrml_long_lines(size):
    points = count_for(size // 2, len(b"0 0 0, "))
    triangles = max(1, points // 3)
    return (VRML_HEAD + b"Shape { geometry IndexedFaceSet { coord Coordinate { point [ "
            + b"0 0 0, " * points + b"] }\n coordIndex [ " + b"0, 1, 2, -1, " * triangles + b"] } }\n")


@shape("vrml-many-comments", "vrml", "a Shape with a comment line between every two points")
def vrml_many_comments(size):
    return repeated(size, VRML_HEAD + b"Shape { geometry IndexedFaceSet { coord Coordinate { point [\n0 0 0\n",
                    b"# a comment { [\n1 0 0\n", b"] }\n coordIndex [ 0 1 2 -1 ] } }\n")


# ---------------------------------------------------------------------------- images

def bmp(width, height, bits, pixels, compression=0, palette=b""):
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(pixels), 2835, 2835,
                       len(palette) // 4, 0)
    return header + info + palette + pixels


@shape("bmp-large", "bmp", "a 24-bit picture, square")
def bmp_large(size):
    side = max(4, int((size / 3) ** 0.5) // 4 * 4)
    row = bytes(range(256)) * (side * 3 // 256) + bytes(side * 3 % 256)
    return bmp(side, side, 24, row * side)


@shape("bmp-rle-tiny-runs", "bmp", "an 8-bit RLE picture of runs of one pixel")
def bmp_rle_tiny_runs(size):
    width = 4096
    runs = count_for(size, 2)
    height = max(1, runs // width)
    line = b"\x01\x07" * width + b"\x00\x00"
    palette = b"".join(struct.pack("<BBBB", i, i, i, 0) for i in range(256))
    return bmp(width, height, 8, line * height + b"\x00\x01", compression=1, palette=palette)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png_header(width, height):
    return b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))


@shape("png-many-chunks", "png", "many small ancillary chunks before a tiny picture")
def png_many_chunks(size):
    picture = zlib.compress(b"\x00\x10\x20\x30")
    return repeated(size, png_header(1, 1), png_chunk(b"tEXt", b"k\x00v"),
                    png_chunk(b"IDAT", picture) + png_chunk(b"IEND", b""))


@shape("png-tiny-idat", "png", "the picture's data in IDAT chunks of one byte")
def png_tiny_idat(size):
    data_bytes = count_for(size, 13)
    width = 1024
    rows = max(1, data_bytes // (width * 3 + 1))
    raw = (b"\x00" + bytes(range(256)) * (width * 3 // 256)) * rows
    data = zlib.compress(raw, 0)  # stored: a byte of data per byte of picture
    return png_header(width, rows) + b"".join(png_chunk(b"IDAT", data[i:i + 1]) for i in range(len(data))) \
        + png_chunk(b"IEND", b"")


@shape("png-large", "png", "a picture of random pixels (data that does not compress)")
def png_large(size):
    import random
    rng = random.Random(1)
    side = max(4, int((size / 3) ** 0.5))
    raw = b"".join(b"\x00" + rng.randbytes(side * 3) for _ in range(side))
    return png_header(side, side) + png_chunk(b"IDAT", zlib.compress(raw, 1)) + png_chunk(b"IEND", b"")


@shape("jpeg-many-markers", "jpeg", "many comment segments before a 16 x 16 picture")
def jpeg_many_markers(size):
    import os
    seed = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../fuzz/corpus/jpeg/baseline-16x16.jpg")
    with open(seed, "rb") as f:
        picture = f.read()
    comment = b"\xff\xfe\x00\x05abc"
    return repeated(size, picture[:2], comment, picture[2:])


def main(argv):
    if len(argv) == 2 and argv[1] == "list":
        for name, (reader, what, _) in SHAPES.items():
            print(f"{name}\t{reader}\t{what}")
        return 0
    if len(argv) != 4 or argv[1] not in SHAPES:
        print(__doc__, file=sys.stderr)
        return 2
    data = SHAPES[argv[1]][2](int(float(argv[2]) * (1 << 20)))
    with open(argv[3], "wb") as out:
        out.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
