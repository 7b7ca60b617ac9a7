// The two ways in which recipe paths reach an avatar's joints and blend shapes.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "facetrack/recipe.h"

namespace pelmora::facetrack {

// The recipe retargeter's index of the hierarchy below its object, built once per compile. Paths
// and blend-shape names match in any letter case: "/" is the object itself; a path of two or more
// names means the same with and without its leading "/"; a bare name matches every object of that
// name at any depth below the root; "*" is every renderer, for blend shapes. Only the part of a
// blend-shape name after its last "." counts, on both sides.
class HierarchyResolver final : public TargetLocator {
public:
    void init(engine::Transform& root);
    std::vector<engine::Transform*> lookupJoint(std::string_view path) const;
    std::vector<BlendShape> lookupBlendShape(std::string_view path, std::string_view blendShapeName) const;

    std::vector<BlendShape> findBlendShapes(std::string_view path, std::string_view name) override {
        return lookupBlendShape(path, name);
    }
    std::vector<engine::Transform*> findJoints(std::string_view path) override { return lookupJoint(path); }
    bool jointTargetsByJoint() const override { return true; }

private:
    // Sets that keep their insertion order and hold each member once.
    template <class T>
    struct OrderedSet {
        std::vector<T> members;
        void add(const T& member) {
            if (std::find(members.begin(), members.end(), member) == members.end())
                members.push_back(member);
        }
    };
    using JointTable = std::map<std::string, OrderedSet<engine::Transform*>, std::less<>>;
    struct Entry {
        engine::SkinnedMeshRenderer* renderer;
        int index;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    using BlendShapeTable = std::map<std::string, OrderedSet<Entry>, std::less<>>;

    void build(engine::Transform& transform, const std::string& path);

    JointTable wildcardJointLookupTable_;
    JointTable pathJointLookupTable_;
    BlendShapeTable wildcardBlendShapeLookupTable_;
    BlendShapeTable pathBlendShapeLookupTable_;
};

// The remote retargeter's search: "/" is its own object; any other path goes, as written, to the
// engine's search for a descendant by relative path, and reaches at most one object. Lines with
// different path texts make different joint targets.
class PathFinder final : public TargetLocator {
public:
    explicit PathFinder(engine::Transform& root) : root_(root) {}
    engine::Transform* findByPath(std::string_view path) const;

    std::vector<BlendShape> findBlendShapes(std::string_view path, std::string_view name) override;
    std::vector<engine::Transform*> findJoints(std::string_view path) override;
    bool jointTargetsByJoint() const override { return false; }

private:
    engine::Transform& root_;
};

// The part after the last separator; the whole text when there is none.
std::string_view lastComponent(std::string_view value, char separator);
std::string lowerCase(std::string_view text);

} // namespace pelmora::facetrack
