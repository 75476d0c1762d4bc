#pragma once
// KShaderParam: one typed parameter of one effect, holding a value that the
// renderer fills from parameter sources and applies to the effect in use.
//
// The base answers every setter with nothing and every getter with its kind's
// zero; each kind (KShaderParamInt, ...Float, ...Vector, ...Matrix,
// ...Texture) overrides its own type. A parameter applies to the renderer's
// current effect; with none, applying does nothing.
#include "content/KNameTable.h"
#include "math/KMatrix.h"
#include "math/KVector4.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KShader;

class KShaderParam {
public:
    KShaderParam(KShader& shader, KNameId name, std::string uniform)
        : Shader(shader), Name(name), Uniform(std::move(uniform))
    {
    }
    virtual ~KShaderParam() = default;

    virtual void SetInt(int32_t) {}
    virtual void SetFloat(float) {}
    virtual void SetVector(float, float, float, float) {}
    virtual void SetMatrix(const KMatrix&) {}
    virtual void SetTexture(KNameId) {}
    virtual int32_t GetInt() const { return 0; }
    virtual float GetFloat() const { return 0.0f; }
    virtual KVector4 GetVector() const { return KVector4{0.0f, 0.0f, 0.0f, 0.0f}; }
    virtual KMatrix GetMatrix() const { return KMatrix(); }
    virtual KNameId GetTexture() const { return KNullName(); }
    // The value back to its default.
    virtual void Reset() = 0;
    virtual std::unique_ptr<KShaderParam> Clone() const = 0;
    virtual void Apply() const = 0;

    KNameId GetName() const { return Name; }
    const std::string& GetUniform() const { return Uniform; }
    KShader& GetShader() const { return Shader; }

protected:
    // The effect the renderer is using and the uniform's location in its
    // program, or null when there is no current effect.
    KShader* CurrentEffect(int32_t& location) const;

    KShader& Shader;
    KNameId Name;
    std::string Uniform; // the GLSL name: "member" or "struct.member"

private:
    // The uniform's location in each of its own shader's programs, looked up
    // once: applying happens per draw, and a name lookup there would cost more
    // than the upload. -2 marks a program not asked yet.
    mutable std::vector<int32_t> OwnLocations;
};

class KShaderParamInt : public KShaderParam {
public:
    using KShaderParam::KShaderParam;
    void SetInt(int32_t value) override { Value = value; }
    int32_t GetInt() const override { return Value; }
    void Reset() override { Value = 0; }
    std::unique_ptr<KShaderParam> Clone() const override { return std::make_unique<KShaderParamInt>(*this); }
    void Apply() const override;

private:
    int32_t Value = 0;
};

class KShaderParamFloat : public KShaderParam {
public:
    using KShaderParam::KShaderParam;
    void SetFloat(float value) override { Value = value; }
    float GetFloat() const override { return Value; }
    void Reset() override { Value = 0.0f; }
    std::unique_ptr<KShaderParam> Clone() const override { return std::make_unique<KShaderParamFloat>(*this); }
    void Apply() const override;

private:
    float Value = 0.0f;
};

class KShaderParamVector : public KShaderParam {
public:
    KShaderParamVector(KShader& shader, KNameId name, std::string uniform, int components)
        : KShaderParam(shader, name, std::move(uniform)), Components(components)
    {
    }
    void SetVector(float x, float y, float z, float w) override { Value = KVector4{x, y, z, w}; }
    KVector4 GetVector() const override { return Value; }
    void Reset() override { Value = KVector4{0.0f, 0.0f, 0.0f, 0.0f}; }
    std::unique_ptr<KShaderParam> Clone() const override { return std::make_unique<KShaderParamVector>(*this); }
    void Apply() const override;

private:
    KVector4 Value{0.0f, 0.0f, 0.0f, 0.0f};
    int Components; // how many the GLSL uniform takes (vec2, vec3, vec4)
};

class KShaderParamMatrix : public KShaderParam {
public:
    using KShaderParam::KShaderParam;
    void SetMatrix(const KMatrix& value) override { Value = value; }
    KMatrix GetMatrix() const override { return Value; }
    void Reset() override { Value = KMatrix(); }
    std::unique_ptr<KShaderParam> Clone() const override { return std::make_unique<KShaderParamMatrix>(*this); }
    void Apply() const override;

private:
    KMatrix Value;
};

class KShaderParamTexture : public KShaderParam {
public:
    KShaderParamTexture(KShader& shader, KNameId name, std::string uniform)
        : KShaderParam(shader, name, std::move(uniform)), Value(KNullName())
    {
    }
    void SetTexture(KNameId texture) override { Value = texture; }
    KNameId GetTexture() const override { return Value; }
    void Reset() override { Value = KNullName(); }
    std::unique_ptr<KShaderParam> Clone() const override { return std::make_unique<KShaderParamTexture>(*this); }
    // Binds the registered texture of that name (none for the null name or an
    // unknown name) to every sampler the effect ties to this parameter.
    void Apply() const override;

private:
    KNameId Value;
};
