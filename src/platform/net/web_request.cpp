/*
 * Sends web requests through libcurl on one background thread and settles their promises through
 * the main queue. send() checks the request, puts it in a heap-allocated Transfer with its own
 * curl easy handle, and passes ownership to the Worker through a mutex-guarded list. The worker
 * drives its transfers together with a curl multi handle, while the callbacks in Transfer gather
 * headers and body. When a transfer ends, finish() turns curl's result into a Response or a
 * NetworkError and posts the settling of the promise, so the promise is not settled on the worker
 * thread itself.
 */
#include "platform/net/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/base/log.h"
#include "platform/base/main_queue.h"

namespace pelmora::net {
namespace {

struct EasyFree {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Compares header names without regard to ASCII case. The four-iterator form of equal returns
// false for different lengths, and the casts are needed because tolower is undefined for negative
// char values.
bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The result is a view into the caller's text, so it must be copied before that text goes away.
// Text of blanks only gives an empty view.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// One transfer, from set-up on the main thread to its end on the worker.
struct Transfer {
    // curl is given raw pointers to this object, its request body, its header list and its error
    // buffer. A Transfer must therefore stay at one address, and those parts unchanged, until its
    // handle has left the multi handle.
    std::unique_ptr<CURL, EasyFree> easy{curl_easy_init()};
    std::unique_ptr<curl_slist, ListFree> headers;
    Request request;
    Response response;
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = {};
    Promise<Response> promise;

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) {
        auto& transfer = *static_cast<Transfer*>(self);
        const std::size_t length = size * count;
        // The limit itself is allowed: with a limit of 100 and 80 bytes held, a chunk of 20 fits,
        // but a chunk of 21 is refused. Returning less than was offered makes curl abort with a
        // write error, and the flag lets finish() report that as an oversized reply.
        if (transfer.response.body.size() + length > transfer.request.maximumReplyBytes) {
            transfer.tooLarge = true;
            return 0;
        }
        transfer.response.body.append(data, length);
        return length;
    }

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self) {
        auto& transfer = *static_cast<Transfer*>(self);
        // curl's data is not null-terminated, so the length must come from the arguments.
        const std::string_view line(data, size * count);
        // Each reply of a redirect chain starts with its status line; keep the last reply's headers.
        if (line.starts_with("HTTP/")) {
            transfer.response.headers.clear();
        } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
            transfer.response.headers.emplace_back(std::string(trimmed(line.substr(0, colon))),
                                                   std::string(trimmed(line.substr(colon + 1))));
        }
        return size * count;
    }
};

void check(CURLcode code) {
    if (code != CURLE_OK)
        throw std::runtime_error(std::string("cannot set up a web request: ") + curl_easy_strerror(code));
}

void setUp(Transfer& transfer) {
    CURL* easy = transfer.easy.get();
    const Request& request = transfer.request;
    if (!easy)
        throw std::runtime_error("cannot make a web request");
    // At least one second, because curl reads zero as its long default for connecting and as no
    // limit at all for low speed. A stallLimit of 0 becomes 1; the default of 30 stays 30.
    const long stall = static_cast<long>(std::max<std::chrono::seconds::rep>(1, request.stallLimit.count()));
    check(curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str()));
    check(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
    check(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
    check(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L));
    check(curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L));
    check(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
    check(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
    // Keeps curl from using signals for timeouts, which is unsuitable in a program with several
    // threads.
    check(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
    check(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, stall));
    // Together with the next option this ends a transfer that averages under one byte a second for
    // the stall time. No total time is set, so a long download that keeps moving may go on.
    check(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L));
    check(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, stall));
    check(curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, ""));
    // Lets curl refuse a reply whose announced length is too large before its body arrives; onBody
    // covers replies that announce none.
    check(curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                           static_cast<curl_off_t>(request.maximumReplyBytes)));
    check(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.error));
    check(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody));
    check(curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer));
    check(curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader));
    check(curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer));
    check(curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer));

    bool hasContentType = false;
    auto add = [&](const std::string& line) {
        // The append copies the line. On failure it returns null and leaves the old list alone,
        // which the owner then still frees.
        curl_slist* list = curl_slist_append(transfer.headers.get(), line.c_str());
        if (!list)
            throw std::runtime_error("cannot add a request header");
        // The old head is part of the list now; the owner takes the list over.
        static_cast<void>(transfer.headers.release());
        transfer.headers.reset(list);
    };
    for (const auto& [name, value] : request.headers) {
        // A header without a value says nothing, and is not sent.
        if (value.empty())
            continue;
        hasContentType = hasContentType || sameName(name, "Content-Type");
        add(name + ": " + value);
    }
    if (request.method == Method::Post) {
        check(curl_easy_setopt(easy, CURLOPT_POST, 1L));
        check(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                               static_cast<curl_off_t>(request.body.size())));
        // curl keeps this pointer and does not copy the body, which is why the body must live in
        // the Transfer. The explicit size above lets it hold zero bytes.
        check(curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data()));
        // A name with nothing after the colon removes the header curl would add by itself. Here
        // that avoids waiting for a "100 Continue" before the body is sent.
        add("Expect:");
        // Without this curl would label the body as form data. A Content-Type given with an empty
        // value was skipped above, so it counts as absent here too.
        if (!hasContentType)
            add("Content-Type:");
    }
    check(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers.get()));
}

void validate(const Request& request) {
    if (!request.url.starts_with("http://") && !request.url.starts_with("https://"))
        throw std::invalid_argument("a web request goes to an http or https address only");
    // A line break would end the header early and start another, and a zero byte would cut the
    // text short when it is passed on as a C string. The zero is sought separately because it ends
    // the literal "\r\n" search set.
    auto breaksLine = [](std::string_view text) {
        return text.find_first_of("\r\n", 0) != std::string_view::npos ||
               text.find('\0') != std::string_view::npos;
    };
    if (breaksLine(request.url))
        throw std::invalid_argument("a web address holds a line break");
    for (const auto& [name, value] : request.headers) {
        if (name.empty() || breaksLine(name) || breaksLine(value) || name.find(':') != std::string::npos)
            throw std::invalid_argument("a request header holds a line break or a bad name: " + name);
    }
}

// The worker thread and its curl multi handle. Made on first use; stops at exit without settling
// what is still in flight.
class Worker {
public:
    Worker() {
        // The main queue must outlive this worker, which posts to it until it has stopped.
        main_queue::hasPosted();
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
        if (!multi_)
            throw std::runtime_error("cannot start the web client");
        // Started last, since run() uses the multi handle at once.
        thread_ = std::thread([this] { run(); });
    }

    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        // Wakes the thread from its poll so that the join need not wait out the poll's time.
        curl_multi_wakeup(multi_);
        thread_.join();
        // After the join no other thread uses running_, so no lock is needed. Handles leave the
        // multi handle before clear() frees them, and the multi handle goes after that.
        for (auto& transfer : running_)
            curl_multi_remove_handle(multi_, transfer->easy.get());
        running_.clear();
        curl_multi_cleanup(multi_);
        curl_global_cleanup();
    }

    void add(std::unique_ptr<Transfer> transfer) {
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back(std::move(transfer));
        }
        curl_multi_wakeup(multi_);
    }

private:
    void run() {
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (stopping_)
                    return;
                for (auto& transfer : incoming_) {
                    if (const CURLMcode code = curl_multi_add_handle(multi_, transfer->easy.get());
                        code != CURLM_OK) {
                        // The handle never joined the multi handle, so finish() can free it
                        // straight away; the promise is rejected rather than left pending.
                        finish(std::move(transfer), CURLE_FAILED_INIT);
                        continue;
                    }
                    running_.push_back(std::move(transfer));
                }
                incoming_.clear();
            }
            int active = 0;
            curl_multi_perform(multi_, &active);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                auto found = std::find_if(running_.begin(), running_.end(), [&](const auto& transfer) {
                    return transfer->easy.get() == message->easy_handle;
                });
                if (found == running_.end())
                    continue;
                std::unique_ptr<Transfer> transfer = std::move(*found);
                running_.erase(found);
                // Read before the handle is removed, because removal invalidates the message.
                const CURLcode result = message->data.result;
                curl_multi_remove_handle(multi_, transfer->easy.get());
                finish(std::move(transfer), result);
            }
            // Sleeps until there is network activity, a wakeup or one second has passed. A wakeup
            // sent before the poll begins still makes it return at once, so a transfer added in
            // between is not held up.
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
    }

    static void finish(std::unique_ptr<Transfer> transfer, CURLcode result) {
        std::exception_ptr failure;
        // An HTTP error such as 404 is still a completed transfer and resolves with that status.
        if (result == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(transfer->easy.get(), CURLINFO_RESPONSE_CODE, &status);
            transfer->response.status = static_cast<int>(status);
        } else if (transfer->tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            failure = std::make_exception_ptr(
                NetworkError("the reply is larger than " +
                             std::to_string(transfer->request.maximumReplyBytes) + " bytes"));
        } else if (result == CURLE_OPERATION_TIMEDOUT) {
            failure = std::make_exception_ptr(
                NetworkError("the transfer stalled for " +
                             std::to_string(transfer->request.stallLimit.count()) + " seconds"));
        } else {
            // curl's buffer holds the more specific message but may be empty; then the general
            // text for the code is used.
            const std::string detail = transfer->error[0] ? transfer->error : curl_easy_strerror(result);
            failure = std::make_exception_ptr(NetworkError(detail));
        }
        // Only the promise, the response and the failure travel to the main thread; the rest of
        // the Transfer, with its curl handle, is freed on the worker when this function returns.
        main_queue::post([promise = std::move(transfer->promise), response = std::move(transfer->response),
                          failure]() mutable {
            if (failure) {
                promise.reject(failure);
            } else {
                promise.resolve(std::move(response));
            }
        });
    }

    CURLM* multi_ = nullptr;
    // Guards stopping_ and incoming_. running_ belongs to the worker thread alone until the join.
    std::mutex mutex_;
    bool stopping_ = false;
    std::vector<std::unique_ptr<Transfer>> incoming_;
    std::vector<std::unique_ptr<Transfer>> running_;
    std::thread thread_;
};

Worker& worker() {
    static Worker instance;
    return instance;
}

} // namespace

std::string Response::header(std::string_view name) const {
    std::string joined;
    for (const auto& [key, value] : headers) {
        if (!sameName(key, name))
            continue;
        // Values "a" and "b" give "a, b"; a leading empty value adds no separator. An empty result
        // can thus mean a missing or an empty header, which hasHeader() tells apart.
        if (!joined.empty())
            joined += ", ";
        joined += value;
    }
    return joined;
}

bool Response::hasHeader(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& entry) { return sameName(entry.first, name); });
}

Promise<Response> send(Request request) {
    validate(request);
    // Comes before the Transfer is made, because the worker's constructor initialises curl
    // globally and the Transfer creates a curl handle.
    auto& client = worker();
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    setUp(*transfer);
    // Taken before the transfer is handed over, since the worker may finish and free it at any
    // moment afterwards.
    Promise<Response> promise = transfer->promise;
    client.add(std::move(transfer));
    return promise;
}

std::string escape(std::string_view text) {
    // curl allocates the result, so curl_free must release it. For example, "a b" becomes "a%20b".
    std::unique_ptr<char, decltype(&curl_free)> escaped(
        curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size())), &curl_free);
    if (!escaped)
        throw std::bad_alloc();
    return escaped.get();
}

namespace detail {

bool pumpUntil(const std::function<bool()>& settled, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        main_queue::runDue();
        // Checked before the deadline, so even a timeout of zero runs the queue once and can
        // report success.
        if (settled())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace detail
} // namespace pelmora::net
