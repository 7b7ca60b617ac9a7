// Throws any text at the recipe compiler and the evaluator: a recipe may fail to compile, with a
// RecipeError, but nothing may crash or hang. Also run over generated texts by the facetrack tests.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "../avatar_fixture.h"
#include "../scripted_tracker.h"
#include "facetrack/recipe.h"
#include "facetrack/recipe_locators.h"
#include "fuzz/fuzz_target.h"
#include "platform/base/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelmora::facetrack;
    static auto* avatar = new testing::Avatar();
    static const RecipeOptions options{.blendShapeNames = testing::standardBlendShapeNames(),
                                       .fixHeadPosition = false};
    // One for each input: the compiler logs every line it skips, and the lines would pile up.
    const pelmora::log::Capture quiet;
    HierarchyResolver resolver;
    resolver.init(avatar->root->transform());
    PathFinder finder(avatar->root->transform());
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (TargetLocator* locator :
         {static_cast<TargetLocator*>(&resolver), static_cast<TargetLocator*>(&finder)}) {
        try {
            CompiledRecipe recipe = compileRecipe(text, options, *locator);
            for (auto& source : recipe.sourceParams)
                source.scalar = 0.5f;
            evaluateRecipe(recipe, 0.5f, false);
            evaluateRecipe(recipe, 1, true);
        } catch (const RecipeError&) {
        }
    }
    return 0;
}

std::vector<pelmora::fuzzing::Input> pelmora::fuzzing::seeds() {
    return {
        inputOf(
            "weight JawOpen 0.5\nweight JawOpen 0.25 Mouth\nweight MouthSmile_L 1 Mouth\nclamp Mouth 0.8\n"),
        inputOf("switch JawOpen\nclamp MouthSmile_L 0.8\nswitch Puff 0.1 0.2\nadd Puff 0.5 # the rest | add "
                "Puff 1"),
        inputOf("blend_shape Puff Body Puff\nblend_shape JawOpen BODY x.JAWOPEN\nblend_shape MouthSmile_L * "
                "Smile\r\n"),
        inputOf("rotate Chin Armature/Head/Jaw 10 1 0 0\nclamp Chin 0.5\nweight JawOpen 1 Chin\nrotate "
                "HeadPose /Extra/jaw"),
        inputOf("translate JawOpen Jaw 10 20 30\nrotate JawOpen Armature/Head/Jaw 90 0 2 0\ntranslate "
                "HeadPose Head\n"
                "rotate LeftEyePose Armature/Head\nweight JawOpen 1 HeadPose"),
    };
}
