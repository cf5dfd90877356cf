// SPDX-License-Identifier: MIT
#include "modbus/modbus_server.h"

#include <arpa/inet.h>
#include <modbus/modbus.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
// How often the waiting threads look whether the server is stopping.
constexpr int kPollMs = 100;

std::string systemError(const char *what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// A mapping holding exactly the values of one answer, for modbus_reply to frame the reply.
modbus_mapping_t *replyMapping(int function, int address, int quantity, const ModbusAnswer &answer)
{
    modbus_mapping_t *mapping = nullptr;
    switch (function) {
    case MODBUS_FC_READ_COILS:
    case MODBUS_FC_WRITE_SINGLE_COIL:
    case MODBUS_FC_WRITE_MULTIPLE_COILS:
        mapping = modbus_mapping_new_start_address(static_cast<unsigned>(address),
                                                   static_cast<unsigned>(quantity), 0, 0, 0, 0, 0, 0);
        if (mapping != nullptr)
            std::copy(answer.bits.begin(), answer.bits.end(), mapping->tab_bits);
        break;
    case MODBUS_FC_READ_DISCRETE_INPUTS:
        mapping = modbus_mapping_new_start_address(0, 0, static_cast<unsigned>(address),
                                                   static_cast<unsigned>(quantity), 0, 0, 0, 0);
        if (mapping != nullptr)
            std::copy(answer.bits.begin(), answer.bits.end(), mapping->tab_input_bits);
        break;
    case MODBUS_FC_READ_HOLDING_REGISTERS:
    case MODBUS_FC_WRITE_SINGLE_REGISTER:
    case MODBUS_FC_WRITE_MULTIPLE_REGISTERS:
        mapping = modbus_mapping_new_start_address(0, 0, 0, 0, static_cast<unsigned>(address),
                                                   static_cast<unsigned>(quantity), 0, 0);
        if (mapping != nullptr)
            std::copy(answer.registers.begin(), answer.registers.end(), mapping->tab_registers);
        break;
    case MODBUS_FC_READ_INPUT_REGISTERS:
        mapping = modbus_mapping_new_start_address(0, 0, 0, 0, 0, 0, static_cast<unsigned>(address),
                                                   static_cast<unsigned>(quantity));
        if (mapping != nullptr)
            std::copy(answer.registers.begin(), answer.registers.end(),
                      mapping->tab_input_registers);
        break;
    default:
        break;
    }
    return mapping;
}
} // namespace

ModbusServer::ModbusServer(const ModbusSettings &settings, const ModbusRequests &requests, Log log)
    : settings_(settings), requests_(requests), log_(std::move(log))
{
}

ModbusServer::~ModbusServer()
{
    stop();
}

bool ModbusServer::start(std::string &error)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(settings_.port));
    if (inet_pton(AF_INET, settings_.listen.c_str(), &address.sin_addr) != 1) {
        error = "modbus listen: '" + settings_.listen + "' is not an IPv4 address";
        return false;
    }
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        error = systemError("modbus socket");
        return false;
    }
    const int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(listenFd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 16) != 0) {
        error = systemError(("modbus " + settings_.listen + ":" + std::to_string(settings_.port))
                                .c_str());
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    socklen_t length = sizeof address;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr *>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
    return true;
}

void ModbusServer::stop()
{
    stopping_ = true;
    if (acceptor_.joinable())
        acceptor_.join();
    const std::lock_guard<std::mutex> lock(clientsMutex_);
    for (const std::unique_ptr<Client> &client : clients_) {
        if (client->thread.joinable())
            client->thread.join();
    }
    clients_.clear();
    if (listenFd_ >= 0)
        ::close(listenFd_);
    listenFd_ = -1;
}

void ModbusServer::acceptLoop()
{
    while (!stopping_) {
        pollfd waitFor{listenFd_, POLLIN, 0};
        if (::poll(&waitFor, 1, kPollMs) <= 0)
            continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        const std::lock_guard<std::mutex> lock(clientsMutex_);
        reapFinished();
        if (clients_.size() >= static_cast<std::size_t>(settings_.maxClients)) {
            log_("modbus: a client was turned away: " + std::to_string(settings_.maxClients) +
                 " are connected");
            ::close(fd);
            continue;
        }
        clients_.push_back(std::make_unique<Client>());
        Client &client = *clients_.back();
        client.fd = fd;
        client.thread = std::thread([this, &client] { serve(client); });
    }
}

void ModbusServer::reapFinished()
{
    for (auto it = clients_.begin(); it != clients_.end();) {
        if ((*it)->finished) {
            (*it)->thread.join();
            it = clients_.erase(it);
        } else {
            ++it;
        }
    }
}

void ModbusServer::serve(Client &client)
{
    // A context of its own for each client; the address given is not used for a socket set.
    modbus_t *context = modbus_new_tcp("127.0.0.1", 502);
    if (context != nullptr) {
        modbus_set_socket(context, client.fd);
        const int header = modbus_get_header_length(context);
        std::uint8_t request[MODBUS_TCP_MAX_ADU_LENGTH];
        while (!stopping_) {
            pollfd waitFor{client.fd, POLLIN, 0};
            const int ready = ::poll(&waitFor, 1, kPollMs);
            if (ready == 0)
                continue;
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0)
                break;
            const int length = modbus_receive(context, request);
            if (length < 0)
                break; // closed, or a broken frame: the client starts afresh
            if (length == 0)
                continue;
            const ModbusAnswer answer = requests_.answer(request + header, length - header);
            int sent = 0;
            if (answer.exception != 0) {
                sent = modbus_reply_exception(context, request,
                                              static_cast<unsigned>(answer.exception));
            } else {
                const std::uint8_t *pdu = request + header;
                const int function = pdu[0];
                const int address = pdu[1] << 8 | pdu[2];
                const int quantity = function == MODBUS_FC_WRITE_SINGLE_COIL ||
                                             function == MODBUS_FC_WRITE_SINGLE_REGISTER
                                         ? 1
                                         : (pdu[3] << 8 | pdu[4]);
                modbus_mapping_t *mapping = replyMapping(function, address, quantity, answer);
                sent = mapping != nullptr ? modbus_reply(context, request, length, mapping) : -1;
                if (mapping != nullptr)
                    modbus_mapping_free(mapping);
            }
            if (sent < 0)
                break;
        }
        modbus_close(context); // closes the client's socket
        modbus_free(context);
        client.fd = -1;
    } else {
        ::close(client.fd);
    }
    client.finished = true;
}
