/*
 * Takes pictures of asset bundles with the app's own engine, drawn off screen. A Studio owns the
 * graphics context and device and registers the device with the frame loop. Each shot then resets
 * the render settings, builds a temporary scene of camera, light, pieces and make-up, draws one
 * frame, reads it back and destroys the scene. Settings, screen and scene are shared by the whole
 * process, so shots must follow one another and each must clean up after itself.
 */
#include "output/studio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "platform/base/log.h"
#include "platform/engine/bundles/asset_bundles.h"
#include "platform/engine/bundles/loaded_bundle.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/render/light.h"
#include "platform/engine/render/offscreen_context.h"
#include "platform/engine/render/render_device.h"
#include "platform/engine/render/render_settings.h"
#include "platform/engine/render/renderers.h"
#include "platform/engine/scene/game_object.h"
#include "platform/engine/scene/objects.h"
#include "platform/engine/screen.h"

namespace pelmora::catalogue {
namespace {

engine::Vector3 vector(glm::vec3 v) {
    return {v.x, v.y, v.z};
}

// The engine takes x, y, z, w, whereas glm's constructor takes w first, so the parts are passed by
// name.
engine::Quaternion rotation(glm::quat q) {
    return {q.x, q.y, q.z, q.w};
}

engine::Color colour(glm::vec3 c) {
    return {c.r, c.g, c.b, 1};
}

// The root's own name is tested before the search below it, so a piece can be addressed by its
// root node too.
engine::Transform* findNode(engine::Transform& root, const std::string& name) {
    if (root.gameObject().name() == name)
        return &root;
    return root.findDeep(name);
}

// Pose weights run from 0 to 1 and the engine's from 0 to 100, so 0.4 is set as 40. Meshes that
// lack a shape and names that match no node are passed over silently, which lets one pose serve
// pieces of different make.
void applyPose(engine::GameObject& root, const Pose& pose) {
    for (const auto& renderer : root.getComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
        const auto& mesh = renderer->sharedMesh();
        for (const auto& [name, weight] : pose.weights)
            if (const int index = mesh->getBlendShapeIndex(name); index >= 0)
                renderer->setBlendShapeWeight(index, weight * 100);
    }
    for (const auto& [name, turn] : pose.rotations)
        if (engine::Transform* node = findNode(root.transform(), name))
            node->setLocalRotation(rotation(turn));
}

// Sets only what the chosen mode uses, so the caller resets the settings first; otherwise values
// of the previous shot would linger.
void light(const Lighting& lighting) {
    using engine::RenderSettings;
    const float intensity = lighting.intensity;
    switch (lighting.ambient) {
    case Lighting::Ambient::Gradient:
        RenderSettings::ambientMode = engine::AmbientMode::Trilight;
        // Trilight takes no intensity, so it goes into the colours, in linear light.
        RenderSettings::ambientSkyColor = (colour(lighting.sky).linear() * intensity).gamma();
        RenderSettings::ambientEquatorColor = (colour(lighting.equator).linear() * intensity).gamma();
        RenderSettings::ambientGroundColor = (colour(lighting.ground).linear() * intensity).gamma();
        break;
    // Here the intensity stays a separate setting, so the colours go in unscaled.
    case Lighting::Ambient::Skybox:
        RenderSettings::ambientMode = engine::AmbientMode::Skybox;
        RenderSettings::ambientIntensity = intensity;
        RenderSettings::skybox->setColor("_SkyColor", colour(lighting.sky));
        RenderSettings::skybox->setColor("_EquatorColor", colour(lighting.equator));
        RenderSettings::skybox->setColor("_GroundColor", colour(lighting.ground));
        break;
    case Lighting::Ambient::Color:
        RenderSettings::ambientMode = engine::AmbientMode::Flat;
        // The flat colour travels in the sky field, and equator and ground are ignored.
        // AmbientLight::lighting() fills it that way, folding both intensities into one: 1.2 * 1 =
        // 1.2.
        RenderSettings::ambientLight = colour(lighting.sky);
        RenderSettings::ambientIntensity = intensity;
        break;
    }
}

} // namespace

// Optionals let the constructor and destructor choose the exact moment at which each part starts
// and ends.
struct Studio::State {
    std::optional<engine::OffscreenContext> context;
    std::optional<engine::RenderDevice> device;
};

Studio::Studio() : state_(std::make_unique<State>()) {
    // The build has no display and often no GPU: Mesa's software renderer draws.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // The context comes after the environment variable, which is read when the driver loads, and
    // before the device, which draws through it. The variable's last argument, 0, leaves a value
    // set by the user in place.
    state_->context.emplace();
    state_->device.emplace(engine::RenderDevice::Options{.samples = 4});
    engine::frame_loop::setRenderDevice(&*state_->device);
}

// Takes things down in reverse. The frame loop lets go of the device before it dies, and the
// device goes while its context still exists.
Studio::~Studio() {
    engine::frame_loop::setRenderDevice(nullptr);
    engine::frame_loop::reset();
    engine::RenderSettings::reset();
    state_->device.reset();
    state_->context.reset();
}

Image Studio::take(const std::vector<Piece>& pieces, const Shot& shot, const std::vector<Paint>& paints) {
    engine::Screen::setSize(shot.width, shot.height);
    engine::RenderSettings::reset();
    light(shot.lighting);

    // Everything created for this shot, in order. It serves both for cleaning up and for finding
    // nodes by name, so each object must be added as soon as it exists.
    std::vector<engine::Ref<engine::GameObject>> made;
    const auto cleanUp = [&] {
        for (auto& object : made)
            engine::destroyImmediate(object);
    };
    try {
        auto cameraObject = engine::GameObject::create("PreviewCamera");
        made.push_back(cameraObject);
        cameraObject->transform().setPositionAndRotation(vector(shot.camera), rotation(shot.rotation));
        auto camera = cameraObject->addComponent<engine::Camera>();
        camera->clearFlags = engine::CameraClearFlags::SolidColor;
        camera->backgroundColor = colour(shot.background);
        camera->fieldOfView = shot.fov;
        // Anything beyond 50 units from the camera is cut off, which limits how large a subject
        // can be framed.
        camera->nearClipPlane = 0.05f;
        camera->farClipPlane = 50;
        if (shot.lighting.systemLight) {
            auto lightObject = engine::GameObject::create("PreviewLight");
            made.push_back(lightObject);
            // The light shines along its forward axis, so the direction towards the light is
            // negated.
            lightObject->transform().setRotation(
                engine::Quaternion::lookRotation(vector(-shot.lighting.towardsLight)));
            auto key = lightObject->addComponent<engine::Light>();
            key->color = colour(shot.lighting.lightColour);
            key->intensity = shot.lighting.lightIntensity;
        }

        // Holds the pieces' bundles until the frame has been drawn and read.
        std::vector<std::shared_ptr<engine::LoadedBundle>> bundles;
        for (const auto& piece : pieces) {
            auto bundle = engine::asset_bundles::parse(std::as_bytes(piece.bundle), "preview");
            bundles.push_back(bundle);
            engine::Transform* parent = nullptr;
            if (!piece.under.empty()) {
                // Only objects already made are searched, and the first match wins. A hat that
                // hangs under a body's node must therefore come after that body in the list.
                for (auto& object : made)
                    if ((parent = findNode(object->transform(), piece.under)))
                        break;
                if (!parent)
                    throw std::runtime_error("no piece has the node " + piece.under);
            }
            engine::Ref<engine::GameObject> root;
            {
                // The app's components are not made here, and the engine says so for each one.
                pelmora::log::Capture quiet;
                root = engine::asset_bundles::instantiate(*bundle, parent);
            }
            made.push_back(root);
            applyPose(*root, piece.pose);
        }
        for (const auto& paint : paints) {
            auto bundle = engine::asset_bundles::parse(std::as_bytes(paint.bundle), "make-up");
            engine::SkinnedMeshRenderer* skin = nullptr;
            // There is no stop at the first match, so when several pieces have such a skin, the
            // last one is painted.
            for (auto& object : made)
                if (engine::Transform* node = findNode(object->transform(), paint.mesh))
                    if (auto renderer = node->gameObject().getComponent<engine::SkinnedMeshRenderer>())
                        skin = renderer.get();
            if (!skin)
                throw std::runtime_error("no piece has the skin " + paint.mesh);
            // An overlay is appended after the skin's materials, while other make-up takes the
            // place of the first one, so the skin must have at least one. Paints apply in list
            // order, and a later replacement supersedes an earlier one.
            auto materials = skin->materials();
            if (paint.overlay)
                materials.push_back(bundle->material(0));
            else
                materials.front() = bundle->material(0);
            skin->setMaterials(std::move(materials));
        }

        engine::frame_loop::frame();
        const engine::Picture picture = state_->device->readScreen();
        // The pixels are already in picture, so the scene can go before they are converted.
        cleanUp();
        Image image{.width = picture.width, .height = picture.height};
        image.rgba.resize(static_cast<std::size_t>(picture.width) * picture.height * 4);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                // The engine's rows run from the bottom up and Image's from the top down: with
                // height 256, row 0 is read from row 255.
                const engine::Color32 c = picture.at(x, picture.height - 1 - y);
                auto* p = &image.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
            }
        return image;
    } catch (const engine::BundleError& error) {
        cleanUp();
        throw std::runtime_error(error.what());
    } catch (...) {
        cleanUp();
        throw;
    }
}

Shot framedOn(const Bounds& bounds, int size, bool asWorn) {
    constexpr float kFov = 25;
    const glm::vec3 centre = bounds.centre(), extent = bounds.size();
    // Half the larger of width and height, plus a margin of 15 percent, since the picture is
    // square.
    const float half = std::max(extent.x, extent.y) * 0.5f * 1.15f;
    // The distance at which that half fills half the view, plus half the depth so that the front
    // of the box fits as well. A box of 2 x 1 x 1 gives 1.15 / tan(12.5°) + 0.5, about 5.69.
    const float distance = half / std::tan(glm::radians(kFov * 0.5f)) + extent.z * 0.5f;
    // Normally the camera stands on the -z side and looks along +z without turning. With asWorn it
    // stands on the +z side and needs the half turn about y to face the subject.
    const float side = asWorn ? 1.0f : -1.0f;
    Shot shot{.width = size,
              .height = size,
              .camera = centre + glm::vec3(0, 0, side * distance),
              .rotation = asWorn ? degreesAbout(180, {0, 1, 0}) : glm::quat(1, 0, 0, 0),
              .fov = kFov};
    // The light turns with the camera, so that it still falls from above its left shoulder.
    if (asWorn)
        shot.lighting.towardsLight *= glm::vec3(-1, 1, -1);
    return shot;
}

} // namespace pelmora::catalogue
