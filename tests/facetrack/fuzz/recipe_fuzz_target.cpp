// Throws any text at the recipe compiler and the evaluator: a recipe may fail to compile, with a
// RecipeError, but nothing may crash or hang. Built as a libFuzzer target when the compiler is
// clang (cmake -DCMAKE_CXX_COMPILER=clang++ -DPELMORA_FUZZ=ON, then run recipe_fuzzer), and run
// over generated texts by the facetrack tests.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "../avatar_fixture.h"
#include "../scripted_tracker.h"
#include "facetrack/recipe.h"
#include "facetrack/recipe_locators.h"
#include "platform/base/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelmora::facetrack;
    static auto* avatar = new testing::Avatar();
    static const RecipeOptions options{.blendShapeNames = testing::standardBlendShapeNames(),
                                       .fixHeadPosition = false};
    static pelmora::log::Capture* quiet = new pelmora::log::Capture();
    (void)quiet;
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
