// Data files (".zrp"): a recording of the analyzer's stream with the user's
// annotations, a plain sequence of 132-byte records with no header and no
// trailer. Record k starts at byte 132 * k; a file cut at any record
// boundary stays valid.
//
// One record, little-endian:
//   offset   0, 1 byte    RecordType (TDataRecordType)
//   offset   1, 126 bytes Payload:
//              text    a text of at most 125 characters, NUL, zeros
//              fields  four texts, each followed by NUL, then zeros
//              frame   the first min(L, 126) bytes of a received frame
//                      (':', frame type, L, ...), then zeros
//              marker  zeros
//   offset 127, 1 byte    Reserved, always 0
//   offset 128, 4 bytes   Value, int32_t (every caller passes 0)
//
// Record texts are single-byte Windows-1252; the program's texts are UTF-8
// and are converted on the way in and out ('?' for a character the code
// page lacks).
#pragma once

#include <cstdint>
#include <string>

// The record type byte.
enum TDataRecordType : uint8_t {
    drtMarker = '!',
    drtTimeStamp = 'T',
    drtSubject = 'J',
    drtInvestigator = 'I',
    drtNotes = 'H',
    drtComments = 'C',
    drtWaveform = 'W',
    drtParameters = 'p',
    drtParametersOld = 'P',
    drtBenchStatus = 'S',
    drtHandheldStatus = 's',
    drtHandheldStatusFrame = 0xF2,
};

struct TDataFileRecord {
    static constexpr int Size = 132;
    static constexpr int PayloadSize = 126;
    static constexpr int MaxTextLength = PayloadSize - 1;

    uint8_t RecordType = 0;
    uint8_t Payload[PayloadSize] = {};
    uint8_t Reserved = 0;
    int32_t Value = 0;

    // The record's 132 bytes, field by field.
    void ToBytes(uint8_t (&Bytes)[Size]) const;
    // Reads a record from 132 bytes.
    static TDataFileRecord FromBytes(const uint8_t (&Bytes)[Size]);
};

// The records the writers append, built in memory.
TDataFileRecord MakeMarkerRecord(int32_t Value);
TDataFileRecord MakeTextRecord(uint8_t Type, const std::string& Text, int32_t Value);
TDataFileRecord MakeDataRecord(uint8_t Type, uint8_t Length, const uint8_t* Data, int32_t Value);
TDataFileRecord MakeFieldsRecord(uint8_t Type, const std::string& S1, const std::string& S2,
                                 const std::string& S3, const std::string& S4, int32_t Value);

// Copies the text (Windows-1252, at most 125 characters) and its NUL into
// the payload and zero-fills the payload to its end.
void CopyTextToRecord(const std::string& Text, TDataFileRecord& Record);

// The payload as four NUL-terminated texts f0..f3: f1, f2 or f3 for N = 1,
// 2 or 3, f0 for any other N, as UTF-8. A text with no NUL ends at the end of
// the payload; nothing past byte 126 of the payload is read.
std::string GetRecordField(const uint8_t (&Payload)[TDataFileRecord::PayloadSize], int N);
