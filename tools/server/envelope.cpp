/*
 * Opens signed, encrypted request bodies and seals replies with the same pass phrase.
 * openEnvelope() checks the signature over the still encrypted data before it decrypts or parses
 * any of it, and reports what is wrong with a body as EnvelopeError. sealReply() rewrites empty
 * objects, encrypts the text and adds no signature.
 */
#include "envelope.h"

#include "platform/base/crypto.h"

namespace pelmora::server {
namespace {

std::string textField(const Json& record, const char* name) {
    const auto found = record.find(name);
    if (found == record.end() || !found->is_string())
        throw EnvelopeError(std::string("the envelope has no text \"") + name + "\"");
    return found->get<std::string>();
}

// Deeper parameters are refused because emptyObjectsAsLists() recurses once per level when a reply
// repeats them, as the one to a saved preset does.
constexpr std::size_t maximumDepth = 64;

} // namespace

Json openEnvelope(std::string_view body, const Keys& keys) {
    Json envelope;
    try {
        envelope = parseJsonText(body);
    } catch (const JsonError&) {
        throw EnvelopeError("the body is not JSON");
    }
    if (!envelope.is_object())
        throw EnvelopeError("the body is not an envelope");
    const std::string key = textField(envelope, "_key");
    const std::string sign = textField(envelope, "_sign");
    const std::string data = textField(envelope, "_data");
    const std::string passphrase = keys.passphrase();
    // The order of data, key and pass phrase is part of the format: the sender has to hash the
    // same text.
    if (!crypto::constantTimeEquals(crypto::md5Hex(data + key + passphrase), sign))
        throw EnvelopeError("the signature does not match");
    try {
        const Json sealed = parseJsonText(data);
        if (!sealed.is_object())
            throw EnvelopeError("the data is not a cipher record");
        Json parameter =
            parseJsonText(crypto::unseal(textField(sealed, "ct"), textField(sealed, "s"), passphrase));
        if (!parameter.is_object())
            throw EnvelopeError("the parameters are not a record");
        if (nestingDepth(parameter) > maximumDepth)
            throw EnvelopeError("the parameters nest too deeply");
        return parameter;
    } catch (const EnvelopeError&) {
        // EnvelopeError is a std::exception too; without this the next handler would wrap its
        // message a second time.
        throw;
    } catch (const std::exception& error) {
        throw EnvelopeError(std::string("the data does not open: ") + error.what());
    }
}

Json emptyObjectsAsLists(Json value) {
    if (value.is_object()) {
        // The top level counts too: an empty record comes back as [].
        if (value.empty())
            return Json::array();
        for (auto& [key, item] : value.items())
            item = emptyObjectsAsLists(std::move(item));
    } else if (value.is_array()) {
        for (auto& item : value)
            item = emptyObjectsAsLists(std::move(item));
    }
    return value;
}

std::string sealReply(const Json& reply, const Keys& keys) {
    const crypto::Sealed sealed = crypto::seal(emptyObjectsAsLists(reply).dump(), keys.passphrase());
    Json record = Json::object();
    record["ct"] = sealed.cipherBase64;
    record["iv"] = sealed.ivHex;
    record["s"] = sealed.saltHex;
    return record.dump();
}

} // namespace pelmora::server
