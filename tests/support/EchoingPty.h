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
                  // Returns as soon as anything came: what the code sent
                  // goes back while it is still waiting for an answer.
                  const std::vector<uint8_t> Got = FPeer.Read(1, 20);
                  if (Got.empty())
                      continue;
                  std::vector<uint8_t> All = Got;
                  const std::vector<uint8_t> More = FPeer.ReadAvailable();
                  All.insert(All.end(), More.begin(), More.end());
                  FPeer.Write(All);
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

private:
    TPtyPeer FPeer;
    std::atomic<bool> FStop{false};
    std::thread FEcho;
};
