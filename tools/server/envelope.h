// The server's side of the request envelope: a signed body whose data is an encrypted parameter
// record, and replies that are bare encrypted records. Both sides join the same pass phrase from
// the two shared 32-character values.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/base/json.h"

namespace pelmora::server {

struct Keys {
    std::string privateKey;
    std::string deviceCode;

    std::string passphrase() const { return privateKey.substr(0, 10) + deviceCode.substr(10, 22); }
};

class EnvelopeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The parameter record of a request body: the signature is checked in constant time, then the data
// is decrypted and parsed. Throws EnvelopeError saying what is wrong.
Json openEnvelope(std::string_view body, const Keys& keys);

// The reply body: the record's JSON text, encrypted, with empty maps written as [] as the
// maker's service writes them.
std::string sealReply(const Json& reply, const Keys& keys);

// Every empty object inside, written as an empty list.
Json emptyObjectsAsLists(Json value);

} // namespace pelmora::server
