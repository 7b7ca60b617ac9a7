#include "app/first_scene.h"

#include <pango/pangocairo.h>

#include <algorithm>

#include "platform/base/device_profile.h"
#include "platform/engine/application.h"
#include "platform/engine/bundles/asset_bundles.h"
#include "platform/engine/render/light.h"
#include "platform/engine/render/primitives.h"
#include "platform/engine/render/render_settings.h"
#include "platform/engine/render/renderers.h"
#include "platform/engine/screen.h"
#include "scene/address_mapping.h"
#include "scene/gaussian_filter.h"
#include "scene/scene_services.h"
#include "scene/web_bundle_fetcher.h"
#include "widgets/theme/c_constant.h"

namespace pelmora::app {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

// The preview stands in the corner beside the main screen's top bar (the top edge in portrait, the
// left edge in landscape), away from the bottom panel and above or beside the avatar's face, as
// the catalogue frames the characters. It keeps the camera picture's shape, its longer side
// kLongSide.
constexpr float kEdgeMargin = 12;
constexpr float kTopBar = theme::CConstant::TabBarHeight;
constexpr float kLongSide = 160;
constexpr float kShortSide = 90;
constexpr float kButtonSize = 36;
constexpr float kButtonInset = kButtonSize / 2 + 4;
constexpr float kOpenButtonSize = kButtonSize + 8;

// These sizes are in layout units, as the interface's; the screen has this many pixels to one.
// 160 dpi is one pixel to the unit.
float pixelsPerUnit() {
    return std::max(0.25f, engine::Screen::dpi() / 160);
}

Ref<GameObject> child(Transform& parent, const char* name) {
    auto object = GameObject::create(name);
    object->transform().setParent(&parent, false);
    return object;
}

Ref<engine::OverlayImage> image(GameObject& object, Vector2 size, engine::Color color,
                                Vector2 pivot = {0.5f, 0.5f}) {
    auto picture = object.addComponent<engine::OverlayImage>();
    picture->size = size;
    picture->color = color;
    picture->pivot = pivot;
    return picture;
}

Vector3 flat(Vector2 v) {
    return {v.x, v.y, 0};
}

// In portrait the window hangs from its top-right corner, at the right of the screen under the top
// bar; in landscape it stands on its bottom-left corner, at the bottom beside the bar on the left.
bool windowHangsFromTopRight() {
    return engine::Screen::height() >= engine::Screen::width();
}

// Keeps the camera picture upright and mirrored whatever the window's turn: it cancels the turn,
// turns the frame upright as the tracker is told to, and mirrors the picture unless the camera
// gives it mirrored already. The picture keeps the frame's shape, and the close button sits in its
// top-right corner.
class UprightPicture final : public engine::Component {
public:
    Ref<facetrack::QuorvelController> controller;
    Ref<engine::OverlayImage> picture;
    Ref<Transform> closeHolder;
    Ref<Transform> closeButton;

protected:
    void lateUpdate() override {
        auto* driver = controller ? controller->driver() : nullptr;
        int rotation = 0;
        bool flipped = false;
        const float unit = pixelsPerUnit();
        const float longSide = kLongSide * unit;
        Vector2 shown = windowHangsFromTopRight() ? Vector2{kShortSide, kLongSide} * unit
                                                  : Vector2{kLongSide, kShortSide} * unit;
        if (driver && driver->width() > 0 && driver->height() > 0) {
            rotation = driver->rotation();
            flipped = driver->textureFlippedHorizontally();
            const bool quarter = rotation % 180 == 90;
            const float wide = static_cast<float>(quarter ? driver->height() : driver->width());
            const float high = static_cast<float>(quarter ? driver->width() : driver->height());
            shown = high >= wide ? Vector2{longSide * wide / high, longSide}
                                 : Vector2{longSide, longSide * high / wide};
        }
        transform().setRotation(engine::Quaternion::identity());
        // From the window's origin to the picture's top-right corner.
        const Vector2 topRight = windowHangsFromTopRight() ? Vector2{0, 0} : shown;
        if (picture) {
            picture->color =
                picture->material ? engine::Color::white() : engine::Color{0.12f, 0.12f, 0.14f, 0.85f};
            // Mirrored first and then turned: turning by r after the mirror is turning by -r before.
            const bool mirror = !flipped;
            picture->transform().setLocalEulerAngles(
                {0, 0, static_cast<float>(mirror ? rotation : -rotation)});
            const bool quarter = rotation % 180 == 90;
            // A negative width mirrors the picture (the overlay takes the scale's size only). The
            // camera's planes hold their top row first, where textures hold the bottom row, so a
            // negative height stands the picture up.
            const Vector2 size = quarter ? Vector2{shown.y, shown.x} : shown;
            picture->size = {mirror ? -size.x : size.x, -size.y};
            picture->transform().setLocalPosition(flat(topRight - shown / 2));
        }
        if (closeHolder && closeButton) {
            const Vector2 closeAt{closeButton->localPosition().x, closeButton->localPosition().y};
            closeHolder->setLocalPosition(
                flat(topRight - Vector2{kButtonInset, kButtonInset} * unit - closeAt));
            if (auto image = closeButton->gameObject().getComponent<engine::OverlayImage>())
                image->size = Vector2{kButtonSize, kButtonSize} * unit;
        }
    }
};

// The text as a white picture on a clear ground, rows from the bottom up as textures hold them.
std::shared_ptr<engine::Texture2D> textPicture(const std::string& text, Vector2& size) {
    constexpr int kHeight = 20;
    auto* measuring = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    auto* context = cairo_create(measuring);
    auto* layout = pango_cairo_create_layout(context);
    auto* font = pango_font_description_from_string("Roboto 11");
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.c_str(), -1);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    width = std::clamp(width + 8, 8, 1024);
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, kHeight);
    auto* drawing = cairo_create(surface);
    cairo_set_source_rgba(drawing, 1, 1, 1, 0.9);
    cairo_move_to(drawing, 4, (kHeight - height) / 2.0);
    pango_cairo_show_layout(drawing, layout);
    cairo_surface_flush(surface);
    auto texture = engine::Texture2D::create(width, kHeight);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<engine::Color32> pixels(static_cast<std::size_t>(width) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* in = data + static_cast<std::ptrdiff_t>(y) * stride + x * 4;
            const int alpha = in[3];
            const auto unpremultiply = [alpha](int value) {
                return static_cast<std::uint8_t>(alpha == 0 ? 0 : std::min(255, value * 255 / alpha));
            };
            pixels[static_cast<std::size_t>(kHeight - 1 - y) * width + x] = {
                unpremultiply(in[2]), unpremultiply(in[1]), unpremultiply(in[0]),
                static_cast<std::uint8_t>(alpha)};
        }
    texture->setPixels(pixels);
    texture->apply(false);
    cairo_destroy(drawing);
    cairo_surface_destroy(surface);
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(context);
    cairo_surface_destroy(measuring);
    size = {static_cast<float>(width), static_cast<float>(kHeight)};
    return texture;
}

// Keeps its object at the screen's top-left corner, under the status bar.
class TopLeft final : public engine::Component {
protected:
    void lateUpdate() override {
        transform().setPosition({kEdgeMargin, static_cast<float>(engine::Screen::height()) - 48, 0});
    }
};

// After the global manager has placed the window and its buttons by its table, puts the window's
// origin in its corner of the screen and the open button where the window's close button would be.
struct PreviewFit {
    Ref<Transform> anchor;
    Ref<Transform> window;
    Ref<Transform> openHolder;
    Ref<Transform> openButton;

    void operator()() const {
        const float width = static_cast<float>(engine::Screen::width());
        const float height = static_cast<float>(engine::Screen::height());
        const auto& safe = DeviceProfile::current().safeArea;
        const bool hangs = windowHangsFromTopRight();
        const float unit = pixelsPerUnit();
        const float margin = kEdgeMargin * unit, bar = kTopBar * unit, longSide = kLongSide * unit;
        // Inside the window whatever the picture's shape: a square of the long side fits.
        const float right = std::max(longSide + margin, width - static_cast<float>(safe.right) - margin);
        const float top = std::max(longSide + margin, height - static_cast<float>(safe.top) - bar - margin);
        const float left = std::min(static_cast<float>(safe.left) + bar + margin,
                                    std::max(margin, width - longSide - margin));
        const float bottom =
            std::min(static_cast<float>(safe.bottom) + margin, std::max(margin, height - longSide - margin));
        const Vector2 corner = hangs ? Vector2{right, top} : Vector2{left, bottom};
        const Vector2 windowAt{window->localPosition().x, window->localPosition().y};
        anchor->setLocalPosition(flat(corner - windowAt));
        // The open button stands inside the window's corner.
        const Vector2 inset = (hangs ? -kButtonInset : kButtonInset) * unit * Vector2{1, 1};
        const Vector2 openAt{openButton->localPosition().x, openButton->localPosition().y};
        openHolder->setLocalPosition(flat(corner + inset - (corner - windowAt) - openAt));
        if (auto image = openButton->gameObject().getComponent<engine::OverlayImage>())
            image->size = Vector2{kOpenButtonSize, kOpenButtonSize} * unit;
    }
};

// Keeps the sky in step with the ambient light that the loader has just set, so that the sky
// behind the avatar is the light on it: a Gradient light gives the sky its three colours, a flat
// Color light makes the sky that one colour as bright as the light, and a scene lit from the
// Skybox brings its own sky, which then lights the avatar.
void keepSkyInStep(const core::EnvironmentLighting& lighting) {
    using engine::RenderSettings;
    auto& sky = RenderSettings::skybox;
    if (!sky)
        return;
    const auto paint = [&sky](engine::Color top, engine::Color middle, engine::Color bottom) {
        sky->setColor("_SkyColor", top);
        sky->setColor("_EquatorColor", middle);
        sky->setColor("_GroundColor", bottom);
    };
    const std::string source = lighting.source.value_or("");
    if (source == "Color") {
        auto flat = (RenderSettings::ambientLight.linear() * RenderSettings::ambientIntensity).gamma();
        flat.a = 1;
        paint(flat, flat, flat);
    } else if (source == "Gradient") {
        paint(RenderSettings::ambientSkyColor, RenderSettings::ambientEquatorColor,
              RenderSettings::ambientGroundColor);
    } else if (lighting.ambientSkyColor && lighting.ambientEquatorColor && lighting.ambientGroundColor) {
        const auto colour = [](const core::ColorSetting& c) { return engine::Color{c.r, c.g, c.b, c.a}; };
        paint(colour(*lighting.ambientSkyColor), colour(*lighting.ambientEquatorColor),
              colour(*lighting.ambientGroundColor));
    }
}

} // namespace

FirstScene buildFirstScene(const FirstSceneOptions& options) {
    FirstScene built;

    auto cameraObject = GameObject::create("Main Camera");
    cameraObject->setTag("MainCamera");
    built.mainCamera = cameraObject->addComponent<engine::Camera>();
    built.mainCamera->fieldOfView = 30;
    built.mainCamera->depth = 0;
    built.mainCamera->clearFlags = engine::CameraClearFlags::Depth;
    built.mainCamera->cullingMask = ~(1u << kCameraPictureLayer);
    cameraObject->transform().setPosition({0, 1.2f, -3});
    auto blur = cameraObject->addComponent<scene::GaussianFilter>();
    blur->gaussianMat = engine::Material::create(scene::gaussianBlurShader());
    blur->setEnabled(false);

    auto arCameraObject = GameObject::create("AR Camera");
    built.arCamera = arCameraObject->addComponent<engine::Camera>();
    built.arCamera->depth = -1;
    built.arCamera->clearFlags = engine::CameraClearFlags::SolidColor;
    built.arCamera->backgroundColor = engine::Color::black();
    built.arCamera->cullingMask = 1u << kCameraPictureLayer;
    auto quad = engine::createPrimitive(engine::PrimitiveType::Quad);
    quad->setName("AR Screen");
    quad->setLayer(kCameraPictureLayer);
    quad->transform().setParent(&arCameraObject->transform(), false);

    built.light = GameObject::create("Directional Light");
    built.light->addComponent<engine::Light>();
    built.light->transform().setEulerAngles({40, -25, 0});

    built.container = GameObject::create("ARContainer");

    // The watermark over the avatar view: a band with the user's name, drawn by a camera of its own
    // above the avatar's.
    auto watermarkCameraObject = GameObject::create("WaterMask Camera");
    built.watermarkCamera = watermarkCameraObject->addComponent<engine::Camera>();
    built.watermarkCamera->depth = 1;
    built.watermarkCamera->clearFlags = engine::CameraClearFlags::Nothing;
    built.watermarkCamera->cullingMask = 0;
    auto watermarkCanvas = GameObject::create("WaterMaskPanel");
    auto watermarkDrawing = watermarkCanvas->addComponent<engine::OverlayCanvas>();
    watermarkDrawing->sortingOrder = 5;
    watermarkDrawing->camera = built.watermarkCamera;
    built.watermark = watermarkCanvas;
    auto band = child(watermarkCanvas->transform(), "Band");
    image(*band, {120, 20}, {0, 0, 0, 0.25f}, {0, 1})->raycastTarget = false;
    band->addComponent<TopLeft>();
    auto nameObject = child(band->transform(), "UserName");
    auto nameImage = image(*nameObject, {0, 0}, engine::Color::white(), {0, 1});
    nameImage->raycastTarget = false;
    nameObject->setActive(false);
    auto userName = nameObject->addComponent<scene::TextLabel>();
    userName->onChanged = [nameImage](const std::string& text) {
        if (!nameImage)
            return;
        nameImage->gameObject().setActive(!text.empty());
        if (!text.empty())
            nameImage->texture = textPicture(text, nameImage->size);
    };

    // The floating camera preview.
    auto previewCanvas = GameObject::create("PreviewCanvas");
    previewCanvas->addComponent<engine::OverlayCanvas>()->sortingOrder = 10;
    auto anchor = child(previewCanvas->transform(), "PreviewAnchor");
    auto holder = child(anchor->transform(), "PreviewWindow");
    auto wrapper = child(holder->transform(), "Wrapper");
    auto upright = child(wrapper->transform(), "Upright");
    auto pictureObject = child(upright->transform(), "CameraPicture");
    built.previewPicture =
        image(*pictureObject, {kShortSide, kLongSide}, engine::Color::white(), {0.5f, 0.5f});
    auto closeHolder = child(upright->transform(), "CloseHolder");
    auto closeObject = child(closeHolder->transform(), "BtnClose");
    image(*closeObject, {kButtonSize, kButtonSize}, {0.1f, 0.1f, 0.1f, 0.7f});
    auto closeButton = closeObject->addComponent<engine::OverlayButton>();
    auto openHolder = child(holder->transform(), "OpenHolder");
    auto openObject = child(openHolder->transform(), "BtnPreview");
    image(*openObject, {kOpenButtonSize, kOpenButtonSize}, {1, 1, 1, 0.85f});
    auto openButton = openObject->addComponent<engine::OverlayButton>();
    openObject->setActive(false);

    auto previewComponent = std::make_unique<scene::PreviewManager>();
    previewComponent->_previewWrapper = wrapper;
    previewComponent->_btnClose = closeButton;
    previewComponent->_btnPreview = openButton;
    built.preview = Ref<scene::PreviewManager>(
        &static_cast<scene::PreviewManager&>(holder->addComponent(std::move(previewComponent))));

    auto controllerObject = GameObject::create("QuorvelController");
    auto controllerComponent = options.cameraDrivers
                                   ? std::make_unique<facetrack::QuorvelController>(options.cameraDrivers)
                                   : std::make_unique<facetrack::QuorvelController>();
    controllerComponent->arCamera = built.arCamera;
    controllerComponent->arScreen = quad->getComponent<engine::MeshRenderer>();
    controllerComponent->previewImage = built.previewPicture;
    built.controller = Ref<facetrack::QuorvelController>(&static_cast<facetrack::QuorvelController&>(
        controllerObject->addComponent(std::move(controllerComponent))));
    auto keepUpright = upright->addComponent<UprightPicture>();
    keepUpright->controller = built.controller;
    keepUpright->picture = built.previewPicture;
    keepUpright->closeHolder = Ref<Transform>(closeHolder->transform());
    keepUpright->closeButton = Ref<Transform>(closeObject->transform());

    auto loaderObject = GameObject::create("ARManager");
    built.loader = loaderObject->addComponent<scene::ARManager>();
    built.loader->quorvelController = built.controller;
    built.loader->arCamera = built.arCamera;
    built.loader->dialogs = options.dialogs;
    built.loader->onLightingApplied = keepSkyInStep;

    const std::vector<Ref<engine::Camera>> recorded{built.arCamera, built.mainCamera, built.watermarkCamera};
    auto replayObject = GameObject::create("ReplayManager");
    built.pitchShifter = replayObject->addComponent<scene::PitchShifter>();
    built.pitchShifter->setEnabled(false);
    built.replay = replayObject->addComponent<scene::ReplayManager>();
    built.replay->pitchShifter = built.pitchShifter;
    built.replay->cameras = recorded;
    built.replay->dialogs = options.dialogs;
    built.replay->openMicrophone = options.openMicrophone;
    built.thumbCapture = replayObject->addComponent<scene::ThumbCaptureHelper>();
    built.thumbCapture->camera = built.mainCamera;
    built.thumbCapture->cameras = recorded;

    auto globalObject = GameObject::create("GlobalManager");
    built.global = globalObject->addComponent<scene::GlobalManager>();
    built.global->_arManager = built.loader;
    built.global->_replayManager = built.replay;
    built.global->_previewWindow = built.preview;
    built.global->_light = built.light;
    built.global->_gaussianFilter = blur;
    built.global->waterMaskPanel = watermarkCanvas;
    built.global->txtUserName = userName;
    built.global->navigation = options.navigation;
    built.global->onPreviewPlaced =
        PreviewFit{Ref<Transform>(anchor->transform()), Ref<Transform>(wrapper->transform()),
                   Ref<Transform>(openHolder->transform()), Ref<Transform>(openObject->transform())};
    return built;
}

void configureBundles(const std::filesystem::path& bundleFolder, const std::filesystem::path& cacheFolder) {
    engine::asset_bundles::configure({.runtimeFolder = bundleFolder,
                                      .cacheFolder = cacheFolder,
                                      .fetcher = std::make_shared<scene::WebBundleFetcher>()});
    scene::SetInternalIdTransform();
    scene::registerComponents();
}

std::shared_ptr<core::SceneServices> sceneServices() {
    return std::make_shared<scene::GlobalManagerServices>();
}

} // namespace pelmora::app
