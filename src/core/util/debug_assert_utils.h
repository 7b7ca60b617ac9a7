#pragma once

#include <string_view>

namespace pelmora::core {

struct DebugAssertUtils {
    // Writes the message to the debug log when the condition is false.
    static void DebugAssert(bool condition, std::string_view logMsg);
};

} // namespace pelmora::core
