// Textures: pictures that materials sample. Texture2D holds its pixels in memory and uploads them
// on apply(); the GPU copy is made the first time it is drawn or applied with a device present.
//
// Colour textures hold sRGB values and are sampled as linear; a texture made `linear` (data such
// as camera planes) is sampled as it is. Shared by handle (std::shared_ptr); main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/math/color.h"
#include "platform/engine/math/rect.h"

namespace pelmora::engine {

enum class TextureFormat {
    RGBA32, // bytes R, G, B, A
    BGRA32, // bytes B, G, R, A; sampled as (R, G, B, A)
    R8,     // one byte, sampled as (v, 0, 0, 1)
    Alpha8, // one byte, sampled as (v, v, v, v), so that both .r and .a give it
};

enum class FilterMode { Point, Bilinear, Trilinear };
enum class WrapMode { Repeat, Clamp };

namespace detail {
struct GpuTexture;
}

class Texture {
public:
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    std::string name;

    FilterMode filterMode() const { return filterMode_; }
    void setFilterMode(FilterMode mode);
    WrapMode wrapMode() const { return wrapMode_; }
    void setWrapMode(WrapMode mode);

    // The GPU copy; made on first use. For the renderer.
    detail::GpuTexture& gpu();
    bool hasGpu() const { return gpu_ != nullptr; }

protected:
    Texture(int width, int height);
    void dropGpu();

    int width_;
    int height_;
    FilterMode filterMode_ = FilterMode::Bilinear;
    WrapMode wrapMode_ = WrapMode::Repeat;
    bool samplerChanged_ = true;
    std::unique_ptr<detail::GpuTexture> gpu_;

private:
    friend struct detail::GpuTexture;
    virtual void createGpu(detail::GpuTexture& gpu) = 0;
};

class Texture2D final : public Texture {
public:
    // Throws std::invalid_argument for sizes outside 1 … 8192.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipmaps = false,
              bool linear = false);
    static std::shared_ptr<Texture2D> create(int width, int height,
                                             TextureFormat format = TextureFormat::RGBA32,
                                             bool mipmaps = false, bool linear = false) {
        return std::make_shared<Texture2D>(width, height, format, mipmaps, linear);
    }

    // A PNG or JPEG picture as an sRGB texture; throws std::invalid_argument naming the fault.
    static std::shared_ptr<Texture2D> decode(std::span<const std::byte> encoded, bool mipmaps = true);

    TextureFormat format() const { return format_; }
    bool mipmaps() const { return mipmaps_; }
    bool linear() const { return linear_; }
    static int bytesPerPixel(TextureFormat format);

    // The bytes as the format lays them out, rows from the bottom up; throws std::invalid_argument
    // unless there are exactly width × height × bytesPerPixel of them.
    void loadRawTextureData(std::span<const std::byte> bytes);
    void loadRawTextureData(std::span<const std::uint8_t> bytes);
    std::span<const std::uint8_t> rawTextureData() const { return data_; }
    // Whole RGBA pixels; only for RGBA32 and BGRA32 textures.
    void setPixels(std::span<const Color32> pixels);
    std::vector<Color32> getPixels() const;
    void setPixel(int x, int y, Color32 color);
    Color32 getPixel(int x, int y) const;

    // Sends the pixels to the GPU (at the next draw when no device exists yet).
    void apply(bool updateMipmaps = true);
    // Replaces the rows from `firstRow` on with the bytes (whole rows as the format lays them out)
    // and sends only those rows to the GPU, keeping no mip maps up to date. Throws
    // std::invalid_argument when they are not whole rows inside the texture.
    void applyRows(int firstRow, std::span<const std::byte> bytes);
    // Gives the texture a new size and format, dropping its pixels.
    void reinitialize(int width, int height, TextureFormat format);

    bool pendingUpload() const { return dirty_; }
    void uploaded() { dirty_ = false; }

private:
    void createGpu(detail::GpuTexture& gpu) override;

    TextureFormat format_;
    bool mipmaps_;
    bool linear_;
    bool dirty_ = true;
    std::vector<std::uint8_t> data_;
};

} // namespace pelmora::engine
