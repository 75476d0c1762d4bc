#pragma once
// The game's pictures, mesh and font, all procedural. Each function is a
// generator of the content tool's table; the file it makes is named beside
// it. Pictures that need alpha are DXT5; the rest are uncompressed, which
// the engine reads without alpha. Textures the effects read minified carry
// their mip levels.
#include "tools/ContentImage.h"
#include "tools/ContentRandom.h"
#include "tools/FontRasterizer.h"

#include <cstdint>
#include <string>
#include <vector>

// "Chrome.dds": the environment cube map the chrome, the rollers and the
// tubes reflect: a sky over a dark floor with a bright horizon and a few
// light panels, 64 texels a face with mips.
bool GenerateChromeCube(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
// "grain.dds": 256x256 grey film grain around mid-grey, tiling.
bool GenerateGrain(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
// "palette.dds": 256x1, one turn of the colour wheel, tiling.
bool GeneratePalette(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
// "part_falloff.dds": 256x1 particle brightness by distance, 1 near to dim far.
bool GeneratePartFalloff(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
// "particle.dds": a soft round glow dot, white, coverage in alpha.
bool GenerateParticle(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
// "perlin_noise.dds": a tiling normal map (x, y, z as 0.5 + 0.5 n) of fractal noise.
bool GeneratePerlinNormals(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
// "shot.dds": a stretched cyan bolt, coverage in alpha.
bool GenerateShot(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
// "stripe.dds": four soft stripes across, for the rollers.
bool GenerateStripe(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
// "temp.dds": the tube's tile: a glowing ring band over dark panels with seams.
bool GenerateTubeTile(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
// "viewfinder_vis.dds" and "viewfinder_alpha.dds": the crosshair's colour
// and, in its grey levels, its coverage (corner brackets, a ring, a dot).
bool GenerateViewfinderVis(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
bool GenerateViewfinderAlpha(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
// "vignette.dds": white in the middle, darkening towards the corners.
bool GenerateVignette(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
// "cameo20.dds": the small cameo face that slides in, clear outside its oval.
bool GenerateCameo(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
// "mod_gold.dds": the game font's modulation: gold, bright at the top.
bool GenerateModGold(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
// "Skybox.m3d": a cube 50 units from the centre each way, faces turned
// inwards: positions, normals and texture coordinates.
bool GenerateSkyboxMesh(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);

// The game font "AvantGardeProBk_32_1024": TeX Gyre Adventor at 32 pixels
// to the em on a 1024-wide page.
FontPageRequest GameFontRequest();
// "AvantGardeProBk_32_1024.dds" (DXT5) and "AvantGardeProBk_32_1024.uv".
bool GenerateGameFontPage(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
bool GenerateGameFontMetrics(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
// "title.dds": the game's name lettered in the game font, white, 4:1 like the
// title quad, with mips.
bool GenerateTitle(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
// "meta.dds": the banner: "META" lettered, the palette index in red running
// across it, coverage in alpha.
bool GenerateMeta(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
// "splash.bmp": the start-up picture, the name over a deep blue glow.
bool GenerateSplash(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);

// The title picture before it is written, for tests.
bool PaintTitle(ContentImage& image, std::string& error);
