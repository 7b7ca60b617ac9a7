// Sheets of pictures that show each face at rest and in strong expressions, dressed and framed as
// the app frames it, for judging the models by eye.
#pragma once

#include <filesystem>

namespace pelmora::catalogue {

void writeLookSheets(const std::filesystem::path& folder);

} // namespace pelmora::catalogue
