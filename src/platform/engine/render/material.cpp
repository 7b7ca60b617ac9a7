/*
 * Holds a material's property values in one map from name to variant, which the setters fill and
 * the getters read. A setter replaces the old value along with its type. A getter falls back to a
 * zero value or null when the name is missing or holds a type it can't read; only colours and
 * vectors can be read as each other. setSurface goes through the same map to keep "_Cutoff" in
 * step with the queue.
 */
#include "platform/engine/render/material.h"

#include <fmt/format.h>
#include <stdexcept>

namespace pelmora::engine {

Material::Material(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) {
    // Tests the member because the parameter has been moved from. passCount() and renderQueue()
    // dereference the shader unchecked and rely on this.
    if (!shader_)
        throw std::invalid_argument("a material needs a shader");
}

std::shared_ptr<Material> Material::create(std::string_view shaderName) {
    auto shader = Shader::find(shaderName);
    if (!shader)
        throw std::invalid_argument(fmt::format("no shader is named \"{}\"", shaderName));
    return create(std::move(shader));
}

void Material::setSurface(SurfaceMode mode) {
    surface_ = mode;
    switch (mode) {
    case SurfaceMode::Opaque:
        // A negative queue makes renderQueue() fall back to the shader's own.
        renderQueue_ = -1;
        setFloat("_Cutoff", 0);
        break;
    case SurfaceMode::Cutout:
        renderQueue_ = kCutoutQueue;
        // An unset cut-off reads as 0 and becomes 0.5, while one already at 0.3 stays. The other
        // modes write 0, so going from Cutout to Opaque and back gives 0.5, not the earlier value.
        if (getFloat("_Cutoff") <= 0)
            setFloat("_Cutoff", 0.5f);
        break;
    case SurfaceMode::Transparent:
        renderQueue_ = kTransparentQueue;
        setFloat("_Cutoff", 0);
        break;
    }
}

void Material::setFloat(std::string_view name, float value) {
    properties_.insert_or_assign(std::string(name), Value(value));
}

void Material::setVector(std::string_view name, Vector4 value) {
    properties_.insert_or_assign(std::string(name), Value(value));
}

void Material::setColor(std::string_view name, Color value) {
    // The wrapper keeps a colour distinct from a plain vector in the variant, so a reader of
    // properties() can tell which values are sRGB.
    properties_.insert_or_assign(std::string(name), Value(ColorValue{value}));
}

void Material::setMatrix(std::string_view name, const Matrix4x4& value) {
    properties_.insert_or_assign(std::string(name), Value(value));
}

void Material::setTexture(std::string_view name, std::shared_ptr<Texture> texture) {
    // A null texture is stored as an entry, not removed, so properties() still lists the name.
    properties_.insert_or_assign(std::string(name), Value(std::move(texture)));
}

float Material::getFloat(std::string_view name) const {
    const auto found = properties_.find(name);
    if (found == properties_.end())
        return 0;
    // get_if gives null for another type, so a vector under this name reads as 0 instead of
    // throwing.
    if (const auto* value = std::get_if<float>(&found->second))
        return *value;
    return 0;
}

Vector4 Material::getVector(std::string_view name) const {
    const auto found = properties_.find(name);
    if (found == properties_.end())
        return {};
    if (const auto* value = std::get_if<Vector4>(&found->second))
        return *value;
    if (const auto* colour = std::get_if<ColorValue>(&found->second))
        return static_cast<Vector4>(colour->color);
    return {};
}

Color Material::getColor(std::string_view name) const {
    const auto found = properties_.find(name);
    if (found == properties_.end())
        return Color(0, 0, 0, 0);
    if (const auto* colour = std::get_if<ColorValue>(&found->second))
        return colour->color;
    // Components carry over in order, x to red through w to alpha, with no colour space
    // conversion.
    if (const auto* value = std::get_if<Vector4>(&found->second))
        return {value->x, value->y, value->z, value->w};
    return Color(0, 0, 0, 0);
}

Matrix4x4 Material::getMatrix(std::string_view name) const {
    const auto found = properties_.find(name);
    if (found == properties_.end())
        return Matrix4x4::zero();
    if (const auto* value = std::get_if<Matrix4x4>(&found->second))
        return *value;
    // The fallback is the zero matrix, not the identity, so a caller that multiplies by an unset
    // matrix gets zeros.
    return Matrix4x4::zero();
}

std::shared_ptr<Texture> Material::getTexture(std::string_view name) const {
    const auto found = properties_.find(name);
    if (found == properties_.end())
        return nullptr;
    if (const auto* value = std::get_if<std::shared_ptr<Texture>>(&found->second))
        return *value;
    return nullptr;
}

} // namespace pelmora::engine
