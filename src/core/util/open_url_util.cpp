/*
 * Turns an address into one navigation action for the dispatcher it is given.
 */
#include "core/util/open_url_util.h"

namespace pelmora::core {

void OpenUrlUtil::OpenUrl(const std::string& url, const AppDispatcher& dispatch) {
    dispatch(MainNavigatorPushToWebViewAction{.url = url});
}

} // namespace pelmora::core
