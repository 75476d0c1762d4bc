#pragma once
// The engine's own generated content: its small font (page and metrics), the
// white modulation texture and the controller-button icons. Each function is
// a generator of the content tool's table.
#include "tools/ContentRandom.h"
#include "tools/FontRasterizer.h"

#include <cstdint>
#include <string>
#include <vector>

// DejaVu Sans at 11 pixels to the em: a 13-pixel line, like the small
// interface font the engine's menus and console were laid out for. The
// baseline sits 11 rows down the line; the two rows below hold the
// descenders.
FontPageRequest EngineFontRequest();

// "Font_Tahoma_8_256.dds": DXT5, since the coverage lives in alpha and the
// engine reads uncompressed textures without it.
bool GenerateEngineFontPage(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
// "Font_Tahoma_8_256.uv"
bool GenerateEngineFontMetrics(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
// "mod_white.dds": 8x8 opaque white, uncompressed; text and icons keep their colour.
bool GenerateModWhite(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
// "xbox_dxt5.dds": the icons with their mip levels, DXT5.
bool GenerateXboxGlyphs(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
