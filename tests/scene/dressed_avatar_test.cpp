// The avatar dressed through the real store, server and bundles, looked at in pictures.
#include <cairo.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>

#include <fmt/core.h>

#include <algorithm>
#include <fstream>

#include "core/net/rest_server_api.h"
#include "core/storage/preference_records.h"
#include "platform/engine/bundles/asset_bundles.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/render/material.h"
#include "platform/engine/render/offscreen_context.h"
#include "platform/engine/render/overlay.h"
#include "platform/engine/render/primitives.h"
#include "platform/engine/render/render_device.h"
#include "platform/engine/render/render_texture.h"
#include "platform/engine/render/renderers.h"
#include "platform/engine/scene/objects.h"
#include "platform/engine/screen.h"
#include "platform/net/web_request.h"
#include "scene/ar_manager.h"
#include "scene/content_catalogue_cache.h"
#include "scene/scene_services.h"
#include "scene_fixture.h"
#include "server.h"

namespace pelmora::scene::testing {
namespace {

constexpr const char* kContentCatalogue = "http://catalogue.pelmora/addressable/content_catalog.json";

// Cairo's rows run from the top down and the picture's from the bottom up, so row y is read from
// height - 1 - y. ARGB32 is a 32-bit word in native order, which on a little-endian machine lies
// in memory as blue, green, red, alpha. Alpha is forced to 255, so the premultiplied colours Cairo
// expects equal the plain ones.
void writePng(const engine::Picture& picture, const std::string& path) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, picture.width);
    std::vector<unsigned char> data(static_cast<std::size_t>(stride) * picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const auto c = picture.at(x, picture.height - 1 - y);
            auto* out = &data[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4];
            out[0] = c.b;
            out[1] = c.g;
            out[2] = c.r;
            out[3] = 255;
        }
    auto* surface = cairo_image_surface_create_for_data(data.data(), CAIRO_FORMAT_ARGB32, picture.width,
                                                        picture.height, stride);
    cairo_surface_write_to_png(surface, path.c_str());
    // The surface only borrows the pixel buffer, so it has to be destroyed while data is still
    // alive.
    cairo_surface_destroy(surface);
}

// Pixels that differ between two pictures of one size, in the given share of the middle.
double changedShare(const engine::Picture& a, const engine::Picture& b) {
    // The size comes from the first picture, and only the middle half of each axis is compared,
    // which leaves out what is drawn near the borders. A pixel counts when its three channel
    // differences add up to more than 30: 10 + 10 + 10 does not count, 10 + 10 + 11 does.
    int changed = 0, total = 0;
    for (int y = a.height / 4; y < a.height * 3 / 4; ++y)
        for (int x = a.width / 4; x < a.width * 3 / 4; ++x) {
            const auto p = a.at(x, y), q = b.at(x, y);
            changed += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30;
            ++total;
        }
    return static_cast<double>(changed) / total;
}

// The second number in statm is the resident set in pages, hence the multiplication by the page
// size. If the file can't be read the result is 0.
std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Whether the object belongs to the face: below the head joint, and not an ear or a socket.
bool onTheFace(const engine::Transform& object, const engine::Transform& head) {
    // The walk starts at the object itself, so the head counts as face. A part hanging below an
    // ear or a socket meets that name before it reaches the head and is left out; an object
    // outside the head runs out of parents and is left out too.
    for (const engine::Transform* at = &object; at; at = at->parent()) {
        if (at == &head)
            return true;
        const auto& name = at->gameObject().name();
        if (name == "Ear_L" || name == "Ear_R" || name == "HatSocket" || name == "FaceSocket")
            return false;
    }
    return false;
}

class DressedAvatarTest : public SceneTest {
protected:
    // The frame loop holds a plain pointer to the device. The destructor body runs before the
    // members are destroyed, so the pointer is cleared while the device still exists, and the base
    // fixture tears down without it.
    DressedAvatarTest() { engine::frame_loop::setRenderDevice(&device); }
    ~DressedAvatarTest() override { engine::frame_loop::setRenderDevice(nullptr); }

    void startServer() {
        server = std::make_unique<server::Server>(server::ServerOptions{
            .data = folder / "server",
            .catalogue = kCatalogueFolder,
            .keys = {"K0123456789abcdefghijklmnopqrstu", "D0123456789ABCDEFGHIJKLMNOPQRSTU"}});
        server->start();
        // The root is asked for only once the server has started. Requests made after this line go
        // to this server.
        useServerRoot(server->root());
    }
    // The app's start: bundles from the web through the hook, the content catalogue, the store.
    void startApp() {
        app::configureBundles(kBundleFolder, folder / "bundle-cache");
        auto loaded = loadContentCatalogue(kContentCatalogue, folder / "kept" / "content_catalog.json");
        ASSERT_TRUE(net::waitFor(loaded));
        ASSERT_TRUE(loaded.isResolved()) << errorMessage(loaded.failure());
        // The store is dropped before it is configured, because the restart test comes through
        // here twice in one process and the second run must not see the first run's state.
        core::StoreProvider::reset();
        core::StoreProvider::configure({.scene = app::sceneServices(),
                                        .dialogs = dialogs,
                                        .server = std::make_shared<core::RestServerApi>()});
    }
    void fetchCharacters() {
        // Asks for the first page of up to twenty assets in two categories and waits for the
        // answer. The roles must not be empty, since the tests pick characters from them
        // afterwards.
        core::AssetsParameter parameters;
        parameters.category = std::vector<std::string>{"role", "bs-head"};
        parameters.page = 1;
        parameters.pageSize = 20;
        auto answered = core::StoreProvider::store().dispatch(
            core::StoreProvider::actions().fetchAssets(parameters, core::TabCharacter));
        ASSERT_TRUE(net::waitFor(answered));
        ASSERT_FALSE(state().assetState.roles.empty());
    }
    engine::Picture render(const std::string& name) {
        // A frame is drawn before the screen is read, so changes made just before the call are in
        // the picture. The name matters only for the file that may be written.
        engine::frame_loop::frame();
        auto picture = device.readScreen();
        // PELMORA_SCREENSHOTS names a folder to keep the pictures in, for looking at them.
        if (const char* folder = std::getenv("PELMORA_SCREENSHOTS"))
            writePng(picture, std::string(folder) + "/pelmora-" + name + ".png");
        return picture;
    }
    void turn(int width, int height, engine::ScreenOrientation orientation) {
        // Size and orientation are both set before the frame runs, so the scene never sees one
        // without the other. Settling afterwards lets the loads that the turn sets off finish
        // before a test looks.
        engine::Screen::setSize(width, height);
        engine::Screen::setCurrentOrientation(orientation);
        engine::frame_loop::frame(); // the global manager reports the turn
        settle();
    }

    // The context is declared before the device so that it exists first and goes last. The server
    // is created only by the tests that call startServer().
    engine::OffscreenContext context;
    engine::RenderDevice device{engine::RenderDevice::Options{.samples = 1}};
    std::unique_ptr<server::Server> server;
};

TEST_F(DressedAvatarTest, DressedThroughTheStoreFromTheServerAndDrawnInBothOrientations) {
    startServer();
    startApp();
    fetchCharacters();
    // Capturing starts before the first outfit loads, so the log checks below cover the default
    // outfit and every pick made up to them.
    log::Capture log;
    scene.loader->LoadDefault();
    settle();
    pick(core::TabCharacter, 120);
    settle();
    // These three picks follow one another without settling in between; only the outcome of all
    // three is checked.
    pick(core::TabScene, 102);
    pick(core::TabAccessory, 110);
    pick(core::TabMaterial, 114);
    settle();
    // The shark's empty hat slot carries over to the bunny, so it wears no hat.
    EXPECT_EQ(loadedKeys(), (std::vector<std::string>{"scene", "body", "character", "accessory_face_110"}));
    EXPECT_EQ(dialogs->open(), 0);
    EXPECT_TRUE(scene.controller->running());
    // Every remote address carried a token, and no token reached the log.
    EXPECT_FALSE(log.contains("token"));
    EXPECT_FALSE(log.contains("_sign"));

    // The watermark names the app, and the user after it.
    auto band = engine::GameObject::find("WaterMaskPanel/Band");
    ASSERT_TRUE(band);
    const float nameless = band->getComponent<engine::OverlayImage>()->size.x;
    GlobalManagerServices().setUserNameLabel("Pelmora Fan");
    EXPECT_GT(band->getComponent<engine::OverlayImage>()->size.x, nameless + 40);
    // The same view is drawn with and without the character, and more than a twentieth of the
    // middle pixels must differ. That shows the avatar is really on screen and not merely loaded.
    // It is switched on again so that the turn starts from a dressed scene.
    const auto dressed = render("dressed-portrait");
    scene.loader->gameObjects().get("character")->get()->setActive(false);
    const auto bare = render("bare-portrait");
    scene.loader->gameObjects().get("character")->get()->setActive(true);
    EXPECT_GT(changedShare(dressed, bare), 0.05);

    turn(844, 390, engine::ScreenOrientation::LandscapeLeft);
    EXPECT_FALSE(state().screenState.isPortrait);
    // The turn must neither drop nor add a part: there were four keys in portrait and there are
    // four now.
    EXPECT_EQ(loadedKeys().size(), 4u);
    const auto landscape = render("dressed-landscape");
    EXPECT_EQ(landscape.width, 844);
    scene.loader->gameObjects().get("character")->get()->setActive(false);
    EXPECT_GT(changedShare(landscape, render("bare-landscape")), 0.05);
}

TEST_F(DressedAvatarTest, WithTheServerDownARestartShowsTheLastSavedOutfitFromTheCache) {
    startServer();
    startApp();
    fetchCharacters();
    scene.loader->LoadDefault();
    settle();
    pick(core::TabCharacter, 121);
    pick(core::TabAccessory, 109);
    settle();
    // The preset is saved here explicitly; it is what the second run has to find.
    core::UserInfoManager::SaveUserLastPresets(state().userPresetState.lastPreset);
    const auto before = loadedKeys();
    const auto online = render("before-restart");
    // The server stops before the new run begins, so the outfit has to come from what the first
    // run left in the data folders.
    server->stop();

    // A new run: a new scene over the same data folders.
    engine::frame_loop::reset();
    engine::asset_bundles::reset();
    // The device outlives the restart, but the frame loop was reset, so it is registered again
    // before the new scene is built.
    engine::frame_loop::setRenderDevice(&device);
    // The driver factory returns an empty pointer, so the new scene gets no camera driver.
    scene = app::buildFirstScene({.dialogs = dialogs, .cameraDrivers = [](facetrack::CameraBackEnd) {
                                      return std::unique_ptr<facetrack::QuorvelDriver>();
                                  }});
    startApp();
    // The dialog counters start again from zero, so that the check below is about the second run
    // alone.
    dialogs->shown = dialogs->closed = 0;
    scene.loader->LoadDefault();
    settle();
    // Nothing is picked in the second run, so 121 can only come from the saved outfit and not from
    // the default one.
    EXPECT_EQ(root().id, 121);
    EXPECT_EQ(loadedKeys(), before);
    EXPECT_EQ(dialogs->open(), 0);
    EXPECT_LT(changedShare(online, render("after-restart")), 0.01);
}

TEST_F(DressedAvatarTest, AThousandOutfitChangesLeaveMemoryAndGpuObjectsFlat) {
    loadCharacters();
    scene.loader->LoadDefault();
    settle();
    const int hats[] = {107, 108, 109};
    const auto change = [&](int i) {
        // Hats and face accessories step through three ids each, so each change differs from the
        // one before: i = 4 picks 108 and 111, i = 5 picks 109 and 112.
        pick(core::TabAccessory, hats[i % 3]);
        pick(core::TabAccessory, 110 + i % 3);
        settle();
        if (i % 10 == 0)
            engine::frame_loop::frame();
    };
    // Fifty changes go by before anything is measured, so that what is loaded or pooled once is
    // already part of the baseline. They end at i = 49 with 108 and 111, while the whole run ends
    // at i = 999 with 107 and 110. The equal counts expected below therefore also rely on these
    // outfits having as many objects and bundles as each other.
    for (int i = 0; i < 50; ++i)
        change(i);
    engine::frame_loop::frame();
    const auto objects = engine::findObjectsOfType<engine::GameObject>(true).size();
    const auto bundles = engine::asset_bundles::loadedCount();
    const auto allocations = device.stats().gpuAllocations;
    const auto memory = residentBytes();
    // Both halves have 475 changes, 50 to 524 and 525 to 999, so their allocation counts can be
    // compared directly.
    for (int i = 50; i < 525; ++i)
        change(i);
    const auto halfway = device.stats().gpuAllocations;
    for (int i = 525; i < 1000; ++i)
        change(i);
    // These frames run before the final counts are read, so whatever they allocate is charged to
    // the second half.
    for (int i = 0; i < 10; ++i)
        engine::frame_loop::frame();
    EXPECT_EQ(engine::findObjectsOfType<engine::GameObject>(true).size(), objects);
    EXPECT_EQ(engine::asset_bundles::loadedCount(), bundles);
    EXPECT_LE(engine::RenderTexture::pooledCount(), 4u);
    // Each new accessory gets buffers of its own and gives them back when it goes: the second half
    // allocates no more than the first, and the process does not grow.
    const auto firstHalf = halfway - allocations;
    const auto secondHalf = device.stats().gpuAllocations - halfway;
    // A tenth is allowed on top: with 1000 allocations in the first half the second may have up to
    // 1100.
    EXPECT_LE(secondHalf, firstHalf + firstHalf / 10);
    // The sizes are unsigned, so a process that has shrunk is reported as 0 and not as a huge
    // wrapped number.
    const auto grown = residentBytes() > memory ? residentBytes() - memory : 0;
    RecordProperty("gpu_allocations_per_change", std::to_string(static_cast<double>(secondHalf) / 475));
    RecordProperty("resident_growth_bytes", std::to_string(grown));
    // 16 shifted left by 20 is 16 MiB, or 16777216 bytes.
    EXPECT_LT(grown, std::size_t{16} << 20);
    EXPECT_EQ(dialogs->open(), 0);
}

TEST_F(DressedAvatarTest, TheFloatingPreviewLeavesEveryFaceFreeInBothOrientations) {
    using engine::Vector2;
    loadCharacters();
    scene.loader->LoadDefault();
    settle();
    // Magenta serves as the ground because the pixel loop below takes everything that isn't close
    // to it for face.
    const engine::Color ground{1, 0, 1, 1};
    int checked = 0;
    for (const auto& item : state().assetState.roles) {
        pick(core::TabCharacter, item->id);
        settle();
        for (const bool portrait : {true, false}) {
            SCOPED_TRACE(item->title.value_or("") + (portrait ? " in portrait" : " in landscape"));
            if (portrait)
                turn(390, 844, engine::ScreenOrientation::Portrait);
            else
                turn(844, 390, engine::ScreenOrientation::LandscapeLeft);
            scene.global->ShowPreview();
            // Only the width of this picture is compared later; the window itself is measured from
            // its corners.
            const auto view =
                render(fmt::format("preview-{}-{}", item->id, portrait ? "portrait" : "landscape"));

            // Whatever the camera's picture, the window keeps its corner (top right in portrait,
            // bottom left in landscape) and its longer side; a square of that side is the most it
            // can take.
            Vector2 corners[4];
            scene.previewPicture->corners(corners);
            // Taking the smallest and largest coordinates makes the result independent of the
            // order in which the corners come.
            float left = corners[0].x, right = left, bottom = corners[0].y, top = bottom;
            for (const auto& corner : corners) {
                left = std::min(left, corner.x);
                right = std::max(right, corner.x);
                bottom = std::min(bottom, corner.y);
                top = std::max(top, corner.y);
            }
            // The window is widened to a square that grows away from its fixed corner. A portrait
            // window 90 wide and 120 high has a side of 120, so left moves 30 further out while
            // right, top and bottom stay; in landscape the left and bottom edges stay instead.
            const float side = std::max(right - left, top - bottom);
            if (portrait) {
                left = right - side;
                bottom = top - side;
            } else {
                right = left + side;
                top = bottom + side;
            }

            // The face alone, over a plain ground.
            auto character = *scene.loader->gameObjects().get("character");
            ASSERT_TRUE(character);
            auto* head = character->transform().find("Avatar/Neck/Head");
            ASSERT_NE(head, nullptr);
            // Every renderer found is set either on or off, so the result doesn't depend on what
            // an earlier round left behind.
            for (const auto& renderer : engine::findObjectsOfType<engine::Renderer>())
                renderer->setEnabled(onTheFace(renderer->transform(), *head));
            // The two overlays are kept in an array so that the very same objects can be switched
            // on again after the picture; the next round needs the preview back to measure it.
            const engine::Ref<engine::GameObject> overlays[] = {engine::GameObject::find("PreviewCanvas"),
                                                                scene.watermark};
            for (const auto& overlay : overlays)
                overlay->setActive(false);
            scene.mainCamera->clearFlags = engine::CameraClearFlags::SolidColor;
            scene.mainCamera->backgroundColor = ground;
            const auto face =
                render(fmt::format("face-{}-{}", item->id, portrait ? "portrait" : "landscape"));
            for (const auto& overlay : overlays)
                overlay->setActive(true);

            int facePixels = 0, covered = 0;
            constexpr float kClearance = 4;
            for (int y = 0; y < face.height; ++y)
                for (int x = 0; x < face.width; ++x) {
                    const auto c = face.at(x, y);
                    // The limits leave some room around pure magenta, so small rounding
                    // differences in the ground are not taken for face.
                    if (c.r > 240 && c.g < 15 && c.b > 240)
                        continue;
                    ++facePixels;
                    // The square is enlarged by four pixels on each side: with left at 266, a face
                    // pixel at x = 262 already counts as covered. Picture rows and overlay corners
                    // both count upwards from the bottom, so they compare directly.
                    covered += x >= left - kClearance && x <= right + kClearance &&
                               y >= bottom - kClearance && y <= top + kClearance;
                }
            // At 390 by 844 the face needs more than 6583 pixels. Without this check an empty
            // picture would pass the next one, having nothing to cover.
            EXPECT_GT(facePixels, face.width * face.height / 50) << "the face is not in view";
            EXPECT_EQ(covered, 0) << "of the face's pixels lie under the preview";
            EXPECT_EQ(view.width, face.width);
            ++checked;
        }
    }
    // Five characters in two orientations make ten rounds; a shorter list of roles would otherwise
    // pass unnoticed.
    EXPECT_EQ(checked, 10);
}

TEST_F(DressedAvatarTest, TheSkyBehindTheAvatarIsTheLightThatFallsOnIt) {
    loadCharacters();
    scene.loader->LoadDefault();
    settle();
    // A white ball in front of the camera, lit by the ambient light alone: where it faces the
    // camera its normal is level, as is the sky beside it at the same height of the picture.
    scene.global->TurnOffLight();
    auto ball = engine::createPrimitive(engine::PrimitiveType::Sphere);
    auto white = engine::Material::create("Standard");
    white->setColor(engine::Color::white());
    auto ballRenderer = ball->getComponent<engine::MeshRenderer>();
    ballRenderer->setMaterials({white});
    // Light is scaled in linear space while pictures hold gamma values. These two helpers convert
    // a pixel to linear and a linear colour back to the 0 to 255 scale of a pixel.
    const auto linear = [](engine::Color32 c) {
        return engine::Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f).linear();
    };
    const auto gamma = [](engine::Color c) {
        const auto g = c.gamma();
        return engine::Vector3{g.r * 255, g.g * 255, g.b * 255};
    };
    for (const int sceneId : {100, 101, 102, 103}) {
        const auto lighting = asset(sceneId)->environmentLighting;
        ASSERT_TRUE(lighting);
        const std::string source = lighting->source.value_or("");
        SCOPED_TRACE(source + " light of scene " + std::to_string(sceneId));
        pick(core::TabScene, sceneId);
        settle();
        const auto camera = scene.mainCamera->transform().position();
        // The ball is placed anew for each scene, one unit along z from wherever the camera stands
        // by then, and small enough to leave sky visible beside it.
        ball->transform().setPosition(camera + engine::Vector3{0, 0, 1});
        ball->transform().setLocalScale({0.2f, 0.2f, 0.2f});
        // This comes after the scene has settled, so that the renderers it brought are switched
        // off as well and only the ball is left before the sky.
        for (const auto& renderer : engine::findObjectsOfType<engine::Renderer>())
            renderer->setEnabled(renderer.get() == ballRenderer.get());
        scene.mainCamera->clearFlags = engine::CameraClearFlags::Skybox;
        const auto picture = render("sky-" + std::to_string(sceneId));
        // The centre of the picture lies on the ball and column 8 near the left border lies on the
        // sky, both in the same row.
        const auto onBall = picture.at(picture.width / 2, picture.height / 2);
        const auto sky = picture.at(8, picture.height / 2);

        // The sky shows the scene's own colours.
        const auto colour = [](const core::ColorSetting& c) { return engine::Color(c.r, c.g, c.b); };
        // A scene with one flat colour multiplies it by its intensity in linear space. The other
        // sources are compared by their equator colour, the one that belongs to a level direction.
        const engine::Color expected =
            source == "Color" ? (colour(*lighting->ambientLight).linear() * lighting->ambientLight->i).gamma()
                              : colour(*lighting->ambientEquatorColor);
        const auto wanted = gamma(expected.linear());
        EXPECT_NEAR(sky.r, wanted.x, 3);
        EXPECT_NEAR(sky.g, wanted.y, 3);
        EXPECT_NEAR(sky.b, wanted.z, 3);
        // And the ball is lit by that very sky; a scene lit from the sky sets how strongly.
        const float strength = source == "Skybox" ? lighting->intensityMultiplier : 1.0f;
        // The expected light is worked out from the sky pixel just measured and not from the
        // settings, which ties the ball to the sky actually drawn. A white ball gives that light
        // back unchanged, apart from the strength.
        const auto lit = gamma(linear(sky) * strength);
        EXPECT_NEAR(onBall.r, lit.x, 4);
        EXPECT_NEAR(onBall.g, lit.y, 4);
        EXPECT_NEAR(onBall.b, lit.z, 4);
    }
}

} // namespace
} // namespace pelmora::scene::testing
