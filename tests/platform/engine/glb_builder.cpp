/*
 * Builds glTF binary files in memory and assembles two ready-made ones, a skinned box and a
 * textured one. Values go in first: the add methods append bytes to one private block, describe
 * them in the public JSON and hand back indices. The caller then writes meshes, nodes and
 * materials into the JSON with those indices, and build() packs JSON and bytes into one file.
 * Since build() works on copies, a builder can be changed and built again.
 */
#include "glb_builder.h"

#include <cstring>

namespace pelmora::testing {

namespace {
void append(std::vector<std::byte>& out, const void* data, std::size_t bytes) {
    const auto* begin = static_cast<const std::byte*>(data);
    out.insert(out.end(), begin, begin + bytes);
}
// Copies the word as it lies in memory. glTF wants little-endian words, so this relies on a
// little-endian machine.
void appendWord(std::vector<std::byte>& out, std::uint32_t word) {
    append(out, &word, 4);
}
} // namespace

GlbBuilder::GlbBuilder() {
    json = Json::object();
    json["asset"] = {{"version", "2.0"}};
    json["buffers"] = Json::array();
    json["bufferViews"] = Json::array();
    json["accessors"] = Json::array();
}

int GlbBuilder::addView(const void* data, std::size_t bytes) {
    // Views start on a multiple of 4, which float data needs. After 10 bytes two zeros follow and
    // the next view starts at 12; the padding belongs to no view, as byteLength counts the given
    // bytes alone.
    while (binary_.size() % 4 != 0)
        binary_.push_back(std::byte{0});
    const std::size_t offset = binary_.size();
    append(binary_, data, bytes);
    json["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}});
    return static_cast<int>(json["bufferViews"].size()) - 1;
}

int GlbBuilder::addFloats(const std::vector<float>& values, const char* type, bool withBounds) {
    // Floats per element. A name not listed, "MAT4" among them, counts as 16, so a type of another
    // size needs its own branch.
    const int components = std::string(type) == "SCALAR" ? 1
                           : std::string(type) == "VEC2" ? 2
                           : std::string(type) == "VEC3" ? 3
                           : std::string(type) == "VEC4" ? 4
                                                         : 16;
    const int view = addView(values.data(), values.size() * sizeof(float));
    // The count is in elements, not floats: 36 floats of VEC3 make 12. The division drops a
    // remainder, so the values must form whole elements.
    Json accessor = {{"bufferView", view},
                     {"componentType", 5126},
                     {"count", values.size() / static_cast<std::size_t>(components)},
                     {"type", type}};
    if (withBounds) {
        // Bounds are kept per component: i % components picks it, so for VEC3 the values 0, 3, 6 …
        // all feed x. The start values are far outside ordinary coordinates, so the first element
        // replaces them.
        std::vector<float> low(static_cast<std::size_t>(components), 1e30f),
            high(static_cast<std::size_t>(components), -1e30f);
        for (std::size_t i = 0; i < values.size(); ++i) {
            low[i % components] = std::min(low[i % components], values[i]);
            high[i % components] = std::max(high[i % components], values[i]);
        }
        accessor["min"] = low;
        accessor["max"] = high;
    }
    json["accessors"].push_back(accessor);
    return static_cast<int>(json["accessors"].size()) - 1;
}

int GlbBuilder::addUnsignedShorts(const std::vector<std::uint16_t>& values, const char* type) {
    // Anything but SCALAR counts as four per element, which fits the VEC4 joints of the box.
    const int components = std::string(type) == "SCALAR" ? 1 : 4;
    const int view = addView(values.data(), values.size() * sizeof(std::uint16_t));
    json["accessors"].push_back({{"bufferView", view},
                                 {"componentType", 5123},
                                 {"count", values.size() / static_cast<std::size_t>(components)},
                                 {"type", type}});
    return static_cast<int>(json["accessors"].size()) - 1;
}

std::vector<std::byte> GlbBuilder::build() const {
    Json document = json;
    std::vector<std::byte> binary = binary_;
    while (binary.size() % 4 != 0)
        binary.push_back(std::byte{0});
    if (document["buffers"].empty())
        document["buffers"].push_back(Json::object());
    // Replaces entry 0 on every build, so byteLength matches the padded bytes and a caller's own
    // change to that entry is lost. It has to happen before dump(), which fixes the text.
    document["buffers"][0] = {{"byteLength", binary.size()}};
    std::string text = document.dump();
    // Chunks end on a multiple of 4. The JSON is filled with spaces because a parser skips them,
    // while zeros would not be valid JSON.
    while (text.size() % 4 != 0)
        text.push_back(' ');
    std::vector<std::byte> out;
    appendWord(out, 0x46546C67);
    appendWord(out, 2);
    // The file header plus two chunks with 8-byte headers: 100 bytes of text and 40 of binary give
    // 12 + 8 + 100 + 8 + 40 = 168. Both sizes must already be padded here.
    appendWord(out, static_cast<std::uint32_t>(12 + 8 + text.size() + 8 + binary.size()));
    appendWord(out, static_cast<std::uint32_t>(text.size()));
    appendWord(out, 0x4E4F534A);
    append(out, text.data(), text.size());
    appendWord(out, static_cast<std::uint32_t>(binary.size()));
    appendWord(out, 0x004E4942);
    append(out, binary.data(), binary.size());
    return out;
}

GlbBuilder skinnedBox(float red, float green, float blue) {
    GlbBuilder glb;
    // Three rings of four corners at heights 0, 1 and 2.
    std::vector<float> positions;
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (int ring = 0; ring < 3; ++ring)
        for (const auto& corner : corners)
            positions.insert(positions.end(), {corner[0], static_cast<float>(ring), corner[1]});
    // Sides, counter-clockwise seen from outside (glTF's front faces), and the two caps.
    std::vector<std::uint16_t> indices;
    for (std::uint16_t ring = 0; ring < 2; ++ring)
        for (std::uint16_t side = 0; side < 4; ++side) {
            // a and b are neighbours on the lower ring, d and c lie above them. On side 3 of ring
            // 0, a is 3 and the remainder brings b back to 0, with c = 4 and d = 7, which closes
            // the box.
            const std::uint16_t a = static_cast<std::uint16_t>(ring * 4 + side);
            const std::uint16_t b = static_cast<std::uint16_t>(ring * 4 + (side + 1) % 4);
            const std::uint16_t c = static_cast<std::uint16_t>(b + 4), d = static_cast<std::uint16_t>(a + 4);
            indices.insert(indices.end(), {a, c, b, a, d, c});
        }
    // The caps are wound in opposite senses, 0, 1, 2 below and 8, 10, 9 above, since one faces
    // down and the other up.
    indices.insert(indices.end(), {0, 1, 2, 0, 2, 3, 8, 10, 9, 8, 11, 10});
    std::vector<std::uint16_t> joints;
    std::vector<float> weights;
    std::vector<float> widen;
    for (int vertex = 0; vertex < 12; ++vertex) {
        // Vertices 8 to 11 are the top ring. Joint numbers count within the skin's joints list,
        // not among the nodes: 0 means node 1, "root", and 1 means node 2, "upper".
        const bool top = vertex >= 8;
        joints.insert(joints.end(), {static_cast<std::uint16_t>(top ? 1 : 0), 0, 0, 0});
        weights.insert(weights.end(), {1, 0, 0, 0});
        const float x = corners[vertex % 4][0];
        // Morph targets hold offsets, not positions: vertex 9 at x = 0.5 gets +0.5, so at full
        // weight it stands at x = 1.
        widen.insert(widen.end(), {top ? (x > 0 ? 0.5f : -0.5f) : 0.0f, 0, 0});
    }
    const int position = glb.addFloats(positions, "VEC3", true);
    const int index = glb.addUnsignedShorts(indices, "SCALAR");
    const int joint = glb.addUnsignedShorts(joints, "VEC4");
    const int weight = glb.addFloats(weights, "VEC4");
    const int morph = glb.addFloats(widen, "VEC3", true);
    // One column-major matrix per joint, in the skin's order. The second moves down by 1, undoing
    // the height of "upper", so the box keeps its shape in the rest pose.
    const std::vector<float> inverseBinds = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0,  0, 1,
                                             1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
    const int binds = glb.addFloats(inverseBinds, "MAT4");
    glb.json["meshes"] = Json::array(
        {{{"name", "Box"},
          {"primitives",
           Json::array({{{"attributes", {{"POSITION", position}, {"JOINTS_0", joint}, {"WEIGHTS_0", weight}}},
                         {"indices", index},
                         {"material", 0},
                         {"targets", Json::array({{{"POSITION", morph}}})}}})},
          {"extras", {{"targetNames", Json::array({"Widen"})}}}}});
    glb.json["materials"] =
        Json::array({{{"name", "Paint"},
                      {"pbrMetallicRoughness", {{"baseColorFactor", {red, green, blue, 1.0}}}},
                      {"extensions", {{"KHR_materials_unlit", Json::object()}}}}});
    glb.json["extensionsUsed"] = Json::array({"KHR_materials_unlit"});
    glb.json["skins"] = Json::array({{{"joints", {1, 2}}, {"inverseBindMatrices", binds}, {"skeleton", 1}}});
    // The skin, the scene and "children" refer to nodes by their place in this list, so reordering
    // it means changing those numbers too.
    glb.json["nodes"] = Json::array({{{"name", "Box"}, {"mesh", 0}, {"skin", 0}},
                                     {{"name", "root"}, {"children", {2}}},
                                     {{"name", "upper"}, {"translation", {0, 1, 0}}}});
    glb.json["scenes"] = Json::array({{{"nodes", {0, 1}}}});
    glb.json["scene"] = 0;
    return glb;
}

GlbBuilder texturedBox() {
    // The colour factor multiplies the texture, so white leaves the picture's colours as they are.
    auto glb = skinnedBox(1, 1, 1);
    const int view = glb.addView(kTinyPng.data(), kTinyPng.size());
    glb.json["images"] = Json::array({{{"bufferView", view}, {"mimeType", "image/png"}}});
    glb.json["textures"] = Json::array({{{"source", 0}}});
    glb.json["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
    glb.json["materials"][0]["alphaMode"] = "BLEND";
    return glb;
}

} // namespace pelmora::testing
