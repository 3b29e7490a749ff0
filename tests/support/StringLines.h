// The lines of a string list as a vector, for comparing in a test.
#pragma once

#include "platform/core/Classes.h"

#include <string>
#include <vector>

inline std::vector<std::string> LinesOf(const TStrings& L)
{
    std::vector<std::string> Out;
    for (int i = 0; i < L.Count(); ++i)
        Out.push_back(L.Get(i));
    return Out;
}
