/*
 * Paints the game's textures from formulas and builds the skybox mesh, each as a finished file in
 * memory. A texture generator evaluates its formula in floating point for every texel, stores the
 * result as bytes, and passes the image to the DDS writer, with or without a mip chain. The
 * noise-based pictures draw from the caller's random source, so the number and order of draws
 * decide what they look like. The viewfinder is split into a colour picture and a coverage picture
 * made by one painter.
 */
#include "tools/GameTextures.h"

#include "tools/DdsWriter.h"
#include "tools/IconCanvas.h"
#include "tools/MeshWriter.h"

#include <algorithm>
#include <cmath>

namespace {

// Clamping comes first because several formulas overshoot on purpose-built highlights, and a value
// above 1 would otherwise wrap round to a dark byte. Rounding makes 0.5 come out as 128.
uint8_t ToByte(float value) { return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

void SetTexel(ContentImage& image, int x, int y, float r, float g, float b, float a = 1.0f)
{
    uint8_t* p = image.At(x, y);
    p[0] = ToByte(r);
    p[1] = ToByte(g);
    p[2] = ToByte(b);
    p[3] = ToByte(a);
}

float Smooth(float edge0, float edge1, float x)
{
    // The clamp holds the result at 0 before edge0 and at 1 after edge1. The edges must differ, or
    // this divides by zero.
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Value noise on a lattice that wraps every period cells, so the picture tiles.
class TilingNoise {
public:
    // Takes period * period numbers from the random source at once, so the order in which noises
    // are constructed affects their contents. Lookups afterwards draw nothing.
    TilingNoise(ContentRandom& random, int period) : Period(period), Values(size_t(period * period))
    {
        for (float& value : Values)
            value = random.NextFloat();
    }
    // x and y in lattice cells.
    float At(float x, float y) const
    {
        // floor rather than a plain cast, which would round negative coordinates towards zero and
        // pick the wrong cell.
        int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        float fx = x - float(x0), fy = y - float(y0);
        // Easing the fractions makes the slope zero at the lattice lines, so neighbouring cells
        // join without visible creases.
        fx = fx * fx * (3.0f - 2.0f * fx);
        fy = fy * fy * (3.0f - 2.0f * fy);
        float top = Lerp(Lattice(x0, y0), Lattice(x0 + 1, y0), fx);
        float bottom = Lerp(Lattice(x0, y0 + 1), Lattice(x0 + 1, y0 + 1), fx);
        return Lerp(top, bottom, fy);
    }

private:
    static float Lerp(float a, float b, float t) { return a + (b - a) * t; }
    float Lattice(int x, int y) const
    {
        // The remainder of a negative number is negative in C++, so Period is added before the
        // second remainder. With a period of 8, -1 becomes 7 and 8 becomes 0, which makes opposite
        // edges share values.
        x = ((x % Period) + Period) % Period;
        y = ((y % Period) + Period) % Period;
        return Values[size_t(y * Period + x)];
    }
    int Period;
    std::vector<float> Values;
};

// Four octaves, each twice as fine and half as strong; 0..1.
float Fractal(const std::vector<TilingNoise>& octaves, float u, float v, int basePeriod)
{
    // u and v run from 0 to 1 over the whole picture. Octave i must have been built with a period
    // of basePeriod << i, matching the doubling below, or the result stops tiling.
    float sum = 0.0f, weight = 0.5f, total = 0.0f;
    int period = basePeriod;
    for (const TilingNoise& octave : octaves) {
        sum += octave.At(u * float(period), v * float(period)) * weight;
        total += weight;
        weight *= 0.5f;
        period *= 2;
    }
    // Four octaves weigh 0.5 + 0.25 + 0.125 + 0.0625 = 0.9375, so dividing by the total restores
    // the full 0..1 range. An empty list would divide zero by zero.
    return sum / total;
}

bool WriteMipped(const ContentImage& image, DdsFormat format, std::vector<uint8_t>& bytes, std::string& error)
{
    return WriteDds(BuildMipChain(image), format, bytes, error);
}

// The environment seen along a direction: sky above, a bright horizon, dark
// floor below, light panels around the horizon for chrome to catch.
void EnvironmentColour(float x, float y, float z, float rgb[3])
{
    // Cube face directions arrive with lengths above 1 away from the face centre, and the terms
    // below need a unit vector. The direction must not be zero.
    float length = std::sqrt(x * x + y * y + z * z);
    x /= length;
    y /= length;
    z /= length;
    float up = std::max(z, 0.0f), down = std::max(-z, 0.0f);
    // Falls off quickly on both sides of z = 0: 1 at the horizon, about 0.11 at z = 0.25. Green at
    // the horizon reaches 0.14 + 0.9 = 1.04, which is clamped when stored.
    float horizon = std::exp(-std::fabs(z) * 9.0f);
    rgb[0] = 0.10f + 0.25f * up + 0.9f * horizon - 0.08f * down;
    rgb[1] = 0.14f + 0.35f * up + 0.9f * horizon - 0.10f * down;
    rgb[2] = 0.30f + 0.55f * up + 1.0f * horizon - 0.20f * down;
    float angle = std::atan2(y, x);
    // The cosine peaks six times round the horizon, 60 degrees apart. The 0.85 threshold leaves
    // each panel about 10.6 degrees wide.
    float panels = std::cos(angle * 6.0f);
    if (panels > 0.85f && z > 0.1f && z < 0.45f)
        for (int c = 0; c < 3; ++c)
            rgb[c] += 0.8f;
}

// Direct3D's cube faces: the direction through texel (s, t) of each face,
// s and t from -1 (left, top) to 1.
void FaceDirection(int face, float s, float t, float& x, float& y, float& z)
{
    // The face number is also the index into the array given to WriteDdsCube, so the order here
    // must stay +x, -x, +y, -y, +z, -z. A wrong sign would mirror a face and break the seams with
    // its neighbours.
    switch (face) {
    case 0: x = 1; y = -t; z = -s; break;
    case 1: x = -1; y = -t; z = s; break;
    case 2: x = s; y = 1; z = t; break;
    case 3: x = s; y = -1; z = -t; break;
    case 4: x = s; y = -t; z = 1; break;
    default: x = -s; y = -t; z = -1; break;
    }
}

// Hue 0..1 around the colour wheel at full saturation.
void Hue(float hue, float rgb[3])
{
    for (int c = 0; c < 3; ++c) {
        // Each channel follows the same curve, shifted by a third of the wheel: full for k from 4
        // to 6, zero from 1 to 3, with ramps between. Hue 0 gives magenta (1, 0, 1), 1/6 gives red
        // and 1/2 gives green.
        float k = std::fmod(hue * 6.0f + float(4 - 2 * c) + 6.0f, 6.0f);
        rgb[c] = 1.0f - std::clamp(std::min(k, 4.0f - k), 0.0f, 1.0f);
    }
}

} // namespace

bool GenerateChromeCube(ContentRandom&, std::vector<uint8_t>& bytes, std::string& error)
{
    const int side = 64;
    std::vector<ContentImage> faces[6];
    for (int face = 0; face < 6; ++face) {
        ContentImage image(side, side);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                // Samples at texel centres, so 64 texels span -0.984 to 0.984 and none lies
                // exactly on a cube edge.
                float s = (float(x) + 0.5f) / float(side) * 2.0f - 1.0f;
                float t = (float(y) + 0.5f) / float(side) * 2.0f - 1.0f;
                float dx, dy, dz, rgb[3];
                FaceDirection(face, s, t, dx, dy, dz);
                EnvironmentColour(dx, dy, dz, rgb);
                SetTexel(image, x, y, rgb[0], rgb[1], rgb[2]);
            }
        }
        faces[face] = BuildMipChain(image);
    }
    return WriteDdsCube(faces, DdsFormat::R8G8B8, bytes, error);
}

bool GenerateGrain(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error)
{
    ContentImage image(256, 256);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // The mean of three uniforms: a bell around the middle, like film.
            float value = (random.NextFloat() + random.NextFloat() + random.NextFloat()) / 3.0f;
            SetTexel(image, x, y, value, value, value);
        }
    }
    return WriteDds({image}, DdsFormat::R8G8B8, bytes, error);
}

bool GeneratePalette(ContentRandom&, std::vector<uint8_t>& bytes, std::string& error)
{
    ContentImage image(256, 1);
    for (int x = 0; x < 256; ++x) {
        float rgb[3];
        // Dividing by 256, not 255, keeps the last texel one step short of the first hue, so the
        // palette wraps round without a repeated colour.
        Hue(float(x) / 256.0f, rgb);
        SetTexel(image, x, 0, rgb[0], rgb[1], rgb[2]);
    }
    return WriteDds({image}, DdsFormat::R8G8B8, bytes, error);
}

bool GeneratePartFalloff(ContentRandom&, std::vector<uint8_t>& bytes, std::string& error)
{
    ContentImage image(256, 1);
    for (int x = 0; x < 256; ++x) {
        float d = (float(x) + 0.5f) / 256.0f;
        // Runs from about 0.99 at the left to about 0.17 at the right; the constant part keeps it
        // from ever reaching black.
        float value = 0.15f + 0.85f * std::exp(-d * 4.0f);
        SetTexel(image, x, 0, value, value, value);
    }
    return WriteDds({image}, DdsFormat::R8G8B8, bytes, error);
}

bool GenerateParticle(ContentRandom&, std::vector<uint8_t>& bytes, std::string& error)
{
    const int side = 32;
    ContentImage image(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            float dx = (float(x) + 0.5f) / float(side) * 2.0f - 1.0f;
            float dy = (float(y) + 0.5f) / float(side) * 2.0f - 1.0f;
            float r2 = dx * dx + dy * dy;
            // The exponential alone would still be about 0.007 at the rim. The factor 1 - r2
            // brings it to zero there, so the sprite's square outline does not show.
            float glow = r2 < 1.0f ? std::exp(-r2 * 5.0f) * (1.0f - r2) : 0.0f;
            SetTexel(image, x, y, 1.0f, 1.0f, 1.0f, glow);
        }
    }
    return WriteMipped(image, DdsFormat::Dxt5, bytes, error);
}

bool GeneratePerlinNormals(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error)
{
    const int side = 256, basePeriod = 8;
    // Periods of 8, 16, 32 and 64 cells, the sequence that Fractal assumes when it starts from the
    // same basePeriod.
    std::vector<TilingNoise> octaves;
    for (int octave = 0; octave < 4; ++octave)
        octaves.emplace_back(random, basePeriod << octave);
    std::vector<float> height(size_t(side * side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            height[size_t(y * side + x)] = Fractal(octaves, float(x) / float(side), float(y) / float(side), basePeriod);
    // Wraps in both directions, so x = -1 reads column 255. The slopes at the border then agree
    // with the opposite edge and the normals tile like the heights.
    auto at = [&](int x, int y) { return height[size_t(((y + side) % side) * side + (x + side) % side)]; };
    ContentImage image(side, side);
    const float strength = 6.0f;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Left minus right tilts the normal away from rising ground. A flat spot gives (0, 0,
            // 1), stored as (128, 128, 255), because each component is mapped from -1..1 to 0..1.
            float nx = (at(x - 1, y) - at(x + 1, y)) * strength;
            float ny = (at(x, y - 1) - at(x, y + 1)) * strength;
            float length = std::sqrt(nx * nx + ny * ny + 1.0f);
            SetTexel(image, x, y, 0.5f + 0.5f * nx / length, 0.5f + 0.5f * ny / length, 0.5f + 0.5f / length);
        }
    }
    return WriteMipped(image, DdsFormat::R8G8B8, bytes, error);
}

bool GenerateShot(ContentRandom&, std::vector<uint8_t>& bytes, std::string& error)
{
    const int side = 64;
    ContentImage image(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            float dx = (float(x) + 0.5f) / float(side) * 2.0f - 1.0f;
            // Tripling y squeezes the circle into a horizontal streak a third as high as it is
            // wide.
            float dy = ((float(y) + 0.5f) / float(side) * 2.0f - 1.0f) * 3.0f;
            float r2 = dx * dx + dy * dy;
            float core = std::exp(-r2 * 6.0f);
            float halo = r2 < 1.0f ? (1.0f - r2) : 0.0f;
            // The colour goes from cyan at the rim to white in the core. At the centre core and
            // halo add up to nearly 1.5, so alpha is capped at 1.
            SetTexel(image, x, y, 0.4f + 0.6f * core, 0.9f + 0.1f * core, 1.0f, std::min(1.0f, core + 0.5f * halo));
        }
    }
    return WriteMipped(image, DdsFormat::Dxt5, bytes, error);
}

bool GenerateStripe(ContentRandom&, std::vector<uint8_t>& bytes, std::string& error)
{
    const int side = 64;
    ContentImage image(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            float u = (float(x) + 0.5f) / float(side);
            // The cosine completes four periods over the width, 16 texels each, and peaks at both
            // side edges, so the half stripes there join when the texture repeats. Above 0.45 the
            // stripe is fully white, below 0.3 black, with a soft edge between.
            float stripe = Smooth(0.3f, 0.45f, 0.5f + 0.5f * std::cos(u * 8.0f * 3.14159265f));
            SetTexel(image, x, y, stripe, stripe, stripe);
        }
    }
    return WriteMipped(image, DdsFormat::R8G8B8, bytes, error);
}

bool GenerateTubeTile(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error)
{
    const int side = 64;
    TilingNoise noise(random, 8);
    ContentImage image(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            float u = (float(x) + 0.5f) / float(side), v = (float(y) + 0.5f) / float(side);
            // A ring band across the tube (v runs along it) and thin seams along it.
            float band = std::exp(-std::pow((v - 0.5f) * 9.0f, 2.0f));
            // The four seams lie at u = 0.125, 0.375, 0.625 and 0.875, clear of the side edges.
            float seam = std::exp(-std::pow(std::fmod(u * 4.0f, 1.0f) - 0.5f, 2.0f) * 400.0f);
            // Eight cells across match the noise's period of 8, so the grain also meets itself at
            // the tile's edges.
            float panel = 0.12f + 0.1f * noise.At(u * 8.0f, v * 8.0f);
            float r = panel + 0.25f * band + 0.15f * seam;
            float g = panel + 0.65f * band + 0.25f * seam;
            float b = panel * 1.6f + 0.95f * band + 0.35f * seam;
            SetTexel(image, x, y, r, g, b);
        }
    }
    return WriteMipped(image, DdsFormat::R8G8B8, bytes, error);
}

namespace {

// Coverage of the viewfinder: four corner brackets, a thin ring and a dot.
float ViewfinderCoverage(float x, float y)
{
    // Taking absolute values folds the four quadrants into one, so a single L-shaped bracket
    // yields all four corners. The point (-0.8, 0.5) becomes (0.8, 0.5) and falls in the upright
    // arm.
    float ax = std::fabs(x), ay = std::fabs(y);
    bool bracket = (ax > 0.72f && ax < 0.86f && ay > 0.45f && ay < 0.86f) ||
                   (ay > 0.72f && ay < 0.86f && ax > 0.45f && ax < 0.86f);
    float r = std::sqrt(x * x + y * y);
    bool ring = r > 0.36f && r < 0.42f;
    bool dot = r < 0.06f;
    return bracket || ring || dot ? 1.0f : 0.0f;
}

// Four by four samples a texel, for smooth edges.
ContentImage PaintViewfinder(bool colour)
{
    const int side = 128;
    ContentImage image(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            float coverage = 0.0f;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    coverage += ViewfinderCoverage((float(x) + (float(sx) + 0.5f) / 4.0f) / float(side) * 2.0f - 1.0f,
                                                   (float(y) + (float(sy) + 0.5f) / 4.0f) / float(side) * 2.0f - 1.0f);
            // Turns the count of covered samples into a fraction: a texel with 8 of 16 inside is
            // stored as 128.
            coverage /= 16.0f;
            // The colour picture is a plain vertical gradient without the viewfinder's outline;
            // the shape appears only in the coverage picture. Both have the same size, so their
            // texels correspond one to one.
            if (colour) {
                float v = float(y) / float(side);
                SetTexel(image, x, y, 0.3f + 0.5f * v, 1.0f, 0.6f + 0.4f * (1.0f - v));
            } else {
                SetTexel(image, x, y, coverage, coverage, coverage);
            }
        }
    }
    return image;
}

} // namespace

bool GenerateViewfinderVis(ContentRandom&, std::vector<uint8_t>& bytes, std::string& error)
{
    return WriteDds({PaintViewfinder(true)}, DdsFormat::R8G8B8, bytes, error);
}

bool GenerateViewfinderAlpha(ContentRandom&, std::vector<uint8_t>& bytes, std::string& error)
{
    return WriteDds({PaintViewfinder(false)}, DdsFormat::R8G8B8, bytes, error);
}

bool GenerateVignette(ContentRandom&, std::vector<uint8_t>& bytes, std::string& error)
{
    const int side = 256;
    ContentImage image(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            float dx = (float(x) + 0.5f) / float(side) * 2.0f - 1.0f;
            float dy = (float(y) + 0.5f) / float(side) * 2.0f - 1.0f;
            // 1 at the centre, 1.414 in the corners.
            float r = std::sqrt(dx * dx + dy * dy);
            // Full brightness up to r = 0.45, 0.6 halfway at r = 0.932, and about 0.2 in the
            // corners.
            float value = 1.0f - 0.8f * Smooth(0.45f, 1.414f, r);
            SetTexel(image, x, y, value, value, value);
        }
    }
    return WriteDds({image}, DdsFormat::R8G8B8, bytes, error);
}

bool GenerateCameo(ContentRandom&, std::vector<uint8_t>& bytes, std::string& error)
{
    ContentImage image(128, 128, 0);
    IconCanvas canvas(image);
    // The fills are layered in order, from the background disc to the white rim, so moving one
    // changes what it covers.
    canvas.Fill(0, 0, 128, 128, 0x203060FF, IconCanvas::Disc(64, 64, 62));
    canvas.Fill(0, 0, 128, 128, 0xF2C7A0FF, IconCanvas::Disc(64, 70, 38));
    canvas.Fill(0, 0, 128, 128, 0x4A2A12FF, IconCanvas::RoundRect(30, 26, 98, 50, 14));
    canvas.Fill(0, 0, 128, 128, 0x202020FF, IconCanvas::Disc(50, 66, 5));
    canvas.Fill(0, 0, 128, 128, 0x202020FF, IconCanvas::Disc(78, 66, 5));
    canvas.Fill(0, 0, 128, 128, 0xA02030FF, IconCanvas::Ring(64, 80, 14, 18));
    // This skin-coloured patch covers the ring's upper half, down to its centre at y = 80, and
    // leaves the lower arc as a smile.
    canvas.Fill(0, 0, 128, 128, 0xF2C7A0FF, IconCanvas::RoundRect(40, 58, 88, 80, 2));
    // The patch spans y from 58 to 80 and so hides the eyes at y = 66; they have to be drawn after
    // it.
    canvas.Fill(0, 0, 128, 128, 0x202020FF, IconCanvas::Disc(50, 66, 5));
    canvas.Fill(0, 0, 128, 128, 0x202020FF, IconCanvas::Disc(78, 66, 5));
    canvas.Fill(0, 0, 128, 128, 0xFFFFFFFF, IconCanvas::Ring(64, 64, 60, 63));
    return WriteMipped(image, DdsFormat::Dxt5, bytes, error);
}

bool GenerateModGold(ContentRandom&, std::vector<uint8_t>& bytes, std::string& error)
{
    const int side = 32;
    ContentImage image(side, side);
    for (int y = 0; y < side; ++y) {
        float v = (float(y) + 0.5f) / float(side);
        for (int x = 0; x < side; ++x)
            SetTexel(image, x, y, 1.0f, 0.95f - 0.35f * v, 0.55f - 0.45f * v);
    }
    return WriteDds({image}, DdsFormat::R8G8B8, bytes, error);
}

bool GenerateSkyboxMesh(ContentRandom&, std::vector<uint8_t>& bytes, std::string&)
{
    // Each face: its inward normal and two axes spanning it.
    const float faces[6][9] = {
        {-1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, -1, 0, -1, 0, 0, 0, 0, 1},
        {0, 1, 0, 1, 0, 0, 0, 0, 1},  {0, 0, -1, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 1, 0, 0, 0, -1, 0},
    };
    // Inside the far plane of play (105 units) from anywhere the camera goes,
    // corners included: a box beyond it is clipped away whole, and the picture
    // behind the tube's open far end is then whatever the colour buffer held.
    const float half = 50.0f;
    // The second number is the count of floats pushed per corner, and it must match the loops
    // below. Corners are not shared between faces because their normals differ, hence 6 * 4 = 24
    // vertices.
    MeshStreamSource positions{0, 3, {}}, normals{1, 3, {}}, uvs{5, 2, {}};
    std::vector<uint16_t> indices;
    for (int face = 0; face < 6; ++face) {
        const float* n = faces[face];
        const float* a = n + 3;
        const float* b = n + 6;
        uint16_t base = uint16_t(face * 4);
        for (int corner = 0; corner < 4; ++corner) {
            // Bit 0 of the corner number chooses the side along a, bit 1 the side along b.
            float s = (corner & 1) ? 1.0f : -1.0f, t = (corner & 2) ? 1.0f : -1.0f;
            for (int c = 0; c < 3; ++c) {
                // Minus n puts the face opposite to where its normal points, so the normals look
                // into the box. Face 0 has n = (-1, 0, 0) and lies at x = 50; its corner 0 is (50,
                // -50, -50).
                positions.Values.push_back(half * (-n[c] + s * a[c] + t * b[c]));
                normals.Values.push_back(n[c]);
            }
            uvs.Values.push_back(0.5f + 0.5f * s);
            uvs.Values.push_back(0.5f - 0.5f * t);
        }
        // Two triangles sharing the diagonal from corner 1 to corner 2. In each row of the table a
        // cross b equals -n, so all faces wind the same way; an edited row must keep that.
        for (int i : {0, 1, 2, 2, 1, 3})
            indices.push_back(uint16_t(base + i));
    }
    bytes = WriteMesh(24, indices, {positions, normals, uvs});
    return true;
}
