// The restart markers of a JPEG's entropy-coded data, shared by the readers
// of its Huffman codes and of its arithmetic coding.
#pragma once

#include <cstddef>
#include <cstdint>

// At the end of the Count-th restart interval of Data: At moves on to the
// next marker (FF and anything but 00 or FF), and past it when that is the
// interval's restart marker (D0 to D7 by the interval's number). False, At
// at the other marker or near the end, when it is not.
inline bool PassJpegRestart(const uint8_t* Data, size_t Size, size_t& At, int64_t Count)
{
    while (At + 1 < Size && !(Data[At] == 0xFF && Data[At + 1] != 0x00 && Data[At + 1] != 0xFF))
        ++At;
    if (!(At + 1 < Size && Data[At + 1] == 0xD0 + (Count - 1) % 8))
        return false;
    At += 2;
    return true;
}
