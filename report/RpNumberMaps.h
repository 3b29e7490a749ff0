// The maps of the functions of one number that an expression's numeric form
// computes in line (its switch names them by code): the function's map for
// the general form and the in-line step are the same computation, written
// here once. False: no value (the function's error, left to Calculate).
#pragma once

#include <cmath>

inline bool RpSqrtOf(double X, double& Y)
{
    if (!(X >= 0))
        return false;
    Y = std::sqrt(X);
    return true;
}

inline bool RpSinOf(double X, double& Y)
{
    Y = std::sin(X);
    return true;
}

inline bool RpCosOf(double X, double& Y)
{
    Y = std::cos(X);
    return true;
}
