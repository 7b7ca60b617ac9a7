// Writing the tracker's model file: the three parts of the published model package, each kept as it
// came, behind a small header that ModelPackage::parse reads.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace pelmora::quorvel {

struct ModelPackage;

// Lays the three parts out as one model file.
std::vector<std::byte> writeModelFile(const ModelPackage& parts);

// Cuts the three parts out of the publisher's packed data file; throws ModelError when the file is
// not the one we know.
ModelPackage partsOfPublishedData(std::span<const std::byte> publishedData);

} // namespace pelmora::quorvel
