/*
 * Makes reply bodies, decodes each as nine kinds of reply and counts how many decodings returned
 * or threw. fuzzReplies seeds one Generator, draws a body per round and hands it to
 * decodeAsEveryReply, which calls decodeOne for each reply type. Sealing and opening both depend
 * on the shared values in Config, so those must be in place before the first body is built. The
 * random engine is the generator's only state: adding, removing or reordering a draw changes every
 * choice that follows for a given seed.
 */
#include "reply_fuzzing.h"

#include <random>
#include <string>
#include <vector>

#include "core/net/crypto_utils.h"
#include "core/net/rest_api.h"
#include "core/util/config.h"
#include "platform/base/crypto.h"
#include "platform/base/json.h"

namespace pelmora::core::fuzzing {
namespace {

// Each sample must be valid JSON, because body() parses it outside any try block. Between them
// they hold shapes that a reader has to cope with: assetSlots as a record and, when empty, as [],
// null members, and a failure code with a message in place of data.
const char* const samples[] = {
    R"({"code":20000,"assets":[{"id":1,"title":"角色","name":"a","addressable":"http://127.0.0.1/api/addressable/a.glb",
        "category":{"id":1,"name":"role","displayName":"角色","parentId":0},"preview":[{"url":"u","type":"image"}],
        "portrait":{"defaultPosition":{"x":0.5,"y":1,"z":-2},"camera":{"fov":60}},
        "slots":[{"id":7,"type":{"name":"scene"},"loadableAssets":[{"id":2,"isDefault":true,"slot":{"id":7}}],
        "exclusive":true}],"animations":{"orientation-portrait":{"name":"idle"}},"slot":null,"usable":true,
        "createdAt":"2024-01-01 00:00:00"}],"total":1})",
    R"({"code":20000,"materials":[{"id":9,"category":{"name":"material"}}],"total":1})",
    R"({"code":20000,"presets":[{"id":3,"presets":{"name":"p","rootAsset":{"id":1,"isMainRoot":true,
        "assetSlots":{"scene":{"id":7,"name":"scene","childAssets":{"2":{"id":2,"assetSlots":[]}}}}},
        "audioEffect":{"id":1,"name":"原声","pitchShift":1}}}]})",
    R"({"code":20000,"presetId":4,"presets":{"name":"p","rootAsset":{"id":1,"assetSlots":[]}}})",
    R"({"code":20000,"user":{"userId":5,"username":"u","token":"t","mobile":"1","phoneCode":86,"avatar":null}})",
    R"({"code":42901,"message":"发送太频繁","timeCheck":42})",
    R"({"code":20000,"codes":[{"code":86,"country":"中国","icon":null}]})",
    R"({"code":20000,"tags":[{"id":1,"name":"new","displayName":"新","image":null}]})",
    R"({"code":20000,"success":2,"repeats":0})",
};

// Choices are drawn from random_ through below(), so a seed fixes the sequence of cases.
class Generator {
public:
    explicit Generator(std::uint64_t seed) : random_(seed) {}

    // Gives 0 to limit - 1, both included. The limit must be at least 1, or the distribution's
    // bounds would be the wrong way round.
    int below(int limit) { return std::uniform_int_distribution<int>(0, limit - 1)(random_); }

    std::string bytes(int length) {
        std::string text;
        for (int index = 0; index < length; ++index)
            text += static_cast<char>(below(256));
        return text;
    }

    Json value(int depth) {
        // Cases 6 and 7 are the containers. Beyond depth 3 only 0 to 5 can be drawn, so the
        // recursion ends: starting from value(0), lists and records occur at depths 0 to 3 and
        // whatever lies at depth 4 is a plain value.
        switch (below(depth > 3 ? 6 : 8)) {
        case 0:
            return nullptr;
        case 1:
            return below(2) == 0;
        case 2:
            // Half of the integers lie between -50000 and 49999; the other half are the largest
            // 64-bit value, which does not fit a 32-bit field.
            return below(2) ? Json(below(100000) - 50000) : Json(std::numeric_limits<std::int64_t>::max());
        case 3:
            return below(1000) / 7.0;
        case 4: {
            static const char* const texts[] = {"",           "x",     "头像", "2024-01-01 00:00:00",
                                                "not a date", "\n\"\\"};
            return texts[below(std::size(texts))];
        }
        case 5:
            // A string that merely looks like an empty list or record, not a container.
            return std::string(below(3) ? "[]" : "{}");
        case 6: {
            Json list = Json::array();
            for (int count = below(4); count > 0; --count)
                list.push_back(value(depth + 1));
            return list;
        }
        default: {
            Json record = Json::object();
            for (const char* key :
                 {"id", "assets", "slots", "assetSlots", "childAssets", "presets", "user", "code"}) {
                // Each key has one chance in three, so the record may also stay empty.
                if (below(3) == 0)
                    record[key] = value(depth + 1);
            }
            return record;
        }
        }
    }

    // The sample with one node, anywhere in it, replaced or removed.
    Json mutated(Json sample) {
        std::vector<Json*> nodes;
        // An explicit stack walks the whole tree. The pointers remain valid because nothing in the
        // sample changes until the walk is over.
        std::vector<Json*> pending{&sample};
        while (!pending.empty()) {
            Json* node = pending.back();
            pending.pop_back();
            nodes.push_back(node);
            if (node->is_structured()) {
                for (auto& child : *node)
                    pending.push_back(&child);
            }
        }
        // The root is in the list too, so there is at least one node to choose and the whole reply
        // may be replaced.
        Json& chosen = *nodes[below(static_cast<int>(nodes.size()))];
        if (chosen.is_object() && !chosen.empty() && below(2)) {
            // The key is copied before the erase, which destroys the member that holds it.
            auto key = chosen.begin().key();
            chosen.erase(key);
        } else {
            chosen = value(0);
        }
        return sample;
    }

    // The same keys again and again, as deep as asked: the records' own shape, nested.
    static std::string nested(int depth, int shape) {
        // The shape selects an entry in both tables. For example, depth 2 with shape 3 gives
        // {"a":{"a":1}}.
        static const char* const opens[] = {"[", R"({"slots":[{"loadableAssets":[)",
                                            R"({"rootAsset":{"assetSlots":{"a":{"childAssets":{"1":)",
                                            "{\"a\":"};
        static const char* const closes[] = {"]", "]}]}", "}}}}", "}"};
        std::string text;
        for (int level = 0; level < depth; ++level)
            text += opens[shape];
        text += "1";
        for (int level = 0; level < depth; ++level)
            text += closes[shape];
        return text;
    }

    std::string body() {
        // The phrase comes from the current settings, which fuzzReplies has checked before it
        // calls this.
        const std::string passphrase = CryptoUtils::Passphrase();
        auto seal = [&](const std::string& plain, const std::string& phrase) {
            const auto sealed = crypto::seal(plain, phrase);
            return Json{{"ct", sealed.cipherBase64}, {"iv", sealed.ivHex}, {"s", sealed.saltHex}};
        };
        const Json sample = parseJsonText(samples[below(std::size(samples))]);
        switch (below(8)) {
        case 0:
            return bytes(below(200));
        case 1:
            return seal(mutated(sample).dump(), passphrase).dump();
        case 2: {
            const std::string text = sample.dump();
            // Keeps 1 to size bytes, so now and then the whole text survives. The cut may fall
            // inside a multi-byte character, which does no harm here because the seal carries it
            // as base64.
            return seal(text.substr(0, below(static_cast<int>(text.size())) + 1), passphrase).dump();
        }
        case 3: {
            const int shape = below(4);
            // Half of the draws go up to depth 200 and half up to 3000.
            const std::string deep = nested(1 + below(below(2) ? 200 : 3000), shape);
            const char* keys[] = {"assets", "presets", "user", "codes"};
            // Shapes 0 and 1 get one more list around them: shape 0 at depth 2 under "assets"
            // gives {"code":20000,"assets":[[[1]]]}.
            return seal(std::string("{\"code\":20000,\"") + keys[below(4)] +
                            "\":" + (shape == 0 || shape == 1 ? "[" : "") + deep +
                            (shape == 0 || shape == 1 ? "]" : "") + "}",
                        passphrase)
                .dump();
        }
        case 4:
            // Properly sealed, but under a phrase that differs from the one in the settings.
            return seal(sample.dump(), "another pass phrase of 32 chars!").dump();
        case 5: {
            Json record = seal(sample.dump(), passphrase);
            const char* fields[] = {"ct", "s"};
            // Starting at depth 3, the new value may be a list or record, but only with plain
            // values in it.
            record[fields[below(2)]] = value(3);
            return record.dump();
        }
        case 6: {
            std::string text = seal(sample.dump(), passphrase).dump();
            // The new byte can equal the old one, so a few of these bodies are still intact.
            text[below(static_cast<int>(text.size()))] = static_cast<char>(below(256));
            return text;
        }
        // An untouched reply, so that the run also has bodies that decode.
        default:
            return seal(sample.dump(), passphrase).dump();
        }
    }

private:
    std::mt19937_64 random_;
};

// Adds exactly one to either decoded or rejected. An exception of any other type is not caught
// here and would end the run.
template <class Response>
void decodeOne(const std::string& body, Summary& summary) {
    try {
        DecodeReply<Response>(body);
        ++summary.decoded;
    } catch (const std::exception&) {
        ++summary.rejected;
    }
}

// Values of 32 characters are kept, so a caller's own settings stay in use. If either has another
// length, both are replaced together.
void useTestValuesWhenNoneAreSet() {
    if (Config::CurrentSettings().privateKey.size() != 32 ||
        Config::CurrentSettings().deviceCode.size() != 32) {
        Config::UseSettings({.apiRoot = "http://127.0.0.1:9",
                             .privateKey = "F0123456789abcdefghijklmnopqrstu",
                             .deviceCode = "F0123456789ABCDEFGHIJKLMNOPQRSTU"});
    }
}

} // namespace

std::span<const char* const> sampleReplies() {
    return samples;
}

// The body counts as one input but nine decodings, so decoded + rejected = inputs * 9; 150 inputs
// give 1350. The test checks that product, so a reply type added here needs its 9 raised as well.
void decodeAsEveryReply(const std::string& body, Summary& summary) {
    ++summary.inputs;
    decodeOne<AssetsResponse>(body, summary);
    decodeOne<MaterialsResponse>(body, summary);
    decodeOne<TagsResponse>(body, summary);
    decodeOne<SyncAssetsResponse>(body, summary);
    decodeOne<PresetResponse>(body, summary);
    decodeOne<PresetsResponse>(body, summary);
    decodeOne<UserResponse>(body, summary);
    decodeOne<VerifyCodeResponse>(body, summary);
    decodeOne<PhoneCodesResponse>(body, summary);
}

std::string sealedReply(const std::string& plain) {
    // This may be the first call in a process, as when seeds are made, so it cannot count on the
    // values being set.
    useTestValuesWhenNoneAreSet();
    const auto sealed = crypto::seal(plain, CryptoUtils::Passphrase());
    return Json{{"ct", sealed.cipherBase64}, {"iv", sealed.ivHex}, {"s", sealed.saltHex}}.dump();
}

// With zero or fewer inputs the loop does not run and the summary stays at zero.
Summary fuzzReplies(std::uint64_t seed, int inputs) {
    useTestValuesWhenNoneAreSet();
    Generator generator(seed);
    Summary summary;
    for (int index = 0; index < inputs; ++index) {
        const std::string body = generator.body();
        decodeAsEveryReply(body, summary);
    }
    return summary;
}

} // namespace pelmora::core::fuzzing
