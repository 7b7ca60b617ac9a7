/*
 * Holds texture pixels in memory, mirrors them on the GPU, and lends render textures from a pool.
 * Drawing goes through Texture::gpu(), which creates the GPU copy when there is none of the
 * current generation, then brings sampler settings and pending pixels up to date. Texture2D edits
 * mark the pixels dirty, and apply(), applyRows() or the next gpu() sends them. A RenderTexture
 * has no pixels in memory, so its picture is lost with its GPU copy.
 */
#include <fmt/format.h>
#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>

#include "platform/engine/render/gpu.h"
#include "platform/engine/render/picture_decoding.h"
#include "platform/engine/render/render_texture.h"
#include "platform/engine/render/texture.h"

namespace pelmora::engine {

namespace {

// Equal to kMaxPictureSide, so the largest picture that decodePicture accepts also fits a texture.
constexpr int kMaxTextureSize = 8192;

// Keeps the byte counts computed from the sides in bounds: at most 8192 × 8192 × 4 = 268,435,456
// bytes.
void checkSize(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxTextureSize || height > kMaxTextureSize)
        throw std::invalid_argument(fmt::format("a texture of {} × {} pixels", width, height));
}

// `what` begins the message, as in "drawing a texture needs a render device".
void needDevice(const char* what) {
    if (!RenderDevice::current())
        throw RendererError(fmt::format("{} needs a render device", what));
}

// How GL stores the pixels, and how the channels of the uploaded bytes are to be read.
struct PixelLayout {
    GLint internalFormat;
    GLenum format;
};

// BGRA32 bytes are uploaded as if they were RGBA; the swizzle set in createGpu() puts red and blue
// right when sampling. The one-byte formats are stored without sRGB conversion whatever `linear`
// says.
PixelLayout layoutOf(TextureFormat format, bool linear) {
    switch (format) {
    case TextureFormat::RGBA32:
    case TextureFormat::BGRA32:
        return {linear ? GL_RGBA8 : GL_SRGB8_ALPHA8, GL_RGBA};
    case TextureFormat::R8:
    case TextureFormat::Alpha8:
        return {GL_R8, GL_RED};
    }
    return {GL_RGBA8, GL_RGBA};
}

// Works on the texture bound to GL_TEXTURE_2D. Only minifying may use mip maps, and only when the
// texture has them: with a mip-map filter but no smaller levels GL treats the texture as
// incomplete and does not sample its pixels.
void applySampler(FilterMode filter, WrapMode wrap, bool mipmaps) {
    const GLint magnify = filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    GLint minify = magnify;
    if (mipmaps)
        minify = filter == FilterMode::Point      ? GL_NEAREST_MIPMAP_NEAREST
                 : filter == FilterMode::Bilinear ? GL_LINEAR_MIPMAP_NEAREST
                                                  : GL_LINEAR_MIPMAP_LINEAR;
    const GLint mode = wrap == WrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnify);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minify);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
}

} // namespace

// Texture

Texture::Texture(int width, int height) : width_(width), height_(height) {
    // Runs before the body of a derived constructor, so Texture2D allocates its pixels only for a
    // valid size.
    checkSize(width, height);
}

Texture::~Texture() = default;

void Texture::setFilterMode(FilterMode mode) {
    filterMode_ = mode;
    // Only noted here and set in GL by the next gpu(), so that modes can be changed without a
    // device.
    samplerChanged_ = true;
}

void Texture::setWrapMode(WrapMode mode) {
    wrapMode_ = mode;
    samplerChanged_ = true;
}

void Texture::dropGpu() {
    gpu_.reset();
}

// The one way to a usable GPU copy. The steps depend on their order: the texture must exist before
// its sampler can be set, and creating it uploads the pixels, which leaves nothing pending for the
// last step.
detail::GpuTexture& Texture::gpu() {
    needDevice("drawing a texture");
    // A copy from another generation counts as none and is made anew.
    if (!gpu_ || gpu_->generation != detail::currentGeneration()) {
        gpu_ = std::make_unique<detail::GpuTexture>();
        gpu_->texture = detail::GlTexture::make();
        glBindTexture(GL_TEXTURE_2D, gpu_->texture.get());
        createGpu(*gpu_);
        // A new GL texture starts with GL's default filter and wrap modes, so ours must be set
        // again.
        samplerChanged_ = true;
    }
    if (samplerChanged_) {
        glBindTexture(GL_TEXTURE_2D, gpu_->texture.get());
        const auto* texture2D = dynamic_cast<const Texture2D*>(this);
        applySampler(filterMode_, wrapMode_, texture2D && texture2D->mipmaps());
        samplerChanged_ = false;
    }
    // apply() calls gpu() only when there is no current copy. Here there is one, so the two do not
    // call each other endlessly.
    if (auto* texture2D = dynamic_cast<Texture2D*>(this); texture2D && texture2D->pendingUpload())
        texture2D->apply();
    return *gpu_;
}

// Texture2D

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipmaps, bool linear)
    : Texture(width, height), format_(format), mipmaps_(mipmaps), linear_(linear) {
    data_.assign(static_cast<std::size_t>(width) * height * bytesPerPixel(format), 0);
    // Alpha is the fourth byte in both channel orders, so a new four-channel texture starts as
    // opaque black.
    if (format == TextureFormat::RGBA32 || format == TextureFormat::BGRA32)
        for (std::size_t i = 3; i < data_.size(); i += 4)
            data_[i] = 255;
}

std::shared_ptr<Texture2D> Texture2D::decode(std::span<const std::byte> encoded, bool mipmaps) {
    std::string error;
    const auto picture = detail::decodePicture(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(encoded.data()), encoded.size()),
        error);
    if (!picture)
        throw std::invalid_argument(fmt::format("the picture cannot be decoded: {}", error));
    auto texture = create(picture->width, picture->height, TextureFormat::RGBA32, mipmaps);
    // The decoder gives the top row first while textures store the bottom row first. The flipped
    // rows are a temporary that lasts until this call has copied them.
    texture->loadRawTextureData(std::span<const std::uint8_t>(detail::flipRows(*picture)));
    return texture;
}

int Texture2D::bytesPerPixel(TextureFormat format) {
    return format == TextureFormat::R8 || format == TextureFormat::Alpha8 ? 1 : 4;
}

void Texture2D::loadRawTextureData(std::span<const std::byte> bytes) {
    loadRawTextureData(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The size must match exactly: a 4 × 2 RGBA32 texture takes 32 bytes. Nothing reaches the GPU
// here; the pixels wait for apply() or the next gpu().
void Texture2D::loadRawTextureData(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != data_.size())
        throw std::invalid_argument(fmt::format("{} bytes for a texture of {} × {} that holds {}",
                                                bytes.size(), width_, height_, data_.size()));
    std::memcpy(data_.data(), bytes.data(), bytes.size());
    dirty_ = true;
}

void Texture2D::setPixels(std::span<const Color32> pixels) {
    if (bytesPerPixel(format_) != 4)
        throw std::invalid_argument("setPixels needs a four-channel texture");
    if (pixels.size() * 4 != data_.size())
        throw std::invalid_argument(
            fmt::format("{} pixels for a texture of {} × {}", pixels.size(), width_, height_));
    // Going through setPixel() puts the channels in the format's order. With a width of 4, pixel 6
    // lands at x 2, y 1.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        setPixel(static_cast<int>(i % width_), static_cast<int>(i / width_), pixels[i]);
}

// Unlike setPixels(), this also works for the one-byte formats, since getPixel() widens them to
// four channels.
std::vector<Color32> Texture2D::getPixels() const {
    std::vector<Color32> pixels;
    pixels.reserve(static_cast<std::size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            pixels.push_back(getPixel(x, y));
    return pixels;
}

// A position outside the texture is ignored, whereas getPixel() clamps it to the nearest edge.
void Texture2D::setPixel(int x, int y, Color32 color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    // At a width of 4 in RGBA32, pixel (2, 1) starts at byte (1 × 4 + 2) × 4 = 24.
    const std::size_t at = (static_cast<std::size_t>(y) * width_ + x) * bytesPerPixel(format_);
    switch (format_) {
    case TextureFormat::RGBA32:
        data_[at] = color.r, data_[at + 1] = color.g, data_[at + 2] = color.b, data_[at + 3] = color.a;
        break;
    case TextureFormat::BGRA32:
        data_[at] = color.b, data_[at + 1] = color.g, data_[at + 2] = color.r, data_[at + 3] = color.a;
        break;
    // The one-byte formats keep a single channel and drop the rest: R8 takes red, Alpha8 takes
    // alpha.
    case TextureFormat::R8:
        data_[at] = color.r;
        break;
    case TextureFormat::Alpha8:
        data_[at] = color.a;
        break;
    }
    dirty_ = true;
}

// Gives the colour with its channels in RGBA order for each format, with the one-byte values
// spread out as a shader samples them. A position of -1 reads column or row 0.
Color32 Texture2D::getPixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const std::size_t at = (static_cast<std::size_t>(y) * width_ + x) * bytesPerPixel(format_);
    switch (format_) {
    case TextureFormat::RGBA32:
        return {data_[at], data_[at + 1], data_[at + 2], data_[at + 3]};
    case TextureFormat::BGRA32:
        return {data_[at + 2], data_[at + 1], data_[at], data_[at + 3]};
    case TextureFormat::R8:
        return {data_[at], 0, 0, 255};
    case TextureFormat::Alpha8:
        return {data_[at], data_[at], data_[at], data_[at]};
    }
    return {};
}

// The size is checked first, so a throw leaves the texture unchanged. Mip-map and linear settings
// stay, and the new bytes are all zero, alpha included. The GPU copy has to go because apply()
// only refills existing storage and cannot resize it.
void Texture2D::reinitialize(int width, int height, TextureFormat format) {
    checkSize(width, height);
    width_ = width;
    height_ = height;
    format_ = format;
    data_.assign(static_cast<std::size_t>(width) * height * bytesPerPixel(format), 0);
    dropGpu();
    dirty_ = true;
}

// Expects the new texture to be bound already, as gpu() does before calling it.
void Texture2D::createGpu(detail::GpuTexture&) {
    const PixelLayout layout = layoutOf(format_, linear_);
    // Rows are tightly packed. With GL's default alignment of 4, a row of five R8 pixels would be
    // read as 8 bytes and the picture would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    detail::texImage2D(GL_TEXTURE_2D, 0, layout.internalFormat, width_, height_, layout.format,
                       GL_UNSIGNED_BYTE, data_.data());
    // The swizzle belongs to the texture object, so it is set once here and later uploads need not
    // repeat it. For BGRA32 the stored red channel holds blue, hence the exchange; for Alpha8 the
    // other three channels repeat red.
    if (format_ == TextureFormat::BGRA32) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_BLUE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_RED);
    } else if (format_ == TextureFormat::Alpha8) {
        for (GLenum channel : {GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A})
            glTexParameteri(GL_TEXTURE_2D, channel, GL_RED);
    }
    if (mipmaps_) {
        frame_profile::Scope timed("GL upload");
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    dirty_ = false;
}

// `updateMipmaps` matters only when the current copy is refilled: false leaves its smaller levels
// as they were. A copy made from scratch gets its mip maps regardless.
void Texture2D::apply(bool updateMipmaps) {
    // Set before the device check, so that without a device the upload stays owed and gpu() makes
    // it later.
    dirty_ = true;
    if (!RenderDevice::current())
        return;
    if (!gpu_ || gpu_->generation != detail::currentGeneration()) {
        gpu(); // makes it with the pixels
        return;
    }
    const PixelLayout layout = layoutOf(format_, linear_);
    glBindTexture(GL_TEXTURE_2D, gpu_->texture.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    detail::texSubImage2D(GL_TEXTURE_2D, width_, height_, layout.format, GL_UNSIGNED_BYTE, data_.data(),
                          data_.size());
    if (mipmaps_ && updateMipmaps) {
        frame_profile::Scope timed("GL upload");
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    dirty_ = false;
}

void Texture2D::applyRows(int firstRow, std::span<const std::byte> bytes) {
    // Four RGBA32 pixels make a 16-byte row: 32 bytes are two rows, while 40 bytes leave a
    // remainder and throw.
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * bytesPerPixel(format_);
    const std::size_t rows = rowBytes == 0 ? 0 : bytes.size() / rowBytes;
    if (firstRow < 0 || rows * rowBytes != bytes.size() ||
        firstRow + rows > static_cast<std::size_t>(height_))
        throw std::invalid_argument(fmt::format("{} bytes from row {} are not whole rows of a {}x{} texture",
                                                bytes.size(), firstRow, width_, height_));
    std::memcpy(data_.data() + static_cast<std::size_t>(firstRow) * rowBytes, bytes.data(), bytes.size());
    // No bytes at all pass the check, even with `firstRow` equal to the height, and change
    // nothing.
    if (rows == 0)
        return;
    // Sending only some rows is right only if the GPU already has the others. With no current
    // copy, or with other edits pending, the whole picture goes through apply(), or waits there
    // for a device.
    if (!RenderDevice::current() || !gpu_ || gpu_->generation != detail::currentGeneration() || dirty_) {
        apply(false);
        return;
    }
    const PixelLayout layout = layoutOf(format_, linear_);
    glBindTexture(GL_TEXTURE_2D, gpu_->texture.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    detail::texSubImageRows(GL_TEXTURE_2D, firstRow, width_, static_cast<GLsizei>(rows), layout.format,
                            GL_UNSIGNED_BYTE, bytes.data(), bytes.size());
}

// RenderTexture

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format)
    : Texture(width, height), depthBits_(depthBits), format_(format) {
    if (depthBits != 0 && depthBits != 16 && depthBits != 24)
        throw std::invalid_argument(fmt::format("a depth buffer of {} bits", depthBits));
    // Keeps filtering at one edge from blending in the opposite edge. The field can be set
    // directly because samplerChanged_ starts out true.
    wrapMode_ = WrapMode::Clamp;
}

RenderTexture::~RenderTexture() = default;

// Makes the colour storage, the framebuffer around it and, if asked for, a depth buffer. It ends
// with framebuffer 0 bound, so code that needs another one must bind it after calling gpu().
void RenderTexture::createGpu(detail::GpuTexture& gpu) {
    detail::texImage2D(GL_TEXTURE_2D, 0, format_ == RenderTextureFormat::Linear ? GL_RGBA8 : GL_SRGB8_ALPHA8,
                       width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gpu.framebuffer = detail::GlFramebuffer::make();
    glBindFramebuffer(GL_FRAMEBUFFER, gpu.framebuffer.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu.texture.get(), 0);
    if (depthBits_ > 0) {
        gpu.depth = detail::GlRenderbuffer::make();
        glBindRenderbuffer(GL_RENDERBUFFER, gpu.depth.get());
        detail::renderbufferStorage(1, depthBits_ == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, width_,
                                    height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gpu.depth.get());
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw RendererError(fmt::format("a render texture of {} × {} cannot be drawn into", width_, height_));
    // Storage made from a null pointer has undefined contents; the clear makes a new texture
    // transparent black.
    glClearColor(0, 0, 0, 0);
    {
        frame_profile::Scope timed("GL draw");
        glClear(GL_COLOR_BUFFER_BIT | (depthBits_ > 0 ? GL_DEPTH_BUFFER_BIT : 0));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderTexture::createNow() {
    gpu();
}

// The object stays usable: the next gpu() makes a new, cleared copy.
void RenderTexture::release() {
    dropGpu();
}

Picture RenderTexture::readPixels() const {
    return readPixels({0, 0, width_, height_});
}

Picture RenderTexture::readPixels(RectInt area) const {
    needDevice("reading a render texture");
    // gpu() is not const because it may have to create the texture first.
    auto& self = const_cast<RenderTexture&>(*this);
    // The corner is clamped first and the size then cut to what is left: in a texture 100 wide, x
    // 90 with width 20 reads 10 columns. An area wholly beyond the right or top edge gives an
    // empty picture.
    area.x = std::clamp(area.x, 0, width_);
    area.y = std::clamp(area.y, 0, height_);
    area.width = std::clamp(area.width, 0, width_ - area.x);
    area.height = std::clamp(area.height, 0, height_ - area.y);
    Picture picture{area.width, area.height,
                    std::vector<Color32>(static_cast<std::size_t>(area.width) * area.height)};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, self.gpu().framebuffer.get());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    {
        frame_profile::Scope timed("GL read back");
        // Reads straight into memory, so it waits for the GPU. That holds only while no pack
        // buffer is bound, which is why PixelReadback unbinds its own.
        glReadPixels(area.x, area.y, area.width, area.height, GL_RGBA, GL_UNSIGNED_BYTE,
                     picture.pixels.data());
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return picture;
}

namespace {

// All four fields must be equal for a texture to be lent again; the defaulted comparison gives the
// order that the map needs.
struct PoolKey {
    int width, height, depth;
    RenderTextureFormat format;
    auto operator<=>(const PoolKey&) const = default;
};

struct PoolEntry {
    std::shared_ptr<RenderTexture> texture;
    bool borrowed = false;
    // Counts trimPool() calls since the texture was given back; it stands still while the texture
    // is borrowed.
    int idleFrames = 0;
};

// A multimap, since several textures of the same key can be on loan at once.
std::multimap<PoolKey, PoolEntry>& pool() {
    static std::multimap<PoolKey, PoolEntry> entries;
    return entries;
}

std::shared_ptr<RenderTexture>& activeTexture() {
    static std::shared_ptr<RenderTexture> texture;
    return texture;
}

} // namespace

// A reused texture comes back as its last borrower left it, with its old pixels, filter and wrap
// modes, so a borrower that needs a clean picture must clear it. A new one gets its GPU objects on
// first use.
std::shared_ptr<RenderTexture> RenderTexture::getTemporary(int width, int height, int depthBits,
                                                           RenderTextureFormat format) {
    const PoolKey key{width, height, depthBits, format};
    auto [first, last] = pool().equal_range(key);
    for (auto it = first; it != last; ++it)
        if (!it->second.borrowed) {
            it->second.borrowed = true;
            it->second.idleFrames = 0;
            return it->second.texture;
        }
    auto texture = std::make_shared<RenderTexture>(width, height, depthBits, format);
    texture->name = "temporary";
    pool().emplace(key, PoolEntry{texture, true, 0});
    return texture;
}

// The pool still holds the texture and may lend it again at once, so the caller should stop using
// it. A texture that is not in the pool matches nothing.
void RenderTexture::releaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    for (auto& [key, entry] : pool())
        if (entry.texture == texture)
            entry.borrowed = false;
}

void RenderTexture::trimPool(int unusedFrames) {
    for (auto it = pool().begin(); it != pool().end();) {
        // With the default of 8, the ninth call after a release drops the texture. Dropping it
        // gives up only the pool's handle; anyone still holding another keeps the texture alive.
        if (!it->second.borrowed && ++it->second.idleFrames > unusedFrames)
            it = pool().erase(it);
        else
            ++it;
    }
}

// Counts borrowed textures as well as idle ones.
std::size_t RenderTexture::pooledCount() {
    return pool().size();
}

std::shared_ptr<RenderTexture> RenderTexture::active() {
    return activeTexture();
}

// The stored handle keeps the texture alive until another, or null, takes its place.
void RenderTexture::setActive(std::shared_ptr<RenderTexture> texture) {
    activeTexture() = std::move(texture);
}

} // namespace pelmora::engine
