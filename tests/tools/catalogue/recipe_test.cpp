/*
 * Reads the retargeting recipe out of each character's settings, splits it into tokens and checks
 * it against the model and the tracker's names. The first test covers the grammar and the
 * references; later ones rebuild the rotations and weights to see that gaze, head and mouth move
 * the right way on screen. They build on the first: they index tokens directly and rely on the
 * token counts it asserts. The last test pins the text that RecipeWriter produces.
 */
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "model/characters.h"
#include "model/face.h"
#include "model/recipe.h"
#include "modules/quorvel/blend_shapes.h"

namespace pelmora::catalogue {
namespace {

// The tracker's blend shapes, in its order.
const std::vector<std::string> kTrackerShapes{quorvel::kBlendShapeNames.begin(),
                                              quorvel::kBlendShapeNames.end()};

// split never yields a Line without tokens, which is why the tests read tokens[0] unchecked.
struct Line {
    std::vector<std::string> tokens;
};

// Lines and tokens as the recipe compiler splits them.
std::vector<Line> split(const std::string& recipe) {
    std::vector<Line> lines;
    const std::regex lineBreak("[\r|\n]+"), comment("#.*$"), space("[\t| ]+");
    // The -1 asks for the text between matches instead of the matches themselves.
    for (std::sregex_token_iterator it(recipe.begin(), recipe.end(), lineBreak, -1), end; it != end; ++it) {
        std::string line = std::regex_replace(it->str(), comment, "");
        // Trimming comes after the comment is cut, so a line holding only a comment becomes empty
        // and is dropped. Without trimming, an indented line would get an empty first token where
        // its command belongs.
        line = std::regex_replace(line, std::regex("^\\s+|\\s+$"), "");
        if (line.empty())
            continue;
        Line out;
        for (std::sregex_token_iterator t(line.begin(), line.end(), space, -1); t != end; ++t)
            out.tokens.push_back(t->str());
        lines.push_back(out);
    }
    return lines;
}

std::string lower(std::string text) {
    // The cast to unsigned char is required, since std::tolower is undefined for negative values,
    // which bytes of non-ASCII text can have as plain char.
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Every object's path below the root (lower case, with a leading "/") and every bare name.
void index(const Node& node, const std::string& path, std::set<std::string>& paths,
           std::set<std::string>& names, std::set<std::string>& shapes, const Model& model) {
    // Starts at the children, so the root's own name is never part of a path. With path empty, a
    // child Avatar that holds Neck gives "/avatar" and "/avatar/neck".
    for (const auto& child : node.children) {
        const std::string p = path + "/" + lower(child.name);
        paths.insert(p);
        names.insert(lower(child.name));
        // A negative mesh index means that the node draws nothing and has no shapes to offer.
        if (child.mesh >= 0)
            for (const auto& target : model.meshes[static_cast<std::size_t>(child.mesh)].morphs)
                shapes.insert(lower(target.name));
        index(child, p, paths, names, shapes, model);
    }
}

// Scans the settings text by hand and undoes the JSON escapes on the way, returning the recipe of
// the first retargeter among the root's components. When there is none the test is marked as
// failed and the caller goes on with an empty recipe.
std::string recipeOf(const Character& character) {
    for (const auto& component : character.model.root.components)
        if (component.type == "QuorvelRetargeter") {
            const auto at = component.settingsJson.find("\"Recipe\":\"");
            EXPECT_NE(at, std::string::npos);
            std::string text;
            // The search text is 10 characters long, so this starts at the first character of the
            // value and runs to the first quote that is not escaped.
            for (std::size_t i = at + 10; component.settingsJson[i] != '"'; ++i) {
                if (component.settingsJson[i] == '\\') {
                    // Steps over the backslash so that an escaped quote does not end the loop. The
                    // letter n becomes a line break; otherwise the character after the backslash
                    // is kept, which suits quotes and backslashes.
                    ++i;
                    text += component.settingsJson[i] == 'n' ? '\n' : component.settingsJson[i];
                } else {
                    text += component.settingsJson[i];
                }
            }
            return text;
        }
    ADD_FAILURE() << character.key << " has no retargeter";
    return {};
}

TEST(Recipe, EveryLineCompilesAgainstTheCharacterItDrives) {
    const std::set<std::string> commands{"weight",      "clamp",     "switch", "add",
                                         "blend_shape", "translate", "rotate"};
    // Collected over all the characters and compared with commands at the end, so a command that
    // no recipe uses fails the test too.
    std::set<std::string> used;
    for (const auto& character : buildCharacters()) {
        // The root itself is a valid target, and index does not add it.
        std::set<std::string> paths{"/"}, names, shapes;
        index(character.model.root, "", paths, names, shapes, character.model);
        std::set<std::string> sources(kTrackerShapes.begin(), kTrackerShapes.end());
        sources.insert({"HeadPose", "LeftEyePose", "RightEyePose"});
        std::set<std::string> derived = sources;
        const auto lines = split(recipeOf(character));
        // A pass of its own, so that a line may use a derived name before the weight line that
        // defines it. In "weight JawOpen 0.9 Open" the fourth token, Open, is the new name; a
        // shorter weight line defines none.
        for (const auto& line : lines)
            if (line.tokens[0] == "weight" && line.tokens.size() >= 4)
                derived.insert(line.tokens[3]);
        std::set<std::string> mapped;
        for (const auto& line : lines) {
            const auto& t = line.tokens;
            SCOPED_TRACE(character.key + ": " + t[0] + " " + (t.size() > 1 ? t[1] : ""));
            ASSERT_TRUE(commands.contains(t[0]));
            used.insert(t[0]);
            // The least number of tokens, the command included; the checks below index up to it.
            ASSERT_GE(t.size(), t[0] == "blend_shape" ? 4u : t[0] == "switch" ? 2u : 3u);
            if (t[0] == "clamp" || t[0] == "switch" || t[0] == "add") {
                for (std::size_t k = 2; k < t.size(); ++k)
                    EXPECT_NO_THROW((void)std::stof(t[k]));
            }
            if (t[0] == "weight") {
                // A weight must read the tracker directly, not a derived name, so weights cannot
                // be chained.
                EXPECT_TRUE(sources.contains(t[1]));
                EXPECT_NE(t[1], "HeadPose");
                EXPECT_NO_THROW((void)std::stof(t[2]));
                mapped.insert(t[1]);
                // Skips the test against derived, as the stricter one against sources has been
                // made.
                continue;
            }
            EXPECT_TRUE(derived.contains(t[1]));
            mapped.insert(t[1]);
            if (t[0] == "blend_shape") {
                EXPECT_EQ(t[2], "*");
                EXPECT_TRUE(shapes.contains(lower(t[3])));
            }
            if (t[0] == "translate" || t[0] == "rotate") {
                // Both sides are in lower case. With a slash the target is a full path from the
                // root, so "Neck/Head" is looked up as "/neck/head"; a bare "Head" matches an
                // object of that name at any depth.
                std::string path = lower(t[2]);
                if (path.find('/') != std::string::npos && path[0] != '/')
                    path = "/" + path;
                EXPECT_TRUE(path[0] == '/' ? paths.contains(path) : names.contains(path)) << path;
                const bool pose = t[1] == "HeadPose" || t[1] == "LeftEyePose" || t[1] == "RightEyePose";
                if (!pose) {
                    // A scalar source needs its full motion spelled out after the target: three
                    // offsets for translate, or an angle and three axis parts for rotate. Pose
                    // sources are let through without these numbers.
                    ASSERT_EQ(t.size(), t[0] == "rotate" ? 7u : 6u);
                    for (std::size_t k = 3; k < t.size(); ++k)
                        EXPECT_NO_THROW((void)std::stof(t[k]));
                }
            }
        }
        // mapped holds what the recipe reads, through a weight or directly, so a tracker shape
        // that drives nothing is reported here.
        for (const auto& shape : kTrackerShapes)
            EXPECT_TRUE(mapped.contains(shape)) << character.key << " ignores " << shape;
        EXPECT_TRUE(mapped.contains("HeadPose"));
    }
    EXPECT_EQ(used, commands);
}

// The turn that a scalar rotate line applies in full, as the compiler builds it.
glm::quat lineRotation(const std::vector<std::string>& t) {
    // The first axis number counts towards -x, so "1 0 0" turns about (-1, 0, 0). The line needs
    // all seven tokens and an axis that is not zero, which could not be normalised.
    const glm::vec3 axis = glm::vec3(-1, 0, 0) * std::stof(t[4]) + glm::vec3(0, 1, 0) * std::stof(t[5]) +
                           glm::vec3(0, 0, 1) * std::stof(t[6]);
    return glm::angleAxis(glm::radians(std::stof(t[3])), glm::normalize(axis));
}

TEST(Recipe, GazeTurnsEachEyeTowardsTheSideOfTheScreenTheUserLooksAt) {
    // EyelidLeft is a look towards the face's left, which the mirrored preview shows on the right.
    const auto shark = buildCharacters().front();
    const glm::quat turn = shark.model.root.find("Avatar")->rotation;
    for (const auto& line : split(recipeOf(shark))) {
        const auto& t = line.tokens;
        if (t[0] != "rotate" || !t[1].starts_with("Eyelid"))
            continue;
        // The line's turn acts first, on the eye's forward +z, and the Avatar's rotation then
        // takes it into the viewer's space, where facing the viewer means negative z.
        const glm::vec3 gaze = turn * (lineRotation(t) * glm::vec3(0, 0, 1));
        SCOPED_TRACE(t[1]);
        EXPECT_LT(gaze.z, 0) << "still faces the viewer";
        // The bound of 0.3 is the sine of about 17 degrees, and the 0.2 used for up and down that
        // of about 12, so a gaze that barely turns fails as well.
        if (t[1].starts_with("EyelidLeft")) {
            EXPECT_GT(gaze.x, 0.3f);
        }
        if (t[1].starts_with("EyelidRight")) {
            EXPECT_LT(gaze.x, -0.3f);
        }
        if (t[1].starts_with("EyelidUp")) {
            EXPECT_GT(gaze.y, 0.2f);
        }
        if (t[1].starts_with("EyelidDown")) {
            EXPECT_LT(gaze.y, -0.2f);
        }
    }
}

TEST(Recipe, TheHeadMirrorsTheUserAndFacesTheViewerWhenTheUserFacesTheCamera) {
    const auto characters = buildCharacters();
    for (const auto& character : characters) {
        SCOPED_TRACE(character.key);
        const Node* avatar = character.model.root.find("Avatar");
        const Node* neck = character.model.root.find("Neck");
        const Node* head = character.model.root.find("Head");
        // As the retargeter turns a tracked head: 180 degrees about up, then the loader's 15 about
        // right, applied to the head joint's rest rotation.
        const auto world = [&](glm::quat tracked) {
            // Products act from right to left: the tracked turn first, then the half turn, then
            // the 15 degrees.
            const glm::quat r = glm::angleAxis(glm::radians(15.0f), glm::vec3(1, 0, 0)) *
                                glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)) * tracked;
            return avatar->rotation * neck->rotation * r * head->rotation;
        };
        const glm::quat facing = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
        const glm::vec3 nose = world(facing) * glm::vec3(0, 0, 1);
        // The two half turns cancel, so the rest rotations of avatar, neck and head must absorb
        // the remaining 15 degrees. The tolerance lets the nose be off by about 0.8 degrees.
        EXPECT_NEAR(nose.z, -1, 1e-4f) << "looks past the viewer";
        // In the tracker's world +x is the picture's right; the avatar's must be the screen's right.
        const glm::quat turnedRight = glm::angleAxis(glm::radians(-20.0f), glm::vec3(0, 1, 0)) * facing;
        // The ASSERT checks the test's own input, here x = sin 20 degrees = 0.34, before the
        // avatar is judged by the same measure. The lean and the nod follow the same pattern.
        ASSERT_GT((turnedRight * glm::vec3(0, 0, 1)).x, 0.2f);
        EXPECT_GT((world(turnedRight) * glm::vec3(0, 0, 1)).x, 0.2f);
        // Multiplied on the right, so the lean is about the head's own forward axis, before it is
        // turned to the camera.
        const glm::quat leansRight = facing * glm::angleAxis(glm::radians(15.0f), glm::vec3(0, 0, 1));
        ASSERT_GT((leansRight * glm::vec3(0, 1, 0)).x, 0.1f);
        EXPECT_GT((world(leansRight) * glm::vec3(0, 1, 0)).x, 0.1f);
        const glm::quat nods = facing * glm::angleAxis(glm::radians(20.0f), glm::vec3(1, 0, 0));
        ASSERT_LT((nods * glm::vec3(0, 0, 1)).y, -0.2f);
        EXPECT_LT((world(nods) * glm::vec3(0, 0, 1)).y, -0.2f);
    }
}

TEST(Recipe, TheMouthOpensWithTheJawAndWithTheLowerLip) {
    // While speaking the tracker often sees the lower lip drop more than the chin; either opens
    // the avatar's mouth, and a lip dropped on both sides opens it a good part of the way.
    for (const auto& character : buildCharacters()) {
        SCOPED_TRACE(character.key);
        const auto lines = split(recipeOf(character));
        // The name that drives jawOpen, found by its use and not spelled out here. TongueShown is
        // passed over; of several others the last would count.
        std::string opening;
        for (const auto& line : lines)
            if (line.tokens[0] == "blend_shape" && line.tokens[3] == "jawOpen" &&
                line.tokens[1] != "TongueShown")
                opening = line.tokens[1];
        ASSERT_FALSE(opening.empty());
        std::map<std::string, float> into;
        for (const auto& line : lines)
            if (line.tokens[0] == "weight" && line.tokens.size() >= 4 && line.tokens[3] == opening)
                into[line.tokens[1]] = std::stof(line.tokens[2]);
        // operator[] gives 0 for a source that has no weight line, so a missing line fails the
        // bound instead of going unnoticed.
        EXPECT_GT(into["JawOpen"], 0.8f);
        EXPECT_GT(into["LipsLowerDown_L"] + into["LipsLowerDown_R"], 0.4f);
    }
}

TEST(Recipe, WriterSpeaksTheRecipesTermsLeftUpForwardInThousandths) {
    RecipeWriter writer;
    writer.translate("JawOpen", "Jaw", {0.01f, 0.002f, -0.005f}).rotate("MouthLeft", "A/B", 12.5f, {1, 0, 0});
    // Offsets are multiplied by 1000 and x changes sign, so 0.01 becomes -10. The rotation keeps
    // its angle of 12.5 and only its axis has x negated.
    EXPECT_EQ(writer.text(), "translate JawOpen Jaw -10 2 -5\nrotate MouthLeft A/B 12.5 -1 0 0\n");
}

} // namespace
} // namespace pelmora::catalogue
