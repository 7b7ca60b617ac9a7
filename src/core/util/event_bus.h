// A hub of named events. The video player listens for pause, full-screen and orientation events.
// A callback may subscribe or unsubscribe while a publish runs: a callback removed before its turn
// is not called, one added during the publish waits for the next. Main thread.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <vector>

namespace pelmora::core {

struct EventBusConstant {
    static constexpr const char* login_success = "LOGIN_SUCCEED";
    static constexpr const char* logout_success = "LOGOUT_SUCCEED";
    static constexpr const char* pauseVideoPlayer = "PAUSE_VIDEO_PLAYER";
    static constexpr const char* fullScreen = "FULL_SCREEN";
    static constexpr const char* changeOrientation = "CHANGE_ORIENTATION";
    static constexpr const char* follow_user = "FOLLOW_USER";
    static constexpr const char* shareAction = "SHARE_ACTION";
    static constexpr const char* article_refresh = "ARTICLE_REFRESH";
    static constexpr const char* article_tab = "ARTICLE_TAB";
};

// The stages of a timed event; nothing uses them yet.
enum class EventStatus { future = 0, countDown = 1, live = 2, past = 3 };

struct EventBus {
    using Arguments = std::vector<std::any>;
    using Callback = std::function<void(const Arguments&)>;

    // The subscription's id, a random GUID text.
    static std::string subscribe(const std::string& name, Callback callback);
    // Whether a subscription was removed.
    static bool unSubscribe(const std::string& name, const std::string& id);
    // Whether the name was ever subscribed to; calls its callbacks in the order they came. A
    // callback's failure ends the publish and reaches the publisher.
    static bool publish(const std::string& name, const Arguments& arguments = {});
};

} // namespace pelmora::core
