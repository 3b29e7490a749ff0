#include "platform/graphics/PrintServer.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <strings.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using TAskClock = std::chrono::steady_clock;

// The ServerName a client.conf sets ("" when none does).
std::string ClientConfServer(const std::string& File)
{
    std::ifstream In(File);
    std::string Line;
    while (std::getline(In, Line)) {
        const size_t Start = Line.find_first_not_of(" \t");
        if (Start == std::string::npos || Line[Start] == '#')
            continue;
        const size_t End = Line.find_first_of(" \t", Start);
        if (End == std::string::npos || strncasecmp(Line.c_str() + Start, "ServerName", End - Start) != 0 ||
            End - Start != std::strlen("ServerName"))
            continue;
        const size_t Value = Line.find_first_not_of(" \t", End);
        if (Value == std::string::npos)
            continue;
        const size_t Last = Line.find_last_not_of(" \t\r");
        return Line.substr(Value, Last + 1 - Value);
    }
    return {};
}

// A file descriptor closed when it goes.
class TOpenSocket {
public:
    explicit TOpenSocket(int Fd) : FFd(Fd) {}
    ~TOpenSocket()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TOpenSocket(const TOpenSocket&) = delete;
    TOpenSocket& operator=(const TOpenSocket&) = delete;
    int Fd() const { return FFd; }

private:
    int FFd;
};

int MsBefore(TAskClock::time_point Deadline)
{
    const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TAskClock::now()).count();
    return Left > 0 ? static_cast<int>(Left) : 0;
}

// Waits for Events on Fd until Deadline: true when they came.
bool PollFor(int Fd, short Events, TAskClock::time_point Deadline)
{
    for (;;) {
        pollfd P{Fd, Events, 0};
        const int N = ::poll(&P, 1, MsBefore(Deadline));
        if (N > 0)
            return true;
        if (N == 0 || errno != EINTR)
            return false;
    }
}

// A connection begun without waiting: its socket once it stands, -1 when
// nothing listens there; Held is set when the other side neither took it
// nor refused it in time.
int ConnectBy(int Family, const sockaddr* Address, socklen_t Length, TAskClock::time_point Deadline, bool& Held)
{
    const int Fd = ::socket(Family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (Fd < 0)
        return -1;
    if (::connect(Fd, Address, Length) == 0)
        return Fd;
    // A local socket whose backlog is full is held by a server that takes
    // no connection.
    if (errno == EAGAIN) {
        Held = true;
        ::close(Fd);
        return -1;
    }
    if (errno == EINPROGRESS && PollFor(Fd, POLLOUT, Deadline)) {
        int Error = 0;
        socklen_t Size = sizeof Error;
        if (::getsockopt(Fd, SOL_SOCKET, SO_ERROR, &Error, &Size) == 0 && Error == 0)
            return Fd;
    } else if (errno == EINPROGRESS) {
        Held = true;
    }
    ::close(Fd);
    return -1;
}

// Connects to Server and asks it a question every HTTP server answers; any
// byte back (or the connection closed) is an answer.
TPrintServerState AskServer(const std::string& Server, TAskClock::time_point Deadline)
{
    bool Held = false;
    int Fd = -1;
    std::string Host = "localhost";
    if (!Server.empty() && Server[0] == '/') {
        sockaddr_un Address{};
        Address.sun_family = AF_UNIX;
        if (Server.size() >= sizeof Address.sun_path)
            return TPrintServerState::Absent;
        std::memcpy(Address.sun_path, Server.c_str(), Server.size());
        Fd = ConnectBy(AF_UNIX, reinterpret_cast<const sockaddr*>(&Address), sizeof Address, Deadline, Held);
    } else {
        // host, host:port, [address]:port, each perhaps with /version=...
        Host = Server.substr(0, Server.find('/'));
        std::string Port;
        if (const char* Env = std::getenv("IPP_PORT"); Env && *Env)
            Port = Env;
        else
            Port = "631";
        const size_t Colon = Host.rfind(':');
        if (Colon != std::string::npos && Host.find(']', Colon) == std::string::npos && Colon + 1 < Host.size()) {
            Port = Host.substr(Colon + 1);
            Host.erase(Colon);
        }
        std::string Lookup = Host;
        if (Lookup.size() >= 2 && Lookup.front() == '[' && Lookup.back() == ']')
            Lookup = Lookup.substr(1, Lookup.size() - 2);
        addrinfo Hints{};
        Hints.ai_socktype = SOCK_STREAM;
        addrinfo* Found = nullptr;
        if (::getaddrinfo(Lookup.c_str(), Port.c_str(), &Hints, &Found) != 0)
            return TPrintServerState::Absent;
        for (const addrinfo* A = Found; A && Fd < 0 && MsBefore(Deadline) > 0; A = A->ai_next)
            Fd = ConnectBy(A->ai_family, A->ai_addr, A->ai_addrlen, Deadline, Held);
        ::freeaddrinfo(Found);
    }
    if (Fd < 0)
        return Held ? TPrintServerState::Silent : TPrintServerState::Absent;
    const TOpenSocket Connection(Fd);
    const std::string Question = "OPTIONS * HTTP/1.1\r\nHost: " + Host + "\r\nConnection: close\r\n\r\n";
    size_t Sent = 0;
    while (Sent < Question.size()) {
        const ssize_t N = ::send(Fd, Question.data() + Sent, Question.size() - Sent, MSG_NOSIGNAL);
        if (N > 0)
            Sent += static_cast<size_t>(N);
        else if (N < 0 && errno == EINTR)
            continue;
        else if (N < 0 && errno == EAGAIN && PollFor(Fd, POLLOUT, Deadline))
            continue;
        else if (N < 0 && errno == EAGAIN)
            return TPrintServerState::Silent;
        else
            return TPrintServerState::Answers;   // closed on us: a server that says no at once
    }
    return PollFor(Fd, POLLIN, Deadline) ? TPrintServerState::Answers : TPrintServerState::Silent;
}

// One question on its worker thread: the answer, once there.
struct TServerQuestion {
    std::mutex Lock;
    std::condition_variable Answered;
    bool Done = false;
    TPrintServerState State = TPrintServerState::Silent;
};

bool OnGuiThread()
{
    const QCoreApplication* App = QCoreApplication::instance();
    return App && QThread::currentThread() == App->thread();
}

TPrintServerState AskWithin(const std::string& Server, int LimitMs)
{
    const TAskClock::time_point Deadline = TAskClock::now() + std::chrono::milliseconds(LimitMs);
    auto Question = std::make_shared<TServerQuestion>();
    // The thread ends by the deadline, but for a name lookup that takes
    // longer: then it is not waited for.
    std::thread([Question, Server, Deadline] {
        const TPrintServerState State = AskServer(Server, Deadline);
        const std::lock_guard<std::mutex> Hold(Question->Lock);
        Question->State = State;
        Question->Done = true;
        Question->Answered.notify_all();
    }).detach();
    const bool Window = OnGuiThread();
    std::unique_lock<std::mutex> Hold(Question->Lock);
    // A server that answers does so at once: the window's events wait for
    // one that takes longer.
    Question->Answered.wait_for(Hold, std::chrono::milliseconds(20), [&] { return Question->Done; });
    // A little past the deadline: the worker's own answer of silence comes first.
    const TAskClock::time_point GiveUp = Deadline + std::chrono::milliseconds(100);
    while (!Question->Done && TAskClock::now() < GiveUp) {
        if (Window) {
            Hold.unlock();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
            Hold.lock();
        }
        Question->Answered.wait_for(Hold, std::chrono::milliseconds(Window ? 10 : 100));
    }
    return Question->Done ? Question->State : TPrintServerState::Silent;
}

}  // namespace

std::string TPrintServer::Name()
{
    if (const char* Env = std::getenv("CUPS_SERVER"); Env && *Env)
        return Env;
    if (const char* Home = std::getenv("HOME"); Home && *Home)
        if (std::string Name = ClientConfServer(std::string(Home) + "/.cups/client.conf"); !Name.empty())
            return Name;
    const char* Root = std::getenv("CUPS_SERVERROOT");
    if (std::string Name = ClientConfServer(std::string(Root && *Root ? Root : "/etc/cups") + "/client.conf");
        !Name.empty())
        return Name;
    for (const char* Socket : {"/run/cups/cups.sock", "/var/run/cups/cups.sock"})
        if (::access(Socket, R_OK) == 0)
            return Socket;
    return "localhost";
}

TPrintServerState TPrintServer::State()
{
    struct TAnswer {
        std::string Server;
        TPrintServerState State = TPrintServerState::Answers;
        TAskClock::time_point At;
    };
    static std::mutex Lock;
    static std::optional<TAnswer> Last;
    const std::string Server = Name();
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        if (Last && Last->Server == Server && TAskClock::now() - Last->At < std::chrono::milliseconds(ForgetAfterMs))
            return Last->State;
    }
    const TPrintServerState State = AskWithin(Server, AnswerLimitMs);
    const std::lock_guard<std::mutex> Hold(Lock);
    Last = TAnswer{Server, State, TAskClock::now()};
    return State;
}
