// SPDX-License-Identifier: MIT
#include "gateway/http/http_server.h"

#include <openssl/err.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <deque>

namespace {
thread_local bool tRefusing = false;   // the listener hands over a connection to turn away
thread_local bool tCloseAfter = false; // the handler asked to close after its response
constexpr std::size_t kRequestsAConnection = 100;

std::chrono::milliseconds millis(double ms)
{
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(ms)));
}

std::string bare(const std::string &listen)
{
    return listen.size() > 2 && listen.front() == '[' && listen.back() == ']'
               ? listen.substr(1, listen.size() - 2)
               : listen;
}

// Responses are compressed with gzip only: the library compresses with Brotli at its slowest
// quality for a client that asks for it, about a third of a second of a core for Chart.js,
// which any client could ask for again and again.
void onlyGzip(httplib::Request &request)
{
    const bool gzip = request.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
    request.headers.erase("Accept-Encoding");
    if (gzip)
        request.headers.emplace("Accept-Encoding", "gzip");
}

std::string tlsError()
{
    const unsigned long code = ERR_get_error();
    char text[256] = "unknown";
    if (code != 0)
        ERR_error_string_n(code, text, sizeof text);
    return text;
}
// The server's TLS context: TLS 1.2 and later, the certificate chain and its key from PEM files;
// null with the reason when they cannot be had.
SSL_CTX *tlsContext(const HttpSettings &settings, std::string &error)
{
    SSL_CTX *context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr || SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1 ||
        SSL_CTX_use_certificate_chain_file(context, settings.certFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, settings.keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context) != 1) {
        error =
            "http: TLS with " + settings.certFile + " and " + settings.keyFile + ": " + tlsError();
        SSL_CTX_free(context);
        return nullptr;
    }
    SSL_CTX_set_options(context, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    return context;
}
} // namespace

// cpp-httplib's task queue: a fixed number of workers, and no queue beyond the free ones. A
// connection that finds none busy is served; one that finds all busy is turned away at once,
// on the listener's thread.
class HttpServer::Workers : public httplib::TaskQueue {
public:
    Workers(std::atomic<int> &busy, int count) : busy_(busy), limit_(count)
    {
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this] { work(); });
    }

    void enqueue(std::function<void()> fn) override
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (busy_ < limit_ && !shutdown_) {
                ++busy_;
                jobs_.push_back(std::move(fn));
                wake_.notify_one();
                return;
            }
        }
        tRefusing = true;
        fn();
        tRefusing = false;
    }

    void shutdown() override
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            shutdown_ = true;
        }
        wake_.notify_all();
        for (std::thread &thread : threads_)
            thread.join();
    }

private:
    void work()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return shutdown_ || !jobs_.empty(); });
                if (jobs_.empty())
                    return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
            --busy_;
        }
    }

    std::atomic<int> &busy_;
    const int limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool shutdown_ = false;
    std::vector<std::thread> threads_;
};

HttpServer::HttpServer(const HttpSettings &settings, Log log)
    : settings_(settings), log_(std::move(log))
{
    limits_.requestTimeout = millis(settings.requestTimeoutMs);
    limits_.idleTimeout = millis(settings.idleTimeoutMs);
    limits_.writeTimeout = millis(settings.writeTimeoutMs);
    limits_.maxRequestBytes = static_cast<std::size_t>(settings.maxRequestBytes);
    const int workers = settings.maxConnections + settings.maxStreams;
    new_task_queue = [this, workers] { return new Workers(busy_, workers); };
    set_payload_max_length(limits_.maxRequestBytes);
    set_keep_alive_max_count(kRequestsAConnection);
    set_keep_alive_timeout(static_cast<time_t>(std::ceil(settings.idleTimeoutMs / 1000)));
    stopFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

HttpServer::~HttpServer()
{
    stop();
    if (tls_ != nullptr)
        SSL_CTX_free(tls_);
    if (stopFd_ >= 0)
        close(stopFd_);
}

bool HttpServer::start(std::string &error)
{
    if (stopFd_ < 0) {
        error = "http: no eventfd for the stop";
        return false;
    }
    if (settings_.tls() && (tls_ = tlsContext(settings_, error)) == nullptr)
        return false;
    if (!bind(error))
        return false;
    listener_ = std::thread([this] { listen(); });
    // stop() needs a running listener to end it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!is_running() && !listenerDone_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

bool HttpServer::checkTls(const HttpSettings &settings, std::string &error)
{
    SSL_CTX *context = tlsContext(settings, error);
    if (context == nullptr)
        return false;
    SSL_CTX_free(context);
    return true;
}

bool HttpServer::bind(std::string &error)
{
    const std::string host = bare(settings_.listen);
    const int wanted = port_ != 0 ? port_ : settings_.port;
    if (wanted == 0)
        port_ = bind_to_any_port(host);
    else if (bind_to_port(host, wanted))
        port_ = wanted;
    else
        port_ = -1;
    if (port_ > 0)
        return true;
    error = "http: cannot listen on " + settings_.listen + ":" + std::to_string(wanted) +
            ": the address is taken or not this machine's";
    port_ = wanted;
    return false;
}

void HttpServer::listen()
{
    for (;;) {
        listen_after_bind();
        if (stopping_)
            break;
        // The library gives up its socket on an accept error other than running out of
        // descriptors (out of memory, the system's file table full): listen anew.
        log_(LogLevel::Warning, "http: the listener stopped; listening again in 1 s");
        std::string error;
        while (!waitForStop(std::chrono::steady_clock::now() + std::chrono::seconds(1)) &&
               !bind(error)) {
        }
        if (stopping_)
            break;
    }
    listenerDone_ = true;
}

void HttpServer::stop()
{
    stopping_ = true;
    if (stopFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(stopFd_, &one, sizeof one);
    }
    {
        const std::lock_guard<std::mutex> lock(stopMutex_);
        stopWake_.notify_all();
    }
    if (!listener_.joinable())
        return;
    // Until the listener has ended: a stop that came while it was not yet running is missed.
    while (!listenerDone_) {
        httplib::Server::stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    listener_.join();
}

bool HttpServer::streamSlot()
{
    int open = streams_;
    while (open < settings_.maxStreams) {
        if (streams_.compare_exchange_weak(open, open + 1))
            return true;
    }
    return false;
}

void HttpServer::releaseStream()
{
    --streams_;
}

bool HttpServer::waitForStop(std::chrono::steady_clock::time_point until)
{
    std::unique_lock<std::mutex> lock(stopMutex_);
    return stopWake_.wait_until(lock, until, [this] { return stopping_.load(); });
}

void HttpServer::closeAfterResponse(httplib::Response &response)
{
    response.set_header("Connection", "close");
    tCloseAfter = true;
}

bool HttpServer::process_and_close_socket(socket_t sock)
{
    if (tRefusing)
        refuse(sock);
    else
        serve(sock);
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return true;
}

void HttpServer::refuse(int fd)
{
    static const char kBusy[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n"
                                "Retry-After: 1\r\nConnection: close\r\n\r\n";
    // Never blocks: a client that cannot take these bytes at once gets none.
    if (!settings_.tls()) [[maybe_unused]]
        const ssize_t sent = send(fd, kBusy, sizeof kBusy - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    std::string leftOut;
    if (turnedAway_.due(std::chrono::steady_clock::now(), leftOut))
        log_(LogLevel::Warning,
             "http: a client turned away: " +
                 std::to_string(settings_.maxConnections + settings_.maxStreams) +
                 " connections busy" + leftOut);
}

void HttpServer::serve(int fd)
{
    SSL *ssl = tls_ != nullptr ? SSL_new(tls_) : nullptr;
    if (tls_ != nullptr && ssl == nullptr)
        return;
    ConnectionStream stream(fd, ssl, stopFd_, limits_);
    if (!stream.handshake())
        return;
    for (std::size_t served = 1; !stopping_ && stream.waitForRequest(); ++served) {
        stream.beginRequest();
        tCloseAfter = false;
        bool closed = false;
        const bool last = served >= kRequestsAConnection;
        const bool written = process_request(stream, last, closed, onlyGzip);
        if (!written || closed || last || tCloseAfter)
            break;
    }
}
