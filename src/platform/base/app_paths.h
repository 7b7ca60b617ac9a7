// Where the app finds its resources and modules, and keeps its data. The app sets them once at
// start; the resources and modules lie beside the program (build/resources, build/lib), whatever
// the working directory.
#pragma once

#include <filesystem>

namespace pelmora::app_paths {

struct Folders {
    std::filesystem::path resources;
    std::filesystem::path modules;
    std::filesystem::path persistentData; // the data folder
    std::filesystem::path temporaryCache; // inside the data folder
    std::filesystem::path videos;         // the user's videos folder, where the gallery lies
};

const Folders& get();
void set(Folders value);

// The folders beside the running program: <program folder>/../resources and ../lib.
Folders besideProgram();

} // namespace pelmora::app_paths
