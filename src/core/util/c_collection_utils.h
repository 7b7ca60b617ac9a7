#pragma once

#include <memory>
#include <optional>

namespace pelmora::core {

// Null-or-empty tests for any collection with empty(), held directly, in an optional or by pointer.
struct CCollectionUtils {
    template <class Collection>
    static bool isNullOrEmpty(const Collection* collection) {
        return !collection || collection->empty();
    }
    template <class Collection>
    static bool isNullOrEmpty(const std::optional<Collection>& collection) {
        return !collection || collection->empty();
    }
    template <class Collection>
    static bool isNullOrEmpty(const std::shared_ptr<Collection>& collection) {
        return !collection || collection->empty();
    }
    template <class Collection>
    static bool isNotNullAndEmpty(const Collection& collection) {
        return !isNullOrEmpty(collection);
    }
};

} // namespace pelmora::core
