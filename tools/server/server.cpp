/*
 * Runs the HTTP service: it binds a loopback port and answers the app's API, bundles, previews and
 * legal pages. Each API request goes through api(), which opens the envelope, runs one handler on
 * the parameters and seals the record it returns. Handlers call caller() or owner() first, so a
 * bad session token ends the request before other work is done. Refusals meant for the app travel
 * as a "code" in a sealed HTTP 200 reply, while broken requests are thrown and answered with a
 * bare HTTP error. httplib runs handlers on several threads, all sharing one State.
 */
#include "server.h"

#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "accounts.h"
#include "catalogue.h"
#include "legal_pages.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/promise.h"
#include "sms_codes.h"

namespace pelmora::server {
namespace {

namespace code {
constexpr int success = 20000;
constexpr int badParameters = 40001;
constexpr int wrongPassword = 40101;
constexpr int noSuchPreset = 40401;
constexpr int numberTaken = 40901;
constexpr int needsRegistration = 42002;
constexpr int codeExpired = 42001;
constexpr int codeWrong = 42003;
constexpr int tooSoon = 42901;
} // namespace code

// Answered with HTTP 401: a token that is no session of the user it names, or none where one is
// needed.
struct Unauthorized {};

// Thrown when a parameter has the wrong type, and caught by name in api() and the bundle route,
// which answer HTTP 400 with the reason. It is not a std::exception.
struct BadRequest {
    std::string reason;
};

// A missing field and null both give the fallback; a number written with a fraction, such as 1.0,
// is refused.
int intOf(const Json& record, const char* name, int fallback = 0) {
    const auto found = record.find(name);
    if (found == record.end() || found->is_null())
        return fallback;
    if (!found->is_number_integer())
        throw BadRequest{std::string("\"") + name + "\" is not an integer"};
    return found->get<int>();
}

std::string textOf(const Json& record, const char* name) {
    const auto found = record.find(name);
    if (found == record.end() || found->is_null())
        return {};
    if (!found->is_string())
        throw BadRequest{std::string("\"") + name + "\" is not a text"};
    return found->get<std::string>();
}

std::vector<std::string> textsOf(const Json& record, const char* name) {
    std::vector<std::string> texts;
    const auto found = record.find(name);
    if (found == record.end() || found->is_null())
        return texts;
    if (!found->is_array())
        throw BadRequest{std::string("\"") + name + "\" is not a list"};
    for (const auto& item : *found) {
        if (!item.is_string())
            throw BadRequest{std::string("\"") + name + "\" holds something that is not a text"};
        texts.push_back(item.get<std::string>());
    }
    return texts;
}

Json refusal(int value, const std::string& message) {
    Json reply = Json::object();
    reply["code"] = value;
    reply["message"] = message;
    return reply;
}

Json succeeded() {
    Json reply = Json::object();
    reply["code"] = code::success;
    return reply;
}

bool isPhoneNumber(const std::string& mobile) {
    return mobile.size() >= 4 && mobile.size() <= 15 &&
           std::all_of(mobile.begin(), mobile.end(), [](char c) { return c >= '0' && c <= '9'; });
}

const char* pictureType(const std::filesystem::path& file) {
    const auto extension = file.extension();
    if (extension == ".png")
        return "image/png";
    if (extension == ".jpg" || extension == ".jpeg")
        return "image/jpeg";
    if (extension == ".webp")
        return "image/webp";
    if (extension == ".json")
        return "application/json";
    return "application/octet-stream";
}

// The data folder holds password hashes and sessions: its owner alone may enter it.
const std::filesystem::path& ownerOnlyFolder(const std::filesystem::path& folder) {
    // With an empty folder, accounts.db would land in the working directory.
    if (folder.empty())
        throw std::runtime_error("the server needs a data folder");
    files::makeFolders(folder);
    // Replaces the mode of a folder that was there before as well, so wider rights given earlier
    // are lost.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    return folder;
}

// The list the app is offered. sendCode() and registerAccount() ask only for a phoneCode above
// zero, so a code missing here is still accepted.
const Json phoneCodes = Json::parse(R"([
    {"code":86,"country":"中国大陆","icon":null},
    {"code":852,"country":"中国香港","icon":null},
    {"code":853,"country":"中国澳门","icon":null},
    {"code":886,"country":"中国台湾","icon":null},
    {"code":1,"country":"美国","icon":null},
    {"code":44,"country":"英国","icon":null},
    {"code":81,"country":"日本","icon":null},
    {"code":82,"country":"韩国","icon":null}
])");

} // namespace

// Everything the handlers share. The order of the members matters: options comes first because the
// next three are built from it. The object stays at one address behind Server's pointer, since the
// routes and the thread refer to it.
struct Server::State {
    ServerOptions options;
    Catalogue catalogue;
    Accounts accounts;
    SmsCodes smsCodes;
    httplib::Server http;
    std::thread thread;
    int port = 0;

    // ownerOnlyFolder() runs before accounts gets its path, so the database is made in a folder
    // already closed to others. The body reads options, because given has been moved from. Its
    // checks come after the members are built, so a refused host or key still leaves the data
    // folder behind.
    explicit State(ServerOptions given)
        : options(std::move(given)),
          catalogue(Catalogue::load(options.catalogue)),
          accounts(ownerOnlyFolder(options.data) / "accounts.db", options.passwordCost),
          smsCodes(options.now) {
        if (options.host != "127.0.0.1" && options.host != "::1" && options.host != "localhost")
            throw std::runtime_error("the server listens on a loopback address only, not on " + options.host);
        // Keys::passphrase() cuts deviceCode at character 10 and would throw on a shorter text.
        // Keys taken from the environment are checked here for the first time.
        if (!isKeyText(options.keys.privateKey) || !isKeyText(options.keys.deviceCode))
            throw std::runtime_error("the two shared values must be 32 letters and digits each");
        if (catalogue.size() == 0)
            log::warning("pelmora-server: no assets in " + (options.catalogue / "catalogue.json").string() +
                         "; the catalogue is empty");
        // sendCode() calls this without a test, so it must be set before a request is served.
        if (!options.onSmsCode) {
            options.onSmsCode = [](const std::string& number, const std::string& value) {
                std::printf("SMS to %s: your code is %s\n", number.c_str(), value.c_str());
                std::fflush(stdout);
            };
        }
        route();
    }

    // An IPv6 host needs brackets to keep its colons apart from the port: "::1" on port 8080 gives
    // "[::1]:8080". The port is right only once start() has bound it.
    std::string root() const {
        const bool bracketed = options.host.find(':') != std::string::npos;
        return "http://" + (bracketed ? "[" + options.host + "]" : options.host) + ":" + std::to_string(port);
    }

    // The account that the record's credentials name: nothing when it carries no token, and
    // Unauthorized when the token is not a session of the user it names.
    std::optional<int> caller(const Json& parameters) {
        // Handlers open to guests call this and drop the result: a request without a token passes,
        // one with a bad token does not.
        const std::string token = textOf(parameters, "_token");
        if (token.empty())
            return std::nullopt;
        const auto account = accounts.accountOfToken(token);
        // A valid token sent with another user's id is refused like an unknown one; a missing
        // _userId reads as 0.
        if (!account || *account != intOf(parameters, "_userId"))
            throw Unauthorized{};
        return account;
    }

    int owner(const Json& parameters) {
        const auto account = caller(parameters);
        if (!account)
            throw Unauthorized{};
        return *account;
    }

    // The key under which a code is sent, checked and consumed, so all three must build it here.
    // With phoneCode 86 and mobile 5550100 it is "+86 5550100"; the space keeps the country code
    // from running together with the number.
    static std::string numberOf(const Json& parameters) {
        return "+" + std::to_string(intOf(parameters, "phoneCode")) + " " + textOf(parameters, "mobile");
    }

    // Opens a new session on each call, so it belongs after the last check that may refuse.
    Json userReply(const Account& account) {
        Json user = Json::object();
        user["userId"] = account.id;
        user["username"] = account.username;
        user["token"] = accounts.openSession(account.id);
        user["mobile"] = account.mobile;
        user["phoneCode"] = account.phoneCode;
        user["avatar"] = nullptr;
        Json reply = succeeded();
        reply["user"] = std::move(user);
        return reply;
    }

    // Serves both /assets and /asset-materials. listName is the key of the list in the reply and
    // also decides whether subCategory is read. The fallback applies when the request names no
    // category: a plain /asset-materials request is limited to "material".
    Json assets(const Json& parameters, const char* listName, std::vector<std::string> fallbackCategories) {
        caller(parameters);
        Query query{
            .categories = textsOf(parameters, "category"),
            .subCategories = listName == std::string("assets") ? textsOf(parameters, "subCategory")
                                                               : std::vector<std::string>{},
            .page = intOf(parameters, "page", 1),
            .pageSize = intOf(parameters, "pageSize", 20),
            .characterId = intOf(parameters, "assetId"),
        };
        if (query.categories.empty())
            query.categories = std::move(fallbackCategories);
        Page found = catalogue.find(query, root());
        Json reply = succeeded();
        reply[listName] = Json::array();
        for (auto& item : found.items)
            reply[listName].push_back(std::move(item));
        // Counts the matches on all pages, not just the items sent.
        reply["total"] = found.total;
        return reply;
    }

    Json sendCode(const Json& parameters) {
        caller(parameters);
        if (intOf(parameters, "phoneCode") <= 0 || !isPhoneNumber(textOf(parameters, "mobile")))
            return refusal(code::badParameters, "手机号格式不正确");
        // An empty code means that none was issued, because the last request was too recent.
        // timeCheck goes back in both cases.
        const auto sent = smsCodes.send(numberOf(parameters));
        Json reply = sent.code.empty() ? refusal(code::tooSoon, "发送太频繁，请稍后再试") : succeeded();
        if (!sent.code.empty()) {
            options.onSmsCode(numberOf(parameters), sent.code);
            reply["message"] = "验证码已发送";
        }
        reply["timeCheck"] = sent.secondsToWait;
        return reply;
    }

    // Returns the refusal to send, or nothing when the code is right. Callers consume the code
    // themselves, once the rest of their work has succeeded.
    std::optional<Json> refusedCode(const Json& parameters) {
        switch (smsCodes.check(numberOf(parameters), textOf(parameters, "code"))) {
        case CodeCheck::Accepted:
            return std::nullopt;
        case CodeCheck::Wrong:
            return refusal(code::codeWrong, "验证码错误");
        case CodeCheck::Expired:
            break;
        }
        return refusal(code::codeExpired, "验证码已失效，请重新获取");
    }

    Json loginByCode(const Json& parameters) {
        caller(parameters);
        if (auto refused = refusedCode(parameters))
            return *refused;
        const auto account = accounts.find(intOf(parameters, "phoneCode"), textOf(parameters, "mobile"));
        // The code is not consumed on this path, so the app can go on to /users/register with the
        // same one.
        if (!account)
            return refusal(code::needsRegistration, "请完善个人信息");
        smsCodes.consume(numberOf(parameters));
        return userReply(*account);
    }

    Json registerAccount(const Json& parameters) {
        caller(parameters);
        const std::string username = textOf(parameters, "username");
        const std::string password = textOf(parameters, "password");
        if (intOf(parameters, "phoneCode") <= 0 || !isPhoneNumber(textOf(parameters, "mobile")))
            return refusal(code::badParameters, "手机号格式不正确");
        // Lengths count bytes, not characters: at three bytes for a common Chinese character in
        // UTF-8, 64 bytes hold 21 of them.
        if (username.empty() || username.size() > 64)
            return refusal(code::badParameters, "请输入用户名");
        if (password.size() < 6 || password.size() > 64)
            return refusal(code::badParameters, "密码长度应为6到64位");
        // Checked before create(), so this route tells that a number is taken only to a caller
        // with the right code. When the number is taken, the code is not consumed.
        if (auto refused = refusedCode(parameters))
            return *refused;
        const auto account =
            accounts.create(intOf(parameters, "phoneCode"), textOf(parameters, "mobile"), username, password);
        if (!account)
            return refusal(code::numberTaken, "该手机号已注册");
        smsCodes.consume(numberOf(parameters));
        return userReply(*account);
    }

    Json loginByPassword(const Json& parameters) {
        caller(parameters);
        const auto account = accounts.checkPassword(
            intOf(parameters, "phoneCode"), textOf(parameters, "mobile"), textOf(parameters, "password"));
        // One answer whatever made the check fail, so the reply does not tell an unknown number
        // from a wrong password.
        if (!account)
            return refusal(code::wrongPassword, "手机号或密码错误");
        return userReply(*account);
    }

    Json listPresets(const Json& parameters) {
        const int account = owner(parameters);
        const int pageSize =
            std::clamp(intOf(parameters, "pageSize", 20) <= 0 ? 20 : intOf(parameters, "pageSize"), 1, 100);
        Json reply = succeeded();
        reply["presets"] = Json::array();
        for (const auto& stored : accounts.presets(account, intOf(parameters, "page", 1), pageSize)) {
            Json wrapper = Json::object();
            wrapper["id"] = stored.id;
            // Presets are stored as text, so each is parsed again to travel as a record and not as
            // a quoted string.
            wrapper["presets"] = parseJsonText(stored.json);
            reply["presets"].push_back(std::move(wrapper));
        }
        return reply;
    }

    Json savePreset(const Json& parameters) {
        const int account = owner(parameters);
        const auto preset = parameters.find("presets");
        if (preset == parameters.end() || !preset->is_object())
            return refusal(code::badParameters, "缺少预设");
        // A missing presetId reads as 0 and saves a new preset. An id that is not among the
        // caller's own presets gives noSuchPreset.
        const auto saved = accounts.savePreset(account, intOf(parameters, "presetId"), preset->dump());
        if (!saved)
            return refusal(code::noSuchPreset, "预设不存在");
        Json reply = succeeded();
        reply["presetId"] = *saved;
        // Echoed as received; sealReply() then writes empty objects inside it as lists, while the
        // text handed to savePreset() keeps them as objects.
        reply["presets"] = *preset;
        return reply;
    }

    Json deletePreset(const Json& parameters) {
        const int account = owner(parameters);
        const int presetId = intOf(parameters, "presetId");
        if (!accounts.deletePreset(account, presetId))
            return refusal(code::noSuchPreset, "预设不存在");
        Json reply = succeeded();
        reply["presetId"] = presetId;
        reply["presets"] = nullptr;
        return reply;
    }

    // Stores nothing: a list of five addresses is answered with success 5.
    Json syncAddresses(const Json& parameters) {
        caller(parameters);
        Json reply = succeeded();
        reply["success"] = textsOf(parameters, "addresses").size();
        reply["repeats"] = 0;
        return reply;
    }

    // Adds the /api prefix and turns what a handler throws into an HTTP status with a plain,
    // unsealed text. An exception not named here, such as a std::runtime_error, passes on to the
    // handler set in route() and becomes a 500.
    void api(const std::string& path, std::function<Json(const Json&)> handler) {
        http.Post("/api" + path, [this, handler = std::move(handler)](const httplib::Request& request,
                                                                      httplib::Response& response) {
            try {
                const Json parameters = openEnvelope(request.body, options.keys);
                response.set_content(sealReply(handler(parameters), options.keys), "application/json");
            } catch (const EnvelopeError& error) {
                response.status = 400;
                response.set_content(std::string("bad envelope: ") + error.what(), "text/plain");
            } catch (const BadRequest& error) {
                response.status = 400;
                response.set_content("bad parameters: " + error.reason, "text/plain");
            } catch (const Unauthorized&) {
                response.status = 401;
                response.set_content("unauthorized", "text/plain");
            }
        });
    }

    void route() {
        http.set_payload_max_length(options.maximumBody);
        // A worker waits at most one second on an idle connection, which soon frees it for other
        // requests and for stop().
        http.set_keep_alive_timeout(1);
        http.set_exception_handler([](const httplib::Request& request, httplib::Response& response,
                                      const std::exception_ptr& failure) {
            log::error("pelmora-server: " + request.path + ": " + errorMessage(failure));
            response.status = 500;
            response.set_content("internal error", "text/plain");
        });

        api("/assets", [this](const Json& p) { return assets(p, "assets", {}); });
        api("/asset-materials", [this](const Json& p) { return assets(p, "materials", {"material"}); });
        api("/asset-tags", [this](const Json& p) {
            caller(p);
            Json reply = succeeded();
            reply["tags"] = catalogue.tags();
            return reply;
        });
        api("/assets/addressable", [this](const Json& p) { return syncAddresses(p); });
        api("/users/login/verify-code", [this](const Json& p) { return sendCode(p); });
        api("/users/login/by-code", [this](const Json& p) { return loginByCode(p); });
        // httplib matches a pattern against the whole path, so this one does not catch
        // /users/login/by-code, whatever their order.
        api("/users/login", [this](const Json& p) { return loginByPassword(p); });
        api("/users/register", [this](const Json& p) { return registerAccount(p); });
        api("/users/profile/presets", [this](const Json& p) { return listPresets(p); });
        api("/users/profile/presets/update", [this](const Json& p) { return savePreset(p); });
        api("/users/profile/presets/delete", [this](const Json& p) { return deletePreset(p); });
        api("/common/country-codes", [this](const Json& p) {
            caller(p);
            Json reply = succeeded();
            reply["codes"] = phoneCodes;
            return reply;
        });

        // A GET carries no body here, so the envelope comes in the token parameter and is opened
        // the same way. The file itself goes out unsealed. An envelope without a _token passes as
        // a guest, as it does for the asset lists.
        http.Get(R"(/api/addressable/(.+))",
                 [this](const httplib::Request& request, httplib::Response& response) {
                     try {
                         if (!request.has_param("token"))
                             throw EnvelopeError("no token");
                         caller(openEnvelope(request.get_param_value("token"), options.keys));
                     } catch (const EnvelopeError& error) {
                         response.status = 400;
                         response.set_content(std::string("bad token: ") + error.what(), "text/plain");
                         return;
                     } catch (const Unauthorized&) {
                         response.status = 401;
                         response.set_content("unauthorized", "text/plain");
                         return;
                     } catch (const BadRequest& error) {
                         response.status = 400;
                         response.set_content("bad token: " + error.reason, "text/plain");
                         return;
                     }
                     serveFile(catalogue.bundleFile(request.matches[1].str()), response);
                 });
        http.Get(R"(/previews/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
            serveFile(catalogue.previewFile(request.matches[1].str()), response);
        });
        http.Get("/useragreement/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(userAgreementPage(), "text/html; charset=utf-8");
        });
        http.Get("/privacy/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(privacyPolicyPage(), "text/html; charset=utf-8");
        });
    }

    // A path that was refused and a file that cannot be read get the same 404. The second case can
    // arise when a file vanishes between the lookup and the read.
    static void serveFile(const std::optional<std::filesystem::path>& file, httplib::Response& response) {
        if (!file) {
            response.status = 404;
            response.set_content("not found", "text/plain");
            return;
        }
        try {
            const auto bytes = files::readBytes(*file);
            response.set_content(reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                                 pictureType(*file));
        } catch (const files::FileError&) {
            response.status = 404;
            response.set_content("not found", "text/plain");
        }
    }
};

Server::Server(ServerOptions options) : state_(std::make_unique<State>(std::move(options))) {}

// The thread must be joined before State goes away: it uses State, and destroying a joinable
// std::thread ends the program.
Server::~Server() {
    stop();
}

// Binds on the calling thread, so that a taken port throws here and the port is known on return. A
// second call while the server runs returns the same port.
int Server::start() {
    auto& state = *state_;
    if (state.thread.joinable())
        return state.port;
    if (state.options.port == 0) {
        state.port = state.http.bind_to_any_port(state.options.host);
    } else {
        state.port =
            state.http.bind_to_port(state.options.host, state.options.port) ? state.options.port : -1;
    }
    if (state.port <= 0)
        throw std::runtime_error("cannot listen on " + state.options.host + ":" +
                                 std::to_string(state.options.port));
    // port is set before the thread starts, so handlers that build addresses with root() read a
    // settled value.
    state.thread = std::thread([&state] { state.http.listen_after_bind(); });
    return state.port;
}

// Does nothing before start() or after an earlier stop(), so main() can stop the server and the
// destructor call it again.
void Server::stop() {
    if (!state_->thread.joinable())
        return;
    state_->http.stop();
    state_->thread.join();
}

std::string Server::root() const {
    return state_->root();
}

bool isKeyText(const std::string& text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
           });
}

// Takes the pair from the environment, else from keys.env, else makes a new one. A single variable
// is ignored: the environment counts only when both are set and not empty.
Keys loadOrMakeKeys(const std::filesystem::path& dataFolder) {
    const char* privateKey = std::getenv("PELMORA_PRIVATE_KEY");
    const char* deviceCode = std::getenv("PELMORA_DEVICE_CODE");
    if (privateKey && deviceCode && *privateKey && *deviceCode)
        return {privateKey, deviceCode};
    const auto file = dataFolder / "keys.env";
    Keys keys;
    if (std::filesystem::exists(file)) {
        std::istringstream lines(files::readText(file));
        for (std::string line; std::getline(lines, line);) {
            // Both names with their equals sign are 20 characters long, hence substr(20). Lines
            // that match neither are skipped, and the last of a repeated name wins.
            if (line.starts_with("PELMORA_PRIVATE_KEY="))
                keys.privateKey = line.substr(20);
            else if (line.starts_with("PELMORA_DEVICE_CODE="))
                keys.deviceCode = line.substr(20);
        }
        // A file with a bad value stops the start and is left as it is; a new pair would shut out
        // apps that hold the old one.
        if (!isKeyText(keys.privateKey) || !isKeyText(keys.deviceCode))
            throw std::runtime_error(file.string() +
                                     " must set PELMORA_PRIVATE_KEY and PELMORA_DEVICE_CODE to 32 "
                                     "letters and digits each");
        return keys;
    }
    // The same 62 characters that isKeyText() accepts, so a pair made here passes the check when
    // it is read back.
    constexpr std::string_view alphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    keys = {crypto::randomText(32, alphabet), crypto::randomText(32, alphabet)};
    // main() calls this before the Server is built, so the folder may not exist yet.
    files::makeFolders(dataFolder);
    files::writeAtomically(
        file, "PELMORA_PRIVATE_KEY=" + keys.privateKey + "\nPELMORA_DEVICE_CODE=" + keys.deviceCode + "\n",
        files::Access::OwnerOnly);
    log::info("pelmora-server: made the two shared values in " + file.string());
    return keys;
}

} // namespace pelmora::server
