/*
 * Builds the text of retargeting recipes, one line per writer call, and composes from it the
 * recipe for a face. Both face recipes begin with the same mixes, which turn tracker shapes into
 * parameters such as MouthOpen, and then tie parameters to blend shapes through one shared table
 * and to the head and eye joints. The first assumes that all shapes and joints exist; the second
 * writes lines only for what the given face has. Vectors are mirrored and numbers shortened on the
 * way into the text.
 */
#include "model/recipe.h"

#include <fmt/format.h>
#include <cmath>

namespace pelmora::catalogue {
namespace {

std::string number(float value) {
    if (std::abs(value - std::round(value)) < 1e-4f)
        return fmt::format("{}", static_cast<int>(std::round(value)));
    auto text = fmt::format("{:.3f}", value);
    while (text.back() == '0')
        text.pop_back();
    return text;
}

// How far a lower lip dropped all the way opens the mouth, on each side.
constexpr float kLowerLipOpens = 0.3f;

// The recipe's x runs to the left; the app's to the right.
glm::vec3 recipeTerms(glm::vec3 v) {
    return {-v.x, v.y, v.z};
}

} // namespace

RecipeWriter& RecipeWriter::comment(const std::string& text) {
    // The text has to be a single line, since only its start gets the mark; anything after a line
    // break would stand in the recipe as a line of its own.
    lines_.push_back("# " + text);
    return *this;
}

RecipeWriter& RecipeWriter::weight(const std::string& source, float weight, const std::string& destination) {
    // Without a destination the line ends after the number, as in "weight EyeBlink_L 1.15".
    lines_.push_back(
        fmt::format("weight {} {}{}", source, number(weight), destination.empty() ? "" : " " + destination));
    return *this;
}

RecipeWriter& RecipeWriter::clamp(const std::string& parameter, float max, float min) {
    // The maximum is written before the minimum, in the order of the arguments: a range of 0 to 1
    // reads "clamp MouthOpen 1 0".
    lines_.push_back(fmt::format("clamp {} {} {}", parameter, number(max), number(min)));
    return *this;
}

RecipeWriter& RecipeWriter::clamp(const std::string& parameter, float max) {
    lines_.push_back(fmt::format("clamp {} {}", parameter, number(max)));
    return *this;
}

RecipeWriter& RecipeWriter::toggle(const std::string& parameter, float low, float high) {
    // The recipe's word is "switch", which C++ reserves, so the method has another name.
    lines_.push_back(fmt::format("switch {} {} {}", parameter, number(low), number(high)));
    return *this;
}

RecipeWriter& RecipeWriter::add(const std::string& parameter, float value) {
    lines_.push_back(fmt::format("add {} {}", parameter, number(value)));
    return *this;
}

RecipeWriter& RecipeWriter::blendShape(const std::string& parameter, const std::string& path,
                                       const std::string& shape) {
    lines_.push_back(fmt::format("blend_shape {} {} {}", parameter, path, shape));
    return *this;
}

RecipeWriter& RecipeWriter::translate(const std::string& parameter, const std::string& path,
                                      glm::vec3 metres) {
    // Mirrored and scaled to thousandths: (0, -0.003, 0.03) metres is written as "0 -3 30".
    const glm::vec3 v = recipeTerms(metres) * 1000.0f;
    lines_.push_back(
        fmt::format("translate {} {} {} {} {}", parameter, path, number(v.x), number(v.y), number(v.z)));
    return *this;
}

RecipeWriter& RecipeWriter::translatePose(const std::string& parameter, const std::string& path) {
    // With no vector on the line, the parameter itself has to supply the movement, as HeadPose
    // does; rotatePose works the same way for turns.
    lines_.push_back(fmt::format("translate {} {}", parameter, path));
    return *this;
}

RecipeWriter& RecipeWriter::rotate(const std::string& parameter, const std::string& path, float degrees,
                                   glm::vec3 axis) {
    // Only the axis is mirrored; the angle is written as given. Turning by -18 about the app's
    // right gives "-18 -1 0 0".
    const glm::vec3 a = recipeTerms(axis);
    lines_.push_back(fmt::format("rotate {} {} {} {} {} {}", parameter, path, number(degrees), number(a.x),
                                 number(a.y), number(a.z)));
    return *this;
}

RecipeWriter& RecipeWriter::rotatePose(const std::string& parameter, const std::string& path) {
    lines_.push_back(fmt::format("rotate {} {}", parameter, path));
    return *this;
}

std::string RecipeWriter::text() const {
    std::string out;
    for (const auto& line : lines_)
        out += line + "\n";
    return out;
}

const std::vector<std::pair<std::string, std::string>>& faceShapeTargets() {
    // A list of pairs and not a map by shape, because jawOpen stands in it twice: MouthOpen drives
    // it, and so does TongueShown, which opens the jaw for the tongue. The list is built once and
    // the reference stays valid for the rest of the program.
    static const std::vector<std::pair<std::string, std::string>> shapes{{"EyeBlink_L", "blink_L"},
                                                                         {"EyeBlink_R", "blink_R"},
                                                                         {"EyeWide_L", "wide_L"},
                                                                         {"EyeWide_R", "wide_R"},
                                                                         {"EyeSquint_L", "squint_L"},
                                                                         {"EyeSquint_R", "squint_R"},
                                                                         {"BrowsD_L", "browDown_L"},
                                                                         {"BrowsD_R", "browDown_R"},
                                                                         {"BrowsU_L", "browUp_L"},
                                                                         {"BrowsU_R", "browUp_R"},
                                                                         {"BrowsU_C", "browInnerUp"},
                                                                         {"MouthOpen", "jawOpen"},
                                                                         {"JawLeft", "jawLeft"},
                                                                         {"JawRight", "jawRight"},
                                                                         {"JawFwd", "jawFwd"},
                                                                         {"MouthClosed", "mouthClose"},
                                                                         {"Smile_L", "smile_L"},
                                                                         {"Smile_R", "smile_R"},
                                                                         {"MouthFrown_L", "frown_L"},
                                                                         {"MouthFrown_R", "frown_R"},
                                                                         {"MouthLeft", "mouthLeft"},
                                                                         {"MouthRight", "mouthRight"},
                                                                         {"MouthUp", "mouthUp"},
                                                                         {"LipsStretch_L", "stretch_L"},
                                                                         {"LipsStretch_R", "stretch_R"},
                                                                         {"LipsPucker", "pucker"},
                                                                         {"LipsFunnel", "funnel"},
                                                                         {"LipsUpperUp_L", "upperUp_L"},
                                                                         {"LipsUpperUp_R", "upperUp_R"},
                                                                         {"LipsLowerDown_L", "lowerDown_L"},
                                                                         {"LipsLowerDown_R", "lowerDown_R"},
                                                                         {"Puff", "puff"},
                                                                         {"Sneer_L", "sneer_L"},
                                                                         {"Sneer_R", "sneer_R"},
                                                                         {"TongueShown", "jawOpen"}};
    return shapes;
}

namespace {

// The parameters that the tracker's shapes are mixed into before they reach the face's shapes.
void writeMixes(RecipeWriter& r, const FaceRecipeOptions& options) {
    r.comment("Eyes: a blink that reaches 0.87 already shuts the lids.");
    for (const char* side : {"L", "R"}) {
        const std::string s = side;
        r.weight("EyeBlink_" + s, 1.15f);
    }
    r.comment("Lips pressed or rolled in close the mouth over an open jaw.");
    // The weights into MouthClosed total 1 + 0.35 + 0.35 = 1.7, and those into MouthOpen 1.6 times
    // the jaw option, so both parameters are clamped to 0..1 further down before they drive a
    // shape.
    r.weight("LipsTogether", 1, "MouthClosed");
    r.weight("LipsUpperClose", 0.35f, "MouthClosed");
    r.weight("LipsLowerClose", 0.35f, "MouthClosed");
    r.comment("The mouth opens with the jaw, and with the lower lip, which the tracker often sees drop");
    r.comment("while speaking more than the chin.");
    r.weight("JawOpen", options.jaw, "MouthOpen");
    // The lip's share scales with the jaw option, so a face with a jaw of 0.5 gets 0.15 from each
    // side and keeps the proportion between lip and chin.
    r.weight("LipsLowerDown_L", kLowerLipOpens * options.jaw, "MouthOpen");
    r.weight("LipsLowerDown_R", kLowerLipOpens * options.jaw, "MouthOpen");
    r.clamp("MouthOpen", 1, 0);
    r.clamp("MouthClosed", 1, 0);
    // The smiles go to parameters of their own, so that the resting smile can be added to them;
    // the table of targets reads Smile_L and Smile_R, not the tracker's names.
    r.weight("MouthSmile_L", 1, "Smile_L");
    r.weight("MouthSmile_R", 1, "Smile_R");
    if (options.restingSmile > 0) {
        r.add("Smile_L", options.restingSmile);
        r.add("Smile_R", options.restingSmile);
    }
    r.comment("The tongue slides out all at once, and stays out until it is well back in.");
    r.weight("TongueOut", 1, "TongueShown");
    r.toggle("TongueShown", 0.3f, 0.6f);
    // A limit of 0 means no limit and must write no line, as a clamp at 0 would be a different
    // instruction.
    if (options.headTurnLimit > 0)
        r.clamp("HeadPose", options.headTurnLimit);
}

} // namespace

std::string faceRecipe(const FaceRecipeOptions& options) {
    RecipeWriter r;
    // The parameters made here, such as MouthOpen and TongueShown, are the ones that the blend
    // shape lines below refer to.
    writeMixes(r, options);
    r.comment("Blend shapes, on every mesh of the face that has them.");
    for (const auto& [parameter, shape] : faceShapeTargets())
        r.blendShape(parameter, "*", shape);

    r.comment("The head turns as the user's does, and each eye follows its own gaze.");
    r.rotatePose("HeadPose", options.headPath);
    r.translatePose("HeadPose", options.headPath);
    const glm::vec3 up(0, 1, 0), right(1, 0, 0);
    for (const char* side : {"L", "R"}) {
        const std::string s = side, eye = "Eye_" + s;
        // The face's left lies towards -x in head space: looking there turns +z towards -x.
        r.rotate("EyelidLeft_" + s, eye, -options.gazeSideways, up);
        r.rotate("EyelidRight_" + s, eye, options.gazeSideways, up);
        // Up and down turn about the right axis in opposite senses, and the same pair of lines
        // serves both eyes because each parameter carries its side's suffix.
        r.rotate("EyelidUp_" + s, eye, -options.gazeUpDown, right);
        r.rotate("EyelidDown_" + s, eye, options.gazeUpDown, right);
    }
    // With the default reach of 0.03 the tongue moves 30 thousandths forward and 3 down when
    // TongueShown is 1.
    r.translate("TongueShown", "Tongue", glm::vec3(0, -0.1f, 1) * options.tongueReach);
    r.rotate("TongueLeft", "Tongue", -20, up);
    r.rotate("TongueRight", "Tongue", 20, up);
    r.rotate("TongueUp", "Tongue", -18, right);
    r.rotate("TongueDown", "Tongue", 18, right);
    return r.text();
}

std::string modelledFaceRecipe(const ModelledFace& face) {
    // Default options: only the jaw and gaze amounts are used from them, while the paths of the
    // joints come from the face itself.
    const FaceRecipeOptions options;
    RecipeWriter r;
    writeMixes(r, options);
    r.comment("The face's blend shapes that follow the common names.");
    for (const auto& [parameter, shape] : faceShapeTargets())
        if (face.shapes.contains(lowerCase(shape)))
            r.blendShape(parameter, "*", shape);
    if (!face.headPath.empty()) {
        r.comment("The head turns as the user's does.");
        r.rotatePose("HeadPose", face.headPath);
        r.translatePose("HeadPose", face.headPath);
    }
    // Seen from the viewer, gazing to the face's left turns the eye about up by a negative angle,
    // and gazing up turns it about +x; each axis is given in the frame of the eye's parent.
    const glm::vec3 up(0, 1, 0), right(1, 0, 0);
    if (face.eyes[0] || face.eyes[1])
        r.comment("Each eye follows its own gaze.");
    for (std::size_t e = 0; e < face.eyes.size(); ++e) {
        if (!face.eyes[e])
            continue;
        const std::string s = e == 0 ? "L" : "R";
        const auto& eye = *face.eyes[e];
        // The inverse of the parent's world rotation brings a world axis into the parent's frame.
        // Under a parent turned half round about up, right (1, 0, 0) becomes (-1, 0, 0) and up
        // stays as it is.
        const glm::quat toParent = glm::inverse(eye.parentRotation);
        r.rotate("EyelidLeft_" + s, eye.path, -options.gazeSideways, toParent * up);
        r.rotate("EyelidRight_" + s, eye.path, options.gazeSideways, toParent * up);
        // The signs for up and down are the reverse of those in faceRecipe, whose faces look along
        // +z. A half turn about up reverses the right axis but not the up axis, so the sideways
        // signs are the same in both.
        r.rotate("EyelidUp_" + s, eye.path, options.gazeUpDown, toParent * right);
        r.rotate("EyelidDown_" + s, eye.path, -options.gazeUpDown, toParent * right);
    }
    return r.text();
}

std::string lowerCase(std::string text) {
    // Only the ASCII letters change. Bytes of other UTF-8 characters pass through, and the result
    // does not depend on the locale.
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace pelmora::catalogue
