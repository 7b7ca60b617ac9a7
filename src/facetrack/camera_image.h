// The camera-image materials: the textures that hold a frame's raw planes and the properties of
// the two camera shaders, which convert the colours on the GPU. Used by the camera back ends.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/engine/math/matrix4x4.h"

namespace pelmora::engine {
class Material;
class Texture2D;
} // namespace pelmora::engine

namespace pelmora::facetrack {

inline constexpr const char* kYuvShaderName = "Telvisco/YUVShader";
inline constexpr const char* kRgbShaderName = "Telvisco/RGBShader";

// Adds the two camera shaders to the engine unless they are there.
void addCameraShaders();
std::shared_ptr<engine::Material> makeCameraMaterial(const char* shaderName);

// The texture itself when it has that size, else a new one: one 8-bit channel (a plane) or B, G,
// R, A texels, without mipmaps, point-filtered and clamped.
std::shared_ptr<engine::Texture2D> planeTexture(std::shared_ptr<engine::Texture2D> texture, int width,
                                                int height);
std::shared_ptr<engine::Texture2D> bgraTexture(std::shared_ptr<engine::Texture2D> texture, int width,
                                               int height);

// Copies the bytes into the texture as they are and uploads them.
void uploadPlane(engine::Texture2D& texture, std::span<const std::uint8_t> bytes);

// (1, 1, 0, 0) for the texture property's "_ST" vector.
void resetScaleOffset(engine::Material& material, const char* property);
// 2.2 when the engine renders in linear colour space, else 1.
void setGammaCorrection(engine::Material& material);

} // namespace pelmora::facetrack
