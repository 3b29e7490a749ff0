// Firmware files in Intel HEX as the flash load reads them, with the bytes
// each record goes on the wire as.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// The bytes as upper-case hexadecimal digit pairs.
inline std::string HexPairs(const Bytes& B)
{
    std::string Out;
    char Pair[3];
    for (uint8_t V : B) {
        std::snprintf(Pair, sizeof Pair, "%02X", V);
        Out += Pair;
    }
    return Out;
}

// One record: its text line (with CR LF) and its bytes on the wire.
struct HexRecord {
    std::string Line;
    Bytes Wire;
};

inline HexRecord MakeRecord(uint16_t Address, uint8_t Type, const Bytes& Data)
{
    Bytes Body{static_cast<uint8_t>(Data.size()), static_cast<uint8_t>(Address >> 8),
               static_cast<uint8_t>(Address & 0xFF), Type};
    Body.insert(Body.end(), Data.begin(), Data.end());
    uint8_t Sum = 0;
    for (uint8_t V : Body)
        Sum = static_cast<uint8_t>(Sum + V);
    Body.push_back(static_cast<uint8_t>(-Sum));
    HexRecord R;
    R.Line = ":" + HexPairs(Body) + "\r\n";
    R.Wire = Body;
    R.Wire.insert(R.Wire.begin(), ':');
    return R;
}

// Count data records of 1 to 19 bytes from Seed, then the end record.
struct HexFile {
    std::string Text;
    std::vector<Bytes> Wire;
};

inline HexFile MakeHexFile(int Count, uint8_t Seed)
{
    HexFile F;
    uint16_t Address = 0;
    for (int i = 0; i < Count; ++i) {
        Bytes Data(static_cast<size_t>(1 + (i * 7 + Seed) % 19));
        for (size_t k = 0; k < Data.size(); ++k)
            Data[k] = static_cast<uint8_t>(Seed + i * 31 + k * 3);
        const HexRecord R = MakeRecord(Address, 0, Data);
        F.Text += R.Line;
        F.Wire.push_back(R.Wire);
        Address = static_cast<uint16_t>(Address + Data.size());
    }
    const HexRecord End = MakeRecord(0, 1, {});
    F.Text += End.Line;
    F.Wire.push_back(End.Wire);
    return F;
}
