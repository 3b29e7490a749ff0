// A CUPS scheduler of a test's own: on a socket in a folder of its own,
// with queues (raw, or offering a list of papers) whose backend writes each
// job to a file.
#pragma once

#include "tests/support/TempDir.h"
#include "tests/support/TextFiles.h"
#include "tests/support/Waits.h"

#include <algorithm>
#include <cstring>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace privatecups {

// The administration tools by their full paths: a user's PATH has no
// /usr/sbin.
inline const char* const Cupsd = "/usr/sbin/cupsd";
inline const char* const Lpadmin = "/usr/sbin/lpadmin";
inline const char* const CupsServerBin = "/usr/lib/cups";

// Polls Done every 20 ms; true once it holds. A typical machine sees it
// within Ms; the wait gives up at the slow machine's ceiling (Waits.h).
inline bool WaitFor(const std::function<bool()>& Done, int Ms)
{
    const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitCeilingMs(Ms));
    while (!Done()) {
        if (std::chrono::steady_clock::now() > End)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// What a printer's description says of the printer beyond its papers: the
// margins it cannot print on (points, on every side) and whether it takes
// paper of any size besides them.
struct TPrinterTraits {
    int Margin = 12;
    bool CustomSizes = false;
};

// Sends the scheduler on Socket a request of the test's own for the page
// Mark, which it answers as not found, and reads the answer; false when
// none came.
inline bool AskForMark(const std::string& Socket, const std::string& Mark)
{
    const int Fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (Fd < 0)
        return false;
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    std::strncpy(Address.sun_path, Socket.c_str(), sizeof Address.sun_path - 1);
    const std::string Request = "GET " + Mark + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";
    bool Answered = ::connect(Fd, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) == 0 &&
                    ::send(Fd, Request.data(), Request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(Request.size());
    if (Answered) {
        Answered = false;
        pollfd P{Fd, POLLIN, 0};
        char Buffer[512];
        while (::poll(&P, 1, WaitCeilingMs(1000)) > 0) {
            const ssize_t N = ::recv(Fd, Buffer, sizeof Buffer, 0);
            if (N <= 0)
                break;
            Answered = true;
        }
    }
    ::close(Fd);
    return Answered;
}

// The requests the scheduler on Socket has answered so far, read from its
// access log Log; -1 when that cannot be told. A request is logged just
// after its answer has gone, and the scheduler handles one request at a
// time: once a request of the test's own, asked now, is in the log, so is
// every request answered before it. The test's own are not counted.
inline int RequestsIn(const std::string& Log, const std::string& Socket)
{
    const std::string Own = "/ozezudo-test-mark-";
    const std::string Mark = Own + std::to_string(::getpid()) + "-" +
                             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    if (!AskForMark(Socket, Mark))
        return -1;
    int Before = -1;
    WaitFor(
        [&] {
            std::ifstream In(Log);
            int Lines = 0;
            for (std::string Line; std::getline(In, Line);) {
                if (Line.find(Mark + " ") != std::string::npos) {
                    Before = Lines;
                    return true;
                }
                if (Line.find(Own) == std::string::npos)
                    ++Lines;
            }
            return false;
        },
        1000);
    return Before;
}

}  // namespace privatecups

// A scheduler of the test's own, stopped and removed with the object.
// Start points the process at it (CUPS_SERVER) until then; the server the
// process had before is its server again afterwards. The print library's
// configuration folder (CUPS_SERVERROOT) is the scheduler's too: the library
// takes a queue's description from the machine's folder when a file of the
// queue's name stands there, so a machine queue named as one of the test's
// ("Office") would otherwise lend it its papers.
class TPrivateCups {
public:
    ~TPrivateCups()
    {
        if (FPid > 0) {
            ::kill(FPid, SIGTERM);
            int Status = 0;
            ::waitpid(FPid, &Status, 0);
        }
        FFolder.reset();
        // The server the process had before (the machine's default queue's,
        // say) is its server again.
        const char* Server = std::getenv("CUPS_SERVER");
        if (!Socket.empty() && Server && Socket == Server) {
            Restore("CUPS_SERVER", FFormerServer);
            Restore("CUPS_SERVERROOT", FFormerRoot);
        }
    }

    // False with the reason when no scheduler can run here.
    bool Start(std::string& Why)
    {
        if (::access(privatecups::Cupsd, X_OK) != 0 || ::access(privatecups::Lpadmin, X_OK) != 0 ||
            ::access((std::string(privatecups::CupsServerBin) + "/daemon/cups-exec").c_str(), X_OK) != 0) {
            Why = "the CUPS scheduler is not installed";
            return false;
        }
        try {
            FFolder = std::make_unique<TTempDir>("rpcups", "/tmp");   // short: the socket's path has a limit
        } catch (const std::system_error& E) {
            Why = E.what();
            return false;
        }
        FDir = FFolder->Path();
        for (const char* Sub : {"/root", "/state", "/cache", "/spool", "/tmp", "/log", "/bin", "/bin/backend"})
            ::mkdir((FDir + Sub).c_str(), 0755);
        ::symlink((std::string(privatecups::CupsServerBin) + "/daemon").c_str(), (FDir + "/bin/daemon").c_str());
        ::symlink((std::string(privatecups::CupsServerBin) + "/filter").c_str(), (FDir + "/bin/filter").c_str());
        // The queue's backend: the job's bytes into the file its URI names.
        const std::string Backend = FDir + "/bin/backend/tofile";
        WriteFileText(Backend, "#!/bin/sh\n"
                  "[ $# -eq 0 ] && exit 0\n"
                  "out=\"${DEVICE_URI#tofile:}\"\n"
                  "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi\n"
                  "mv \"$out.part\" \"$out\"\n");
        ::chmod(Backend.c_str(), 0700);

        std::string Files = "ServerRoot " + FDir + "/root\nStateDir " + FDir + "/state\nCacheDir " + FDir +
                            "/cache\nRequestRoot " + FDir + "/spool\nTempDir " + FDir + "/tmp\nServerBin " + FDir +
                            "/bin\nAccessLog " + FDir + "/log/access_log\nErrorLog " + FDir +
                            "/log/error_log\nPageLog " + FDir + "/log/page_log\nPrintcap " + FDir +
                            "/printcap\nFileDevice Yes\n";
        if (::geteuid() == 0) {
            Files += "SystemGroup root\n";
        } else {
            const passwd* User = ::getpwuid(::geteuid());
            const group* Group = ::getgrgid(::getegid());
            if (!User || !Group) {
                Why = "the user running the tests has no name";
                return false;
            }
            Files += std::string("User ") + User->pw_name + "\nGroup " + Group->gr_name + "\nSystemGroup " +
                     Group->gr_name + "\n";
        }
        WriteFileText(FDir + "/cups-files.conf", Files);
        Socket = FDir + "/cups.sock";
        WriteFileText(FDir + "/cupsd.conf", "Listen " + Socket +
                                   "\nLogLevel warn\nAccessLogLevel all\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                                   "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                                   "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n");

        FPid = ::fork();
        if (FPid == 0) {
            const int Null = ::open("/dev/null", O_RDWR);
            ::dup2(Null, 1);
            ::dup2(Null, 2);
            ::execl(privatecups::Cupsd, "cupsd", "-f", "-c", (FDir + "/cupsd.conf").c_str(), "-s",
                    (FDir + "/cups-files.conf").c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (FPid < 0) {
            Why = "cannot start a process";
            return false;
        }
        int Status = 0;
        const bool Up = privatecups::WaitFor(
            [&] { return ::access(Socket.c_str(), F_OK) == 0 || ::waitpid(FPid, &Status, WNOHANG) != 0; },
            3000);
        if (!Up || ::access(Socket.c_str(), F_OK) != 0) {
            if (::waitpid(FPid, &Status, WNOHANG) == FPid)
                FPid = 0;
            std::ifstream Log(FDir + "/log/error_log");
            std::string Last, Line;
            while (std::getline(Log, Line))
                Last = Line;
            Why = "the CUPS scheduler does not start here" + (Last.empty() ? std::string() : ": " + Last);
            return false;
        }
        if (const char* Former = std::getenv("CUPS_SERVER"))
            FFormerServer = Former;
        if (const char* Former = std::getenv("CUPS_SERVERROOT"))
            FFormerRoot = Former;
        ::setenv("CUPS_SERVER", Socket.c_str(), 1);
        ::setenv("CUPS_SERVERROOT", (FDir + "/root").c_str(), 1);
        return true;
    }

    // A queue writing each job to JobFile: a raw one, or with Papers (of
    // "Letter", "Legal", "A4", "A5", "A6" and "Executive", 7.25 x 10.5 in) the
    // queue of a printer that holds those papers, the first one its default,
    // and takes the PDF as it comes.
    bool AddQueue(const std::string& Name, std::string& Why, const std::vector<std::string>& Papers = {},
                  const privatecups::TPrinterTraits& Traits = {})
    {
        JobFile = FDir + "/job.prn";
        const std::string Driver = FDir + "/" + Name + ".ppd";
        if (!Papers.empty() && !WriteDriver(Driver, Papers, Traits, Why))
            return false;
        std::vector<std::string> Arguments = {"-p", Name, "-E", "-v", "tofile:" + JobFile};
        if (Papers.empty())
            Arguments.insert(Arguments.end(), {"-m", "raw"});
        else
            Arguments.insert(Arguments.end(), {"-P", Driver});
        return Admin(Arguments, "add a queue", Why);
    }
    // The system's default queue from now on.
    bool SetDefault(const std::string& Name, std::string& Why) { return Admin({"-d", Name}, "choose the default", Why); }
    bool RemoveQueue(const std::string& Name, std::string& Why) { return Admin({"-x", Name}, "remove a queue", Why); }

    // The requests the scheduler has answered so far (privatecups::RequestsIn).
    int Requests() const { return privatecups::RequestsIn(AccessLog(), Socket); }
    std::string AccessLog() const { return FDir + "/log/access_log"; }

    std::string Socket;
    std::string JobFile;

private:
    // Runs lpadmin with Arguments (its own, no shell between), its output
    // into the log; false with that output when it fails.
    bool Admin(const std::vector<std::string>& Arguments, const std::string& What, std::string& Why)
    {
        const std::string Log = FDir + "/log/lpadmin";
        std::vector<char*> Argv{const_cast<char*>("lpadmin")};
        for (const std::string& A : Arguments)
            Argv.push_back(const_cast<char*>(A.c_str()));
        Argv.push_back(nullptr);
        const pid_t Pid = ::fork();
        if (Pid == 0) {
            const int Out = ::open(Log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(Out, 1);
            ::dup2(Out, 2);
            ::execv(privatecups::Lpadmin, Argv.data());
            ::_exit(127);
        }
        int Status = -1;
        if (Pid > 0 && ::waitpid(Pid, &Status, 0) == Pid && WIFEXITED(Status) && WEXITSTATUS(Status) == 0)
            return true;
        std::ifstream In(Log);
        const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        Why = "lpadmin cannot " + What + ": " + (Pid < 0 ? std::string("cannot start a process") : Text);
        return false;
    }

    // A printer description offering Papers (sizes in points).
    static bool WriteDriver(const std::string& File, const std::vector<std::string>& Papers,
                            const privatecups::TPrinterTraits& Traits, std::string& Why)
    {
        struct TPaper {
            const char* Name;
            int Width, Length;
        };
        static const TPaper Known[] = {{"Letter", 612, 792}, {"Legal", 612, 1008}, {"A4", 595, 842},
                                       {"A5", 420, 595},     {"A6", 298, 420},
                                       {"Executive", 522, 756}};
        const std::string M = std::to_string(Traits.Margin);
        std::string Sizes, Regions, Areas, Dimensions;
        for (const std::string& Name : Papers) {
            const TPaper* P = std::find_if(std::begin(Known), std::end(Known), [&](const TPaper& K) { return Name == K.Name; });
            if (P == std::end(Known)) {
                Why = "no paper " + Name;
                return false;
            }
            const std::string W = std::to_string(P->Width), L = std::to_string(P->Length);
            const std::string Code = "\"<</PageSize[" + W + " " + L + "]>>setpagedevice\"\n";
            Sizes += "*PageSize " + Name + ": " + Code;
            Regions += "*PageRegion " + Name + ": " + Code;
            Areas += "*ImageableArea " + Name + ": \"" + M + " " + M + " " + std::to_string(P->Width - Traits.Margin) +
                     " " + std::to_string(P->Length - Traits.Margin) + "\"\n";
            Dimensions += "*PaperDimension " + Name + ": \"" + W + " " + L + "\"\n";
        }
        const std::string& First = Papers.front();
        // Any size from an inch to 1,000 points wide and 1,100 long, upright.
        const std::string Custom =
            !Traits.CustomSizes
                ? std::string()
                : "*VariablePaperSize: True\n*HWMargins: " + M + " " + M + " " + M + " " + M +
                      "\n*MaxMediaWidth: \"1000\"\n*MaxMediaHeight: \"1100\"\n"
                      "*CustomPageSize True: \"pop pop pop <</PageSize[5 -2 roll]>>setpagedevice\"\n"
                      "*ParamCustomPageSize Width: 1 points 72 1000\n*ParamCustomPageSize Height: 2 points 72 1100\n"
                      "*ParamCustomPageSize WidthOffset: 3 points 0 0\n*ParamCustomPageSize HeightOffset: 4 points 0 0\n"
                      "*ParamCustomPageSize Orientation: 5 int 0 0\n";
        WriteFileText(File, "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                            "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"TEST.PPD\"\n"
                            "*Manufacturer: \"Test\"\n*Product: \"(Test)\"\n*ModelName: \"Test Printer\"\n"
                            "*ShortNickName: \"Test Printer\"\n*NickName: \"Test Printer\"\n"
                            "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: True\n"
                            "*DefaultColorSpace: RGB\n*FileSystem: False\n*Throughput: \"1\"\n"
                            "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
                            "*cupsFilter: \"application/pdf 0 -\"\n"
                            "*OpenUI *PageSize: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
                            "*DefaultPageSize: " + First + "\n" + Sizes + "*CloseUI: *PageSize\n"
                            "*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n"
                            "*DefaultPageRegion: " + First + "\n" + Regions + "*CloseUI: *PageRegion\n"
                            "*DefaultImageableArea: " + First + "\n" + Areas +
                            "*DefaultPaperDimension: " + First + "\n" + Dimensions + Custom +
                            "*DefaultFont: Courier\n*Font Courier: Standard \"(002.004S)\" Standard ROM\n");
        return true;
    }

    // A variable of the environment back as it was (unset when it was).
    static void Restore(const char* Name, const std::optional<std::string>& Former)
    {
        if (Former)
            ::setenv(Name, Former->c_str(), 1);
        else
            ::unsetenv(Name);
    }

    std::unique_ptr<TTempDir> FFolder;
    std::optional<std::string> FFormerServer;
    std::optional<std::string> FFormerRoot;
    std::string FDir;
    pid_t FPid = 0;
};

// The job a print sent to the queue of Cups, once it is there ("" when it
// does not come).
inline std::string JobOf(const TPrivateCups& Cups)
{
    return privatecups::WaitFor([&] { return std::filesystem::exists(Cups.JobFile); }, 10000) ? Cups.JobFile : std::string();
}
