/*
 * Converts records to and from their fixed 132-byte layout and builds the records the writers
 * append. Texts are converted between UTF-8 and Windows-1252 on the way in and out. Integers are
 * written and read byte by byte in little-endian order, so the file layout does not depend on the
 * host's byte order.
 */
#include "workbench/DataFileRecord.h"

#include "platform/core/CodePage.h"

#include <algorithm>
#include <cstring>

namespace {

// The lowest byte comes first: 0x01020304 is stored as 04 03 02 01.
void PutInt32(uint8_t* P, int32_t Value)
{
    const auto U = static_cast<uint32_t>(Value);
    for (int i = 0; i < 4; ++i)
        P[i] = static_cast<uint8_t>(U >> (8 * i));
}

int32_t GetInt32(const uint8_t* P)
{
    uint32_t U = 0;
    for (int i = 0; i < 4; ++i)
        U |= uint32_t(P[i]) << (8 * i);
    return static_cast<int32_t>(U);
}

}  // namespace

void TDataFileRecord::ToBytes(uint8_t (&Bytes)[Size]) const
{
    Bytes[0] = RecordType;
    std::memcpy(Bytes + 1, Payload, PayloadSize);
    Bytes[127] = Reserved;
    PutInt32(Bytes + 128, Value);
}

TDataFileRecord TDataFileRecord::FromBytes(const uint8_t (&Bytes)[Size])
{
    TDataFileRecord R;
    R.RecordType = Bytes[0];
    std::memcpy(R.Payload, Bytes + 1, PayloadSize);
    R.Reserved = Bytes[127];
    R.Value = GetInt32(Bytes + 128);
    return R;
}

void CopyTextToRecord(const std::string& Text, TDataFileRecord& Record)
{
    // Text is capped at 125 bytes, so at least the payload's last byte stays zero as the text's
    // NUL. The memset clears any older text beyond the new one.
    const std::string Coded = Utf8ToWindows1252(Text, TDataFileRecord::MaxTextLength);
    std::memset(Record.Payload, 0, TDataFileRecord::PayloadSize);
    std::memcpy(Record.Payload, Coded.data(), Coded.size());
}

TDataFileRecord MakeMarkerRecord(int32_t Value)
{
    TDataFileRecord R;
    R.RecordType = drtMarker;
    R.Value = Value;
    return R;
}

TDataFileRecord MakeTextRecord(uint8_t Type, const std::string& Text, int32_t Value)
{
    TDataFileRecord R;
    R.RecordType = Type;
    CopyTextToRecord(Text, R);
    R.Value = Value;
    return R;
}

TDataFileRecord MakeDataRecord(uint8_t Type, uint8_t Length, const uint8_t* Data, int32_t Value)
{
    TDataFileRecord R;
    R.RecordType = Type;
    // Length is capped at the payload's size. A null Data or a zero Length leaves the payload all
    // zeros.
    const int N = std::min<int>(Length, TDataFileRecord::PayloadSize);
    if (Data && N > 0)
        std::memcpy(R.Payload, Data, static_cast<size_t>(N));
    R.Value = Value;
    return R;
}

TDataFileRecord MakeFieldsRecord(uint8_t Type, const std::string& S1, const std::string& S2,
                                 const std::string& S3, const std::string& S4, int32_t Value)
{
    TDataFileRecord R;
    R.RecordType = Type;
    R.Value = Value;
    // Room for the texts: the payload less the four NULs.
    size_t Room = TDataFileRecord::PayloadSize - 4;
    size_t Pos = 0;
    for (const std::string* S : {&S1, &S2, &S3, &S4}) {
        const std::string Coded = Utf8ToWindows1252(*S, Room);
        std::memcpy(R.Payload + Pos, Coded.data(), Coded.size());
        Pos += Coded.size() + 1;   // and its NUL, already zero
        Room -= Coded.size();
    }
    return R;
}
std::string GetRecordField(const uint8_t (&Payload)[TDataFileRecord::PayloadSize], int N)
{
    // Any N outside 1 to 3 reads field 0.
    const int Wanted = N >= 1 && N <= 3 ? N : 0;
    const auto* Text = reinterpret_cast<const char*>(Payload);
    size_t Pos = 0;
    for (int Field = 0;; ++Field) {
        // strnlen is bounded by the bytes left in the payload, so an unterminated field stops at
        // the payload's end.
        const size_t Length = strnlen(Text + Pos, TDataFileRecord::PayloadSize - Pos);
        if (Field == Wanted)
            return Windows1252ToUtf8(Text + Pos, Length);
        Pos += Length + 1;
        // A field that starts past the payload's end reads as an empty text.
        if (Pos >= TDataFileRecord::PayloadSize)
            return std::string();
    }
}
