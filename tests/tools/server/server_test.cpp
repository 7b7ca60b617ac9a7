/*
 * Drives a running server over real HTTP and checks the catalogue loader directly. In the fixture
 * tests, call seals the parameters into an envelope with the server's passphrase, and post sends
 * it and decrypts a 200 reply, while get fetches plain paths. Outcomes come on two levels: the
 * HTTP status tells of bad envelopes, bad logins and oversized bodies, and the "code" inside the
 * decrypted record tells how the request itself fared. Waits and expiries are tested by moving the
 * server's clock on, not by sleeping.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include "catalogue.h"
#include "platform/base/crypto.h"
#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "running_server.h"
#include "support/temporary_folder.h"

namespace pelmora::server {
namespace {

using testing::RunningServer;

// The envelope made here from the crypto primitives alone, so that the server is checked against
// the published construction rather than against the app's own envelope code.
std::string envelopeOf(const Json& parameters, const std::string& passphrase) {
    // Sealing gives the cipher text, the iv and the salt as text; all three travel together in the
    // data string.
    const crypto::Sealed sealed = crypto::seal(parameters.dump(), passphrase);
    // Dumped once and kept as a string, because the signature covers these exact characters.
    // "_data" carries the same string, not a nested object, so serialising the envelope cannot
    // change what was signed.
    const std::string data =
        Json{{"ct", sealed.cipherBase64}, {"iv", sealed.ivHex}, {"s", sealed.saltHex}}.dump();
    // A new 32-character key for each envelope. The signature is the MD5 of data, key and
    // passphrase joined in that order, so a change to one of them no longer matches "_sign".
    const std::string key = crypto::randomText(32, crypto::digitsAndLowerCase);
    return Json{
        {"_key", key}, {"_sign", crypto::md5Hex(data + key + passphrase)}, {"_data", data}, {"_v", "1.0.0"}}
        .dump();
}

// What came back from one request. A status of 0 means that there was no HTTP answer at all, and
// the record stays null for a status other than 200.
struct Reply {
    int status = 0;
    std::string body;
    Json record; // the decrypted record of a 200 reply
};

class ServerTest : public ::testing::Test {
protected:
    // Generous limits: the machine may be busy with other builds and tests.
    static void allowTime(httplib::Client& client) {
        // The limits are in seconds and hold separately for connecting, reading and writing.
        client.set_connection_timeout(30);
        client.set_read_timeout(30);
        client.set_write_timeout(30);
    }

    // Sends the body untouched to a path below "/api", so a test can also send broken envelopes.
    // Each request has its own client, so no connection is carried over a restart of the server.
    Reply post(const std::string& path, const std::string& body) {
        httplib::Client client(server.root());
        allowTime(client);
        const auto result = client.Post("/api" + path, body, "application/json");
        // Without an answer there is no result to read; the empty Reply then makes the caller's
        // status check fail in the ordinary way.
        if (!result)
            return {};
        Reply reply{.status = result->status, .body = result->body};
        // Only 200 bodies are taken as sealed; error bodies stay as plain text in body. Unsealing
        // takes the cipher text, the salt and the passphrase, so the iv is not read here.
        if (reply.status == 200) {
            const Json sealed = parseJsonText(reply.body);
            reply.record = parseJsonText(crypto::unseal(sealed["ct"].get<std::string>(),
                                                        sealed["s"].get<std::string>(), server.passphrase()));
        }
        return reply;
    }

    // The usual way in for the tests: a correct envelope, whatever the parameters say.
    Reply call(const std::string& path, const Json& parameters) {
        return post(path, envelopeOf(parameters, server.passphrase()));
    }

    // Takes the whole path from the server's root, with no "/api" added, and leaves the body as it
    // came: bundles, pictures and pages are not sealed.
    Reply get(const std::string& path) {
        httplib::Client client(server.root());
        allowTime(client);
        const auto result = client.Get(path);
        return result ? Reply{.status = result->status, .body = result->body} : Reply{};
    }

    // Adds a user's login to the parameters. They are taken by value, so the caller's object stays
    // as it was and can be used for another user.
    static Json as(const Json& user, Json parameters = Json::object()) {
        parameters["_userId"] = user["userId"];
        parameters["_token"] = user["token"];
        return parameters;
    }

    // Registers the number through its SMS code; returns the reply's user.
    Json registerUser(const std::string& mobile, const std::string& password) {
        // The server knows the number as "+86 " and the mobile, so 13900000001 has its code looked
        // up under "+86 13900000001". The code has to be asked for first, as that request creates
        // it.
        const Json number = {{"phoneCode", 86}, {"mobile", mobile}};
        EXPECT_EQ(call("/users/login/verify-code", number).record["code"], 20000);
        Json registration = number;
        registration["code"] = server.smsCode("+86 " + mobile);
        registration["username"] = "用户" + mobile;
        registration["password"] = password;
        const Reply reply = call("/users/register", registration);
        EXPECT_EQ(reply.record["code"], 20000) << reply.record.dump();
        return reply.record["user"];
    }

    // A new fixture object is made for each test, so each test starts its own server.
    RunningServer server;
};

TEST_F(ServerTest, ServesTheCataloguePageByPageWithoutALogin) {
    // The null subCategory does not narrow the query. The total counts matches over all pages: 25
    // assets at 20 a page give pages of 20, 5 and then none.
    const Json query = {{"category", {"role"}}, {"subCategory", nullptr}, {"page", 1}, {"pageSize", 20}};
    const Reply first = call("/assets", query);
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.record["code"], 20000);
    EXPECT_EQ(first.record["total"], 25);
    ASSERT_EQ(first.record["assets"].size(), 20u);
    const Json& character = first.record["assets"][0];
    // Addresses go out absolute, built on the server's root: bundles below "/api", pictures not.
    // The asset nested in a slot gets the same treatment as the outer one.
    EXPECT_EQ(character["addressable"], server.root() + "/api/addressable/bundles/role_1.glb");
    EXPECT_EQ(character["preview"][0]["url"], server.root() + "/previews/pictures/1.png");
    EXPECT_EQ(character["slots"][0]["loadableAssets"][0]["addressable"],
              server.root() + "/api/addressable/bundles/scene_200.glb");
    EXPECT_EQ(character["usable"], false);

    Json second = query;
    second["page"] = 2;
    EXPECT_EQ(call("/assets", second).record["assets"].size(), 5u);
    // A page past the end is no error: it gives an empty array, not null.
    second["page"] = 3;
    EXPECT_EQ(call("/assets", second).record["assets"], Json::array());

    // Several categories are added together: 27 here against 25 for "role" alone.
    const Reply heads = call("/assets", {{"category", {"role", "bs-head"}}, {"page", 1}, {"pageSize", 100}});
    EXPECT_EQ(heads.record["total"], 27);
    // The total stays 3 although the page holds only 2.
    const Reply scenes = call("/assets", {{"category", {"scene"}}, {"page", 1}, {"pageSize", 2}});
    EXPECT_EQ(scenes.record["total"], 3);
    EXPECT_EQ(scenes.record["assets"][0]["slot"]["id"], 7);

    // A material meant for one character is offered on its pages alone, and the key that says so
    // stays on the server.
    const Reply forFirst =
        call("/asset-materials", {{"category", nullptr}, {"page", 1}, {"pageSize", 20}, {"assetId", 1}});
    EXPECT_EQ(forFirst.record["total"], 2);
    EXPECT_FALSE(forFirst.record["materials"][1].contains("characters"));
    // The category is left out here and null in the call before; both are accepted. Asset 2 gets
    // one material where asset 1 gets two.
    EXPECT_EQ(call("/asset-materials", {{"page", 1}, {"pageSize", 20}, {"assetId", 2}}).record["total"], 1);

    EXPECT_EQ(call("/common/country-codes", Json::object()).record["codes"][0]["code"], 86);
}

// Follows one number through its whole life, so the order of the steps matters: the code from the
// first request has to last through a refused login until the registration uses it up.
TEST_F(ServerTest, RegistersAndLogsInBySmsCodeAndByPassword) {
    const Json number = {{"phoneCode", 86}, {"mobile", "13800000001"}};
    // The 60 is the wait in seconds before another code may be asked for, which is why the clock
    // is moved on by 61 seconds further down.
    EXPECT_EQ(call("/users/login/verify-code", number).record["timeCheck"], 60);
    const std::string code = server.smsCode("+86 13800000001");
    ASSERT_EQ(code.size(), 6u);
    // Asking again at once is refused with the time left.
    const Reply again = call("/users/login/verify-code", number);
    // The refusal leaves the first code in force, so the SMS already sent still works.
    EXPECT_EQ(again.record["code"], 42901);
    EXPECT_EQ(server.smsCode("+86 13800000001"), code);

    Json login = number;
    login["code"] = code;
    // The code is right but the number has no account. This answer does not use the code up: the
    // same one registers the number next.
    const Reply unknown = call("/users/login/by-code", login);
    EXPECT_EQ(unknown.record["code"], 42002);
    EXPECT_TRUE(!unknown.record.contains("user") || unknown.record["user"].is_null());

    Json registration = login;
    registration["username"] = "小明";
    registration["password"] = "secret-1";
    const Reply registered = call("/users/register", registration);
    ASSERT_EQ(registered.record["code"], 20000);
    EXPECT_EQ(registered.record["user"]["username"], "小明");
    EXPECT_EQ(registered.record["user"]["token"].get<std::string>().size(), 32u);
    // The code was used up by the registration, and the number is taken.
    EXPECT_EQ(call("/users/register", registration).record["code"], 42001);

    Json byPassword = number;
    byPassword["password"] = "secret-1";
    const Reply loggedIn = call("/users/login", byPassword);
    ASSERT_EQ(loggedIn.record["code"], 20000);
    EXPECT_EQ(loggedIn.record["user"]["userId"], registered.record["user"]["userId"]);
    // Each login hands out a new token for the same user id.
    EXPECT_NE(loggedIn.record["user"]["token"], registered.record["user"]["token"]);
    byPassword["password"] = "secret-2";
    EXPECT_EQ(call("/users/login", byPassword).record["code"], 40101);
    // An unknown number gets the same 40101 as a wrong password, so the answer does not tell which
    // numbers are registered.
    byPassword["mobile"] = "13800000009";
    EXPECT_EQ(call("/users/login", byPassword).record["code"], 40101);

    // A known number logs in by a fresh code.
    server.advanceClock(std::chrono::seconds(61));
    EXPECT_EQ(call("/users/login/verify-code", number).record["code"], 20000);
    // login still holds the code that the registration used up, so the new one has to replace it.
    login["code"] = server.smsCode("+86 13800000001");
    const Reply byCode = call("/users/login/by-code", login);
    EXPECT_EQ(byCode.record["code"], 20000);
    EXPECT_EQ(byCode.record["user"]["userId"], registered.record["user"]["userId"]);
}

TEST_F(ServerTest, SmsCodesExpireAndAllowAFewTries) {
    const Json number = {{"phoneCode", 86}, {"mobile", "13800000002"}};
    Json login = number;
    ASSERT_EQ(call("/users/login/verify-code", number).record["code"], 20000);
    const std::string code = server.smsCode("+86 13800000002");
    // The wrong guess has to differ from the real code, which may by chance be 000000; in that
    // case 111111 is sent.
    login["code"] = code == "000000" ? "111111" : "000000";
    // Five wrong guesses each give 42003, wrong code. After them the answer is 42001, the same as
    // for a used or expired code.
    for (int attempt = 0; attempt < 5; ++attempt)
        EXPECT_EQ(call("/users/login/by-code", login).record["code"], 42003);
    // The tries are used up: even the right code no longer counts.
    login["code"] = code;
    EXPECT_EQ(call("/users/login/by-code", login).record["code"], 42001);

    server.advanceClock(std::chrono::seconds(61));
    ASSERT_EQ(call("/users/login/verify-code", number).record["code"], 20000);
    login["code"] = server.smsCode("+86 13800000002");
    // This code is right and has had no wrong guesses; its age alone makes it fail.
    server.advanceClock(std::chrono::minutes(6));
    EXPECT_EQ(call("/users/login/by-code", login).record["code"], 42001);

    EXPECT_EQ(call("/users/login/verify-code", {{"phoneCode", 86}, {"mobile", "12ab"}}).record["code"],
              40001);
}

TEST_F(ServerTest, PresetsBelongToTheirOwnerAndSurviveARestart) {
    const Json alice = registerUser("13900000001", "alice-pw");
    const Json bob = registerUser("13900000002", "bob-pw-1");
    const Json preset = {{"name", "周末"},
                         {"rootAsset", {{"id", 1}, {"assetSlots", Json::object()}, {"parentSlot", nullptr}}},
                         {"audioEffect", nullptr}};
    // A presetId of 0 asks for a new preset, and the reply gives the id that the later calls need.
    const Reply saved =
        call("/users/profile/presets/update", as(alice, {{"presetId", 0}, {"presets", preset}}));
    ASSERT_EQ(saved.record["code"], 20000);
    const int presetId = saved.record["presetId"];
    // Empty maps go out as the maker's service writes them.
    EXPECT_EQ(saved.record["presets"]["rootAsset"]["assetSlots"], Json::array());

    EXPECT_EQ(call("/users/profile/presets", as(bob, {{"page", 1}, {"pageSize", 20}})).record["presets"],
              Json::array());
    // Someone else's preset is answered as if it did not exist. The refusal is a code in a 200
    // record, unlike the 401 status for a bad login.
    EXPECT_EQ(call("/users/profile/presets/update", as(bob, {{"presetId", presetId}, {"presets", preset}}))
                  .record["code"],
              40401);
    EXPECT_EQ(call("/users/profile/presets/delete", as(bob, {{"presetId", presetId}})).record["code"], 40401);

    // A token is good only for the user it was given to, and only while it is right.
    Json mixed = as(alice, {{"page", 1}});
    // Both halves are genuine, Alice's token and Bob's id, but they do not belong together.
    mixed["_userId"] = bob["userId"];
    EXPECT_EQ(call("/users/profile/presets", mixed).status, 401);
    Json wrong = as(alice, {{"page", 1}});
    // It has 32 characters like a real token, so it is refused for its value and not for its
    // length.
    wrong["_token"] = "0123456789abcdefghijklmnopqrstuv";
    EXPECT_EQ(call("/users/profile/presets", wrong).status, 401);
    // The catalogue needs no login, but a wrong one is refused even there.
    EXPECT_EQ(call("/assets", wrong).status, 401);
    EXPECT_EQ(call("/users/profile/presets", {{"page", 1}}).status, 401);

    // alice still holds the token from before the restart, so the calls below show that logins are
    // kept as well as presets.
    server.restart();
    const Reply listed = call("/users/profile/presets", as(alice, {{"page", 1}, {"pageSize", 20}}));
    ASSERT_EQ(listed.record["presets"].size(), 1u);
    EXPECT_EQ(listed.record["presets"][0]["id"], presetId);
    EXPECT_EQ(listed.record["presets"][0]["presets"]["name"], "周末");
    EXPECT_EQ(call("/users/profile/presets/delete", as(alice, {{"presetId", presetId}})).record["code"],
              20000);
    EXPECT_EQ(call("/users/profile/presets", as(alice, {{"page", 1}})).record["presets"], Json::array());
}

TEST_F(ServerTest, AnswersBadInputWithAnErrorAndStaysUp) {
    const std::string passphrase = server.passphrase();
    // Three bodies that never become an envelope: nothing at all, a "_key" of the wrong type with
    // the other fields missing, and arrays left open.
    EXPECT_EQ(post("/assets", "").status, 400);
    EXPECT_EQ(post("/assets", "{\"_key\":1}").status, 400);
    EXPECT_EQ(post("/assets", "[[[[[[[[").status, 400);

    Json envelope = parseJsonText(envelopeOf({{"page", 1}}, passphrase));
    // Another first character: the random key may begin with any of them.
    std::string key = envelope["_key"].get<std::string>();
    key[0] = key[0] == 'x' ? 'y' : 'x';
    envelope["_key"] = key;
    // "_sign" was made with the old key, so only the signature check can tell.
    EXPECT_EQ(post("/assets", envelope.dump()).status, 400) << "a changed key breaks the signature";
    EXPECT_EQ(post("/assets", envelopeOf({{"page", 1}}, "another pass phrase, 32 chars..")).status, 400);

    // The number 1 inside 1000 arrays, sealed in a correct envelope, so the nesting comes to light
    // only after decryption. It has to end in a 400, not in an exhausted stack.
    std::string deep = "1";
    for (int level = 0; level < 1000; ++level)
        deep = "[" + deep + "]";
    EXPECT_EQ(
        post("/users/profile/presets/update", envelopeOf(Json{{"presets", parseJsonText(deep)}}, passphrase))
            .status,
        400);
    // 2 << 20 is 2,097,152 bytes. The 413 shows that the size is judged before the content, since
    // blanks alone would otherwise give a 400.
    EXPECT_EQ(post("/assets", std::string(2 << 20, ' ')).status, 413);

    // A bundle request carries its envelope in the query, so the JSON has to be percent-encoded.
    // User 0 with a null token stands for no login.
    const std::string token =
        httplib::detail::encode_query_param(envelopeOf({{"_userId", 0}, {"_token", nullptr}}, passphrase));
    EXPECT_EQ(get("/api/addressable/bundles/role_1.glb?token=" + token).body, "glTF bundle bytes");
    EXPECT_EQ(get("/api/addressable/bundles/role_1.glb").status, 400);
    // %7B%7D is "{}", an envelope without fields. It gives a 400 like a missing token, while a
    // correct envelope with a wrong login gives a 401.
    EXPECT_EQ(get("/api/addressable/bundles/role_1.glb?token=%7B%7D").status, 400);
    const std::string wrongToken =
        httplib::detail::encode_query_param(envelopeOf({{"_userId", 3}, {"_token", "nope"}}, passphrase));
    EXPECT_EQ(get("/api/addressable/bundles/role_1.glb?token=" + wrongToken).status, 401);
    // Ways out of the previews folder: plain dots, encoded dots, dots after a real folder, a
    // doubled slash before an absolute path, and an encoded slash.
    for (const char* climbing :
         {"/previews/../outside.txt", "/previews/%2e%2e/outside.txt", "/previews/pictures/../../outside.txt",
          "/previews//etc/passwd", "/previews/..%2Foutside.txt"}) {
        const Reply reply = get(climbing);
        EXPECT_TRUE(reply.status == 404 || reply.status == 400) << climbing << " " << reply.status;
        // The status alone is not enough: the outside file's text must not turn up in an error
        // body either.
        EXPECT_EQ(reply.body.find("not to be served"), std::string::npos) << climbing;
    }
    EXPECT_EQ(get("/previews/pictures/1.png").body, "\x89PNG picture");
    EXPECT_NE(get("/useragreement/").body.find("用户协议"), std::string::npos);
    EXPECT_NE(get("/privacy/").body.find("隐私政策"), std::string::npos);

    // An ordinary request at the end shows that the server still answers after all the bad ones.
    EXPECT_EQ(call("/assets", {{"page", 1}}).record["code"], 20000);
}

TEST(Catalogue, SaysWhatIsMissingAndRefusesAMalformedFile) {
    testing::TemporaryFolder folder;
    testing::writeTestCatalogue(folder.path());
    // Has to exist before the load, or the message about missing files is not caught.
    log::Capture capture;
    // The size counts top-level assets only. With the one inside a slot there are 33, so 33
    // bundles and 33 pictures make 66 files, and the 2 present leave 64 missing.
    EXPECT_EQ(Catalogue::load(folder.path()).size(), 32u);
    // Of the 33 bundles and 33 pictures, one asset inside a slot, the test catalogue ships one each.
    EXPECT_TRUE(capture.contains("64 files that"));
    // A folder that is not there gives an empty catalogue and no exception, unlike a catalogue
    // file that cannot be understood.
    EXPECT_EQ(Catalogue::load(folder / "nothing here").size(), 0u);

    // In turn: JSON cut short, assets that are no array, an asset without an id, and a top level
    // that is no object.
    for (const char* malformed : {"{", R"({"assets":{}})", R"({"assets":[{"title":"no id"}]})", "[]"}) {
        files::writeAtomically(folder / "catalogue.json", std::string_view(malformed));
        try {
            Catalogue::load(folder.path());
            // Reached only when load returns instead of throwing.
            ADD_FAILURE() << malformed;
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("catalogue.json"), std::string::npos);
        }
    }
}

} // namespace
} // namespace pelmora::server
