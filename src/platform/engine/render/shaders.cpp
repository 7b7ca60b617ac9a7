/*
 * Keeps shaders by name and turns their passes into linked GL programs. add() and find() share one
 * registry, which holds the built-in shaders before either touches it. Shader::gpu() puts the
 * engine's preludes before each pass, has linkProgram() compile and link the two stages, then
 * records where the uniforms are and which texture unit each 2D sampler property reads. The result
 * is kept until the GPU generation changes.
 */
#include <fmt/format.h>
#include <map>
#include <mutex>

#include "platform/engine/render/builtin_shaders.h"
#include "platform/engine/render/gpu.h"
#include "platform/engine/render/shader.h"

namespace pelmora::engine {

namespace {

// The built-ins go in on the first call, whoever makes it, so a shader that add() registers under
// a built-in name replaces the built-in and is not overwritten later. The transparent std::less<>
// lets find() look up a string_view without making a string.
std::map<std::string, std::shared_ptr<Shader>, std::less<>>& registry() {
    static std::map<std::string, std::shared_ptr<Shader>, std::less<>> shaders;
    static std::once_flag builtins;
    std::call_once(builtins, [] {
        for (auto& [name, source] : detail::builtinShaders())
            shaders[name] = std::make_shared<Shader>(name, source);
    });
    return shaders;
}

// The caller owns the returned shader object and must delete it. On failure the object is deleted
// here before the throw, and the driver's log is cut to the 2047 characters that fit the buffer.
GLuint compile(GLenum stage, const std::string& source, const std::string& label) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char message[2048] = {};
        glGetShaderInfoLog(shader, sizeof message, nullptr, message);
        glDeleteShader(shader);
        throw RendererError(fmt::format("the {} shader of {} does not compile: {}",
                                        stage == GL_VERTEX_SHADER ? "vertex" : "fragment", label, message));
    }
    return shader;
}

} // namespace

namespace detail {

// Names in `feedback` are vertex outputs to capture by transform feedback, interleaved in one
// buffer in the order given; an empty list captures nothing.
GlProgram linkProgram(const std::string& vertex, const std::string& fragment, const std::string& label,
                      const std::vector<const char*>& feedback) {
    const GLuint vertexShader = compile(GL_VERTEX_SHADER, vertex, label);
    GLuint fragmentShader = 0;
    try {
        fragmentShader = compile(GL_FRAGMENT_SHADER, fragment, label);
    } catch (...) {
        // The vertex shader is a bare GL name that nothing else would free when the fragment
        // shader fails.
        glDeleteShader(vertexShader);
        throw;
    }
    GlProgram program = GlProgram::make();
    glAttachShader(program.get(), vertexShader);
    glAttachShader(program.get(), fragmentShader);
    // The position in this list is the attribute's location, the same in each program linked here:
    // a_uv is 2, a_joints is 4. Locations and feedback outputs take effect only at linking, so
    // both are set before glLinkProgram.
    const char* attributes[] = {"a_position", "a_normal", "a_uv", "a_color", "a_joints", "a_weights"};
    for (GLuint i = 0; i < 6; ++i)
        glBindAttribLocation(program.get(), i, attributes[i]);
    if (!feedback.empty())
        glTransformFeedbackVaryings(program.get(), static_cast<GLsizei>(feedback.size()), feedback.data(),
                                    GL_INTERLEAVED_ATTRIBS);
    glLinkProgram(program.get());
    // GL keeps an attached shader until its program lets go of it, so deleting here leaves the
    // program intact whether or not it linked.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    GLint ok = 0;
    glGetProgramiv(program.get(), GL_LINK_STATUS, &ok);
    if (!ok) {
        char message[2048] = {};
        glGetProgramInfoLog(program.get(), sizeof message, nullptr, message);
        throw RendererError(fmt::format("the shader {} does not link: {}", label, message));
    }
    return program;
}

} // namespace detail

std::shared_ptr<Shader> Shader::add(std::string name, ShaderSource source) {
    // The name is copied here because it is still needed as the key below. A shader that gets
    // replaced lives on for as long as someone holds its handle.
    auto shader = std::make_shared<Shader>(name, std::move(source));
    registry()[std::move(name)] = shader;
    return shader;
}

std::shared_ptr<Shader> Shader::find(std::string_view name) {
    auto& shaders = registry();
    const auto found = shaders.find(name);
    return found == shaders.end() ? nullptr : found->second;
}

Shader::Shader(std::string name, ShaderSource source) : name_(std::move(name)), source_(std::move(source)) {}
Shader::~Shader() = default;

// Builds all passes into `made` and stores it only at the end, so a pass that fails to compile
// leaves gpu_ as it was and the next call tries again. A build leaves the last pass's program in
// use.
detail::GpuShader& Shader::gpu() {
    if (gpu_ && gpu_->generation == detail::currentGeneration())
        return *gpu_;
    auto made = std::make_unique<detail::GpuShader>();
    for (std::size_t index = 0; index < source_.passes.size(); ++index) {
        const ShaderPass& pass = source_.passes[index];
        const std::string label = fmt::format("\"{}\" pass {}", name_, index);
        const std::string vertex = std::string(detail::kVertexPrelude) +
                                   (pass.vertex.empty() ? std::string(detail::kDefaultVertex) : pass.vertex);
        const std::string fragment = std::string(detail::kFragmentPrelude) + pass.fragment;
        detail::GpuPass gpuPass;
        gpuPass.program = detail::linkProgram(vertex, fragment, label, {});
        const GLuint program = gpuPass.program.get();
        // A uniform that the pass does not use gives -1, which GL ignores when a value is set.
        const auto location = [&](const char* uniform) { return glGetUniformLocation(program, uniform); };
        gpuPass.objectToWorld = location("u_objectToWorld");
        gpuPass.worldToClip = location("u_worldToClip");
        gpuPass.objectToClip = location("u_objectToClip");
        gpuPass.skinned = location("u_skinned");
        gpuPass.boneTexture = location("u_boneTexture");
        gpuPass.lightDirection = location("u_lightDirection");
        gpuPass.lightColor = location("u_lightColor");
        gpuPass.cameraPosition = location("u_cameraPosition");
        gpuPass.ambientSky = location("u_ambientSky");
        gpuPass.ambientEquator = location("u_ambientEquator");
        gpuPass.ambientGround = location("u_ambientGround");
        gpuPass.cameraForward = location("u_cameraForward");
        gpuPass.cameraRight = location("u_cameraRight");
        gpuPass.cameraUp = location("u_cameraUp");
        gpuPass.tanHalfFov = location("u_tanHalfFov");
        gpuPass.aspect = location("u_aspect");
        GLint count = 0;
        glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
        int unit = 1; // unit 0 holds the bone texture
        // glUniform1i writes to the program in use, so this must come before the sampler units are
        // set.
        glUseProgram(program);
        for (GLint i = 0; i < count; ++i) {
            char name[256] = {};
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
            const std::string uniform = name;
            // What remains after the engine's and GL's own uniforms are the material properties.
            // The bone texture is skipped here too and gets its unit after the loop.
            if (uniform.starts_with("u_") || uniform.starts_with("gl_"))
                continue;
            detail::UniformSlot slot{uniform, glGetUniformLocation(program, name), type, -1};
            if (type == GL_SAMPLER_2D) {
                // Units follow the order in which GL lists the uniforms: two sampler properties
                // get 1 and 2. Other properties keep unit -1.
                slot.unit = unit++;
                glUniform1i(slot.location, slot.unit);
            }
            gpuPass.properties.push_back(std::move(slot));
        }
        if (gpuPass.boneTexture >= 0)
            glUniform1i(gpuPass.boneTexture, 0);
        made->passes.push_back(std::move(gpuPass));
    }
    gpu_ = std::move(made);
    return *gpu_;
}

} // namespace pelmora::engine
