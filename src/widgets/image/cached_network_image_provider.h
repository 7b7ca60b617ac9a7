// Where a network picture comes from: the file cache when it holds a good copy of the address,
// the network otherwise. Only http and https addresses are downloaded. A download that is no
// picture, or is absurdly large, is not cached; a damaged cache file is downloaded again. The
// provider is its own key: two with the same address and scale share one load and one picture
// in memory. Main thread.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "platform/base/promise.h"
#include "platform/ui/picture.h"

namespace pelmora::widgets {

struct CachedImageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class CachedNetworkImageProvider {
public:
    static constexpr std::size_t kMaximumBytes = 16 << 20;
    static constexpr double kMaximumSide = 8192; // pixels

    std::string url;
    double scale = 1.0;
    std::map<std::string, std::string> headers;

    bool operator==(const CachedNetworkImageProvider& other) const {
        return url == other.url && scale == other.scale;
    }
    std::size_t hash() const;
    std::string text() const;

    // The picture, from memory, the file cache or the network; rejects with CachedImageError.
    Promise<ui::Picture> load() const;
    // The picture when it is held in memory already.
    ui::Picture cached() const;
    static bool isGif(const std::string& url);
    // Forgets the pictures held in memory (not the file cache).
    static void clearMemoryCache();

private:
    Promise<ui::Picture> loadFromNetwork() const;
};

} // namespace pelmora::widgets
