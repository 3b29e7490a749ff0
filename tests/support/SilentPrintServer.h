// A print server that takes every connection and never answers, as a
// stopped scheduler does: a local socket listening in a folder of its own,
// which nothing reads. While the object lives CUPS_SERVER names it; the
// server the process had before is its server again afterwards, and the
// folder goes.
#pragma once

#include "tests/support/TempDir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class TSilentPrintServer {
public:
    TSilentPrintServer() : FFolder("ozsilent", "/tmp")   // short: the socket's path has a limit
    {
        Socket = FFolder / "cups.sock";
        FFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un Address{};
        Address.sun_family = AF_UNIX;
        std::strncpy(Address.sun_path, Socket.c_str(), sizeof Address.sun_path - 1);
        // A deep backlog: every connection is taken, none is refused.
        if (FFd < 0 || ::bind(FFd, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) != 0 ||
            ::listen(FFd, SOMAXCONN) != 0)
            throw std::runtime_error(std::string("cannot listen on ") + Socket + ": " + std::strerror(errno));
        if (const char* Former = std::getenv("CUPS_SERVER"))
            FFormer = Former;
        ::setenv("CUPS_SERVER", Socket.c_str(), 1);
    }
    ~TSilentPrintServer()
    {
        if (FFormer)
            ::setenv("CUPS_SERVER", FFormer->c_str(), 1);
        else
            ::unsetenv("CUPS_SERVER");
        ::close(FFd);
    }
    TSilentPrintServer(const TSilentPrintServer&) = delete;
    TSilentPrintServer& operator=(const TSilentPrintServer&) = delete;

    std::string Socket;

private:
    TTempDir FFolder;
    int FFd = -1;
    std::optional<std::string> FFormer;
};
