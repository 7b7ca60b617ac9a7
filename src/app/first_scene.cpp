#include "app/first_scene.h"

#include <fmt/format.h>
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

// A picture drawn with Cairo, rows from the bottom up as textures hold them.
std::shared_ptr<engine::Texture2D> drawnPicture(int width, int height,
                                                const std::function<void(cairo_t*)>& draw) {
    width = std::clamp(width, 1, 2048);
    height = std::clamp(height, 1, 2048);
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    auto* drawing = cairo_create(surface);
    draw(drawing);
    cairo_destroy(drawing);
    cairo_surface_flush(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<engine::Color32> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* in = data + static_cast<std::ptrdiff_t>(y) * stride + x * 4;
            const int alpha = in[3];
            const auto unpremultiply = [alpha](int value) {
                return static_cast<std::uint8_t>(alpha == 0 ? 0 : std::min(255, value * 255 / alpha));
            };
            pixels[static_cast<std::size_t>(height - 1 - y) * width + x] = {
                unpremultiply(in[2]), unpremultiply(in[1]), unpremultiply(in[0]),
                static_cast<std::uint8_t>(alpha)};
        }
    cairo_surface_destroy(surface);
    auto texture = engine::Texture2D::create(width, height);
    texture->setPixels(pixels);
    texture->apply(false);
    return texture;
}

// A line of text laid out in the font, with its size in pixels.
struct TextLine {
    explicit TextLine(const std::string& text, const std::string& font) {
        measuring_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        context_ = cairo_create(measuring_);
        layout = pango_cairo_create_layout(context_);
        auto* description = pango_font_description_from_string(font.c_str());
        pango_layout_set_font_description(layout, description);
        pango_font_description_free(description);
        pango_layout_set_text(layout, text.c_str(), -1);
        pango_layout_get_pixel_size(layout, &width, &height);
    }
    ~TextLine() {
        g_object_unref(layout);
        cairo_destroy(context_);
        cairo_surface_destroy(measuring_);
    }
    TextLine(const TextLine&) = delete;
    TextLine& operator=(const TextLine&) = delete;

    void show(cairo_t* drawing, double x, double y) const {
        cairo_move_to(drawing, x, y);
        pango_cairo_update_layout(drawing, layout);
        pango_cairo_show_layout(drawing, layout);
    }

    PangoLayout* layout = nullptr;
    int width = 0;
    int height = 0;

private:
    cairo_surface_t* measuring_ = nullptr;
    cairo_t* context_ = nullptr;
};

void roundedRectangle(cairo_t* drawing, double x, double y, double width, double height, double radius) {
    cairo_new_sub_path(drawing);
    cairo_arc(drawing, x + width - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(drawing, x + width - radius, y + height - radius, radius, 0, M_PI / 2);
    cairo_arc(drawing, x + radius, y + height - radius, radius, M_PI / 2, M_PI);
    cairo_arc(drawing, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(drawing);
}

// The watermark: the app's name, and the user's after it once someone is logged in, on a soft
// pill. It is drawn at the screen's pixel size; `size` gets the picture's size in pixels.
std::shared_ptr<engine::Texture2D> watermarkPicture(const std::string& userName, float unit, Vector2& size) {
    const int fontPixels = std::max(8, static_cast<int>(std::lround(12 * unit)));
    const TextLine brand("Zuvio", fmt::format("Roboto Bold {}px", fontPixels));
    const std::string name = userName.empty() ? std::string() : "  " + userName;
    const TextLine person(name, fmt::format("Roboto {}px", fontPixels));
    const double padding = 8 * unit;
    const int height = static_cast<int>(std::lround(22 * unit));
    const int width = static_cast<int>(std::lround(brand.width + person.width + 2 * padding));
    auto picture = drawnPicture(width, height, [&](cairo_t* drawing) {
        roundedRectangle(drawing, 0, 0, width, height, height / 2.0);
        cairo_set_source_rgba(drawing, 0, 0, 0, 0.28);
        cairo_fill(drawing);
        cairo_set_source_rgba(drawing, 1, 1, 1, 0.95);
        brand.show(drawing, padding, (height - brand.height) / 2.0);
        cairo_set_source_rgba(drawing, 1, 1, 1, 0.8);
        person.show(drawing, padding + brand.width, (height - person.height) / 2.0);
    });
    size = {static_cast<float>(width), static_cast<float>(height)};
    return picture;
}

// A round button with a Material icon in it.
std::shared_ptr<engine::Texture2D> iconButtonPicture(const char* icon, engine::Color ground,
                                                     engine::Color glyph, int pixels) {
    const TextLine line(icon, fmt::format("Material Icons {}px", std::max(8, pixels * 3 / 5)));
    return drawnPicture(pixels, pixels, [&](cairo_t* drawing) {
        cairo_arc(drawing, pixels / 2.0, pixels / 2.0, pixels / 2.0, 0, 2 * M_PI);
        cairo_set_source_rgba(drawing, ground.r, ground.g, ground.b, ground.a);
        cairo_fill(drawing);
        cairo_set_source_rgba(drawing, glyph.r, glyph.g, glyph.b, glyph.a);
        line.show(drawing, (pixels - line.width) / 2.0, (pixels - line.height) / 2.0);
    });
}

// Keeps its object at the screen's top-left corner, level with the main screen's top bar, and in
// landscape beside that bar, which then stands at the left edge.
class TopLeft final : public engine::Component {
protected:
    void lateUpdate() override {
        const float unit = pixelsPerUnit();
        const bool tall = engine::Screen::height() >= engine::Screen::width();
        const float left = tall ? 15 * unit : (kTopBar + 8) * unit;
        transform().setPosition({left, static_cast<float>(engine::Screen::height()) - 11 * unit, 0});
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
    auto bandImage = image(*band, {0, 0}, engine::Color::white(), {0, 1});
    bandImage->raycastTarget = false;
    band->addComponent<TopLeft>();
    auto userName = band->addComponent<scene::TextLabel>();
    // Drawn again for each name.
    auto drawWatermark = [bandImage](const std::string& text) {
        if (bandImage)
            bandImage->texture = watermarkPicture(text, pixelsPerUnit(), bandImage->size);
    };
    userName->onChanged = drawWatermark;
    drawWatermark("");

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
    image(*closeObject, {kButtonSize, kButtonSize}, engine::Color::white())->texture =
        iconButtonPicture("close", {0.08f, 0.08f, 0.1f, 0.6f}, engine::Color::white(), 72);
    auto closeButton = closeObject->addComponent<engine::OverlayButton>();
    auto openHolder = child(holder->transform(), "OpenHolder");
    auto openObject = child(openHolder->transform(), "BtnPreview");
    image(*openObject, {kOpenButtonSize, kOpenButtonSize}, engine::Color::white())->texture =
        iconButtonPicture("videocam", {1, 1, 1, 0.9f}, {0.13f, 0.59f, 0.95f, 1}, 88);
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
