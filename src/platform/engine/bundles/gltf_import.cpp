// Reading glTF 2.0 binary files into bundles, converted from glTF's right-handed space (+z towards
// the viewer) to the engine's left-handed one (+z forward) by negating z.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include <fmt/format.h>
#include <limits>
#include <map>
#include <optional>

#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/engine/bundles/asset_bundles.h"
#include "platform/engine/bundles/loaded_bundle.h"
#include "platform/engine/math/matrix4x4.h"
#include "platform/engine/render/picture_decoding.h"

namespace pelmora::engine {

namespace {

// Limits beyond which a bundle is refused rather than trusted with memory.
constexpr std::size_t kMaxNodes = 65536;
// Per accessor, checked when an Accessor is built: 16,777,216 elements. The vertex limit below is
// tighter but covers the sum of the meshes built, not a single list.
constexpr std::size_t kMaxElements = 1u << 24;
constexpr std::size_t kMaxVertices = 4u << 20;
// 33,554,432 offsets: a single mesh of 32,768 vertices with 1,024 shapes just fits, and one vertex
// more is refused.
constexpr std::size_t kMaxMorphOffsets = 32u << 20; // shapes × vertices over the bundle
constexpr std::size_t kMaxBlendShapes = 1024;
// Also keeps joint numbers well inside the 16 bits that BoneWeight's bones are cast to in
// readPrimitive, so that cast loses nothing.
constexpr std::size_t kMaxJoints = 1024;
constexpr std::size_t kMaxItems = 65536;             // meshes, materials, textures, skins, accessors
constexpr std::size_t kMaxPicturePixels = 64u << 20; // decoded, over the bundle

// Thrown by fail while a loaded model is converted, and turned into a BundleError with the
// bundle's label by parseGlb. It does not derive from std::exception, so the handlers around JSON
// parsing and markChanged cannot swallow one by accident.
struct Fault {
    std::string message;
};

// Being noreturn, it can end a branch of a function that returns a value, as in Accessor::integer.
// Call it only from code that runs under the try block in parseGlb, since nothing else catches a
// Fault.
[[noreturn]] void fail(std::string message) {
    throw Fault{std::move(message)};
}

// Bounds-checked lookup for indices that come from the file. A negative index, which tinygltf uses
// for "not given", fails like one past the end, so optional references must be tested for >= 0
// before they come here. Several callers drop the result and want only the check.
template <class T>
const T& at(const std::vector<T>& list, int index, const char* what) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        fail(fmt::format("{} {} does not exist (there are {})", what, index, list.size()));
    return list[static_cast<std::size_t>(index)];
}

// Fits positions, normals and morph offsets alike, because mirroring is linear: flipping a vertex
// and its offset separately gives the same point as flipping their sum. (1, 2, 3) becomes (1, 2,
// -3).
Vector3 flip(Vector3 v) {
    return {v.x, v.y, -v.z};
}

// S · M · S with S the z mirror.
Matrix4x4 flip(const Matrix4x4& m) {
    // Only entries with exactly one of row and column equal to 2 change sign. Entry (2, 2) is
    // negated twice and so stays, while the z translation at (2, 3) is negated once, in step with
    // the vector flip.
    Matrix4x4 r = m;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if ((row == 2) != (column == 2))
                r(row, column) = -m(row, column);
    return r;
}

// A checked, typed view of one glTF accessor. The constructor proves that all elements lie inside
// the buffer, so the readers do no bounds checks and rely on the caller to keep element below
// count() and component below components(). It points into the model's buffer and owns nothing, so
// the model must outlive it.
class Accessor {
public:
    // Follows accessor to buffer view to buffer, checking each index, then checks the layout from
    // the outside in: the view within the buffer, then the elements within the view. The argument
    // what only names the data in messages.
    Accessor(const tinygltf::Model& model, int index, const char* what) {
        const auto& accessor = at(model.accessors, index, "accessor");
        if (accessor.sparse.isSparse)
            fail(fmt::format("the {} accessor {} is sparse, which bundles do not use", what, index));
        const auto& view = at(model.bufferViews, accessor.bufferView, "buffer view");
        const auto& buffer = at(model.buffers, view.buffer, "buffer");
        componentType_ = accessor.componentType;
        components_ = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type));
        const int componentSize =
            tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(componentType_));
        if (components_ <= 0 || componentSize <= 0)
            fail(fmt::format("the {} accessor {} has an unknown type", what, index));
        normalized_ = accessor.normalized;
        count_ = accessor.count;
        // Refusing empty accessors keeps count_ - 1 below from wrapping around, and lets
        // readPrimitive take a base of 0 to mean the mesh's first primitive.
        if (count_ == 0 || count_ > kMaxElements)
            fail(fmt::format("the {} accessor {} has {} elements", what, index, count_));
        const std::size_t element =
            static_cast<std::size_t>(componentSize) * static_cast<std::size_t>(components_);
        // A byteStride of 0 means the elements are tightly packed. Otherwise the stride is the
        // distance between starts of elements, as in interleaved vertices, and may exceed the
        // element size but not fall below it.
        stride_ = view.byteStride ? view.byteStride : element;
        if (stride_ < element)
            fail(fmt::format("the {} accessor {} has a stride shorter than its elements", what, index));
        // Written as a subtraction after a comparison, because byteOffset + byteLength could wrap
        // around and pass a plain sum check.
        if (view.byteOffset > buffer.data.size() || view.byteLength > buffer.data.size() - view.byteOffset)
            fail(fmt::format("buffer view {} lies outside its buffer", accessor.bufferView));
        // The last element needs only its own bytes, not a full stride. With a view of 40 bytes,
        // an offset of 4, and elements of 12 bytes at stride 12, (40 - 4 - 12) / 12 = 2, so count_
        // - 1 may be at most 2: three elements, ending exactly at byte 40. The earlier conditions
        // must come first, since they keep these subtractions from wrapping.
        if (accessor.byteOffset > view.byteLength || element > view.byteLength - accessor.byteOffset ||
            (count_ - 1) > (view.byteLength - accessor.byteOffset - element) / stride_)
            fail(fmt::format("the {} accessor {} reads past the end of its buffer view", what, index));
        data_ = buffer.data.data() + view.byteOffset + accessor.byteOffset;
        componentSize_ = static_cast<std::size_t>(componentSize);
    }

    std::size_t count() const { return count_; }
    int components() const { return components_; }
    int componentType() const { return componentType_; }

    // Callers use this before reading, so that a wrong shape or component type is refused with the
    // name of the data instead of being misread.
    void require(int components, std::initializer_list<int> types, const char* what) const {
        if (components_ != components || std::find(types.begin(), types.end(), componentType_) == types.end())
            fail(fmt::format("the {} data has the wrong type", what));
    }

    // Reads one component as a float, whatever its stored type. Normalized integers map to 0..1 or
    // -1..1, others keep their plain value, and a type without a case here reads as 0.
    float real(std::size_t element, int component) const {
        const std::uint8_t* p =
            data_ + element * stride_ + static_cast<std::size_t>(component) * componentSize_;
        switch (componentType_) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float value;
            // Copied rather than read through a cast pointer, because offsets and strides from the
            // file need not leave the value aligned for its type.
            std::memcpy(&value, p, 4);
            return value;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return normalized_ ? *p / 255.0f : *p;
        case TINYGLTF_COMPONENT_TYPE_BYTE:
            // The signed range has one more value below zero than above: -128 / 127 is about
            // -1.008, so the result is held at -1. The 16-bit case does the same for -32768.
            return normalized_ ? std::max(static_cast<std::int8_t>(*p) / 127.0f, -1.0f)
                               : static_cast<float>(static_cast<std::int8_t>(*p));
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t value;
            std::memcpy(&value, p, 2);
            return normalized_ ? value / 65535.0f : value;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            std::int16_t value;
            std::memcpy(&value, p, 2);
            return normalized_ ? std::max(value / 32767.0f, -1.0f) : value;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            std::uint32_t value;
            std::memcpy(&value, p, 4);
            // The normalized flag is not applied here, and values above 2^24 may be rounded.
            // Indices must go through integer() to stay exact.
            return static_cast<float>(value);
        }
        default:
            return 0;
        }
    }

    // Reads one component exactly, for indices and joint numbers. Only the unsigned types are
    // accepted; the normalized flag plays no part.
    std::uint32_t integer(std::size_t element, int component) const {
        const std::uint8_t* p =
            data_ + element * stride_ + static_cast<std::size_t>(component) * componentSize_;
        switch (componentType_) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return *p;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t value;
            std::memcpy(&value, p, 2);
            return value;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            std::uint32_t value;
            std::memcpy(&value, p, 4);
            return value;
        }
        default:
            fail("integer data of a non-integer type");
        }
    }

    // Needs at least three components, which callers ensure with require(3, ...).
    Vector3 vector3(std::size_t element) const {
        return {real(element, 0), real(element, 1), real(element, 2)};
    }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t count_ = 0;
    std::size_t stride_ = 0;
    std::size_t componentSize_ = 0;
    int components_ = 0;
    int componentType_ = 0;
    bool normalized_ = false;
};

// Image callback for tinygltf, which runs during loading, before the Importer exists. It reports
// failure by returning false and adding to the error text, which parseGlb puts into its
// BundleError.
bool decodeImage(tinygltf::Image* image, const int index, std::string* error, std::string*, int, int,
                 const unsigned char* bytes, int size, void* data) {
    // The pixels decoded so far, over the whole bundle.
    auto& decoded = *static_cast<std::size_t*>(data);
    std::string problem;
    // Each picture gets only what is left of the shared pixel budget. Of 67,108,864 pixels, a
    // first picture of 4096 × 4096 takes 16,777,216 and leaves 50,331,648. The subtraction relies
    // on decodePicture refusing pictures above the limit it is given, or decoded would pass the
    // maximum and the difference would wrap.
    const auto picture = detail::decodePicture(std::span(bytes, static_cast<std::size_t>(std::max(size, 0))),
                                               problem, kMaxPicturePixels - decoded);
    if (!picture) {
        if (error)
            *error += fmt::format("image {} cannot be decoded: {}", index, problem);
        return false;
    }
    decoded += static_cast<std::size_t>(picture->width) * static_cast<std::size_t>(picture->height);
    image->width = picture->width;
    image->height = picture->height;
    // Four components of 8 bits, whatever the source picture had. readTextures depends on this
    // when it expects width × height × 4 bytes.
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image = picture->rgba;
    return true;
}

// Takes the place of tinygltf's file reading, so a buffer or image that names a file makes the
// load fail instead of touching the disk.
bool refuseFile(std::vector<unsigned char>*, std::string* error, const std::string& path, void*) {
    if (error)
        *error += fmt::format("the bundle refers to the outside file \"{}\"", path);
    return false;
}

// Says yes so that the read that follows refuses with a clear message.
bool anyFile(const std::string&, void*) {
    return true;
}

// Leaves the path as it is, with no expansion of variables or home directories, so the message
// from refuseFile shows it unexpanded.
std::string samePath(const std::string& path, void*) {
    return path;
}

// Fills the write slot of the callbacks; parseGlb only loads.
bool refuseWrite(std::string* error, const std::string&, const std::vector<unsigned char>&, void*) {
    if (error)
        *error += "bundles are not written";
    return false;
}

// Turns a loaded tinygltf model into a LoadedBundle. Textures, materials, skins and nodes keep
// their glTF order, so glTF indices stay valid in the bundle. Meshes do not: they are built on
// demand by meshFor and numbered as they are made. Problems surface as a Fault from fail.
class Importer {
public:
    Importer(const tinygltf::Model& model, std::string_view label) : model_(model) {
        bundle_ = std::make_shared<LoadedBundle>();
        bundle_->label = std::string(label);
        bundle_->name = std::string(label);
    }

    // Call it once per Importer, since the steps append to the same bundle. readSkins must come
    // before readNodes, because building a skinned mesh takes its bind poses from bindPoses_, and
    // readHierarchy checks the child indices that readNodes then copies unchecked.
    std::shared_ptr<LoadedBundle> run() {
        // Sizes are checked before any conversion, so an oversized model is refused before the
        // bundle's lists grow.
        if (model_.nodes.size() > kMaxNodes)
            fail(fmt::format("the bundle has {} nodes", model_.nodes.size()));
        for (const std::size_t count : {model_.meshes.size(), model_.materials.size(), model_.textures.size(),
                                        model_.skins.size(), model_.accessors.size(), model_.images.size()})
            if (count > kMaxItems)
                fail(fmt::format("the bundle has {} items of one kind", count));
        readTextures();
        readMaterials();
        readSkins();
        readHierarchy();
        readNodes();
        return bundle_;
    }

private:
    void readTextures() {
        for (std::size_t i = 0; i < model_.textures.size(); ++i) {
            const auto& texture = model_.textures[i];
            // A texture without a source has index -1 and fails here. The push at the end of the
            // loop therefore happens once per glTF texture, which keeps material texture indices
            // valid.
            const auto& image = at(model_.images, texture.source, "image");
            // Images held in the binary have no uri, and inline ones start with "data:"; anything
            // else names a file outside the bundle.
            if (!image.uri.empty() && !image.uri.starts_with("data:"))
                fail(fmt::format("image {} refers to the outside file \"{}\"", texture.source, image.uri));
            // Catches an image that was not decoded to RGBA, as decodeImage leaves it. The first
            // factor is widened to size_t so the product is not computed in int.
            if (image.width <= 0 || image.height <= 0 ||
                image.image.size() != static_cast<std::size_t>(image.width) * image.height * 4)
                fail(fmt::format("image {} holds no pixels", texture.source));
            auto made = Texture2D::create(image.width, image.height, TextureFormat::RGBA32, true, false);
            made->name = image.name;
            // glTF images start at the top row; textures start at the bottom.
            const detail::DecodedPicture picture{image.width, image.height, image.image};
            made->loadRawTextureData(std::span<const std::uint8_t>(detail::flipRows(picture)));
            // Only magFilter and wrapS are consulted. Values other than nearest and clamp-to-edge,
            // or a texture without a sampler, leave the settings Texture2D::create gave.
            if (texture.sampler >= 0) {
                const auto& sampler = at(model_.samplers, texture.sampler, "sampler");
                if (sampler.magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST)
                    made->setFilterMode(FilterMode::Point);
                if (sampler.wrapS == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE)
                    made->setWrapMode(WrapMode::Clamp);
            }
            bundle_->textures.push_back(std::move(made));
        }
    }

    // Stores descriptions, not Material objects; those are built by LoadedBundle::material when
    // first asked for. Fields the file leaves out, or gives with the wrong number of components,
    // keep the defaults of MaterialEntry.
    void readMaterials() {
        for (const auto& material : model_.materials) {
            LoadedBundle::MaterialEntry entry;
            entry.name = material.name;
            const auto& factor = material.pbrMetallicRoughness.baseColorFactor;
            if (factor.size() == 4) {
                // glTF colours are linear; the engine's are sRGB.
                entry.color = Color(static_cast<float>(factor[0]), static_cast<float>(factor[1]),
                                    static_cast<float>(factor[2]), static_cast<float>(factor[3]))
                                  .gamma();
            }
            if (const auto& emissive = material.emissiveFactor; emissive.size() == 3)
                entry.emission = Color(static_cast<float>(emissive[0]), static_cast<float>(emissive[1]),
                                       static_cast<float>(emissive[2]))
                                     .gamma();
            const int texture = material.pbrMetallicRoughness.baseColorTexture.index;
            if (texture >= 0) {
                // Called only for its check. LoadedBundle::material later indexes textures with
                // this number directly.
                at(model_.textures, texture, "texture");
                entry.texture = texture;
            }
            // An alphaMode other than these two leaves the entry's default surface.
            if (material.alphaMode == "BLEND")
                entry.surface = SurfaceMode::Transparent;
            else if (material.alphaMode == "MASK")
                entry.surface = SurfaceMode::Cutout;
            // Stored for all surfaces, but LoadedBundle::material applies it only to Cutout ones.
            entry.cutoff = static_cast<float>(material.alphaCutoff);
            entry.doubleSided = material.doubleSided;
            // Presence of the extension is what counts; its contents are not read.
            entry.unlit = material.extensions.count("KHR_materials_unlit") > 0;
            bundle_->materialEntries.push_back(std::move(entry));
        }
    }

    // Adds one entry to bindPoses_ and one to the bundle's skins per glTF skin, so both can be
    // indexed with a node's skin number.
    void readSkins() {
        for (std::size_t i = 0; i < model_.skins.size(); ++i) {
            const auto& skin = model_.skins[i];
            if (skin.joints.empty() || skin.joints.size() > kMaxJoints)
                fail(fmt::format("skin {} has {} joints", i, skin.joints.size()));
            // The joints are copied into the bundle as node numbers, so they are checked against
            // the node list here.
            for (int joint : skin.joints)
                at(model_.nodes, joint, "joint node");
            if (skin.skeleton >= 0)
                at(model_.nodes, skin.skeleton, "skeleton node");
            // Without inverse bind matrices, glTF takes them to be identity. Identity is unchanged
            // by mirroring, so this default needs no flip.
            std::vector<Matrix4x4> poses(skin.joints.size(), Matrix4x4::identity());
            if (skin.inverseBindMatrices >= 0) {
                const Accessor matrices(model_, skin.inverseBindMatrices, "inverse bind matrix");
                matrices.require(16, {TINYGLTF_COMPONENT_TYPE_FLOAT}, "inverse bind matrix");
                // More matrices than joints are accepted and the surplus is ignored; fewer would
                // leave joints without a pose.
                if (matrices.count() < skin.joints.size())
                    fail(fmt::format("skin {} has {} bind matrices for {} joints", i, matrices.count(),
                                     skin.joints.size()));
                for (std::size_t j = 0; j < poses.size(); ++j) {
                    Matrix4x4 m;
                    // glTF stores matrices column by column, and the sixteen numbers are copied in
                    // that order, so Matrix4x4::values has to be column-major too.
                    for (int k = 0; k < 16; ++k)
                        m.values[static_cast<std::size_t>(k)] = matrices.real(j, k);
                    // Mirrored on both sides to match the mirrored vertices: with S the mirror,
                    // (S·M·S)·(S·v) = S·(M·v), so a vertex lands at the mirror image of where glTF
                    // puts it.
                    poses[j] = flip(m);
                }
            }
            bindPoses_.push_back(std::move(poses));
            bundle_->skins.push_back({skin.joints, skin.skeleton});
        }
    }

    // Proves that what hangs below the roots is a forest, so code that walks the bundle from its
    // roots meets each node once and comes to an end. It also settles which nodes are roots.
    void readHierarchy() {
        std::vector<int> parent(model_.nodes.size(), -1);
        for (std::size_t i = 0; i < model_.nodes.size(); ++i)
            for (int child : model_.nodes[i].children) {
                at(model_.nodes, child, "child node");
                // The second half also refuses a node listed twice among the same parent's
                // children, since its parent is already set by then.
                if (child == static_cast<int>(i) || parent[static_cast<std::size_t>(child)] != -1)
                    fail(fmt::format("node {} has more than one parent, or is its own", child));
                parent[static_cast<std::size_t>(child)] = static_cast<int>(i);
            }
        // With one parent each, a cycle is a loop that no root reaches.
        std::vector<int> roots;
        // Uses the default scene, or the first when none is marked. Only a file without scenes
        // falls back to treating each node without a parent as a root.
        if (!model_.scenes.empty()) {
            const int scene = model_.defaultScene >= 0 ? model_.defaultScene : 0;
            for (int node : at(model_.scenes, scene, "scene").nodes) {
                at(model_.nodes, node, "scene node");
                // A root that is also a child would be reached both from the scene and through its
                // parent.
                if (parent[static_cast<std::size_t>(node)] != -1)
                    fail(fmt::format("scene node {} is also a child", node));
                roots.push_back(node);
            }
        } else {
            for (std::size_t i = 0; i < parent.size(); ++i)
                if (parent[i] == -1)
                    roots.push_back(static_cast<int>(i));
        }
        // Walks down with an explicit stack rather than recursion, so a chain as deep as the node
        // limit cannot exhaust the call stack.
        std::vector<bool> reached(model_.nodes.size(), false);
        std::vector<int> stack(roots.begin(), roots.end());
        while (!stack.empty()) {
            const int node = stack.back();
            stack.pop_back();
            // Children have a single parent and roots have none, so this happens when the scene
            // lists the same root twice.
            if (reached[static_cast<std::size_t>(node)])
                fail(fmt::format("node {} is reached twice", node));
            reached[static_cast<std::size_t>(node)] = true;
            for (int child : model_.nodes[static_cast<std::size_t>(node)].children)
                stack.push_back(child);
        }
        // Without scenes, all parentless nodes were roots, so a node left unreached lies on a loop
        // or hangs below one. If node 1 has child 2 and node 2 has child 1, both have parents and
        // neither is reached. With scenes this test does not apply, because a node may belong to
        // no scene.
        for (std::size_t i = 0; i < parent.size(); ++i)
            if (!reached[i] && parent[i] != -1 && model_.scenes.empty())
                fail(fmt::format("node {} lies on a cycle", i));
        bundle_->roots = std::move(roots);
    }

    // Adds a bundle node for each glTF node, including those outside the chosen scene, so that
    // children, roots and skin joints can go on using glTF node numbers.
    void readNodes() {
        for (std::size_t i = 0; i < model_.nodes.size(); ++i) {
            const auto& node = model_.nodes[i];
            LoadedBundle::Node made;
            made.name = node.name.empty() ? fmt::format("node {}", i) : node.name;
            made.children = node.children;
            // A node gives either a full matrix or separate parts. The matrix is mirrored first
            // and then split into position, rotation and scale; shear has no place in those three
            // and is lost.
            if (node.matrix.size() == 16) {
                Matrix4x4 m;
                for (int k = 0; k < 16; ++k)
                    m.values[static_cast<std::size_t>(k)] =
                        static_cast<float>(node.matrix[static_cast<std::size_t>(k)]);
                const Matrix4x4 converted = flip(m);
                made.position = converted.translation();
                made.rotation = converted.rotation();
                made.scale = converted.lossyScale();
            } else {
                if (node.translation.size() == 3)
                    made.position = flip(Vector3(static_cast<float>(node.translation[0]),
                                                 static_cast<float>(node.translation[1]),
                                                 static_cast<float>(node.translation[2])));
                // Mirroring z reverses turns about x and y and keeps those about z, hence the
                // signs. A quarter turn about y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0,
                // 0.707). Normalizing evens out rounding in the file.
                if (node.rotation.size() == 4)
                    made.rotation =
                        Quaternion(-static_cast<float>(node.rotation[0]),
                                   -static_cast<float>(node.rotation[1]),
                                   static_cast<float>(node.rotation[2]), static_cast<float>(node.rotation[3]))
                            .normalized();
                // Scale needs no flip: the mirror is applied on both sides of a diagonal matrix
                // and cancels out.
                if (node.scale.size() == 3)
                    made.scale = {static_cast<float>(node.scale[0]), static_cast<float>(node.scale[1]),
                                  static_cast<float>(node.scale[2])};
            }
            // Must come before meshFor, which indexes bindPoses_ and the skins with this number
            // without checking it again.
            if (node.skin >= 0)
                at(model_.skins, node.skin, "skin");
            if (node.mesh >= 0)
                made.mesh = meshFor(node.mesh, node.skin);
            // A skin is kept only together with a mesh, as it has nothing to deform otherwise.
            made.skin = node.mesh >= 0 ? node.skin : -1;
            readComponents(node.extras_json_string, made);
            bundle_->nodes.push_back(std::move(made));
        }
    }

    // Reads the engine's components from a node's extras, such as {"components": [{"type":
    // "Door"}]}. Extras that are not an object or have no components entry are ignored, but a
    // components entry of the wrong form is an error.
    void readComponents(const std::string& extras, LoadedBundle::Node& node) {
        if (extras.empty())
            return;
        Json parsed;
        try {
            parsed = Json::parse(extras);
        } catch (const std::exception& error) {
            fail(fmt::format("the extras of node \"{}\" are not JSON: {}", node.name, error.what()));
        }
        if (!parsed.is_object() || !parsed.contains("components"))
            return;
        const Json& list = parsed["components"];
        if (!list.is_array())
            fail(fmt::format("the components of node \"{}\" are not a list", node.name));
        for (const Json& entry : list) {
            if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
                fail(fmt::format("a component of node \"{}\" has no type", node.name));
            // Settings are passed on as JSON text, without being interpreted here. A component
            // without any gets "{}", so readers can parse the text in either case.
            const Json settings = entry.contains("settings") ? entry["settings"] : Json::object();
            node.components.push_back({entry["type"].get<std::string>(), settings.dump()});
        }
    }

    // Builds the engine mesh for a glTF mesh and skin, or returns the index of the one already
    // built. The skin is part of the key because bind poses are stored in the mesh: mesh 3 used
    // with skins 0 and 1 gives two entries, while two nodes using mesh 3 without a skin share one.
    int meshFor(int meshIndex, int skinIndex) {
        const auto key = std::make_pair(meshIndex, skinIndex);
        if (const auto found = meshEntries_.find(key); found != meshEntries_.end())
            return found->second;
        const auto& source = at(model_.meshes, meshIndex, "mesh");
        auto mesh = Mesh::create();
        mesh->name = source.name;
        LoadedBundle::MeshEntry entry;
        std::size_t targetCount = 0;
        bool first = true;
        for (const auto& primitive : source.primitives) {
            // Points, lines, strips and fans are skipped with a warning rather than failing the
            // bundle. A mode of -1, tinygltf's unset value, counts as triangles.
            if (primitive.mode != -1 && primitive.mode != TINYGLTF_MODE_TRIANGLES) {
                log::warning(fmt::format("{}: a primitive of mesh \"{}\" is not triangles and is left out",
                                         bundle_->label, source.name));
                continue;
            }
            // Blend shapes belong to the whole mesh, so all primitives that are kept must have the
            // same number of targets. The first one kept sets it.
            if (first)
                targetCount = primitive.targets.size();
            else if (primitive.targets.size() != targetCount)
                fail(fmt::format("the primitives of mesh \"{}\" have different morph targets", source.name));
            first = false;
            readPrimitive(primitive, skinIndex, *mesh);
            // Pushed once per readPrimitive call, which adds one submesh, so materials[i] belongs
            // to subMeshes[i]. A skipped primitive adds to neither. An index of -1 is kept and
            // later yields the default material.
            entry.materials.push_back(primitive.material);
            if (primitive.material >= 0)
                at(model_.materials, primitive.material, "material");
        }
        if (targetCount > kMaxBlendShapes)
            fail(fmt::format("mesh \"{}\" has {} morph targets", source.name, targetCount));
        std::vector<std::string> names;
        if (!source.extras_json_string.empty()) {
            try {
                const Json extras = Json::parse(source.extras_json_string);
                if (extras.is_object() && extras.contains("targetNames") && extras["targetNames"].is_array())
                    for (const Json& name : extras["targetNames"])
                        names.push_back(name.is_string() ? name.get<std::string>() : std::string());
            } catch (const std::exception& error) {
                fail(fmt::format("the extras of mesh \"{}\" are not JSON: {}", source.name, error.what()));
            }
        }
        for (std::size_t t = 0; t < mesh->blendShapes.size(); ++t)
            mesh->blendShapes[t].name =
                t < names.size() && !names[t].empty() ? names[t] : fmt::format("shape {}", t);
        // Copied, not moved, since the same skin may be used by further meshes.
        if (skinIndex >= 0)
            mesh->bindPoses = bindPoses_[static_cast<std::size_t>(skinIndex)];
        // Counts one offset per shape and vertex, added up over the meshes built so far.
        morphOffsets_ += mesh->blendShapes.size() * mesh->vertices.size();
        if (morphOffsets_ > kMaxMorphOffsets)
            fail("the bundle's morph targets are too large");
        // Comes after all vertex data, names and bind poses are in place. What the mesh itself
        // rejects becomes a Fault, so that the caller of parseGlb sees a BundleError with the
        // label.
        try {
            mesh->markChanged();
        } catch (const std::invalid_argument& error) {
            fail(error.what());
        }
        entry.mesh = std::move(mesh);
        bundle_->meshes.push_back(std::move(entry));
        const int index = static_cast<int>(bundle_->meshes.size()) - 1;
        // Recorded only once the mesh is complete and in the bundle.
        meshEntries_[key] = index;
        return index;
    }

    // Appends one primitive to the mesh as a submesh. The primitives share the mesh's vertex
    // arrays, so an optional array must end up either empty or as long as vertices: whichever
    // primitive lacks the data is padded, except for normals, which are dropped for the whole
    // mesh.
    void readPrimitive(const tinygltf::Primitive& primitive, int skinIndex, Mesh& mesh) {
        const auto attribute = [&](const char* name) -> int {
            const auto found = primitive.attributes.find(name);
            return found == primitive.attributes.end() ? -1 : found->second;
        };
        if (attribute("POSITION") < 0)
            fail("a primitive has no positions");
        const Accessor positions(model_, attribute("POSITION"), "position");
        positions.require(3, {TINYGLTF_COMPONENT_TYPE_FLOAT}, "position");
        const std::size_t count = positions.count();
        // Number of vertices from earlier primitives. It offsets this primitive's indices and
        // tells how far the optional arrays have to be padded.
        const std::size_t base = mesh.vertices.size();
        // Checked before the vertices are copied, so the limit holds ahead of the allocation.
        totalVertices_ += count;
        if (totalVertices_ > kMaxVertices)
            fail(fmt::format("the bundle has more than {} vertices", kMaxVertices));
        // Attributes are read by vertex number up to count, so each must have exactly as many
        // elements as the positions.
        const auto matching = [&](const Accessor& accessor, const char* what) {
            if (accessor.count() != count)
                fail(fmt::format("a primitive has {} {} for {} positions", accessor.count(), what, count));
        };
        for (std::size_t i = 0; i < count; ++i)
            mesh.vertices.push_back(flip(positions.vector3(i)));

        // True for the first primitive, or when all earlier ones had normals. One primitive
        // without them clears the array, and this keeps later ones from starting it again at the
        // wrong offset.
        const bool hadNormals = base == 0 || !mesh.normals.empty();
        if (attribute("NORMAL") >= 0 && hadNormals) {
            const Accessor normals(model_, attribute("NORMAL"), "normal");
            normals.require(3, {TINYGLTF_COMPONENT_TYPE_FLOAT}, "normal");
            matching(normals, "normals");
            for (std::size_t i = 0; i < count; ++i)
                mesh.normals.push_back(flip(normals.vector3(i)));
        } else {
            mesh.normals.clear();
        }
        if (attribute("TEXCOORD_0") >= 0) {
            const Accessor uv(model_, attribute("TEXCOORD_0"), "texture coordinate");
            uv.require(2,
                       {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                        TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                       "texture coordinate");
            matching(uv, "texture coordinates");
            // Gives earlier primitives without coordinates default ones, so this primitive's
            // entries start at base. It changes nothing if they had their own.
            mesh.uv.resize(base);
            // v is turned over because readTextures stores the rows bottom first: 0.25 from the
            // top becomes 0.75 from the bottom.
            for (std::size_t i = 0; i < count; ++i)
                mesh.uv.push_back({uv.real(i, 0), 1.0f - uv.real(i, 1)});
        } else if (!mesh.uv.empty()) {
            mesh.uv.resize(base + count);
        }
        if (attribute("COLOR_0") >= 0) {
            const Accessor colours(model_, attribute("COLOR_0"), "colour");
            if (colours.components() != 3 && colours.components() != 4)
                fail("the colour data has the wrong type");
            matching(colours, "colours");
            // Vertices without a colour of their own count as white, here for earlier primitives
            // and in the branch below for this one.
            mesh.colors.resize(base, Color::white());
            // Vertex colours are linear like the material factors and go through the same
            // conversion. Three components mean an opaque colour, so alpha becomes 1.
            for (std::size_t i = 0; i < count; ++i)
                mesh.colors.push_back(Color(colours.real(i, 0), colours.real(i, 1), colours.real(i, 2),
                                            colours.components() == 4 ? colours.real(i, 3) : 1.0f)
                                          .gamma());
        } else if (!mesh.colors.empty()) {
            mesh.colors.resize(base + count, Color::white());
        }
        // Joints and weights are read only when the node has a skin and both attributes are there;
        // one without the other is of no use.
        if (skinIndex >= 0 && attribute("JOINTS_0") >= 0 && attribute("WEIGHTS_0") >= 0) {
            const std::size_t joints = model_.skins[static_cast<std::size_t>(skinIndex)].joints.size();
            const Accessor indices(model_, attribute("JOINTS_0"), "joint");
            indices.require(
                4, {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT}, "joint");
            const Accessor weights(model_, attribute("WEIGHTS_0"), "weight");
            weights.require(4,
                            {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                             TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                            "weight");
            matching(indices, "joints");
            matching(weights, "weights");
            mesh.boneWeights.resize(base);
            for (std::size_t i = 0; i < count; ++i) {
                BoneWeight weight;
                float sum = 0;
                for (int k = 0; k < 4; ++k) {
                    const std::uint32_t joint = indices.integer(i, k);
                    // Negative weights become 0, and so does NaN, because std::max returns its
                    // first argument when the comparison fails. The order of the arguments matters
                    // for that.
                    weight.weights[static_cast<std::size_t>(k)] = std::max(0.0f, weights.real(i, k));
                    // A joint number out of range is an error only where it carries weight. Unused
                    // slots may hold anything, and are set to bone 0 so that the stored index is
                    // valid.
                    if (weight.weights[static_cast<std::size_t>(k)] > 0 && joint >= joints)
                        fail(fmt::format("a vertex is weighed to joint {} of a skin with {}", joint, joints));
                    weight.bones[static_cast<std::size_t>(k)] =
                        static_cast<std::uint16_t>(joint < joints ? joint : 0);
                    sum += weight.weights[static_cast<std::size_t>(k)];
                }
                // Scales the weights to add up to 1: (2, 1, 1, 0) becomes (0.5, 0.25, 0.25, 0). If
                // all are zero, division is impossible, and the vertex follows its first listed
                // joint entirely.
                if (sum > 0)
                    for (auto& w : weight.weights)
                        w /= sum;
                else
                    weight.weights = {1, 0, 0, 0};
                mesh.boneWeights.push_back(weight);
            }
        } else if (!mesh.boneWeights.empty()) {
            // Vertices of an unskinned primitive in a skinned mesh follow the skin's first joint
            // with full weight.
            mesh.boneWeights.resize(base + count, BoneWeight{{0, 0, 0, 0}, {1, 0, 0, 0}});
        }

        std::vector<std::uint32_t> triangles;
        if (primitive.indices >= 0) {
            // Indices count from the primitive's own first vertex, so they are checked against
            // count and only then moved by base. After a first primitive of 24 vertices, index 5
            // of the second becomes 29.
            const Accessor indices(model_, primitive.indices, "index");
            indices.require(1,
                            {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                             TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                            "index");
            if (indices.count() % 3 != 0)
                fail("a primitive's indices are not whole triangles");
            triangles.reserve(indices.count());
            for (std::size_t i = 0; i < indices.count(); ++i) {
                const std::uint32_t index = indices.integer(i, 0);
                if (index >= count)
                    fail(fmt::format("index {} points past the {} vertices of its primitive", index, count));
                triangles.push_back(static_cast<std::uint32_t>(base + index));
            }
        } else {
            // Without indices, each run of three vertices is a triangle.
            if (count % 3 != 0)
                fail("a primitive's vertices are not whole triangles");
            for (std::size_t i = 0; i < count; ++i)
                triangles.push_back(static_cast<std::uint32_t>(base + i));
        }
        // Mirroring turned the faces inside out; turn them back.
        for (std::size_t i = 0; i + 2 < triangles.size(); i += 3)
            std::swap(triangles[i + 1], triangles[i + 2]);
        // Pushed last among the triangle steps, after the winding is restored. Its position in
        // subMeshes is what ties it to the material that meshFor records.
        mesh.subMeshes.push_back(std::move(triangles));

        // Takes effect for the first primitive with targets; meshFor has already refused a later
        // one with a different number.
        if (mesh.blendShapes.size() < primitive.targets.size())
            mesh.blendShapes.resize(primitive.targets.size());
        for (std::size_t t = 0; t < primitive.targets.size(); ++t) {
            BlendShape& shape = mesh.blendShapes[t];
            shape.deltaVertices.resize(base, Vector3::zero());
            const auto& target = primitive.targets[t];
            const auto position = target.find("POSITION");
            if (position != target.end()) {
                const Accessor offsets(model_, position->second, "morph position");
                offsets.require(3, {TINYGLTF_COMPONENT_TYPE_FLOAT}, "morph position");
                matching(offsets, "morph positions");
                // Offsets are differences, not points, yet the same flip holds, since it has no
                // translation part.
                for (std::size_t i = 0; i < count; ++i)
                    shape.deltaVertices.push_back(flip(offsets.vector3(i)));
            } else {
                // A target without positions still needs an offset per vertex, so that
                // deltaVertices stays as long as vertices for the next primitive.
                shape.deltaVertices.resize(base + count, Vector3::zero());
            }
            const auto normal = target.find("NORMAL");
            if (normal != target.end()) {
                const Accessor offsets(model_, normal->second, "morph normal");
                offsets.require(3, {TINYGLTF_COMPONENT_TYPE_FLOAT}, "morph normal");
                matching(offsets, "morph normals");
                // Normal offsets stay empty until a primitive brings some. Then the earlier
                // vertices get zeros, and later primitives without them are padded below.
                shape.deltaNormals.resize(base, Vector3::zero());
                for (std::size_t i = 0; i < count; ++i)
                    shape.deltaNormals.push_back(flip(offsets.vector3(i)));
            } else if (!shape.deltaNormals.empty()) {
                shape.deltaNormals.resize(base + count, Vector3::zero());
            }
        }
    }

    // Held by reference, so the model must outlive the Importer; in parseGlb both end within the
    // same call.
    const tinygltf::Model& model_;
    std::shared_ptr<LoadedBundle> bundle_;
    // Mirrored inverse bind matrices, indexed by skin and then by joint. Filled by readSkins and
    // copied into meshes by meshFor.
    std::vector<std::vector<Matrix4x4>> bindPoses_;
    // Maps glTF mesh and skin (-1 for none) to an index in the bundle's meshes.
    std::map<std::pair<int, int>, int> meshEntries_;
    // Counts what is built, not what the file holds: a mesh used with two skins is counted twice,
    // here and in morphOffsets_.
    std::size_t totalVertices_ = 0;
    std::size_t morphOffsets_ = 0;
};

// The loader hands an image's buffer view to the decoder without checking that the view lies
// inside its buffer, so that is checked first, on the JSON chunk. What is missing or of the wrong
// kind here is left for the loader to refuse.
void checkImageViews(std::span<const std::byte> bytes, std::string_view label) {
    // Reads four bytes as a little-endian number regardless of the host: 2C 01 00 00 gives 300.
    const auto word = [&](std::size_t at) {
        return std::to_integer<std::uint32_t>(bytes[at]) |
               std::to_integer<std::uint32_t>(bytes[at + 1]) << 8 |
               std::to_integer<std::uint32_t>(bytes[at + 2]) << 16 |
               std::to_integer<std::uint32_t>(bytes[at + 3]) << 24;
    };
    // The JSON chunk's length field, after the 12-byte file header. The caller must have made sure
    // of at least 20 bytes, or this read and the subtraction below would go wrong.
    const std::size_t length = word(12);
    if (length > bytes.size() - 20)
        return;
    // With exceptions turned off, malformed JSON gives a discarded value that is not an object, so
    // the function returns below and the loader reports the error.
    const Json document =
        Json::parse(reinterpret_cast<const char*>(bytes.data()) + 20,
                    reinterpret_cast<const char*>(bytes.data()) + 20 + length, nullptr, false);
    // Follows an index from the file into a top-level list and returns null if the list or the
    // index does not fit. The pointer leads into document and lives as long as it does.
    const auto item = [](const Json& parent, const char* key, const Json& index) -> const Json* {
        if (!parent.is_object() || !index.is_number_unsigned())
            return nullptr;
        const auto list = parent.find(key);
        if (list == parent.end() || !list->is_array() || index.get<std::size_t>() >= list->size())
            return nullptr;
        return &(*list)[index.get<std::size_t>()];
    };
    // A missing field counts as 0, the glTF default for byteOffset. A value of the wrong kind
    // gives nullopt, which makes the comparison below pass over this image.
    const auto unsignedField = [](const Json& object, const char* key) -> std::optional<std::uint64_t> {
        const auto field = object.find(key);
        if (field == object.end())
            return 0;
        if (!field->is_number_unsigned())
            return std::nullopt;
        return field->get<std::uint64_t>();
    };
    if (!document.is_object() || !document.contains("images") || !document["images"].is_array())
        return;
    for (const Json& image : document["images"]) {
        if (!image.is_object() || !image.contains("bufferView"))
            continue;
        const Json* view = item(document, "bufferViews", image["bufferView"]);
        if (!view || !view->is_object() || !view->contains("buffer"))
            continue;
        const Json* buffer = item(document, "buffers", (*view)["buffer"]);
        if (!buffer || !buffer->is_object())
            continue;
        const auto offset = unsignedField(*view, "byteOffset"), size = unsignedField(*view, "byteLength"),
                   bufferSize = unsignedField(*buffer, "byteLength");
        // Compared by subtraction, since offset + size could wrap. With offset 100, size 50 and a
        // buffer of 120 bytes, 50 > 20 and the file is refused.
        if (offset && size && bufferSize && (*offset > *bufferSize || *size > *bufferSize - *offset))
            throw BundleError(
                fmt::format("{} cannot be read: an image's buffer view lies outside its buffer", label));
    }
}

} // namespace

// Entry point for a binary glTF held in memory. The steps narrow what can go wrong: size, image
// views, the tinygltf load with pictures decoded, then the Importer. Damage found along the way is
// reported as a BundleError that carries the label.
std::shared_ptr<LoadedBundle> parseGlb(std::span<const std::byte> bytes, std::string_view label) {
    // 20 bytes are the 12-byte file header and the 8-byte header of the first chunk, which
    // checkImageViews reads without further checks.
    if (bytes.size() < 20)
        throw BundleError(fmt::format("{} is not a glTF binary file: {} bytes", label, bytes.size()));
    // The loader takes the size as an unsigned int, so a larger one would be cut short by the cast
    // below.
    if (bytes.size() > std::numeric_limits<unsigned int>::max())
        throw BundleError(fmt::format("{} is too large", label));
    checkImageViews(bytes, label);
    tinygltf::TinyGLTF loader;
    // Without this, extras_json_string stays empty, and node components and morph target names
    // would be lost without an error.
    loader.SetStoreOriginalJSONForExtrasAndExtensions(true);
    // The pixel budget's running total, shared by all decodeImage calls through the pointer. It
    // has to stay alive until loading is done.
    std::size_t decodedPixels = 0;
    loader.SetImageLoader(decodeImage, &decodedPixels);
    // Set before loading, so that requests for outside files reach the refusing callbacks. The
    // functions must follow the order of the struct's members.
    tinygltf::FsCallbacks files{anyFile, samePath, refuseFile, refuseWrite, nullptr};
    loader.SetFsCallbacks(files);
    tinygltf::Model model;
    std::string error, warning;
    const bool loaded = loader.LoadBinaryFromMemory(&model, &error, &warning,
                                                    reinterpret_cast<const unsigned char*>(bytes.data()),
                                                    static_cast<unsigned int>(bytes.size()), "");
    if (!loaded) {
        // Drops line ends and spaces that would otherwise close the one-line message.
        while (!error.empty() && (error.back() == '\n' || error.back() == ' '))
            error.pop_back();
        throw BundleError(fmt::format("{} cannot be read: {}", label, error.empty() ? "malformed" : error));
    }
    try {
        // The model is destroyed on return, so nothing in the bundle may point into it.
        return Importer(model, label).run();
    } catch (const Fault& fault) {
        throw BundleError(fmt::format("{} is damaged: {}", label, fault.message));
    }
}

// Builds materials on first use and keeps them, so asking twice for an index gives the same object
// and a change to it shows wherever it is used. An index out of range, including the -1 of a
// primitive without a material, gives one shared white material.
std::shared_ptr<Material> LoadedBundle::material(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= materialEntries.size()) {
        if (!defaultMaterial_) {
            defaultMaterial_ = Material::create("Standard");
            defaultMaterial_->setColor(Color::white());
        }
        return defaultMaterial_;
    }
    // Must come before the reference below is taken, because resizing could move the elements it
    // refers to.
    if (materials_.size() != materialEntries.size())
        materials_.resize(materialEntries.size());
    auto& made = materials_[static_cast<std::size_t>(index)];
    if (!made) {
        const MaterialEntry& entry = materialEntries[static_cast<std::size_t>(index)];
        made = Material::create(entry.unlit ? "Unlit" : "Standard");
        made->name = entry.name;
        made->setColor(entry.color);
        // The emission colour is set only when there is some, so other materials keep what the
        // shader starts with.
        if (entry.emission != Color::black())
            made->setColor("_EmissionColor", entry.emission);
        // Indexed without a check: readMaterials verified the number, and readTextures made one
        // texture per glTF texture.
        if (entry.texture >= 0)
            made->setMainTexture(textures[static_cast<std::size_t>(entry.texture)]);
        made->setSurface(entry.surface);
        if (entry.surface == SurfaceMode::Cutout)
            made->setFloat("_Cutoff", entry.cutoff);
        made->doubleSided = entry.doubleSided;
    }
    return made;
}

} // namespace pelmora::engine
