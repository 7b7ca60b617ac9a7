// The callback-style twin of HttpManager: the same headers, cookie jar and request building, but
// sent on routines of one scene component and answered through a callback with the finished
// reply, without status handling, cookie merge or logout.
//
// When a request has finished, whatever its outcome, its callback runs and every other request
// still in flight on the component is stopped: their callbacks never run. A caller therefore sends
// one request at a time through it. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/net/http_manager.h"
#include "core/util/mono_singleton.h"
#include "platform/net/web_request.h"

namespace pelmora::core {

class BrindleNetworkManager : public MonoSingleton<BrindleNetworkManager> {
public:
    static constexpr const char* COOKIE = "Cookie";
    // The finished reply, or none when no reply came.
    using Result = std::function<void(const std::optional<net::Response>&)>;

    net::Request initRequest(const std::string& url, net::Method method) const;
    net::Request POST(const std::string& uri, const std::string& jsonText) const;
    net::Request POST(const std::string& uri) const { return HttpManager::POST(uri); }
    net::Request POST(const std::string& uri, const std::vector<MultipartField>& fields,
                      const std::string& filename, const std::string& fileType) const {
        return HttpManager::POST(uri, fields, filename, fileType);
    }
    net::Request GET(const std::string& uri, const std::string& jsonObjectText) const;

    // Throws std::invalid_argument, before anything is sent, for a request the web client refuses.
    void resume(net::Request request, Result actionResult);

    // The same jar, reachability and picture download as HttpManager's.
    static void updateCookie(const std::string& newCookie) { HttpManager::updateCookie(newCookie); }
    static std::string getCookie() { return HttpManager::getCookie(); }
    static std::string getCookie(const std::string& key) { return HttpManager::getCookie(key); }
    static void clearCookie() { HttpManager::clearCookie(); }
    static bool isNetWorkError() { return HttpManager::isNetWorkError(); }
    static Promise<std::shared_ptr<engine::Texture2D>> DownloadImage(const std::string& url) {
        return HttpManager::DownloadImage(url);
    }

private:
    struct Sending;
    static Routine sendRequest(BrindleNetworkManager* self, std::shared_ptr<Sending> sending);

    // Raised by every finished request; a routine of an older generation has been stopped.
    std::uint64_t generation_ = 0;
};

} // namespace pelmora::core
