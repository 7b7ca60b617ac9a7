// The catalogue's characters, bodies, accessories, scenes and make-up, modelled in code.
#pragma once

#include <string>
#include <vector>

#include "model/model.h"

namespace pelmora::catalogue {

// Node names that the catalogue's slots refer to.
inline constexpr const char* kHatSocket = "HatSocket";
inline constexpr const char* kFaceSocket = "FaceSocket";
inline constexpr const char* kNeckSocket = "NeckSocket";

struct Character {
    std::string key; // stable, used in file names and addresses
    std::string title;
    bool complete = true; // a whole character, or a head that wears a body
    bool disableSystemLight = false;
    std::string skinNode; // the mesh that make-up goes on
    Model model;
};

std::vector<Character> buildCharacters();

struct Item {
    std::string key;
    std::string title;
    Model model;
};

std::vector<Item> buildBodies();
std::vector<Item> buildHats();
std::vector<Item> buildFaceAccessories();
std::vector<Item> buildScenes();

struct MakeUp {
    std::string key;
    std::string title;
    bool overlay = false; // drawn over the skin rather than in its place
    Material material;
};

std::vector<MakeUp> buildMakeUp();

// Head and neck heights shared by every character and body, in metres above the neck socket.
inline constexpr float kBodyBottom = -0.36f;

} // namespace pelmora::catalogue
