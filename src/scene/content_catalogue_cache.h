// The content catalogue, read from the server and kept on the device, so that a start without the
// server still finds the bundles it downloaded before. Main thread.
#pragma once

#include <filesystem>
#include <string>

#include "platform/base/promise.h"

namespace pelmora::scene {

// Reads the catalogue at `address` (through the address hook and the fetcher), makes it the
// asset-bundle system's, and keeps its text in `keptCopy`. When the server cannot give it, the
// kept copy is used; the promise fails only when neither can be read.
Promise<void> loadContentCatalogue(const std::string& address, const std::filesystem::path& keptCopy);

} // namespace pelmora::scene
