#pragma once
// The mesh file reader (".m3d"): a file's bytes taken into a KMeshData, ready
// for stream-set and index-buffer creation. The game's skybox is one.
//
// Layout, little-endian: magic (4 bytes, not checked), major and minor version
// (a byte each), 2 unused bytes, stream count S, vertex count V and index count
// I (int32 each); a generate-tangents byte only when major >= 2 and minor >= 1;
// the index size (int32, must be 2); I 16-bit indices; then S stream records,
// each a usage hint (int32), an unused int32 and V elements of the hint's size.
// When tangents are generated they are computed from streams 0 (positions),
// 1 (normals, normalised in place) and 2 (texture coordinates) and appended as
// one more stream with hint 2.
//
// The file is content a mod can replace, so it is checked before anything is
// built, and a fault gives an error text and no mesh:
// - index size other than 2; usage hint outside 0-12 (hints 13 and 14 have no
//   use in a file the engine reads);
// - no streams, more than 16, or more than 15 when a tangent stream is added;
// - negative counts, no vertices, or counts whose data would run past the
//   file's end (checked by division, so no product can overflow);
// - any index at or past the vertex count;
// - tangent generation without a position, a normal and a texture coordinate
//   stream in streams 0, 1 and 2.
// Bytes after the last stream are ignored.
#include "render/resources/KMeshData.h"

#include <cstddef>
#include <cstdint>
#include <string>

bool KReadMeshFile(const uint8_t* data, size_t size, KMeshData& mesh, std::string& error);
