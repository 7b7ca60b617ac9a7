/*
 * Gathers the settings from the build and the environment, checks their form and builds the server
 * and web addresses from them. One Settings object, made on the first call to current(), stands
 * behind the Config getters, and UseSettings overwrites it in place. Checking is separate from
 * loading: CheckSettings logs what problems() finds, but the settings stay in use either way.
 * Addresses are joined by plain concatenation, which relies on roots without a trailing slash.
 */
#include "core/util/config.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "core/util/build_settings.h"
#include "platform/base/log.h"

namespace pelmora::core {
namespace {

std::string fromEnvironment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset, so the environment cannot blank out a
    // build setting.
    return value && *value ? value : fallback;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLoopback(const std::string& host) {
    if (host == "localhost" || host == "[::1]")
        return true;
    // 127.0.0.0/8, written as four decimal numbers.
    if (!host.starts_with("127."))
        return false;
    int parts = 0;
    std::size_t start = 0;
    // The loop also runs when start equals the size, so a trailing dot yields an empty last part
    // and the host is refused. "127.1" passes each check on its parts but has only two of them.
    while (start <= host.size()) {
        const std::size_t end = std::min(host.find('.', start), host.size());
        const std::string part = host.substr(start, end - start);
        // The length and digit tests come before stoi, which would throw on an empty part or on
        // one without digits.
        if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), isDigit) ||
            std::stoi(part) > 255)
            return false;
        ++parts;
        start = end + 1;
    }
    return parts == 4;
}

bool isLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c);
}

bool isHostCharacter(char c) {
    return isLetterOrDigit(c) || c == '-' || c == '.';
}

// What is wrong with an address, or nothing.
std::optional<std::string> addressProblem(const std::string& address) {
    std::string rest;
    bool secure = false;
    if (address.starts_with("https://")) {
        rest = address.substr(8);
        secure = true;
    } else if (address.starts_with("http://")) {
        rest = address.substr(7);
    } else {
        return "is not an http or https address";
    }
    std::string host = rest;
    std::string port;
    // An IPv6 host holds colons itself, so its port is looked for after the closing bracket
    // instead of at the first colon.
    if (rest.starts_with("[")) {
        const auto close = rest.find(']');
        if (close == std::string::npos)
            return "has an unclosed [";
        host = rest.substr(0, close + 1);
        port = rest.substr(close + 1);
    } else if (const auto colon = rest.find(':'); colon != std::string::npos) {
        host = rest.substr(0, colon);
        // The port keeps its colon here, so an empty port means that none was written, while a
        // lone ":" is caught below as one without digits.
        port = rest.substr(colon);
    }
    if (host.empty())
        return "has no host";
    // A slash after the host lands in the host text and fails this test; one after a port fails
    // the digit test below.
    if (!host.starts_with("[") && !std::all_of(host.begin(), host.end(), isHostCharacter))
        return "must be a scheme and a host only, without a path or a trailing slash";
    if (!port.empty()) {
        const std::string digits = port.substr(1);
        // At most five digits reach stoi, so it cannot overflow: 99999 converts and is then
        // refused for being above 65535.
        if (port[0] != ':' || digits.empty() || digits.size() > 5 ||
            !std::all_of(digits.begin(), digits.end(), isDigit) || std::stoi(digits) > 65535)
            return "must be a scheme and a host only, without a path or a trailing slash";
    }
    // Tested last, so an address with a malformed host or port is reported for its form first.
    if (!secure && !isLoopback(host))
        return "uses plain http, which is taken for a loopback host only";
    return std::nullopt;
}

bool isKeyText(const std::string& text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), isLetterOrDigit);
}

Settings& current() {
    // Initialized once, so later changes to the environment are not seen. The reference is to the
    // shared object itself, which lets UseSettings assign through it.
    static Settings settings = Settings::fromBuildAndEnvironment();
    return settings;
}

} // namespace

Settings Settings::fromBuildAndEnvironment() {
    // Designated initializers must follow the order in which Settings declares its fields.
    return {
        .apiRootDev = build_settings::apiRootDev,
        .apiRootStage = build_settings::apiRootStage,
        .apiRoot = fromEnvironment("PELMORA_API_ROOT", build_settings::apiRoot),
        .webRoot = fromEnvironment("PELMORA_WEB_ROOT", build_settings::webRoot),
        .privateKey = fromEnvironment("PELMORA_PRIVATE_KEY", build_settings::privateKey),
        .deviceCode = fromEnvironment("PELMORA_DEVICE_CODE", build_settings::deviceCode),
    };
}

std::vector<std::string> Settings::problems() const {
    std::vector<std::string> lines;
    auto address = [&](const char* name, const std::string& value, bool needed) {
        // An empty optional address passes silently, but one that is filled in is checked like the
        // required ones.
        if (value.empty()) {
            if (needed)
                lines.push_back(std::string("Setting ") + name + " is missing: give it to the build (-D" +
                                name + "=…) or in the environment.");
            return;
        }
        if (const auto problem = addressProblem(value))
            lines.push_back(std::string("Setting ") + name + " " + *problem + ": " + value);
    };
    auto key = [&](const char* name, const std::string& value) {
        if (value.empty()) {
            lines.push_back(std::string("Setting ") + name + " is missing: give it to the build (-D" + name +
                            "=…) or in the environment.");
        } else if (!isKeyText(value)) {
            // The value itself is a secret: only its length goes to the log.
            lines.push_back(std::string("Setting ") + name + " must be 32 letters and digits; it has " +
                            std::to_string(value.size()) + " characters.");
        }
    };
    address("PELMORA_API_ROOT", apiRoot, true);
    address("PELMORA_API_ROOT_STAGE", apiRootStage, false);
    address("PELMORA_API_ROOT_DEV", apiRootDev, false);
    address("PELMORA_WEB_ROOT", webRoot, true);
    key("PELMORA_PRIVATE_KEY", privateKey);
    key("PELMORA_DEVICE_CODE", deviceCode);
    return lines;
}

std::string Config::EnvName(Env env) {
    switch (env) {
    case Env::Dev:
        return "Dev";
    case Env::Stage:
        return "Stage";
    case Env::Prd:
        break;
    }
    // Production leaves the switch through break, so a value outside the enum also gets this name.
    return "Prd";
}

const OrderedMap<std::string, std::string>& Config::ApiBaseUri() {
    static OrderedMap<std::string, std::string> roots;
    const Settings& settings = current();
    // Set again on each call, not just the first, because UseSettings may have replaced the
    // settings in between.
    roots.set(EnvName(Env::Dev), settings.apiRootDev);
    roots.set(EnvName(Env::Stage), settings.apiRootStage);
    roots.set(EnvName(Env::Prd), settings.apiRoot);
    return roots;
}

std::string Config::ApiUriPrefix() {
    const std::string* base = ApiBaseUri().get(EnvType);
    // EnvType has to equal one of the names from EnvName; if no entry is found, the prefix is
    // ApiEndpoint alone.
    return (base ? *base : std::string()) + ApiEndpoint;
}

std::string Config::TermsOfService() {
    return current().webRoot + "/useragreement/";
}

std::string Config::PrivacyPolicy() {
    return current().webRoot + "/privacy/";
}

const std::string& Config::PrivateKey() {
    return current().privateKey;
}

const std::string& Config::DeviceCode() {
    return current().deviceCode;
}

bool Config::CheckSettings() {
    const auto lines = current().problems();
    for (const auto& line : lines)
        log::error(line);
    return lines.empty();
}

const Settings& Config::CurrentSettings() {
    return current();
}

void Config::UseSettings(Settings settings) {
    // Strings handed out earlier by reference, such as the one from PrivateKey, change with this
    // assignment.
    current() = std::move(settings);
}

} // namespace pelmora::core
