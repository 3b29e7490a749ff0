// A pseudo-terminal whose far end returns every byte it hears at once, as a
// loop-back plug or some adapters and modems do: the code under test opens
// DevicePath(). The echo runs on a thread of its own while the object lives.
#pragma once

#include "tests/support/PtyPeer.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class TEchoingPty {
public:
    TEchoingPty()
        : FEcho([this] {
              while (!FStop) {
                  // Goes on as soon as anything came: what the code sent
                  // goes back while it is still waiting for an answer.
                  if (!FPeer.WaitForBytes(20))
                      continue;
                  // Busy before it takes a byte, until all went back.
                  FEchoing = true;
                  FPeer.Write(FPeer.ReadAvailable());
                  FEchoing = false;
              }
          })
    {
    }
    ~TEchoingPty()
    {
        FStop = true;
        FEcho.join();
    }
    TEchoingPty(const TEchoingPty&) = delete;
    TEchoingPty& operator=(const TEchoingPty&) = delete;

    bool Ok() const { return FPeer.Ok(); }
    const std::string& DevicePath() const { return FPeer.DevicePath(); }
    // True once every byte the code sent has gone back: an echo it waits
    // for is on its way to it.
    bool EchoedAll() const { return FPeer.Waiting() == 0 && !FEchoing; }

private:
    TPtyPeer FPeer;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FEchoing{false};
    std::thread FEcho;
};
