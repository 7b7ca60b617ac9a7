/*
 * Feeds ten thousand generated texts and two very long ones to the fuzz target, which compiles and
 * evaluates each with two locators. The target swallows RecipeError, so a test fails on a crash,
 * on another exception or on taking too long.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

#include "platform/engine/frame_loop.h"

// Declared by hand, so it must keep the signature and C linkage of the definition in the fuzz
// target.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace pelmora::facetrack {
namespace {

// Texts made of recipe words, numbers, paths and noise, joined by the separators that matter.
std::string generatedRecipe(std::mt19937& random) {
    static const char* words[] = {"weight",
                                  "clamp",
                                  "switch",
                                  "add",
                                  "blend_shape",
                                  "translate",
                                  "rotate",
                                  "JawOpen",
                                  "Puff",
                                  "HeadPose",
                                  "LeftEyePose",
                                  "Mouth",
                                  "Body",
                                  "Jaw",
                                  "/",
                                  "*",
                                  "Armature/Head/Jaw",
                                  "/Extra/jaw",
                                  "smile",
                                  "Face.JawOpen",
                                  "0.5",
                                  "-1e3",
                                  "1,000",
                                  "NaN",
                                  "1e39",
                                  "{",
                                  "#",
                                  "|",
                                  "\t",
                                  "\r\n",
                                  "\xff\xfe",
                                  "",
                                  "  ",
                                  "x.y.z",
                                  "..."};
    // The bounds are inclusive, hence the - 1: without it pick could read past the table.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(words) - 1);
    std::uniform_int_distribution<int> length(0, 60);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string text;
    const int count = length(random);
    for (int i = 0; i < count; ++i) {
        // About one piece in ten is a raw byte, which may be zero, so the text must be passed on
        // with its size and not as a C string.
        if (random() % 10 == 0)
            text += static_cast<char>(byte(random));
        else
            text += words[pick(random)];
        // One separator in four ends the line, so lines average four pieces, close to the length
        // of real commands.
        text += random() % 4 == 0 ? "\n" : " ";
    }
    return text;
}

TEST(RecipeFuzz, NoTextCrashesOrHangsTheCompiler) {
    // The fixed seed repeats the same texts from run to run, so a failure can be reproduced.
    std::mt19937 random(20261229);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10000; ++i) {
        const std::string text = generatedRecipe(random);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }
    // A long recipe: a million characters of one valid line repeated, and as many of noise.
    std::string longText;
    // The piece is 29 characters, so this makes 34,483 lines that reach the same joints. Work
    // growing with the square of the line count would show here.
    while (longText.size() < 1000000)
        longText += "rotate JawOpen Jaw 1 0 1 0 | ";
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(longText.data()), longText.size());
    // A million bars are a million empty lines.
    std::string noise(1000000, '|');
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(noise.data()), noise.size());
    // One limit covers the whole test. It is generous, so that slow machines pass.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120));
}

} // namespace
} // namespace pelmora::facetrack
