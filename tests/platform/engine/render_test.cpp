/*
 * Draws small scenes through a real OpenGL ES context, off the screen, and checks single pixels of
 * the 64 × 64 result. The fixture makes the context, then the render device, and hands the device
 * to the frame loop; a test builds cameras and objects, runs a frame and reads the picture back.
 * Light is added and blended in linear values while the picture is sRGB, so half of full light
 * shows as 188 and not 128. Global settings and the scene are shared, so the teardown has to clear
 * them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <cstdlib>

#include "platform/base/log.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/render/light.h"
#include "platform/engine/render/offscreen_context.h"
#include "platform/engine/render/overlay.h"
#include "platform/engine/render/primitives.h"
#include "platform/engine/render/render_device.h"
#include "platform/engine/render/render_settings.h"
#include "platform/engine/render/renderers.h"
#include "platform/engine/scene/game_object.h"
#include "platform/engine/scene/objects.h"
#include "platform/engine/screen.h"

namespace pelmora::engine {
namespace {

// Owns the context and the device for one test and supplies a camera and a quad with known
// geometry. The device needs a live context, and the frame loop keeps a plain pointer to the
// device, which sets the order of setup and teardown.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Asks for software rendering so pixels depend less on the machine. The last argument
        // keeps a value already set in the environment, and the call has to come before the
        // context is made.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        Screen::setSize(64, 64);
        context_.emplace();
        device_.emplace();
        frame_loop::setRenderDevice(&*device_);
        // White flat ambient light makes lit materials show their own colour until a test changes
        // it.
        RenderSettings::ambientMode = AmbientMode::Flat;
        RenderSettings::ambientLight = Color::white();
        RenderSettings::ambientIntensity = 1;
    }
    void TearDown() override {
        // The pointer is cleared before the device it refers to goes. The scene is reset while
        // device and context still exist, and the device goes before the context, as its GL
        // objects can only be deleted with one.
        frame_loop::setRenderDevice(nullptr);
        frame_loop::reset();
        RenderSettings::reset();
        device_.reset();
        context_.reset();
    }

    Ref<Camera> makeCamera(CameraClearFlags clear = CameraClearFlags::SolidColor,
                           Color background = Color::black()) {
        auto object = GameObject::create("camera");
        auto camera = object->addComponent<Camera>();
        camera->clearFlags = clear;
        camera->backgroundColor = background;
        // At distance 2 the view is 2 * 2 * tan 30° = 2.31 high, so a unit quad covers about 28 of
        // the 64 pixels, from 18 to 46 when centred. The sample points in the tests rest on this.
        camera->fieldOfView = 60;
        return camera;
    }

    // A unit quad at distance 2 in front of a camera at the origin, with an unlit colour.
    Ref<GameObject> makeQuad(Color colour, Vector3 position = {0, 0, 2}, const char* shader = "Unlit") {
        auto quad = createPrimitive(PrimitiveType::Quad);
        quad->transform().setPosition(position);
        auto material = Material::create(shader);
        material->setColor(colour);
        quad->getComponent<MeshRenderer>()->setMaterial(material);
        return quad;
    }

    // Runs one whole frame of the engine, not just the drawing, and reads back what the device
    // holds for the screen.
    Picture renderFrame() {
        frame_loop::frame();
        return device_->readScreen();
    }

    // Optional, because both must be made in SetUp and released in a fixed order. Declared this
    // way round, the device would also be destroyed first without TearDown.
    std::optional<OffscreenContext> context_;
    std::optional<RenderDevice> device_;
};

// Compares red, green and blue and leaves alpha out. The byte channels are widened to int before
// subtracting, so a darker result gives a negative difference and does not wrap.
MATCHER_P2(IsColour, expected, tolerance, "") {
    return std::abs(arg.r - expected.r) <= tolerance && std::abs(arg.g - expected.g) <= tolerance &&
           std::abs(arg.b - expected.b) <= tolerance;
}

std::string describe(Color32 c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

TEST_F(RenderTest, MidGreyComesOutAsItsSrgbValue) {
    makeCamera();
    makeQuad(Color(0.5f, 0.5f, 0.5f));
    // Lit, by white flat ambient light alone.
    makeQuad(Color(0.5f, 0.5f, 0.5f), {0.6f, 0, 2}, "Standard");
    const Picture picture = renderFrame();
    EXPECT_THAT(picture.at(32, 32), IsColour(Color32{128, 128, 128}, 1)) << describe(picture.at(32, 32));
    // This corner lies outside the quads, so it shows the camera's background.
    EXPECT_THAT(picture.at(2, 2), IsColour(Color32{0, 0, 0}, 0));
    // A colour blend of a half-transparent white over black is half the light, not half the value.
    makeQuad(Color(1, 1, 1, 0.5f), {-0.6f, 0, 1.5f}, "Unlit/Transparent");
    // The new quad stands nearer, at 1.5, and covers roughly the left 28 columns. Column 4 has
    // only black behind it, so the blend gives linear 0.5, encoded as 188.
    const Picture blended = renderFrame();
    EXPECT_THAT(blended.at(4, 32), IsColour(Color32{188, 188, 188}, 2)) << describe(blended.at(4, 32));
}

// The window's framebuffer stores colour as written, so the picture is encoded on its way there.
TEST_F(RenderTest, TheWindowGetsTheSrgbPicture) {
    // A plain 8-bit texture takes the place of the window's framebuffer. It does no sRGB
    // conversion of its own, so the device has to encode the colours itself.
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // The frame loop must let go of the old device before it is destroyed, and gets the new one
    // once it exists.
    frame_loop::setRenderDevice(nullptr);
    device_.reset();
    device_.emplace(RenderDevice::Options{.presentToWindow = true, .windowFramebuffer = framebuffer});
    frame_loop::setRenderDevice(&*device_);
    makeCamera();
    makeQuad(Color(0.5f, 0.5f, 0.5f));
    frame_loop::frame();
    Color32 pixel;
    // Drawing a frame may leave another framebuffer bound, so this one is bound again before
    // reading. The pixel is written into Color32 as four bytes in RGBA order.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    EXPECT_THAT(pixel, IsColour(Color32{128, 128, 128}, 1)) << describe(pixel);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
}

TEST_F(RenderTest, TheLightShadesByTheNormal) {
    makeCamera();
    // Without ambient light the picture depends on the one light alone.
    RenderSettings::ambientLight = Color::black();
    makeQuad(Color::white(), {0, 0, 2}, "Standard");
    auto light = GameObject::create("light");
    light->addComponent<Light>();
    light->transform().setRotation(Quaternion::euler(0, 0, 0)); // shining along +z, onto the quad's face
    EXPECT_THAT(renderFrame().at(32, 32), IsColour(Color32{255, 255, 255}, 1));
    // The light's share is the cosine of the angle to the normal, and cos 60° is 0.5.
    light->transform().setRotation(Quaternion::euler(0, 60, 0)); // half the light: linear 0.5
    EXPECT_THAT(renderFrame().at(32, 32), IsColour(Color32{188, 188, 188}, 2));
}

TEST_F(RenderTest, AmbientModesAndTheSkybox) {
    auto camera = makeCamera(CameraClearFlags::Skybox);
    // A white lit quad facing the camera: its normal is level, so it takes the equator's light.
    makeQuad(Color::white(), {0, 0, 2}, "Standard");
    // Set to the same grey as the flat ambient light, so the Flat and Skybox rows of the table can
    // expect the same 128.
    RenderSettings::skybox->setColor("_EquatorColor", Color(0.5f, 0.5f, 0.5f));
    struct Case {
        AmbientMode mode;
        float intensity;
        Color32 expected;
    };
    // Intensity scales linear light: grey 0.5 is linear 0.214, half of it encodes to 92 and twice
    // it to about 174.
    const Case cases[] = {
        {AmbientMode::Flat, 1, {128, 128, 128}},
        {AmbientMode::Flat, 0.5f, {92, 92, 92}},    // half of linear 0.214
        {AmbientMode::Trilight, 0.5f, {0, 128, 0}}, // the gradient takes no intensity
        {AmbientMode::Skybox, 1, {128, 128, 128}},
        {AmbientMode::Skybox, 2, {174, 174, 174}},
    };
    RenderSettings::ambientLight = Color(0.5f, 0.5f, 0.5f);
    // Sky and ground get colours of their own, so a share of either in the quad's light would show
    // as red or blue.
    RenderSettings::ambientSkyColor = Color::red();
    RenderSettings::ambientEquatorColor = Color(0, 0.5f, 0);
    RenderSettings::ambientGroundColor = Color::blue();
    for (const auto& c : cases) {
        RenderSettings::ambientMode = c.mode;
        RenderSettings::ambientIntensity = c.intensity;
        const Picture picture = renderFrame();
        EXPECT_THAT(picture.at(32, 32), IsColour(c.expected, 2))
            << static_cast<int>(c.mode) << " " << c.intensity << " " << describe(picture.at(32, 32));
        // Around the quad, level with the camera, the skybox shows its equator colour.
        EXPECT_THAT(picture.at(2, 32), IsColour(Color32{128, 128, 128}, 3)) << describe(picture.at(2, 32));
    }
    camera->transform().setRotation(Quaternion::euler(-89, 0, 0)); // looking up: the sky colour
    const Color32 sky = renderFrame().at(32, 32);
    // The equator is grey, with red and blue equal, so more blue than red can only come from the
    // sky colour.
    EXPECT_GT(sky.b, sky.r);
}

TEST_F(RenderTest, ScreenAndWorldPointsConvert) {
    auto camera = makeCamera();
    camera->transform().setPosition({1, 2, 3});
    camera->transform().setRotation(Quaternion::euler(0, 90, 0));
    // Turned by 90° about y the camera looks along +x, so this point is (6, 2, 3). It must land in
    // the middle of the screen, with z as the distance along the axis.
    const Vector3 ahead = camera->transform().position() + camera->transform().forward() * 5;
    const Vector3 screen = camera->worldToScreenPoint(ahead);
    EXPECT_NEAR(screen.x, 32, 1e-3f);
    EXPECT_NEAR(screen.y, 32, 1e-3f);
    EXPECT_NEAR(screen.z, 5, 1e-4f);
    // A point at the top edge of the view, 60° high in all, is 30° above the axis.
    const Vector3 top = camera->screenToWorldPoint({32, 64, 5});
    EXPECT_NEAR(Vector3::angle(top - camera->transform().position(), camera->transform().forward()), 30,
                1e-2f);
    // A point off the centre goes to the world and back, which would show an error in either
    // direction that the centre hides.
    const Vector3 back = camera->worldToScreenPoint(camera->screenToWorldPoint({10, 50, 7}));
    EXPECT_LT((back - Vector3(10, 50, 7)).magnitude(), 1e-3f);
}

// There is nothing to draw, so the clears alone make the picture. Lower depths draw first,
// whatever order the cameras were made in, and a clear must stay inside its camera's viewport.
TEST_F(RenderTest, CamerasDrawInDepthOrderWithinTheirViewports) {
    auto back = makeCamera(CameraClearFlags::SolidColor, Color::red());
    back->depth = 5;
    auto front = makeCamera(CameraClearFlags::SolidColor, Color::green());
    front->depth = -1;
    // The green camera draws first; the red one, later, covers only the left half.
    back->rect = {0, 0, 0.5f, 1};
    const Picture picture = renderFrame();
    EXPECT_THAT(picture.at(10, 32), IsColour(Color32{255, 0, 0}, 0));
    EXPECT_THAT(picture.at(50, 32), IsColour(Color32{0, 255, 0}, 0));
    // Now the red camera draws first and the full-size green one clears over it.
    back->depth = -2;
    EXPECT_THAT(renderFrame().at(10, 32), IsColour(Color32{0, 255, 0}, 0));
}

TEST_F(RenderTest, CullingMaskAndTargetTexture) {
    auto camera = makeCamera();
    auto target = RenderTexture::create(16, 16, 24);
    camera->targetTexture = target;
    auto quad = makeQuad(Color::blue());
    frame_loop::frame();
    EXPECT_THAT(target->readPixels().at(8, 8), IsColour(Color32{0, 0, 255}, 0));
    // With a target set the camera leaves the screen alone, so no blue may appear there.
    EXPECT_THAT(device_->readScreen().at(32, 32), IsColour(Color32{0, 0, 0}, 0));
    quad->setLayer(3);
    // The mask has one bit per layer: everything is drawn except layer 3, where the quad now is.
    camera->cullingMask = ~(1u << 3);
    frame_loop::frame();
    EXPECT_THAT(target->readPixels().at(8, 8), IsColour(Color32{0, 0, 0}, 0));
}

// A blit draws the source over the target with one chosen pass of the material. Pass 0 copies the
// picture times _Amount and pass 1 ignores it and paints blue, so the colour tells which one ran.
TEST_F(RenderTest, BlitWithPassesAndTemporaries) {
    auto source = Texture2D::create(4, 4);
    std::vector<Color32> pixels(16, Color32{200, 100, 50, 255});
    source->setPixels(pixels);
    source->apply();
    // The fragment text uses o_color without declaring it and names no GLSL version, so it depends
    // on the engine to put a prelude before it.
    auto halve = Shader::add("Test/TwoPasses", {{{.vertex = "",
                                                  .fragment = R"(
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform float _Amount;
void main() { o_color = texture(_MainTex, v_uv) * _Amount; })",
                                                  .cull = CullMode::Off,
                                                  .depthTest = false},
                                                 {.fragment = R"(
void main() { o_color = vec4(0.0, 0.0, 1.0, 1.0); })",
                                                  .cull = CullMode::Off,
                                                  .depthTest = false}}});
    Material material(halve);
    material.setFloat("_Amount", 1);
    auto first = RenderTexture::getTemporary(4, 4);
    Graphics::blit(*source, first.get(), material, 0);
    EXPECT_THAT(first->readPixels().at(1, 1), IsColour(Color32{200, 100, 50}, 1));
    Graphics::blit(*source, first.get(), material, 1);
    EXPECT_THAT(first->readPixels().at(1, 1), IsColour(Color32{0, 0, 255}, 0));
    // The shader has passes 0 and 1, so 2 must be refused and not drawn as some other pass.
    EXPECT_THROW(Graphics::blit(*source, first.get(), material, 2), std::out_of_range);

    // A returned temporary is lent again; one kept idle for long is freed.
    RenderTexture::releaseTemporary(first);
    EXPECT_EQ(RenderTexture::getTemporary(4, 4), first);
    // The line above borrowed the texture again, so it is returned once more; otherwise it would
    // not be idle for the trimming.
    RenderTexture::releaseTemporary(first);
    for (int i = 0; i < 10; ++i)
        RenderTexture::trimPool();
    EXPECT_EQ(RenderTexture::pooledCount(), 0u);

    // Reading back into a texture.
    auto copy = Texture2D::create(4, 4);
    auto target = RenderTexture::create(4, 4, 0);
    Graphics::blit(*source, target.get());
    // The 2 × 2 area lands at (2, 2) of the copy, so it fills pixels 2 and 3 on both axes. Pixel
    // (3, 3) gets the colour and (0, 0) keeps the opaque black the texture began with.
    Graphics::readPixels(*copy, target.get(), {0, 0, 2, 2}, 2, 2);
    EXPECT_EQ(copy->getPixel(3, 3), (Color32{200, 100, 50, 255}));
    EXPECT_EQ(copy->getPixel(0, 0), (Color32{0, 0, 0, 255}));
}

// Halves the picture's brightness on its way to the target.
class Dimmer : public Cloneable<Dimmer>, public ImageEffect {
public:
    void onRenderImage(RenderTexture& source, RenderTexture& destination) override {
        // Made on the first call and kept, so the shader is registered once per effect and not on
        // every frame.
        if (!material) {
            material = std::make_shared<Material>(Shader::add(
                "Test/Dim",
                {{{.fragment = "in vec2 v_uv; uniform sampler2D _MainTex; void main() { o_color = "
                               "texture(_MainTex, v_uv) * 0.5; }",
                   .cull = CullMode::Off,
                   .depthTest = false}}}));
        }
        Graphics::blit(source, &destination, *material);
        ++calls;
    }
    // Empty until the effect first runs.
    std::shared_ptr<Material> material;
    int calls = 0;
};

TEST_F(RenderTest, ImageEffectsReceiveTheCamerasPicture) {
    auto camera = makeCamera(CameraClearFlags::SolidColor, Color::white());
    auto dimmer = camera->gameObject().addComponent<Dimmer>();
    const Picture picture = renderFrame();
    EXPECT_EQ(dimmer->calls, 1);
    // White halved in linear light encodes to 188. A result of 128 would mean the effect worked on
    // encoded values.
    EXPECT_THAT(picture.at(32, 32), IsColour(Color32{188, 188, 188}, 2)) << describe(picture.at(32, 32));
    // A disabled effect has to be skipped altogether, so the white background arrives exactly.
    dimmer->setEnabled(false);
    EXPECT_THAT(renderFrame().at(32, 32), IsColour(Color32{255, 255, 255}, 0));
}

TEST_F(RenderTest, RawTexturesInTheirFormats) {
    makeCamera();
    auto quad = makeQuad(Color::white());
    // Three times the size covers about 83 pixels, more than the view, so the centre and its
    // surroundings all show the texture.
    quad->transform().setLocalScale({3, 3, 1});
    struct Case {
        TextureFormat format;
        std::vector<std::uint8_t> bytes;
        Color32 expected;
    };
    // The bytes are given as they lie in memory, so BGRA32 turns 10, 20, 30 into red 30 and blue
    // 10. R8 fills red alone, while Alpha8 shows its value in all three channels.
    const Case cases[] = {
        {TextureFormat::RGBA32, {10, 20, 30, 255}, {10, 20, 30}},
        {TextureFormat::BGRA32, {10, 20, 30, 255}, {30, 20, 10}},
        {TextureFormat::R8, {77}, {77, 0, 0}},
        {TextureFormat::Alpha8, {77}, {77, 77, 77}},
    };
    for (const auto& c : cases) {
        // Linear textures pass their bytes through unchanged.
        auto texture = Texture2D::create(1, 1, c.format, false, true);
        texture->setFilterMode(FilterMode::Point);
        texture->loadRawTextureData(std::span<const std::uint8_t>(c.bytes));
        texture->apply();
        quad->getComponent<MeshRenderer>()->material()->setMainTexture(texture);
        const Picture picture = renderFrame();
        // The picture is sRGB, so a linear value v shows as its encoding.
        const auto encode = [](std::uint8_t v) {
            return static_cast<std::uint8_t>(std::lround(Color::linearToGamma(v / 255.0f) * 255));
        };
        // The table holds linear bytes: 77 is 0.302 of full light and shows as 149.
        const Color32 expected{encode(c.expected.r), encode(c.expected.g), encode(c.expected.b)};
        EXPECT_THAT(picture.at(32, 32), IsColour(expected, 1))
            << static_cast<int>(c.format) << " " << describe(picture.at(32, 32));
    }
    // 2 × 2 pixels of four bytes need 16, so 15 must be refused before anything is read past the
    // end. The temporary vector lives until the call returns.
    auto texture = Texture2D::create(2, 2);
    EXPECT_THROW(
        texture->loadRawTextureData(std::span<const std::uint8_t>(std::vector<std::uint8_t>(15).data(), 15)),
        std::invalid_argument);
}

TEST_F(RenderTest, ATextureCanSendOnlyTheRowsThatChanged) {
    makeCamera();
    auto quad = makeQuad(Color::white());
    quad->transform().setLocalScale({3, 3, 1});
    // Two rows: the bottom one red, the top one blue.
    auto texture = Texture2D::create(1, 2, TextureFormat::RGBA32, false, true);
    texture->setFilterMode(FilterMode::Point);
    texture->loadRawTextureData(
        std::span<const std::uint8_t>(std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));
    texture->apply();
    quad->getComponent<MeshRenderer>()->material()->setMainTexture(texture);
    // The first frame gets the whole texture uploaded, so the count taken next covers the later
    // change alone.
    renderFrame();
    const auto before = device_->stats().uploadedBytes;
    const std::vector<std::byte> green{std::byte{0}, std::byte{255}, std::byte{0}, std::byte{255}};
    // Row 1 is the upper one, since rows count from the bottom. The bytes are counted before
    // another frame runs, so the row must be sent by this call itself.
    texture->applyRows(1, green);
    EXPECT_EQ(device_->stats().uploadedBytes - before, 4u) << "one row of one pixel";
    const Picture picture = renderFrame();
    // The texture covers more than the view and its rows meet at the middle, so height 48 samples
    // the upper row and 16 the lower one.
    EXPECT_THAT(picture.at(32, 48), IsColour(Color32{0, 255, 0}, 1)) << describe(picture.at(32, 48));
    EXPECT_THAT(picture.at(32, 16), IsColour(Color32{255, 0, 0}, 1)) << describe(picture.at(32, 16));
    // Rows 0 and 1 exist, so 2 is out of range; three bytes do not make a whole row of one RGBA
    // pixel.
    EXPECT_THROW(texture->applyRows(2, green), std::invalid_argument);
    EXPECT_THROW(texture->applyRows(0, std::span(green).first(3)), std::invalid_argument);
}

// A camera-plane shader as other code registers one: three one-channel planes, a colour matrix
// and scale-offset vectors.
TEST_F(RenderTest, ShadersByNameTakeTexturesMatricesVectorsAndFloats) {
    // The planes are read through their alpha channel, where Alpha8 keeps its value. _MainTex_ST
    // scales the coordinates with xy and shifts them with zw, and the fourth component of 1 lets
    // the matrix add its constant column.
    Shader::add("Test/Planes", {{{.fragment = R"(
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform sampler2D _UTex;
uniform sampler2D _VTex;
uniform vec4 _MainTex_ST;
uniform mat4 _ColorConversion;
uniform float _Gain;
void main() {
    vec2 uv = v_uv * _MainTex_ST.xy + _MainTex_ST.zw;
    vec4 yuv = vec4(texture(_MainTex, uv).a, texture(_UTex, uv).a, texture(_VTex, uv).a, 1.0);
    o_color = vec4((_ColorConversion * yuv).rgb * _Gain, 1.0);
})"}}});
    ASSERT_TRUE(Shader::find("Test/Planes"));
    EXPECT_FALSE(Shader::find("Test/Nothing"));
    makeCamera();
    auto quad = makeQuad(Color::white());
    quad->transform().setLocalScale({3, 3, 1});
    auto material = Material::create("Test/Planes");
    // Makes a plane of two pixels side by side and binds it under the given name. Linear data
    // keeps the bytes from being decoded as sRGB.
    const auto plane = [&](const char* name, std::vector<std::uint8_t> values) {
        auto texture = Texture2D::create(2, 1, TextureFormat::Alpha8, false, true);
        // Point sampling keeps the edge between the two pixels sharp; blending would mix 0 and 255
        // near the middle.
        texture->setFilterMode(FilterMode::Point);
        texture->setWrapMode(WrapMode::Clamp);
        texture->loadRawTextureData(std::span<const std::uint8_t>(values));
        texture->apply();
        material->setTexture(name, texture);
    };
    plane("_MainTex", {0, 255});
    plane("_UTex", {128, 128});
    // 128 / 255 is 0.50196, not 0.5, so black keeps 1.772 * 0.00196 = 0.0035 of blue. That is tiny
    // in linear light but encodes to about 11, which is why the check for black allows 12.
    plane("_VTex", {128, 128});
    // Full-range BT.601, column by column: R = Y + 1.402 (V - 0.5) …
    material->setMatrix("_ColorConversion",
                        Matrix4x4::fromColumns({1, 1, 1, 0}, {0, -0.344f, 1.772f, 0}, {1.402f, -0.714f, 0, 0},
                                               {-0.701f, 0.529f, -0.886f, 1}));
    material->setFloat("_Gain", 1);
    quad->getComponent<MeshRenderer>()->setMaterial(material);
    // The right half of the quad samples Y = 1: white; the left half Y = 0: black.
    Picture picture = renderFrame();
    EXPECT_THAT(picture.at(40, 32), IsColour(Color32{255, 255, 255}, 2)) << describe(picture.at(40, 32));
    // 128 is a shade above half, so black comes out a trace of colour above 0.
    EXPECT_THAT(picture.at(24, 32), IsColour(Color32{0, 0, 0}, 12)) << describe(picture.at(24, 32));
    // An offset of half a texture moves the white half across; a gain of 0.5 halves the light.
    material->setVector("_MainTex_ST", {1, 1, 0.5f, 0});
    // White times 0.5 is linear 0.5, so it shows as 188.
    material->setFloat("_Gain", 0.5f);
    picture = renderFrame();
    EXPECT_THAT(picture.at(24, 32), IsColour(Color32{188, 188, 188}, 2)) << describe(picture.at(24, 32));
    // A shader that does not compile is a clear failure for that draw only, not for the frame.
    Shader::add("Test/Broken", {{{.fragment = "void main() { o_color = nonsense; }"}}});
    // It stands at distance 1, in front of the other quad and over the sampled pixel, so it would
    // hide the grey if it were drawn.
    auto broken = makeQuad(Color::white(), {0, 0, 1});
    broken->getComponent<MeshRenderer>()->setMaterial(Material::create("Test/Broken"));
    // The capture starts before the frame because the shader's failure is reported while drawing,
    // not when it was added.
    log::Capture capture;
    picture = renderFrame();
    EXPECT_TRUE(capture.contains("does not compile"));
    EXPECT_THAT(picture.at(24, 32), IsColour(Color32{188, 188, 188}, 2));
}

TEST_F(RenderTest, ExtraMaterialsDrawTheLastSubMeshAgain) {
    makeCamera();
    auto quad = makeQuad(Color::red());
    auto overlay = Material::create("Unlit/Transparent");
    overlay->setColor(Color(0, 0, 1, 1));
    auto renderer = quad->getComponent<MeshRenderer>();
    // The quad has one sub-mesh, so the second material has none of its own and draws the same one
    // over again. Its opaque blue must replace the red fully, which also means the equal depth
    // must not reject it.
    renderer->setMaterials({renderer->material(), overlay});
    EXPECT_THAT(renderFrame().at(32, 32), IsColour(Color32{0, 0, 255}, 0));
}

TEST_F(RenderTest, OverlayImagesDrawOnTopAndTakeTapsAndDrags) {
    makeCamera(CameraClearFlags::SolidColor, Color::black());
    auto canvas = GameObject::create("Canvas");
    canvas->addComponent<OverlayCanvas>();
    auto button = GameObject::create("Button");
    button->transform().setParent(&canvas->transform());
    button->transform().setPosition({16, 16, 0});
    auto image = button->addComponent<OverlayImage>();
    // Around its centre at (16, 16) the image covers 8 to 24 on both axes: (18, 18) is inside,
    // (30, 30) and (40, 40) are not.
    image->size = {16, 16};
    image->color = Color::green();
    int taps = 0;
    button->addComponent<OverlayButton>()->onClick = [&] { ++taps; };
    const Picture picture = renderFrame();
    EXPECT_THAT(picture.at(16, 16), IsColour(Color32{0, 255, 0}, 0));
    EXPECT_THAT(picture.at(30, 30), IsColour(Color32{0, 0, 0}, 0));

    overlay_input::pointerDown({18, 18});
    overlay_input::pointerUp({18, 18});
    overlay_input::pointerDown({40, 40});
    overlay_input::pointerUp({40, 40});
    // The second press and release, beside the button, must not count.
    EXPECT_EQ(taps, 1);
    // A press that travels becomes a drag and is no tap.
    overlay_input::pointerDown({18, 18});
    overlay_input::pointerMove({40, 18});
    overlay_input::pointerUp({40, 18});
    EXPECT_EQ(taps, 1);
}

// First the canvas goes to the screen through the camera, then into a texture of another shape.
// Drawing and taps must follow the camera's target together.
TEST_F(RenderTest, ACanvasGivenACameraIsDrawnByItIntoItsTargetAndStretchesWithIt) {
    auto camera = makeCamera(CameraClearFlags::SolidColor, Color::black());
    auto canvas = GameObject::create("Canvas");
    canvas->addComponent<OverlayCanvas>()->camera = camera;
    // A green square of 8 at the screen's lower left corner, and a tappable one at its middle.
    auto corner = GameObject::create("Corner");
    corner->transform().setParent(&canvas->transform());
    corner->transform().setPosition({0, 0, 0});
    auto square = corner->addComponent<OverlayImage>();
    square->size = {8, 8};
    square->pivot = {0, 0};
    square->color = Color::green();
    auto middle = GameObject::create("Middle");
    middle->transform().setParent(&canvas->transform());
    middle->transform().setPosition({32, 32, 0});
    middle->addComponent<OverlayImage>()->size = {4, 4};
    int taps = 0;
    middle->addComponent<OverlayButton>()->onClick = [&] { ++taps; };

    // On the screen, where the camera draws, it looks as in the overlay and takes taps.
    EXPECT_THAT(renderFrame().at(4, 4), IsColour(Color32{0, 255, 0}, 0));
    // The middle image covers 30 to 34, so this press lands on it.
    overlay_input::pointerDown({32, 32});
    overlay_input::pointerUp({32, 32});
    EXPECT_EQ(taps, 1);

    // Into a texture twice as wide: the middle stays in the middle and the square stays square.
    auto target = RenderTexture::create(128, 64, 24);
    camera->targetTexture = target;
    // The one camera now draws into the texture, so this picture must lack the green square.
    const Picture screen = renderFrame();
    EXPECT_THAT(screen.at(4, 4), IsColour(Color32{0, 0, 0}, 0)) << "no longer on the screen";
    const Picture drawn = target->readPixels();
    EXPECT_THAT(drawn.at(4, 4), IsColour(Color32{0, 255, 0}, 0));
    // Stretched with the width the square would reach x = 16 and this point would be green. It
    // still ends at 8 both ways.
    EXPECT_THAT(drawn.at(10, 4), IsColour(Color32{0, 0, 0}, 0));
    EXPECT_THAT(drawn.at(4, 10), IsColour(Color32{0, 0, 0}, 0));
    // The middle image moved from x = 32 to 64, half of the new width, while the corner stayed at
    // 0.
    EXPECT_THAT(drawn.at(64, 32), IsColour(Color32{255, 255, 255}, 0));
    // The same press counted a moment ago; only the camera's target has changed since.
    overlay_input::pointerDown({32, 32});
    overlay_input::pointerUp({32, 32});
    EXPECT_EQ(taps, 1) << "nothing of it is on the screen to tap";
}

} // namespace
} // namespace pelmora::engine
