/*
 * Compiles short recipe texts against a small avatar and checks the resulting tables: source and
 * derived parameters, modifiers, and blend shape, translation and rotation targets. Parameters are
 * addressed by index, the sources first and those a recipe creates after them. Problems show up in
 * two ways, and the tests pin down which applies: some lines are logged and skipped, others end
 * the compile with a RecipeError.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "avatar_fixture.h"
#include "facetrack/recipe.h"
#include "facetrack/recipe_locators.h"
#include "platform/base/log.h"
#include "scripted_tracker.h"

namespace pelmora::facetrack {
namespace {

using engine::Quaternion;
using engine::Vector3;

class RecipeCompilerTest : public ::testing::Test {
protected:
    // This body runs before the members are destroyed, so the frame loop is reset while the avatar
    // still exists.
    ~RecipeCompilerTest() override { engine::frame_loop::reset(); }

    // Uses a new resolver on every call, which is gone when the recipe is returned. The puff
    // multiplier of 250 differs from the 100 other parameters get, so a test can tell which was
    // used.
    CompiledRecipe compile(std::string_view text, bool fixHeadPosition = true) {
        HierarchyResolver resolver;
        resolver.init(avatar.root->transform());
        const RecipeOptions options{.blendShapeNames = testing::standardBlendShapeNames(),
                                    .fixHeadPosition = fixHeadPosition,
                                    .puffMultiplier = 250};
        return compileRecipe(text, options, resolver);
    }
    static int index(const CompiledRecipe& recipe, std::string_view name) {
        return recipe.derivedIndex(name);
    }
    // Returns a reference into the recipe, so the caller must keep the recipe in a variable for as
    // long as it uses the entries.
    static const std::vector<RecipeEntry>& entries(const CompiledRecipe& recipe, std::string_view name) {
        return recipe.derivedParamRecipes.at(recipe.derivedIndex(name));
    }

    testing::Avatar avatar;
    log::Capture capture;
};

TEST_F(RecipeCompilerTest, AnEmptyRecipeHasTheSourcesWithTheirDefaultClampsOnly) {
    const auto recipe = compile("  \n # nothing\n");
    // 49 blend shapes take 0 to 48 and the head and eye poses follow at 49, 50 and 51, which makes
    // 52. Scalars start with one clamp, poses with none.
    ASSERT_EQ(recipe.sourceParams.size(), 52u);
    EXPECT_EQ(recipe.headPoseIndex, 49);
    EXPECT_EQ(recipe.leftEyePoseIndex, 50);
    EXPECT_EQ(recipe.rightEyePoseIndex, 51);
    EXPECT_EQ(recipe.derivedParams[49].type, ParamType::Transform);
    EXPECT_EQ(recipe.modifiers[7].size(), 1u);
    EXPECT_TRUE(recipe.modifiers[49].empty());
    EXPECT_TRUE(recipe.blendShapeTargets.empty());
    EXPECT_TRUE(recipe.rotationTargets.empty());
}

TEST_F(RecipeCompilerTest, ARecipeOfJsonIsNotCompiled) {
    // The brace is recognised after leading spaces. The result lacks even the 52 sources an empty
    // recipe has, and nothing is logged.
    const auto recipe = compile("  {\"not\": \"a recipe\"}");
    EXPECT_TRUE(recipe.sourceParams.empty());
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(RecipeCompilerTest, WeightLinesReplaceOrCreateRecipeEntries) {
    // Without a target name a weight goes to the source's own parameter. The last line finds
    // JawOpen already in Mouth, so 0.25 becomes 0.75 in place and the order of entries holds.
    // Mouth is the first new parameter, hence index 52.
    const auto recipe = compile(
        "weight JawOpen 0.5\n"
        "weight JawOpen 0.25 Mouth\n"
        "weight MouthSmile_L 1 Mouth\n"
        "weight JawOpen 0.75 Mouth\n");
    ASSERT_EQ(entries(recipe, "JawOpen").size(), 1u);
    EXPECT_EQ(entries(recipe, "JawOpen")[0].weight, 0.5f);
    const auto& mouth = entries(recipe, "Mouth");
    ASSERT_EQ(mouth.size(), 2u);
    EXPECT_EQ(mouth[0].source, 7);
    EXPECT_EQ(mouth[0].weight, 0.75f);
    EXPECT_EQ(mouth[1].source, 12);
    EXPECT_EQ(index(recipe, "Mouth"), 52);
}

TEST_F(RecipeCompilerTest, AWeightOntoHeadPoseMakesItScalar) {
    const auto recipe = compile("weight JawOpen 1 HeadPose");
    EXPECT_EQ(recipe.derivedParams[recipe.headPoseIndex].type, ParamType::Scalar);
    // Scalar now, so it gets the default clamp too.
    EXPECT_EQ(recipe.modifiers[recipe.headPoseIndex].size(), 1u);
}

TEST_F(RecipeCompilerTest, APoseCannotBeWeighted) {
    const auto recipe = compile("weight HeadPose 0.5 Tilt");
    EXPECT_TRUE(capture.contains(
        "weight command should be applied to a scalar source parameter:weight HeadPose 0.5 Tilt"));
    // The line adds no entry, but Tilt still exists as a parameter with an empty recipe.
    EXPECT_TRUE(entries(recipe, "Tilt").empty());
}

TEST_F(RecipeCompilerTest, WeightSourcesMustBeSources) {
    // Mouth is derived, and a weight reads sources only, so derived parameters can't be chained.
    // Unlike a weighted pose, this throws.
    EXPECT_THROW(compile("weight JawOpen 1 Mouth\nweight Mouth 1 Wide"), RecipeError);
    EXPECT_THROW(compile("weight Nothing 1"), RecipeError);
}

TEST_F(RecipeCompilerTest, ModifiersTakeTheirDefaults) {
    // A switch without numbers gets edges 0.33 and 0.67, and a clamp with one number takes it as
    // the maximum. The default clamp is appended after the written modifiers unless the recipe has
    // a clamp of its own: JawOpen ends with two, MouthSmile_L with one, and Puff, at 29, with
    // three.
    const auto recipe = compile("switch JawOpen\nclamp MouthSmile_L 0.8\nswitch Puff 0.1 0.2\nadd Puff 0.5");
    const auto& jaw = recipe.modifiers[7];
    ASSERT_EQ(jaw.size(), 2u);
    const auto* toggle = dynamic_cast<const Switch*>(jaw[0].get());
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->lowEdge, 0.33f);
    EXPECT_EQ(toggle->highEdge, 0.67f);
    const auto* clamp = dynamic_cast<const Clamp*>(jaw[1].get());
    ASSERT_NE(clamp, nullptr);
    EXPECT_EQ(clamp->maxThreshold, 1);
    const auto& smile = recipe.modifiers[12];
    ASSERT_EQ(smile.size(), 1u);
    EXPECT_EQ(dynamic_cast<const Clamp*>(smile[0].get())->minThreshold, 0);
    EXPECT_EQ(dynamic_cast<const Clamp*>(smile[0].get())->maxThreshold, 0.8f);
    EXPECT_EQ(recipe.modifiers[29].size(), 3u);
}

TEST_F(RecipeCompilerTest, LinesEndAtBarsAndCommentsAtTheEndOfALine) {
    // The comment stops at the bar, so the weight behind it still counts.
    const auto recipe =
        compile("weight JawOpen 0.5 # a comment | weight MouthSmile_L 0.5\r\n\r\nweight MouthSmile_R 2");
    EXPECT_EQ(entries(recipe, "MouthSmile_L")[0].weight, 0.5f);
    EXPECT_EQ(entries(recipe, "MouthSmile_R")[0].weight, 2);
}

TEST_F(RecipeCompilerTest, SkipsLinesItDoesNotKnowAndSaysSo) {
    const auto recipe =
        compile("shout JawOpen 2\n   lonely   # and its comment\nclamp JawOpen\nblend_shape JawOpen Body");
    // The log shows the line as written, with its inner spaces and comment, so that it can be
    // found in the recipe.
    EXPECT_TRUE(capture.contains("Unrecognized line:    lonely   # and its comment"));
    EXPECT_TRUE(capture.contains("Unrecognized line: shout JawOpen 2"));
    EXPECT_TRUE(capture.contains("Unrecognized line: clamp JawOpen"));
    EXPECT_TRUE(capture.contains("Unrecognized line: blend_shape JawOpen Body"));
    EXPECT_TRUE(recipe.blendShapeTargets.empty());
}

TEST_F(RecipeCompilerTest, LinesMayNameParametersDefinedFurtherDown) {
    // Chin is defined by the last line yet used by the first two, so weights have to be handled
    // before the lines that look parameters up.
    const auto recipe =
        compile("rotate Chin Armature/Head/Jaw 10 1 0 0\nclamp Chin 0.5\nweight JawOpen 1 Chin");
    ASSERT_EQ(recipe.rotationTargets.size(), 1u);
    EXPECT_EQ(recipe.modifiers[index(recipe, "Chin")].size(), 1u);
}

TEST_F(RecipeCompilerTest, PuffUsesItsOwnMultiplierAndOnlyWithThatSpelling) {
    // The parameter decides, not the blend shape: JawOpen driving puff_wide gets 100. Parameter
    // names are matched by exact case, so "puff" is unknown and throws.
    const auto recipe = compile("blend_shape Puff Body Puff\nblend_shape JawOpen Body puff_wide");
    ASSERT_EQ(recipe.blendShapeTargets.size(), 2u);
    EXPECT_EQ(recipe.blendShapeTargets[0].multipliers[0], 250);
    EXPECT_EQ(recipe.blendShapeTargets[1].multipliers[0], 100);
    EXPECT_THROW(compile("blend_shape puff Body Puff"), RecipeError);
}

TEST_F(RecipeCompilerTest, BlendShapeNamesMatchAfterTheirLastDotInAnyCase) {
    const auto recipe = compile("blend_shape JawOpen BODY x.JAWOPEN\nblend_shape MouthSmile_L * Smile");
    ASSERT_EQ(recipe.blendShapeTargets.size(), 3u);
    EXPECT_EQ(recipe.blendShapeTargets[0].blendShapeIndex, 0);
    // "smile" and "Other.Smile" both end in "smile".
    EXPECT_EQ(recipe.blendShapeTargets[1].blendShapeIndex, 1);
    EXPECT_EQ(recipe.blendShapeTargets[2].blendShapeIndex, 2);
}

TEST_F(RecipeCompilerTest, PathsMatchInAnyCaseAndBareNamesAtAnyDepth) {
    struct Case {
        const char* path;
        std::vector<engine::Transform*> joints;
    };
    // "/" is the root itself. "/Head" finds nothing because a leading slash anchors the path at
    // the root and Head sits under Armature. "Avatar" finds nothing because a bare name is looked
    // for below the root.
    for (const Case& c :
         {Case{"ARMATURE/Head/JAW", {avatar.jaw.get()}}, Case{"/armature/head/jaw", {avatar.jaw.get()}},
          Case{"Jaw", {avatar.jaw.get(), avatar.extraJaw.get()}}, Case{"/", {&avatar.root->transform()}},
          Case{"/Head", {}}, Case{"Avatar", {}}}) {
        const auto recipe = compile(std::string("rotate HeadPose ") + c.path);
        std::vector<engine::Transform*> found;
        for (const auto& target : recipe.rotationTargets)
            found.push_back(target.target.get());
        EXPECT_EQ(found, c.joints) << c.path;
    }
    // Paths are logged in lower case, the form they are matched in.
    EXPECT_TRUE(capture.contains("Cannot find the joint: /head"));
    EXPECT_TRUE(capture.contains("Cannot find the joint: avatar"));
}

TEST_F(RecipeCompilerTest, AnUnknownBlendShapeIsLoggedAndSkipped) {
    const auto recipe = compile("blend_shape JawOpen Armature/Head Nope\nblend_shape JawOpen Body JawOpen");
    EXPECT_TRUE(capture.contains("Cannot find the blend shape: /armature/head@nope"));
    EXPECT_EQ(recipe.blendShapeTargets.size(), 1u);
}

TEST_F(RecipeCompilerTest, HeadTranslationIsDroppedWhileTheHeadIsFixed) {
    EXPECT_TRUE(compile("translate HeadPose Head").translationTargets.empty());
    // The reference value is the head's resting position, to which a pose is applied. A pose line
    // carries no numbers, so its vector is zero.
    const auto free = compile("translate HeadPose Head", false);
    ASSERT_EQ(free.translationTargets.size(), 1u);
    EXPECT_EQ(free.translationTargets[0].referenceValue, Vector3(0, 1.5f, 0));
    EXPECT_EQ(free.translationTargets[0].vectors[0], Vector3::zero());
}

TEST_F(RecipeCompilerTest, ScalarJointLinesScaleTheirVectorsAndAxes) {
    // Translations are divided by 1000: 10, 20, 30 becomes 0.01, 0.02, 0.03 with x negated.
    // Rotation axes have x negated too, so (1, 0, 0) turns about left, and their length doesn't
    // matter. The bare Jaw matches two joints, giving two translation targets, while both rotate
    // lines reach one joint and share a target.
    const auto recipe = compile(
        "translate JawOpen Jaw 10 20 30\nrotate JawOpen Armature/Head/Jaw 90 0 2 0\nrotate Puff "
        "Armature/Head/Jaw 5 1 0 0");
    ASSERT_EQ(recipe.translationTargets.size(), 2u);
    // x counts to the left.
    EXPECT_EQ(recipe.translationTargets[0].vectors[0], Vector3(-0.01f, 0.02f, 0.03f));
    ASSERT_EQ(recipe.rotationTargets.size(), 1u);
    const auto& jaw = recipe.rotationTargets[0];
    ASSERT_EQ(jaw.rotations.size(), 2u);
    EXPECT_EQ(jaw.rotations[0], Quaternion::angleAxis(90, Vector3::up()));
    EXPECT_EQ(jaw.rotations[1], Quaternion::angleAxis(5, Vector3::left()));
    EXPECT_EQ(jaw.referenceValue, Quaternion::identity());
}

TEST_F(RecipeCompilerTest, NumbersThatDoNotParseEndTheCompile) {
    // 1e39 and -1e40 are beyond the range of a float and are refused rather than turned into
    // infinity. Too small a number is accepted, as 1e-50 becomes 0 in the next test.
    for (const char* number : {"abc", "1.2.3", "", "NaN", "Infinity", "1e39", "-1e40", "1e", "--1", "0x10"})
        EXPECT_THROW(compile(std::string("weight JawOpen ") + number + " Mouth"), RecipeError) << number;
    EXPECT_THROW(compile("translate JawOpen Jaw 1 2"), RecipeError);
    // A line that finds no joint reads none of its numbers.
    EXPECT_NO_THROW(compile("translate JawOpen Nowhere x y z"));
}

TEST(RecipeNumbers, ReadTheInvariantForms) {
    // Commas are passed over as group separators, and digits may be missing on one side of the
    // point.
    for (const auto& [text, value] :
         {std::pair{"1", 1.0f}, std::pair{"-0.5", -0.5f}, std::pair{"+2.5e2", 250.0f},
          std::pair{"1,000.5", 1000.5f}, std::pair{".25", 0.25f}, std::pair{"3.", 3.0f},
          std::pair{"1e-50", 0.0f}})
        EXPECT_EQ(parseRecipeNumber(text), value) << text;
}

TEST_F(RecipeCompilerTest, UnknownParametersEndTheCompile) {
    EXPECT_THROW(compile("clamp Nothing 1"), RecipeError);
    EXPECT_THROW(compile("rotate Nothing Head"), RecipeError);
    // A blend_shape line looks its parameter up only for blend shapes it found.
    EXPECT_NO_THROW(compile("blend_shape Nothing Body NoSuchShape"));
    EXPECT_THROW(compile("blend_shape Nothing Body smile"), RecipeError);
}

TEST_F(RecipeCompilerTest, AModelThatRepeatsANameCannotBeCompiledAgainst) {
    HierarchyResolver resolver;
    resolver.init(avatar.root->transform());
    RecipeOptions options{.blendShapeNames = {"A", "B", "A"}};
    // Even an empty recipe throws, since a repeated name would leave its index ambiguous. The
    // driver itself does open such a model.
    EXPECT_THROW(compileRecipe("", options, resolver), RecipeError);
}

TEST_F(RecipeCompilerTest, LinesReachingOneJointShareItsTarget) {
    const auto recipe = compile("rotate HeadPose Head\nrotate JawOpen armature/head 10 1 0 0");
    ASSERT_EQ(recipe.rotationTargets.size(), 1u);
    // Targets are merged by the joint found, not by the path text: "Head" and "armature/head" are
    // one joint. The indices follow the order of the lines, HeadPose at 49 and then JawOpen at 7.
    EXPECT_EQ(recipe.rotationTargets[0].derivedParamIndices, (std::vector<int>{49, 7}));
}

} // namespace
} // namespace pelmora::facetrack
