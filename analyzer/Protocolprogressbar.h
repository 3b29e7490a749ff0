// The progress bar of a handheld download (0 to 100).
#pragma once

class TProtocolProgressBar {
public:
    virtual ~TProtocolProgressBar() = default;
    virtual void SetPosition(int Position) = 0;
};
