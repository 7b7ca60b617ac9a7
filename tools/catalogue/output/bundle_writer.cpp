/*
 * Builds glTF binaries in memory, from a whole model tree or from one material, and also saves and
 * hashes bytes. One Writer serves one bundle: its methods append to a shared tinygltf model with a
 * single binary buffer and return the index of what they added, so that callers can link to it.
 * Materials go in before nodes, because a node looks its material up by index. The node walk
 * writes each mesh as it meets it, and finish() comes last.
 */
#include "output/bundle_writer.h"

#include <openssl/evp.h>
#include <tiny_gltf.h>

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "output/png.h"

namespace pelmora::catalogue {
namespace {

// Recurses through objects and arrays. Object members land in a sorted map, so the order of the
// ordered JSON is not kept.
tinygltf::Value toValue(const nlohmann::ordered_json& json) {
    if (json.is_object()) {
        tinygltf::Value::Object object;
        for (const auto& [key, value] : json.items())
            object[key] = toValue(value);
        return tinygltf::Value(std::move(object));
    }
    if (json.is_array()) {
        tinygltf::Value::Array array;
        for (const auto& value : json)
            array.push_back(toValue(value));
        return tinygltf::Value(std::move(array));
    }
    if (json.is_boolean())
        return tinygltf::Value(json.get<bool>());
    // Tested before is_number(), which is true for whole numbers as well: 3 would otherwise be
    // stored as the double 3.0.
    if (json.is_number_integer())
        return tinygltf::Value(json.get<int>());
    if (json.is_number())
        return tinygltf::Value(json.get<double>());
    if (json.is_string())
        return tinygltf::Value(json.get<std::string>());
    return tinygltf::Value();
}

// Flips z alone: (1, 2, 3) becomes (1, 2, -3). The flip is linear, so it suits offsets such as
// morph deltas as well as points.
glm::vec3 mirrored(glm::vec3 v) {
    return {v.x, v.y, -v.z};
}

// Colours are chosen as they look on screen; glTF keeps them linear.
glm::vec4 linear(glm::vec4 c) {
    // A plain 2.2 power: 0.5 becomes about 0.218, while 0 and 1 stay put. Alpha is not a colour
    // and passes through unchanged.
    return {std::pow(c.r, 2.2f), std::pow(c.g, 2.2f), std::pow(c.b, 2.2f), c.a};
}

class Writer {
public:
    tinygltf::Model gltf;

    Writer() {
        gltf.asset.version = "2.0";
        gltf.asset.generator = "pelmora-catalogue";
        gltf.buffers.emplace_back();
    }

    // Appends the raw bytes of the items to the shared buffer and records where they lie, so T
    // must be tightly packed plain data.
    template <class T>
    int view(const std::vector<T>& items, int target) {
        auto& data = gltf.buffers[0].data;
        // Float and 32-bit index accessors need offsets that are multiples of 4. After a 69-byte
        // PNG, three zeros are added and the next view begins at 72, so the offset must be read
        // after this loop.
        while (data.size() % 4 != 0)
            data.push_back(0);
        tinygltf::BufferView bufferView;
        bufferView.buffer = 0;
        bufferView.byteOffset = data.size();
        bufferView.byteLength = items.size() * sizeof(T);
        bufferView.target = target;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(items.data());
        data.insert(data.end(), bytes, bytes + bufferView.byteLength);
        gltf.bufferViews.push_back(bufferView);
        return static_cast<int>(gltf.bufferViews.size()) - 1;
    }

    int accessor(const std::vector<glm::vec3>& items, bool withBounds) {
        tinygltf::Accessor a;
        a.bufferView = view(items, TINYGLTF_TARGET_ARRAY_BUFFER);
        a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        a.count = items.size();
        a.type = TINYGLTF_TYPE_VEC3;
        if (withBounds) {
            // The bounds start inverted so that the first item replaces both. min() would not do
            // for the upper one: it is the smallest positive float, wrong for a mesh at negative
            // coordinates.
            glm::vec3 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
            for (const auto& v : items) {
                low = glm::min(low, v);
                high = glm::max(high, v);
            }
            a.minValues = {low.x, low.y, low.z};
            a.maxValues = {high.x, high.y, high.z};
        }
        gltf.accessors.push_back(a);
        return static_cast<int>(gltf.accessors.size()) - 1;
    }

    template <class T>
    int plainAccessor(const std::vector<T>& items, int type, int componentType, int target) {
        tinygltf::Accessor a;
        a.bufferView = view(items, target);
        a.componentType = componentType;
        // The count is in whole elements and is worked out from bytes: 10 colours of 16 bytes give
        // 160 / (4 * 4) = 10. The types passed in must match the layout of T, or the count comes
        // out wrong.
        a.count = items.size() * sizeof(T) /
                  (tinygltf::GetComponentSizeInBytes(componentType) * tinygltf::GetNumComponentsInType(type));
        a.type = type;
        gltf.accessors.push_back(a);
        return static_cast<int>(gltf.accessors.size()) - 1;
    }

    int material(const Material& m) {
        tinygltf::Material out;
        out.name = m.name;
        const glm::vec4 base = linear(m.baseColour);
        out.pbrMetallicRoughness.baseColorFactor = {base.r, base.g, base.b, base.a};
        out.pbrMetallicRoughness.metallicFactor = m.metallic;
        out.pbrMetallicRoughness.roughnessFactor = m.roughness;
        out.emissiveFactor = {m.emissive.r, m.emissive.g, m.emissive.b};
        if (m.blend)
            out.alphaMode = "BLEND";
        if (m.unlit) {
            out.extensions["KHR_materials_unlit"] = tinygltf::Value(tinygltf::Value::Object());
            // The extension has to be declared once for the whole file, so a second unlit material
            // adds no duplicate.
            if (std::find(gltf.extensionsUsed.begin(), gltf.extensionsUsed.end(), "KHR_materials_unlit") ==
                gltf.extensionsUsed.end())
                gltf.extensionsUsed.push_back("KHR_materials_unlit");
        }
        if (m.texture) {
            const auto png = encodePng(*m.texture);
            tinygltf::Image image;
            image.name = m.name;
            image.mimeType = "image/png";
            image.bufferView = view(png, 0);
            gltf.bufferViews.back().target = 0;
            gltf.images.push_back(image);
            tinygltf::Sampler sampler;
            sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
            sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
            sampler.wrapS = TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
            sampler.wrapT = TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
            gltf.samplers.push_back(sampler);
            tinygltf::Texture texture;
            texture.source = static_cast<int>(gltf.images.size()) - 1;
            texture.sampler = static_cast<int>(gltf.samplers.size()) - 1;
            gltf.textures.push_back(texture);
            out.pbrMetallicRoughness.baseColorTexture.index = static_cast<int>(gltf.textures.size()) - 1;
        }
        gltf.materials.push_back(out);
        return static_cast<int>(gltf.materials.size()) - 1;
    }

    int mesh(const Mesh& m, const std::string& name, int materialIndex) {
        if (m.indices.empty())
            throw std::invalid_argument("the mesh " + name + " has no triangles");
        // With 4 vertices, 3 is the highest index allowed. A loader would otherwise be sent past
        // the end of the vertex data.
        for (auto index : m.indices)
            if (index >= m.vertexCount())
                throw std::invalid_argument("the mesh " + name + " has an index past its vertices");
        tinygltf::Primitive primitive;
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        primitive.material = materialIndex;
        std::vector<glm::vec3> positions, normals;
        for (const auto& p : m.positions)
            positions.push_back(mirrored(p));
        for (const auto& n : m.normals)
            normals.push_back(mirrored(n));
        primitive.attributes["POSITION"] = accessor(positions, true);
        primitive.attributes["NORMAL"] = accessor(normals, false);
        std::vector<glm::vec4> colours;
        for (const auto& c : m.colours)
            colours.push_back(linear(c));
        if (!colours.empty())
            primitive.attributes["COLOR_0"] = plainAccessor(
                colours, TINYGLTF_TYPE_VEC4, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
        if (!m.uvs.empty())
            primitive.attributes["TEXCOORD_0"] = plainAccessor(
                m.uvs, TINYGLTF_TYPE_VEC2, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
        // Mirroring turns triangles inside out, so the last two corners trade places: (0, 1, 2)
        // becomes (0, 2, 1). This needs a copy, as the mesh passed in is const.
        std::vector<std::uint32_t> indices = m.indices;
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
            std::swap(indices[i + 1], indices[i + 2]);
        primitive.indices = plainAccessor(indices, TINYGLTF_TYPE_SCALAR, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                                          TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        nlohmann::ordered_json names = nlohmann::ordered_json::array();
        // Names are collected in the same pass as the targets, so name i belongs to target i.
        // Deltas are mirrored like the base shape, or a morph would move the wrong way in z.
        for (const auto& target : m.morphs) {
            std::vector<glm::vec3> dp, dn;
            for (const auto& d : target.positionDeltas)
                dp.push_back(mirrored(d));
            for (const auto& d : target.normalDeltas)
                dn.push_back(mirrored(d));
            primitive.targets.push_back({{"POSITION", accessor(dp, true)}, {"NORMAL", accessor(dn, false)}});
            names.push_back(target.name);
        }
        tinygltf::Mesh out;
        out.name = name;
        out.primitives.push_back(primitive);
        if (!m.morphs.empty()) {
            out.weights.assign(m.morphs.size(), 0.0);
            out.extras = toValue(nlohmann::ordered_json{{"targetNames", names}});
        }
        gltf.meshes.push_back(out);
        return static_cast<int>(gltf.meshes.size()) - 1;
    }

    // Writes a node and everything below it, depth first, leaving out transforms equal to the glTF
    // defaults. Each node writes its mesh anew under its own name, so two nodes that refer to one
    // mesh produce two copies.
    int node(const Model& model, const Node& n) {
        tinygltf::Node out;
        out.name = n.name;
        const glm::vec3 t = mirrored(n.translation);
        if (t != glm::vec3(0))
            out.translation = {t.x, t.y, t.z};
        // The glm constructor takes w first, so this compares with the identity. A quarter turn
        // about y, (0, 0.707, 0, 0.707) in glTF's x, y, z, w order, is written as (0, -0.707, 0,
        // 0.707).
        if (n.rotation != glm::quat(1, 0, 0, 0))
            out.rotation = {-n.rotation.x, -n.rotation.y, n.rotation.z, n.rotation.w};
        if (n.scale != glm::vec3(1))
            out.scale = {n.scale.x, n.scale.y, n.scale.z};
        if (n.mesh >= 0) {
            // A negative index means no material; at() throws if the material was not written
            // beforehand.
            const int materialIndex =
                n.material >= 0 ? materialIndices.at(static_cast<std::size_t>(n.material)) : -1;
            out.mesh = mesh(model.meshes.at(static_cast<std::size_t>(n.mesh)), n.name, materialIndex);
        }
        if (!n.components.empty()) {
            nlohmann::ordered_json components = nlohmann::ordered_json::array();
            for (const auto& c : n.components) {
                // Settings are parsed so that they nest as JSON and not as a quoted string. Empty
                // text counts as an empty object; malformed text throws.
                components.push_back(nlohmann::ordered_json{
                    {"type", c.type},
                    {"settings",
                     nlohmann::ordered_json::parse(c.settingsJson.empty() ? "{}" : c.settingsJson)}});
            }
            out.extras = toValue(nlohmann::ordered_json{{"components", components}});
        }
        // The index is taken before the children are written, so a parent precedes them: root 0,
        // first child 1, its own child 2, next child 3. The recursion may reallocate gltf.nodes,
        // so the parent is reached by index and not through a reference.
        const int index = static_cast<int>(gltf.nodes.size());
        gltf.nodes.push_back(out);
        for (const auto& child : n.children) {
            const int c = node(model, child);
            gltf.nodes[static_cast<std::size_t>(index)].children.push_back(c);
        }
        return index;
    }

    std::vector<int> materialIndices;

    // Pads the buffer to a multiple of 4, so that 5 bytes become 8, then serialises the model in
    // compact binary form.
    std::vector<std::uint8_t> finish() {
        for (auto& buffer : gltf.buffers)
            buffer.data.resize((buffer.data.size() + 3) / 4 * 4);
        tinygltf::TinyGLTF saver;
        std::ostringstream stream;
        if (!saver.WriteGltfSceneToStream(&gltf, stream, false, true))
            throw std::runtime_error("cannot write the bundle");
        const std::string text = stream.str();
        return {text.begin(), text.end()};
    }
};

} // namespace

std::vector<std::uint8_t> encodeBundle(const Model& model) {
    Writer writer;
    for (const auto& material : model.materials)
        writer.materialIndices.push_back(writer.material(material));
    const int root = writer.node(model, model.root);
    tinygltf::Scene scene;
    scene.name = model.root.name;
    scene.nodes.push_back(root);
    writer.gltf.scenes.push_back(scene);
    writer.gltf.defaultScene = 0;
    return writer.finish();
}

std::vector<std::uint8_t> encodeMaterialBundle(const Material& material) {
    Writer writer;
    writer.material(material);
    // Without a texture nothing went into the buffer, and glTF does not allow a buffer of zero
    // bytes, so it is dropped.
    if (writer.gltf.buffers[0].data.empty())
        writer.gltf.buffers.clear();
    return writer.finish();
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open shows up here too, because writing to an unopened stream leaves it in a failed
    // state.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string sha256(std::span<const std::uint8_t> bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("cannot compute a SHA-256 digest");
    std::string out;
    // Two digits per byte, with a leading zero where needed: 10 gives "0a". The 32 bytes make 64
    // characters.
    for (unsigned int i = 0; i < length; ++i)
        out += fmt::format("{:02x}", digest[i]);
    return out;
}

} // namespace pelmora::catalogue
