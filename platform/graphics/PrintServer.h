// The print server the print system talks to, and whether it answers. The
// print system waits a minute and more on each question to a server that
// takes the connection and never answers; the printer asks here first, with
// a short limit, and leaves such a server alone.
#pragma once

#include <string>

enum class TPrintServerState {
    Answers,   // it answered (or refused at once): the print system may be asked
    Absent,    // nothing listens there: the print system finds no queues at once
    Silent,    // it took the connection (or held it) and said nothing in time
};

class TPrintServer {
public:
    // The server as the print system finds it: $CUPS_SERVER, else ServerName
    // in the user's and then the system's client.conf, else the local socket
    // where it exists, else "localhost". A socket is named by its path.
    static std::string Name();
    // Whether Name() answers, asked on a worker thread within AnswerLimitMs.
    // Asked on the window's thread, that thread goes on with its timers and
    // the serial line meanwhile (not with the user's input). One use asks
    // once: the answer stands for the same server for ForgetAfterMs.
    static TPrintServerState State();

    static constexpr int AnswerLimitMs = 1500;
    static constexpr int ForgetAfterMs = 5000;
};
