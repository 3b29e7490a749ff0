// The paint events of every widget, counted while a count lives: it
// filters the application's events from its making to its end.
#pragma once

#include <memory>

class TPaintCount {
public:
    TPaintCount();
    ~TPaintCount();
    TPaintCount(const TPaintCount&) = delete;
    TPaintCount& operator=(const TPaintCount&) = delete;

    long Paints() const;

private:
    class TFilter;
    std::unique_ptr<TFilter> FFilter;
};
