// Downloads remote bundles and catalogues with web requests, for the asset-bundle system.
//
// The address hook leaves the token in the query as plain JSON; before the request goes out every
// character that may not stand in an address is percent-escaped (the query's values fully, so
// that "+" and "&" inside the token survive). A failure names the address without its query, so
// no token reaches the log. Main thread.
#pragma once

#include <chrono>
#include <string>

#include "platform/engine/bundles/asset_bundles.h"

namespace pelmora::scene {

// The address as it goes on the wire.
std::string escapeAddress(const std::string& address);
// The address without its query, for messages.
std::string addressForLog(const std::string& address);

class WebBundleFetcher final : public engine::BundleFetcher {
public:
    explicit WebBundleFetcher(std::chrono::seconds stallLimit = std::chrono::seconds(15))
        : stallLimit_(stallLimit) {}
    Promise<std::vector<std::byte>> fetch(const std::string& url) override;

private:
    std::chrono::seconds stallLimit_;
};

} // namespace pelmora::scene
