/*
 * Turns a false condition into a debug log message, without throwing or aborting itself.
 */
#include "core/util/debug_assert_utils.h"

#include "platform/base/log.h"

namespace pelmora::core {

void DebugAssertUtils::DebugAssert(bool condition, std::string_view logMsg) {
    if (!condition)
        log::debugMessage(logMsg);
}

} // namespace pelmora::core
