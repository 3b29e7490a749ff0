// The memo that shows the protocol object's log.
#pragma once

#include <string>

class TProtocolLogMemo {
public:
    virtual ~TProtocolLogMemo() = default;
    virtual int LineCount() const = 0;
    virtual void DeleteFirstLine() = 0;
    virtual void AddLine(const std::string& Line) = 0;
};
