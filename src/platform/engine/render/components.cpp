/*
 * Implements what scene code calls to render: renderer state, camera geometry, blits and pixel
 * reads, ambient settings and built-in meshes. Camera conversions build on each other, from screen
 * pixels through pixelRect() to viewport fractions and from there to world space. Drawing, blits
 * and pixel reads go through device() first, which throws when no device is current. The meshes
 * are filled as plain arrays, wound so that their fronts face along the normals, and marked as
 * changed once complete.
 */
#include <fmt/format.h>
#include <algorithm>
#include <cmath>

#include "platform/engine/math/mathf.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/render/device.h"
#include "platform/engine/render/gpu.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/render/primitives.h"
#include "platform/engine/render/render_settings.h"
#include "platform/engine/render/renderers.h"
#include "platform/engine/scene/game_object.h"
#include "platform/engine/scene/objects.h"
#include "platform/engine/screen.h"

namespace pelmora::engine {

namespace detail {
// Defined where GpuSkin is a complete type, which destroying the owned object needs.
template <>
Unshared<GpuSkin>::~Unshared() = default;
} // namespace detail

namespace {
RenderDevice::Impl& device(const char* what) {
    RenderDevice* current = RenderDevice::current();
    if (!current)
        throw RendererError(fmt::format("{} needs a render device", what));
    return current->impl();
}
} // namespace

// Renderers

void Renderer::setMaterial(std::shared_ptr<Material> material) {
    // Sets the first slot only; further materials stay as they are.
    if (materials_.empty())
        materials_.push_back(std::move(material));
    else
        materials_.front() = std::move(material);
}

SkinnedMeshRenderer::SkinnedMeshRenderer() = default;
SkinnedMeshRenderer::SkinnedMeshRenderer(const SkinnedMeshRenderer& other) = default;
SkinnedMeshRenderer::~SkinnedMeshRenderer() = default;

void SkinnedMeshRenderer::setSharedMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    // Weights start at 0 again with each call, even for the same mesh, and a null mesh leaves
    // none.
    weights_.assign(mesh_ ? mesh_->blendShapes.size() : 0, 0.0f);
}

float SkinnedMeshRenderer::getBlendShapeWeight(int index) const {
    return index >= 0 && index < static_cast<int>(weights_.size()) ? weights_[static_cast<std::size_t>(index)]
                                                                   : 0.0f;
}

void SkinnedMeshRenderer::setBlendShapeWeight(int index, float weight) {
    // Blend shapes may have been added since setSharedMesh(). With 2 weights and 3 shapes, setting
    // index 2 first grows the list, then stores. An index outside the list is ignored.
    if (mesh_ && weights_.size() != mesh_->blendShapes.size())
        weights_.resize(mesh_->blendShapes.size(), 0.0f);
    if (index >= 0 && index < static_cast<int>(weights_.size()))
        weights_[static_cast<std::size_t>(index)] = weight;
}

void SkinnedMeshRenderer::remapReferences(const CloneMap& map) {
    // A clone has to follow its own skeleton, not the original's. Entries are replaced in place,
    // so the order of the bones stays.
    for (auto& bone : bones)
        bone = map.map(bone);
    rootBone = map.map(rootBone);
}

detail::GpuSkin& SkinnedMeshRenderer::gpu() {
    if (!gpu_.value)
        gpu_.value = std::make_unique<detail::GpuSkin>();
    return *gpu_.value;
}

// Camera

int Camera::targetWidth() const {
    return targetTexture ? targetTexture->width() : Screen::width();
}

int Camera::targetHeight() const {
    return targetTexture ? targetTexture->height() : Screen::height();
}

Rect Camera::pixelRect() const {
    const float width = static_cast<float>(targetWidth());
    const float height = static_cast<float>(targetHeight());
    // The edges are clamped, not the size: a rect with x -0.25 and width 0.5 on a target 800 wide
    // runs from 0 to 0.25, so it covers 200 pixels.
    const float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    const float x1 = std::clamp(rect.x + rect.width, 0.0f, 1.0f),
                y1 = std::clamp(rect.y + rect.height, 0.0f, 1.0f);
    // A negative width or height ends as an empty area: x 0.5 with width -0.2 gives x1 = 0.3, and
    // max() lifts it to 0.5.
    return Rect::minMax(x0 * width, y0 * height, std::max(x0, x1) * width, std::max(y0, y1) * height);
}

float Camera::aspect() const {
    const Rect area = pixelRect();
    return area.height > 0 ? area.width / area.height : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform& eye = transform();
    // Unit scale takes the place of the object's own, so scaling the camera's object does not
    // scale the picture.
    return Matrix4x4::trs(eye.position(), eye.rotation(), Vector3::one()).inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    const float ratio = aspect();
    if (orthographic)
        return Matrix4x4::ortho(-orthographicSize * ratio, orthographicSize * ratio, -orthographicSize,
                                orthographicSize, nearClipPlane, farClipPlane);
    return Matrix4x4::perspective(fieldOfView, ratio, nearClipPlane, farClipPlane);
}

Vector3 Camera::worldToViewportPoint(Vector3 position) const {
    const Vector3 local = worldToCameraMatrix().multiplyPoint3x4(position);
    const Vector4 clip = projectionMatrix() * Vector4(local, 1);
    // A point in the camera's own plane can have w = 0; dividing by 1 instead keeps the result
    // finite.
    const float w = clip.w != 0 ? clip.w : 1;
    // Maps -1..1 to 0..1. z is the distance along the view, not a depth-buffer value:
    // viewportToWorldPoint() needs it to go back, and a negative one means a point behind the
    // camera.
    return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, local.z};
}

Vector3 Camera::viewportToWorldPoint(Vector3 position) const {
    const float ndcX = position.x * 2 - 1, ndcY = position.y * 2 - 1;
    Vector3 local;
    if (orthographic) {
        local = {ndcX * orthographicSize * aspect(), ndcY * orthographicSize, position.z};
    } else {
        // At distance z half the picture's height is tanHalf * z: with 60 degrees and z = 10, the
        // top edge lies 0.577 * 10 = 5.77 units up. At z = 0 every viewport point falls onto the
        // camera's position.
        const float tanHalf = std::tan(fieldOfView * 0.5f * mathf::kDegreesToRadians);
        local = {ndcX * tanHalf * aspect() * position.z, ndcY * tanHalf * position.z, position.z};
    }
    return Matrix4x4::trs(transform().position(), transform().rotation(), Vector3::one())
        .multiplyPoint3x4(local);
}

Vector3 Camera::worldToScreenPoint(Vector3 position) const {
    const Vector3 viewport = worldToViewportPoint(position);
    const Rect area = pixelRect();
    // With area.x 400 and width 400, viewport x 0.5 is pixel 600. Nothing is clamped, so points
    // out of view give pixels outside the area.
    return {area.x + viewport.x * area.width, area.y + viewport.y * area.height, viewport.z};
}

Vector3 Camera::screenToWorldPoint(Vector3 position) const {
    const Rect area = pixelRect();
    return viewportToWorldPoint({area.width > 0 ? (position.x - area.x) / area.width : 0,
                                 area.height > 0 ? (position.y - area.y) / area.height : 0, position.z});
}

void Camera::render() {
    RenderDevice::Impl& impl = device("rendering a camera");
    impl.ensureScreen(Screen::width(), Screen::height());
    // GL takes counter-clockwise triangles as front by default; the meshes built below are wound
    // clockwise.
    glFrontFace(GL_CW);
    impl.renderCamera(*this);
    // Leaves the screen bound, so that later drawing does not land in the camera's target texture.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

Ref<Camera> Camera::main() {
    // The search runs on each call and goes by the order of findObjectsOfType(), not by depth.
    for (const auto& camera : findObjectsOfType<Camera>())
        if (camera->enabled() && camera->gameObject().compareTag("MainCamera"))
            return camera;
    return {};
}

std::vector<Ref<Camera>> Camera::allCameras() {
    std::vector<Ref<Camera>> cameras;
    for (auto& camera : findObjectsOfType<Camera>())
        if (camera->enabled())
            cameras.push_back(std::move(camera));
    // The sort is stable, so cameras of equal depth keep the order in which they were found.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Ref<Camera>& a, const Ref<Camera>& b) { return a->depth < b->depth; });
    return cameras;
}

// Graphics

void Graphics::blit(Texture& source, RenderTexture* destination) {
    RenderDevice::Impl& impl = device("a blit");
    impl.blit(source, destination, *impl.copyMaterial, 0);
}

void Graphics::blit(Texture& source, RenderTexture* destination, Material& material, int pass) {
    device("a blit").blit(source, destination, material, pass);
}

void Graphics::readPixels(Texture2D& into, const RenderTexture* from, RectInt area, int x, int y) {
    RenderDevice::Impl& impl = device("reading pixels");
    const RenderTexture* source = from ? from : RenderTexture::active().get();
    Picture picture;
    if (source) {
        picture = source->readPixels(area);
    } else {
        const Picture screen = RenderDevice::current()->readScreen();
        (void)impl;
        // Cuts the area at the screen's far edges: x 700 and width 200 on a screen 800 wide leave
        // 100.
        area.width = std::clamp(area.width, 0, std::max(0, screen.width - area.x));
        area.height = std::clamp(area.height, 0, std::max(0, screen.height - area.y));
        picture = {area.width, area.height, {}};
        for (int row = 0; row < area.height; ++row)
            for (int column = 0; column < area.width; ++column)
                picture.pixels.push_back(screen.at(area.x + column, area.y + row));
    }
    for (int row = 0; row < picture.height; ++row)
        for (int column = 0; column < picture.width; ++column)
            into.setPixel(x + column, y + row, picture.at(column, row));
}

// Render settings

AmbientMode RenderSettings::ambientMode = AmbientMode::Skybox;
Color RenderSettings::ambientSkyColor{0.212f, 0.227f, 0.259f, 1};
Color RenderSettings::ambientEquatorColor{0.114f, 0.125f, 0.133f, 1};
Color RenderSettings::ambientGroundColor{0.047f, 0.043f, 0.035f, 1};
Color RenderSettings::ambientLight{0.212f, 0.227f, 0.259f, 1};
float RenderSettings::ambientIntensity = 1;
std::shared_ptr<Material> RenderSettings::skybox = [] {
    auto sky = Material::create("Skybox/Gradient");
    sky->setColor("_SkyColor", Color(0.55f, 0.68f, 0.85f));
    sky->setColor("_EquatorColor", Color(0.75f, 0.77f, 0.80f));
    sky->setColor("_GroundColor", Color(0.37f, 0.35f, 0.33f));
    sky->setFloat("_Exposure", 1);
    return sky;
}();

// Repeats the initial ambient values above, so a new default has to go into both places.
void RenderSettings::reset() {
    ambientMode = AmbientMode::Skybox;
    ambientSkyColor = {0.212f, 0.227f, 0.259f, 1};
    ambientEquatorColor = {0.114f, 0.125f, 0.133f, 1};
    ambientGroundColor = {0.047f, 0.043f, 0.035f, 1};
    ambientLight = {0.212f, 0.227f, 0.259f, 1};
    ambientIntensity = 1;
}

// Primitives

namespace {

std::shared_ptr<Mesh> makeQuad() {
    auto mesh = Mesh::create();
    mesh->name = "Quad";
    mesh->vertices = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    mesh->normals.assign(4, Vector3::back());
    mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Both triangles run clockwise as seen from -z, so the quad faces a camera that looks along
    // +z.
    mesh->subMeshes = {{0, 3, 2, 0, 2, 1}};
    mesh->markChanged();
    return mesh;
}

// Orders each triangle so that its front (clockwise as seen) faces along the vertices' normals.
void windOutwards(Mesh& mesh) {
    for (auto& triangles : mesh.subMeshes)
        for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
            const Vector3 a = mesh.vertices[triangles[i]], b = mesh.vertices[triangles[i + 1]],
                          c = mesh.vertices[triangles[i + 2]];
            const Vector3 normal =
                mesh.normals[triangles[i]] + mesh.normals[triangles[i + 1]] + mesh.normals[triangles[i + 2]];
            // In left-handed space the cross product points to the side from which a, b, c run
            // clockwise. If it goes against the summed normals, swapping two corners reverses the
            // triangle; only the sign counts, so the sum needs no normalising.
            if (Vector3::dot(Vector3::cross(b - a, c - a), normal) < 0)
                std::swap(triangles[i + 1], triangles[i + 2]);
        }
}

std::shared_ptr<Mesh> makeSphere() {
    auto mesh = Mesh::create();
    mesh->name = "Sphere";
    constexpr int rings = 16, segments = 24;
    for (int ring = 0; ring <= rings; ++ring) {
        const float v = static_cast<float>(ring) / rings;
        const float polar = v * std::numbers::pi_v<float>;
        // Each row has 25 vertices: the last lies on the first but needs its own entry, as u is 1
        // there and not 0.
        for (int segment = 0; segment <= segments; ++segment) {
            const float u = static_cast<float>(segment) / segments;
            const float azimuth = u * 2 * std::numbers::pi_v<float>;
            const Vector3 normal(std::sin(polar) * std::cos(azimuth), -std::cos(polar),
                                 std::sin(polar) * std::sin(azimuth));
            mesh->vertices.push_back(normal * 0.5f);
            mesh->normals.push_back(normal);
            mesh->uv.emplace_back(u, v);
        }
    }
    std::vector<std::uint32_t> triangles;
    for (int ring = 0; ring < rings; ++ring)
        for (int segment = 0; segment < segments; ++segment) {
            // b lies one row above a: ring 2, segment 3 gives a = 2 * 25 + 3 = 53 and b = 78.
            const auto a = static_cast<std::uint32_t>(ring * (segments + 1) + segment);
            const auto b = a + segments + 1;
            // In the lowest band a and a + 1 both lie on the pole, and in the highest b and b + 1
            // do; the triangle with that edge would have no area and is left out.
            if (ring > 0)
                triangles.insert(triangles.end(), {a, b, a + 1});
            if (ring < rings - 1)
                triangles.insert(triangles.end(), {a + 1, b, b + 1});
        }
    mesh->subMeshes = {triangles};
    windOutwards(*mesh);
    mesh->markChanged();
    return mesh;
}

std::shared_ptr<Mesh> makeCube() {
    auto mesh = Mesh::create();
    mesh->name = "Cube";
    const Vector3 axes[6] = {Vector3::right(), Vector3::left(),    Vector3::up(),
                             Vector3::down(),  Vector3::forward(), Vector3::back()};
    std::vector<std::uint32_t> triangles;
    // Faces do not share vertices, since each has its own normal and texture corners; that makes
    // 24.
    for (const Vector3 normal : axes) {
        // The tangent must not be parallel to the normal, or the cross product is zero and the
        // face collapses to a line.
        const Vector3 tangent = std::abs(normal.y) > 0.5f ? Vector3::right() : Vector3::up();
        const Vector3 bitangent = Vector3::cross(normal, tangent);
        const auto base = static_cast<std::uint32_t>(mesh->vertices.size());
        const Vector2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const Vector2 corner : corners) {
            mesh->vertices.push_back((normal + tangent * corner.x + bitangent * corner.y) * 0.5f);
            mesh->normals.push_back(normal);
            mesh->uv.emplace_back((corner.x + 1) / 2, (corner.y + 1) / 2);
        }
        triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    mesh->subMeshes = {triangles};
    windOutwards(*mesh);
    mesh->markChanged();
    return mesh;
}

} // namespace

std::shared_ptr<Mesh> primitiveMesh(PrimitiveType type) {
    // All three are built on the first call and then shared: a change to a returned mesh shows in
    // each object that uses it.
    static const auto sphere = makeSphere();
    static const auto quad = makeQuad();
    static const auto cube = makeCube();
    switch (type) {
    case PrimitiveType::Sphere:
        return sphere;
    case PrimitiveType::Quad:
        return quad;
    case PrimitiveType::Cube:
        return cube;
    }
    return quad;
}

Ref<GameObject> createPrimitive(PrimitiveType type) {
    static const char* const names[] = {"Sphere", "Quad", "Cube"};
    // names is indexed by the enumerator's value, so its order has to follow PrimitiveType.
    auto object = GameObject::create(names[static_cast<int>(type)]);
    object->addComponent<MeshFilter>()->mesh = primitiveMesh(type);
    object->addComponent<MeshRenderer>()->setMaterial(Material::create("Standard"));
    return object;
}

} // namespace pelmora::engine
