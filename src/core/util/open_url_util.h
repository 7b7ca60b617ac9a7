#pragma once

#include <string>

#include "core/store/app_store.h"

namespace pelmora::core {

struct OpenUrlUtil {
    // Opens the address in the in-app web page, through the store.
    static void OpenUrl(const std::string& url, const AppDispatcher& dispatch);
};

} // namespace pelmora::core
