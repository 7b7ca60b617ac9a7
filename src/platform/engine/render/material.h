// A material: a shader and the values of its properties.
//
// Shared by handle between the renderers that show it. Colours are given in sRGB and reach the
// shader linear. The Standard shader reads "_Color" (base colour and alpha), "_MainTex" (base
// texture), "_Cutoff" (alpha cut-off of cut-out surfaces) and "_EmissionColor" (light of its own,
// added to the lit colour; none by default). Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "platform/engine/math/color.h"
#include "platform/engine/math/matrix4x4.h"
#include "platform/engine/math/vector.h"
#include "platform/engine/render/shader.h"
#include "platform/engine/render/texture.h"

namespace pelmora::engine {

enum class SurfaceMode { Opaque, Cutout, Transparent };

class Material {
public:
    // Throws std::invalid_argument without a shader.
    explicit Material(std::shared_ptr<Shader> shader);
    // A new material with the same shader and values.
    Material(const Material& other) = default;
    Material& operator=(const Material&) = delete;
    static std::shared_ptr<Material> create(std::shared_ptr<Shader> shader) {
        return std::make_shared<Material>(std::move(shader));
    }
    // A material of the named shader; throws std::invalid_argument for an unknown one.
    static std::shared_ptr<Material> create(std::string_view shaderName);

    std::string name;

    const std::shared_ptr<Shader>& shader() const { return shader_; }
    int passCount() const { return shader_->passCount(); }

    // The queue of the shader unless set.
    int renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : shader_->queue(); }
    // Sets blending, depth writes and queue for the mode; Standard materials start Opaque.
    SurfaceMode surface() const { return surface_; }
    void setSurface(SurfaceMode mode);
    bool doubleSided = false;

    void setFloat(std::string_view name, float value);
    void setInt(std::string_view name, int value) { setFloat(name, static_cast<float>(value)); }
    void setVector(std::string_view name, Vector4 value);
    void setColor(std::string_view name, Color value);
    void setMatrix(std::string_view name, const Matrix4x4& value);
    void setTexture(std::string_view name, std::shared_ptr<Texture> texture);

    // Zero values or null when unset.
    float getFloat(std::string_view name) const;
    Vector4 getVector(std::string_view name) const;
    Color getColor(std::string_view name) const;
    Matrix4x4 getMatrix(std::string_view name) const;
    std::shared_ptr<Texture> getTexture(std::string_view name) const;

    Color color() const { return getColor("_Color"); }
    void setColor(Color value) { setColor("_Color", value); }
    std::shared_ptr<Texture> mainTexture() const { return getTexture("_MainTex"); }
    void setMainTexture(std::shared_ptr<Texture> texture) { setTexture("_MainTex", std::move(texture)); }

    struct ColorValue {
        Color color;
    };
    using Value = std::variant<float, Vector4, ColorValue, Matrix4x4, std::shared_ptr<Texture>>;
    const std::map<std::string, Value, std::less<>>& properties() const { return properties_; }

private:
    std::shared_ptr<Shader> shader_;
    int renderQueue_ = -1;
    SurfaceMode surface_ = SurfaceMode::Opaque;
    std::map<std::string, Value, std::less<>> properties_;
};

} // namespace pelmora::engine
