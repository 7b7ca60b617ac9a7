/*
 * Resolves the paths and names in a recipe to joints and blend shapes, in two ways.
 * HierarchyResolver walks the tree once in init() and then answers lookups from four tables, so
 * init() has to come first and later changes to the tree go unseen. PathFinder keeps no index and
 * searches the live tree on each call. Both report a miss by logging an error and returning an
 * empty list, so one bad path does not stop the caller.
 */
#include "facetrack/recipe_locators.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/engine/render/mesh.h"
#include "platform/engine/render/renderers.h"
#include "platform/engine/scene/game_object.h"
#include "platform/engine/scene/transform.h"

namespace pelmora::facetrack {

// The result is a view into the argument's text, so that text must outlive it. A value that ends
// in the separator gives an empty view.
std::string_view lastComponent(std::string_view value, char separator) {
    const auto at = value.rfind(separator);
    return at == std::string_view::npos ? value : value.substr(at + 1);
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    // Changes ASCII letters only, whatever the locale; the bytes of multi-byte UTF-8 characters
    // pass through as they are.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lower;
}

namespace {

std::string normalisedPath(std::string_view path) {
    std::string lower = lowerCase(path);
    // Gives both spellings of a path one key: "Head/Jaw" and "/Head/Jaw" become "/head/jaw", while
    // "Jaw" stays the bare name "jaw".
    if (lower.find('/') != std::string::npos && lower.front() != '/')
        lower.insert(lower.begin(), '/');
    return lower;
}

} // namespace

void HierarchyResolver::init(engine::Transform& root) {
    build(root, "");
}

void HierarchyResolver::build(engine::Transform& transform, const std::string& path) {
    const std::string p = lowerCase(path);
    // The root has an empty path, so it is filed under "/" in the path table and under an empty
    // name in the wildcard table.
    const std::string n = path.empty() ? std::string() : std::string(lastComponent(p, '/'));
    wildcardJointLookupTable_[n].add(&transform);
    pathJointLookupTable_["/" + p].add(&transform);
    if (const auto renderer = transform.gameObject().getComponent<engine::SkinnedMeshRenderer>()) {
        if (const auto& mesh = renderer->sharedMesh()) {
            for (int i = 0; i < mesh->blendShapeCount(); ++i) {
                // lowerCase returns a temporary and lastComponent a view into it, so the text must
                // be copied into a string within this statement.
                const std::string b(lastComponent(lowerCase(mesh->getBlendShapeName(i)), '.'));
                const Entry entry{renderer.get(), i};
                // Each shape gets three keys. "Face.Open" on /head/jaw is filed as "open" for "*",
                // as "/head/jaw", tab, "open" for the full path, and as "jaw", tab, "open" for the
                // bare name.
                wildcardBlendShapeLookupTable_[b].add(entry);
                pathBlendShapeLookupTable_["/" + p + "\t" + b].add(entry);
                pathBlendShapeLookupTable_[n + "\t" + b].add(entry);
            }
        }
    }
    for (std::size_t i = 0; i < transform.childCount(); ++i) {
        auto& child = transform.child(i);
        build(child, path.empty() ? child.gameObject().name() : path + "/" + child.gameObject().name());
    }
}

std::vector<engine::Transform*> HierarchyResolver::lookupJoint(std::string_view path) const {
    const std::string key = normalisedPath(path);
    // The leading slash picks the table: "/jaw" finds only direct children of the root, "jaw"
    // finds that name at any depth. "*" has no special meaning for joints.
    const auto& table =
        !key.empty() && key.front() == '/' ? pathJointLookupTable_ : wildcardJointLookupTable_;
    std::vector<engine::Transform*> found;
    // The root is only ever "/": a bare name never matches it.
    if (const auto entry = table.find(key); entry != table.end() && !key.empty())
        found = entry->second.members;
    if (found.empty())
        log::error("Cannot find the joint: " + key);
    return found;
}

std::vector<TargetLocator::BlendShape> HierarchyResolver::lookupBlendShape(
    std::string_view path, std::string_view blendShapeName) const {
    const std::string key = normalisedPath(path);
    const std::string b(lastComponent(lowerCase(blendShapeName), '.'));
    const BlendShapeTable::const_iterator entry =
        key == "*" ? wildcardBlendShapeLookupTable_.find(b) : pathBlendShapeLookupTable_.find(key + "\t" + b);
    // Must come from the same table as the search above, since iterators of different maps cannot
    // be compared.
    const auto end = key == "*" ? wildcardBlendShapeLookupTable_.end() : pathBlendShapeLookupTable_.end();
    std::vector<BlendShape> found;
    if (entry != end && !key.empty())
        for (const auto& member : entry->second.members)
            found.push_back({member.renderer, member.index});
    if (found.empty())
        log::error("Cannot find the blend shape: " + key + "@" + b);
    return found;
}

engine::Transform* PathFinder::findByPath(std::string_view path) const {
    if (path == "/")
        return &root_;
    return root_.find(path);
}

std::vector<TargetLocator::BlendShape> PathFinder::findBlendShapes(std::string_view path,
                                                                   std::string_view name) {
    auto* object = findByPath(path);
    // A missing object gives an empty Ref, so it takes the same error path as an object without a
    // skinned renderer.
    const auto renderer = object ? object->gameObject().getComponent<engine::SkinnedMeshRenderer>()
                                 : engine::Ref<engine::SkinnedMeshRenderer>();
    if (!renderer) {
        log::error("Cannot find the object:" + std::string(path));
        return {};
    }
    const std::string shape = lowerCase(name);
    if (const auto& mesh = renderer->sharedMesh()) {
        for (int i = 0; i < mesh->blendShapeCount(); ++i) {
            const std::string candidate = lowerCase(mesh->getBlendShapeName(i));
            // Accepts the whole name or an ending that follows a dot: "jawopen" matches
            // "face.jawopen" (12 - 7 - 1 = 4, the dot) but not "xjawopen". The strict size test
            // keeps that index from wrapping below zero. The first match wins.
            if (candidate == shape || (candidate.size() > shape.size() && candidate.ends_with(shape) &&
                                       candidate[candidate.size() - shape.size() - 1] == '.'))
                return {{renderer.get(), i}};
        }
    }
    log::error("Cannot find the blend shape: " + std::string(path) + " : " + std::string(name));
    return {};
}

std::vector<engine::Transform*> PathFinder::findJoints(std::string_view path) {
    if (auto* joint = findByPath(path))
        return {joint};
    log::error("Cannot find the object:" + std::string(path));
    return {};
}

} // namespace pelmora::facetrack
