// A report part put at a place on its band, in native units (tenths of a
// millimetre): left, top, width, height.
#pragma once

#include "report/RpReport.h"

inline void Place(TRpPrintable* P, long double Left, long double Top, long double Width, long double Height)
{
    P->Size()->SetUnits(TRpUnit::Native);
    P->Size()->SetLeft(Left);
    P->Size()->SetTop(Top);
    P->Size()->SetWidth(Width);
    P->Size()->SetHeight(Height);
}
