#pragma once
// render/effects/: effect files and the parameters they declare. KEffectFile
// parses the engine's effect format (EffectFormat.md beside this file);
// KShader and its registry turn a parsed file into GPU programs shared by
// name; KShaderParam holds one parameter's value; KMaterial picks techniques
// per pass. Nothing here decides what is drawn - the renderer at the root of
// render/ asks draw items to fill the parameters an effect declares.
//
// Effects: KShader is one loaded effect file, shared by name through the
// reference-counted KShaderRegistry; KTechnique is one of its techniques.
//
// At load the effect's parameters are sorted into three scope lists by their
// annotations: material scope (no Scope), renderable scope ("Renderable") and
// instance scope ("Instance"); a parameter with AutoGen = false is never
// touched, and bool, sampler, string and typed-texture parameters get no
// object. Struct members are classified one by one by their own annotations.
//
// The GL side: every pass of every technique is one program. A parameter
// holds its value; beginning a pass makes its program current, sets the
// pass's render states and re-applies every parameter, so a value set once
// reaches every pass, as an effect's values do. Programs live in the GL
// context, which survives a device reset; they are released before the
// device goes away.
#include "content/KNameTable.h"
#include "platform/KGpuDevice.h"
#include "render/effects/KEffectFile.h"
#include "render/effects/KShaderParam.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class KShader;

struct KShaderPass {
    int32_t Program = -1; // index into the shader's programs
    std::vector<std::pair<KGpuRenderState, int32_t>> States;
};

class KTechnique {
public:
    KShader* Shader = nullptr;
    KNameId Name;
    std::vector<KShaderPass> Passes;
};

class KShader {
public:
    explicit KShader(KNameId name);
    ~KShader();
    KShader(const KShader&) = delete;
    KShader& operator=(const KShader&) = delete;

    // Reads the file through the stream manager, parses it and compiles every
    // pass. On failure shows the "Shader Compilation Error" box and keeps no
    // effect: empty lists and no techniques.
    bool Load(const char* file);
    bool HasEffect() const { return Loaded; }
    KNameId GetName() const { return Name; }
    KTechnique* FindTechnique(KNameId name);

    const std::vector<std::unique_ptr<KShaderParam>>& GetMaterialParams() const { return MaterialParams; }
    const std::vector<std::unique_ptr<KShaderParam>>& GetRenderableParams() const { return RenderableParams; }
    const std::vector<std::unique_ptr<KShaderParam>>& GetInstanceParams() const { return InstanceParams; }
    // Calls visit on every parameter object, in the three lists' order. A
    // visit, not a gathered list: beginning a pass walks them many times a frame.
    template <typename Visit>
    void ForEachParam(Visit&& visit) const
    {
        for (const auto* list : {&MaterialParams, &RenderableParams, &InstanceParams})
            for (const auto& param : *list)
                visit(*param);
    }

    // Used by the renderer while this is its current effect.
    void BeginPass(const KTechnique& technique, int32_t pass);
    int32_t UniformLocation(const std::string& uniform);
    // The program of the pass begun last, or -1.
    int32_t GetActiveProgram() const { return ActiveProgram; }
    void BindTextureParam(KNameId param, KNameId texture);
    void ReleaseDeviceObjects();

private:
    void Classify(const KEffectParamDesc& param, const std::string& prefix);
    bool BuildPrograms(std::string& error);
    void BindSamplerUnits(int32_t program);
    static void ShowLoadError(const std::string& text);

    KNameId Name;
    bool Loaded = false;
    KEffectDesc Desc;
    std::vector<std::unique_ptr<KShaderParam>> MaterialParams;
    std::vector<std::unique_ptr<KShaderParam>> RenderableParams;
    std::vector<std::unique_ptr<KShaderParam>> InstanceParams;
    std::map<KNameId, std::unique_ptr<KTechnique>> Techniques;
    std::vector<std::unique_ptr<KGpuProgram>> Programs;
    std::vector<std::map<std::string, int32_t>> Locations; // per program, filled on demand
    int32_t ActiveProgram = -1;
};

// The process-wide registry: name -> shader with a reference count.
class KShaderRegistry {
public:
    static KShaderRegistry& Instance();
    static bool Exists();
    static void Destroy();
    ~KShaderRegistry();

    // Null for a null file name. Loads on the first acquire; a shader that
    // failed to load stays registered without an effect.
    KShader* Acquire(const char* name, const char* file);
    void Release(const char* name);
    KShader* Find(KNameId name) const;
    int32_t GetReferenceCount(KNameId name) const;
    size_t Count() const { return Shaders.size(); }

    // Every parameter reset and applied, shader by shader, leaving every
    // texture parameter unbound (done at the end of the main loop).
    void ResetAllParameters();
    void ReleaseAllDeviceObjects();

private:
    struct Entry {
        std::unique_ptr<KShader> Shader;
        int32_t References = 0;
    };
    std::map<KNameId, Entry> Shaders;
};
