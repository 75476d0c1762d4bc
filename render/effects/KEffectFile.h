#pragma once
// The engine's effect files (".fxo"): a text format of this engine's own that
// carries what a compiled effect carried: typed parameters with annotations,
// samplers that tie texture parameters to GLSL samplers, and techniques whose
// passes hold render states and GLSL 330 vertex and fragment code. The format
// is described, with a complete example, in render/effects/EffectFormat.md.
//
// This is the parse step only: text in, a description out, or an error naming
// the line. Effect files are content a mod can replace, so the parser checks
// every bound (nesting, counts, names) and never trusts a length it read.
#include <cstddef>
#include <string>
#include <vector>

enum class KEffectParamType {
    Int,
    Float,
    Vector,       // float2, float3, float4, int4, ...
    Matrix,       // float4x4
    Texture,      // texture
    CubeTexture,  // cube
    Bool,
    Sampler,
    String,
    TypedTexture, // texture2D, textureCUBE: objects the engine does not fill
    Struct,
};

struct KEffectAnnotation {
    enum class Kind { String, Bool, Number };
    std::string Name;
    Kind Type = Kind::String;
    std::string Text;
    bool Bool = false;
    float Number = 0.0f;
};

struct KEffectParamDesc {
    KEffectParamType Type = KEffectParamType::Float;
    std::string Name;
    int Components = 1; // vectors: 2..4
    std::vector<KEffectAnnotation> Annotations;
    std::vector<KEffectParamDesc> Members; // structs only
};

enum class KEffectFilter { Point, Linear };
enum class KEffectMip { None, Point, Linear };
enum class KEffectWrap { Wrap, Clamp, Mirror };

struct KEffectSamplerDesc {
    std::string Uniform; // the GLSL sampler's name
    std::string Texture; // the texture parameter bound to it
    KEffectFilter Filter = KEffectFilter::Point;
    KEffectMip Mip = KEffectMip::None;
    KEffectWrap WrapU = KEffectWrap::Wrap;
    KEffectWrap WrapV = KEffectWrap::Wrap;
};

struct KEffectStateDesc {
    std::string Name;  // "blend", "srcblend", "zwrite", ... (lower case)
    std::string Value; // lower case
};

struct KEffectPassDesc {
    std::string Name;
    std::vector<KEffectStateDesc> States;
    std::string VertexCode;
    std::string FragmentCode;
};

struct KEffectTechniqueDesc {
    std::string Name;
    std::vector<KEffectPassDesc> Passes;
};

struct KEffectDesc {
    std::vector<KEffectParamDesc> Params;
    std::vector<KEffectSamplerDesc> Samplers;
    std::vector<KEffectTechniqueDesc> Techniques;
};

// Limits a well-formed effect stays far below.
constexpr int KEffectMaxStructDepth = 8;
constexpr size_t KEffectMaxItems = 4096;
constexpr size_t KEffectMaxNameLength = 255;

// Parses the text; false with a one-line reason ("line 12: ...") on any error.
bool KParseEffect(const char* text, size_t length, KEffectDesc& effect, std::string& error);

// Whether the state name and value are ones the device knows.
bool KIsKnownEffectState(const std::string& name, const std::string& value);
