/*
 * Stores a report's pages as a chain of linked records in one stream and reads them back, checking
 * every offset before it is used. Appending writes the header with the first page, then each
 * record with a forward end offset patched in after the body and a back link at its tail. Reading
 * finds a page by walking that chain from the current stream position, which each call leaves at a
 * record start or at the stream's end. Loading runs ReadFileHeader, CheckRecords and a full decode
 * of the last page in that order, and puts the former stream back if any step fails.
 */
#include "report/RpPageList.h"

#include "platform/core/ScopeGuard.h"
#include "platform/core/SysUtils.h"
#include "report/RpBytes.h"

#include <cstring>
#include <vector>

namespace {

// Smallest record: page number, end offset, back link.
constexpr int64_t MinRecordSize = 12;
// A stored metafile begins with its 64-byte header.
constexpr int64_t MetafileHeaderSize = 64;
// One link without its text: area and text length.
constexpr int64_t MinLinkSize = 20;

// Holds a stream's lock for a scope (after the page list's own).
class TStreamLock {
public:
    // A null stream takes no lock and releases none; copying is deleted so one guard unlocks only
    // once.
    explicit TStreamLock(TRpStream* AStream) : FStream(AStream)
    {
        if (FStream)
            FStream->LockStream();
    }
    ~TStreamLock()
    {
        if (FStream)
            FStream->UnlockStream();
    }
    TStreamLock(const TStreamLock&) = delete;
    TStreamLock& operator=(const TStreamLock&) = delete;

private:
    TRpStream* FStream;
};

// Low byte first, e.g. 404 (0x0194) is stored as 0x94, 0x01.
void PutU16(uint8_t* P, uint16_t V)
{
    P[0] = static_cast<uint8_t>(V);
    P[1] = static_cast<uint8_t>(V >> 8);
}

// The double's bit pattern is copied with memcpy rather than cast, then written low byte first
// like the other fields.
void PutF64(uint8_t* P, double Value)
{
    uint64_t V = 0;
    std::memcpy(&V, &Value, sizeof V);
    for (int K = 0; K < 8; ++K)
        P[K] = static_cast<uint8_t>(V >> (8 * K));
}

// The 124-byte layout moved field by field into the 128-byte one.
void ConvertFileHeader(const uint8_t* Old, uint8_t* New)
{
    // Offsets 0..4 and the count at 8 keep their place; the date moves from 12 to 16, the two flag
    // bytes from 20/21 to 24/25, and the 101 reserved bytes from 22 to 26, so 5..7, 12..15 and 127
    // stay zero from the memset.
    std::memset(New, 0, RpFileHeaderSize);
    std::memcpy(New + 0, Old + 0, 2);
    std::memcpy(New + 2, Old + 2, 2);
    New[4] = Old[4];
    std::memcpy(New + 8, Old + 8, 4);
    std::memcpy(New + 16, Old + 12, 8);
    New[24] = Old[20];
    New[25] = Old[21];
    std::memcpy(New + 26, Old + 22, 101);
}

}  // namespace

TRpPageList::TRpPageList() : FOutline(std::make_unique<TRpOutline>()) {}

TRpPageList::~TRpPageList() = default;

void TRpPageList::Clear()
{
    std::lock_guard<std::recursive_mutex> Guard(FLock);
    // Only the count resets; AddRecord then sees an old count of 0 and empties the stream before
    // writing a new header.
    FPageCount = 0;
}

void TRpPageList::SetStream(std::unique_ptr<TRpStream> Value)
{
    std::lock_guard<std::recursive_mutex> Guard(FLock);
    // The former stream is freed here; the header size goes back to 128 and the file name is
    // cleared, while FPageCount keeps its value whatever the new stream holds.
    FStream = std::move(Value);
    FHeaderSize = RpFileHeaderSize;
    FFileName.clear();
}

void TRpPageList::AddOutline(int Level, const std::string& Title, const TRect& Area, int Page)
{
    FOutline->AddNode(Title, Level, Area, Page);
}

void TRpPageList::Damaged(const std::string& Fault) const
{
    // Messages name the loaded file, or a resource text for a report that exists only in memory;
    // being noreturn, every check that calls this ends its path.
    const std::string Name = FFileName.empty() ? LoadResString(SRpReportInMemory) : FFileName;
    throw ERpError(FormatResString(SRpDamagedReportFile, Name, Fault));
}

int32_t TRpPageList::ReadI32At(int64_t Position)
{
    // Leaves the position just past the four bytes read, so a following ReadInt32 gets the next
    // field.
    FStream->SetPosition(Position);
    return FStream->ReadInt32();
}

// ------------------------------------------------------------------ header

void TRpPageList::WriteFileHeader()
{
    // Without a stream one is made in memory, so writing the header also starts a report; H[25]
    // takes the current FCompression, so the flag must be set before the first page is added.
    std::lock_guard<std::recursive_mutex> Guard(FLock);
    if (!FStream)
        FStream = std::make_unique<TRpStream>(RpDefaultMemoryLimit);
    TStreamLock StreamGuard(FStream.get());
    uint8_t H[RpFileHeaderSize] = {};
    PutU16(H + 0, 3);
    PutU16(H + 2, 404);
    RpPutI32(H + 8, FPageCount);
    PutF64(H + 16, Now());
    H[25] = FCompression ? 1 : 0;
    try {
        FStream->SetPosition(0);
        FStream->WriteBuffer(H, RpFileHeaderSize);
    } catch (const EStreamError& E) {
        throw ERpError(FormatResString(SRpCannotWriteReport, E.what()));
    }
    // Set only after the write succeeded; a stream error has already become ERpError.
    FHeaderSize = RpFileHeaderSize;
}

int TRpPageList::DetectFileHeaderSize(TStream* Stream)
{
    // Sizes 124..127 can hold only the old header; below 124, or from 128 to 176, the probe at
    // 173..176 cannot exist, so 128 is assumed. Only longer streams are probed, and the guard
    // restores the caller's position even when the read throws.
    const int64_t Size = Stream->Size();
    if (Size >= RpOldFileHeaderSize && Size < RpFileHeaderSize)
        return RpOldFileHeaderSize;   // only a 124-byte header fits
    if (Size < 177)
        return RpFileHeaderSize;
    const int64_t Kept = Stream->Position();
    TScopeExit Restore([&] { Stream->SetPosition(Kept); });
    uint8_t Probe[4];
    Stream->SetPosition(173);
    Stream->ReadBuffer(Probe, 4);
    // The probe as text up to its first zero byte.
    const bool Emf = Probe[0] == 'E' && Probe[1] == 'M' && Probe[2] == 'F' && Probe[3] == 0;
    return Emf ? RpOldFileHeaderSize : RpFileHeaderSize;
}

int TRpPageList::FileHeaderSize()
{
    std::lock_guard<std::recursive_mutex> Guard(FLock);
    if (!FStream)
        return RpFileHeaderSize;
    TStreamLock StreamGuard(FStream.get());
    return DetectFileHeaderSize(FStream.get());
}

void TRpPageList::ReadFileHeader()
{
    std::lock_guard<std::recursive_mutex> Guard(FLock);
    if (!FStream)
        Damaged(LoadResString(SRpBadHeader));
    TStreamLock StreamGuard(FStream.get());
    const int64_t Size = FStream->Size();
    if (Size < RpOldFileHeaderSize)
        Damaged(LoadResString(SRpBadHeader));
    const int HeaderSize = DetectFileHeaderSize(FStream.get());
    if (Size < HeaderSize)
        Damaged(LoadResString(SRpBadHeader));

    uint8_t Raw[RpFileHeaderSize];
    uint8_t H[RpFileHeaderSize];
    FStream->SetPosition(0);
    FStream->ReadBuffer(Raw, HeaderSize);
    if (HeaderSize == RpOldFileHeaderSize)
        ConvertFileHeader(Raw, H);
    else
        std::memcpy(H, Raw, RpFileHeaderSize);
    // Old headers are widened first, so the count and the coded flag are always read from the
    // 128-byte layout.
    int32_t Count = RpGetI32(H + 8);
    const bool Coded = H[25] != 0;

    // An empty report must be the header alone; any bytes after it with a count of 0 count as
    // damage.
    if (Count < 0 || (Count == 0 && Size != HeaderSize))
        Damaged(FormatResString(SRpBadPageCount, Count));
    if (Count > 0) {
        // Each record takes at least 12 bytes, which bounds the count before any record is read: a
        // 248-byte stream with a 128-byte header holds at most (248 - 128) / 12 = 10 pages.
        if ((Size - HeaderSize) / MinRecordSize < Count)
            Damaged(FormatResString(SRpBadPageCount, Count));
        // The stream's last i32 is the last record's back link, so it must lie between the
        // header's end and 12 bytes before the stream's end.
        const int64_t Last = ReadI32At(Size - 4);
        if (Last < HeaderSize || Last > Size - MinRecordSize)
            Damaged(LoadResString(SRpBadLastLink));
        // A header saying 1 whose last record says 5 loads as 5 pages, after 5 passes the same
        // 12-byte bound.
        const int32_t LastPage = ReadI32At(Last);
        // A run that was cut short leaves the count of its first page in
        // the header: the records, checked page by page, then tell the count.
        if (LastPage < Count || LastPage < 1 || (Size - HeaderSize) / MinRecordSize < LastPage)
            Damaged(FormatResString(SRpBadPageCount, Count));
        // The i32 right after the last page number is that record's end offset, which must equal
        // the stream's size.
        if (FStream->ReadInt32() != Size)
            Damaged(FormatResString(SRpBadPageEnd, LastPage));
        Count = LastPage;
    }
    FPageCount = Count;
    FCompression = Coded;
    // State changes only after every check passed, so a damaged header leaves the previous count,
    // flag and header size.
    FHeaderSize = HeaderSize;
    FStream->SetPosition(HeaderSize);
}

// ------------------------------------------------------------------ the walk

void TRpPageList::SeekToFirst()
{
    std::lock_guard<std::recursive_mutex> Guard(FLock);
    if (FStream)
        FStream->SetPosition(FHeaderSize);
}

void TRpPageList::SeekToLast()
{
    std::lock_guard<std::recursive_mutex> Guard(FLock);
    if (!FStream)
        return;
    TStreamLock StreamGuard(FStream.get());
    const int64_t Size = FStream->Size();
    // Too short to hold even one record after the header.
    if (Size < FHeaderSize + MinRecordSize)
        Damaged(FormatResString(SRpPageMissing, FPageCount.load()));
    const int64_t Last = ReadI32At(Size - 4);
    if (Last < FHeaderSize || Last > Size - MinRecordSize)
        Damaged(LoadResString(SRpBadLastLink));
    FStream->SetPosition(Last);
}

// Every step checks the record it reaches: page numbers run on by one, an end
// offset lies past its own record and inside the stream, a back link points
// at the record before. The position moves strictly one way, so a walk ends.
void TRpPageList::StepForward(int64_t& R, int32_t& P, int64_t Size)
{
    // With R = 128 and E = 1000, the i32 at 996 must be 128 and the i32 at 1000 must be P + 1; E
    // also needs 12 more bytes before Size so the next record's head can be read.
    const int64_t E = ReadI32At(R + 4);
    if (E < R + MinRecordSize || E > Size)
        Damaged(FormatResString(SRpBadPageEnd, P));
    if (ReadI32At(E - 4) != R)
        Damaged(FormatResString(SRpBadBackLink, P));
    if (E + MinRecordSize > Size)
        Damaged(FormatResString(SRpPageMissing, P + 1));
    const int32_t Next = ReadI32At(E);
    if (Next != P + 1)
        Damaged(FormatResString(SRpBadPageNumber, Next, P + 1));
    R = E;
    P = Next;
}

void TRpPageList::StepBack(int64_t& R, int32_t& P)
{
    // A record that starts less than 12 bytes past the header has no room for a record before it.
    if (R < FHeaderSize + MinRecordSize)
        Damaged(FormatResString(SRpPageMissing, P - 1));
    const int64_t Prev = ReadI32At(R - 4);
    if (Prev < FHeaderSize || Prev > R - MinRecordSize)
        Damaged(FormatResString(SRpBadBackLink, P - 1));
    const int32_t Before = ReadI32At(Prev);
    if (Before != P - 1)
        Damaged(FormatResString(SRpBadPageNumber, Before, P - 1));
    // The earlier record's forward offset must agree with the back link, so each pair of records
    // is checked from both sides.
    if (ReadI32At(Prev + 4) != R)
        Damaged(FormatResString(SRpBadPageEnd, Before));
    R = Prev;
    P = Before;
}

void TRpPageList::SeekToPage(int N)
{
    std::lock_guard<std::recursive_mutex> Guard(FLock);
    // Out-of-range pages throw here, whereas GetPage and GetPageEx filter them first and return
    // nothing.
    if (N < 1 || N > FPageCount || !FStream)
        throw ERpError(FormatResString(SRpPageMissing, N));
    TStreamLock StreamGuard(FStream.get());
    if (N == 1) {
        SeekToFirst();
        return;
    }
    const int64_t Size = FStream->Size();
    // The walk starts where the last call left the position, so reading pages in order costs one
    // step each; a position outside the records restarts from the last record.
    int64_t R = FStream->Position();
    if (R >= Size || R < FHeaderSize) {
        SeekToLast();
        R = FStream->Position();
    }
    // A number read at the current position is range-checked first, since the loops below rely on
    // it to end.
    int32_t P = ReadI32At(R);
    if (P < 1 || P > FPageCount)
        Damaged(FormatResString(SRpBadPageNumber, P, N));
    while (P < N)
        StepForward(R, P, Size);
    while (P > N)
        StepBack(R, P);
    FStream->SetPosition(R);
}

// The whole chain from the last record back to the first, which must start
// right after the header.
void TRpPageList::CheckRecords()
{
    // Runs inside LoadFromStream's lock; with no pages there is no chain to walk.
    if (FPageCount == 0)
        return;
    SeekToLast();
    int64_t R = FStream->Position();
    int32_t P = FPageCount;
    while (P > 1)
        StepBack(R, P);
    // Having stepped back to page 1, that record must begin right after the header, so no bytes
    // lie unaccounted between them.
    if (R != FHeaderSize)
        Damaged(FormatResString(SRpBadBackLink, 1));
    // The end is a valid start for the next SeekToPage.
    FStream->SetPosition(FStream->Size());
}

// ------------------------------------------------------------------ adding

void TRpPageList::AddPage(TMetafile* Metafile)
{
    AddRecord(Metafile, false, nullptr);
}

void TRpPageList::AddPageEx(TMetafile* Metafile, const THyperlinkList* Links)
{
    AddRecord(Metafile, true, Links);
}

void TRpPageList::AddRecord(TMetafile* Metafile, bool WithLinks, const THyperlinkList* Links)
{
    std::lock_guard<std::recursive_mutex> Guard(FLock);
    if (!FStream)
        FStream = std::make_unique<TRpStream>(RpDefaultMemoryLimit);
    TRpStream* S = FStream.get();
    TStreamLock StreamGuard(S);
    const int OldCount = FPageCount;
    const int64_t OldSize = S->Size();
    // A failed page leaves neither a count nor bytes behind.
    TScopeExit Undo([&] {
        FPageCount = OldCount;
        try {
            // A first page cuts the stream to empty even when Clear left old bytes, as the
            // SetSize(0) below does; later pages cut back to the size before this call.
            S->SetSize(OldCount == 0 ? 0 : OldSize);
            S->Seek(0, soEnd);
        } catch (const Exception&) {
            // The stream cannot be cut back; its size tells where it ends.
        }
    });
    // The metafile is serialized before any byte is written; if this throws, the Undo guard still
    // restores the count.
    const std::vector<uint8_t> Bytes = Metafile->SaveToBytes();
    try {
        // Raised before the header is written, so a new header records a count of 1.
        FPageCount = OldCount + 1;
        if (FPageCount == 1) {
            S->SetSize(0);   // a list cleared for a new run starts afresh
            WriteFileHeader();
        }
        const int64_t R = S->Seek(0, soEnd);
        S->WriteInt32(FPageCount);
        // X is where the end offset goes; its own position is written as a placeholder and
        // replaced below once the end is known.
        const int64_t X = S->Position();
        S->WriteInt32(static_cast<int32_t>(X));
        // Coded bodies carry the metafile's length before the coded bytes and never carry links,
        // even from AddPageEx.
        if (FCompression) {
            S->WriteInt32(static_cast<int32_t>(Bytes.size()));
            TRpCompress Coder(S, true);
            Coder.CompressBuffer(Bytes.data(), Bytes.size());
            Coder.Flush();
        } else {
            S->WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
            if (WithLinks) {
                // A null list still writes a count of 0, so every AddPageEx body has a link
                // section.
                S->WriteInt32(Links ? static_cast<int32_t>(Links->size()) : 0);
                if (Links) {
                    for (const auto& L : *Links) {
                        S->WriteInt32(L->Area().Left);
                        S->WriteInt32(L->Area().Top);
                        S->WriteInt32(L->Area().Right);
                        S->WriteInt32(L->Area().Bottom);
                        S->WriteInt32(static_cast<int32_t>(L->Link().size()));
                        S->WriteBuffer(L->Link().data(), static_cast<int64_t>(L->Link().size()));
                    }
                }
            }
        }
        // The back link R closes the record; the position after it is the stream's end and the
        // next record's start.
        S->WriteInt32(static_cast<int32_t>(R));
        const int64_t E = S->Position();
        // Offsets are stored as i32, so a record ending past INT32_MAX could not be linked; the
        // throw runs Undo and drops the page.
        if (E > INT32_MAX)
            throw ERpError(FormatResString(SRpCannotWriteReport, "the report exceeds 2 GB"));
        S->SetPosition(X);
        S->WriteInt32(static_cast<int32_t>(E));
        S->SetPosition(E);
    } catch (const EStreamError& E) {
        throw ERpError(FormatResString(SRpCannotWriteReport, E.what()));
    }
    // Releasing the guard keeps the grown stream and count, with the position at the end.
    Undo.Release();
}

// ------------------------------------------------------------------ reading

std::unique_ptr<TMetafile> TRpPageList::GetPage(int N)
{
    std::lock_guard<std::recursive_mutex> Guard(FLock);
    std::unique_ptr<TMetafile> Metafile;
    if (N >= 1 && N <= FPageCount && FStream)
        ReadRecord(N, Metafile, nullptr);
    return Metafile;
}

void TRpPageList::GetPageEx(int N, std::unique_ptr<TMetafile>& Metafile, std::unique_ptr<THyperlinkList>& Links)
{
    std::lock_guard<std::recursive_mutex> Guard(FLock);
    // Both outputs are emptied first, so a skipped or failed read never leaves an earlier page in
    // them.
    Metafile.reset();
    Links.reset();
    if (N >= 1 && N <= FPageCount && FStream)
        ReadRecord(N, Metafile, &Links);
}

void TRpPageList::ReadRecord(int N, std::unique_ptr<TMetafile>& Metafile, std::unique_ptr<THyperlinkList>* Links)
{
    TRpStream* S = FStream.get();
    TStreamLock StreamGuard(S);
    // A failed read leaves the position at the end, where a walk can start.
    TScopeExit ToEnd([&] {
        try {
            S->Seek(0, soEnd);
        } catch (const Exception&) {
        }
    });
    // Walks and checks the chain from the current position to page N, leaving the position at its
    // record.
    SeekToPage(N);
    const int64_t Size = S->Size();
    const int64_t R = S->Position();
    const int32_t P = S->ReadInt32();
    if (P != N)
        Damaged(FormatResString(SRpBadPageNumber, P, N));
    const int64_t E = S->ReadInt32();
    if (E < R + MinRecordSize || E > Size)
        Damaged(FormatResString(SRpBadPageEnd, N));
    if (ReadI32At(E - 4) != R)
        Damaged(FormatResString(SRpBadBackLink, N));
    S->SetPosition(R + 8);
    // The body lies between the 8-byte head and the 4-byte back link: a record from 128 to 1000
    // has 1000 - 4 - 136 = 860 body bytes.
    const int64_t BodySize = E - 4 - (R + 8);

    std::vector<uint8_t> Bytes;
    int64_t Rest = 0;   // body bytes after the metafile
    if (FCompression) {
        if (BodySize < 4)
            Damaged(FormatResString(SRpBadCode, N));
        const int64_t Length = S->ReadInt32();
        const int64_t Coded = BodySize - 4;
        // Every byte takes at least one code bit.
        if (Length < MetafileHeaderSize || Length > Coded * 8)
            Damaged(FormatResString(SRpBadCode, N));
        // Length is already bounded by eight times the coded bytes on disk, which bounds this
        // allocation.
        Bytes.resize(static_cast<size_t>(Length));
        try {
            TRpCompress Decoder(S, false, Coded);
            Decoder.ExpandBuffer(Bytes.data(), Bytes.size());
        } catch (const ERpCodeError&) {
            Damaged(FormatResString(SRpBadCode, N));
        }
    } else {
        if (BodySize < MetafileHeaderSize)
            Damaged(FormatResString(SRpBadPicture, N));
        Bytes.resize(MetafileHeaderSize);
        S->ReadBuffer(Bytes.data(), MetafileHeaderSize);
        uint32_t Total = 0;
        // The metafile's own header gives its stored size, which must fit in the body; whatever
        // follows it is the link section.
        if (!TMetafile::StoredSize(Bytes.data(), Bytes.size(), Total) || Total > BodySize)
            Damaged(FormatResString(SRpBadPicture, N));
        Bytes.resize(Total);
        S->ReadBuffer(Bytes.data() + MetafileHeaderSize, Total - MetafileHeaderSize);
        Rest = BodySize - Total;
    }
    auto Page = std::make_unique<TMetafile>();
    if (!Page->LoadFromBytes(Bytes))
        Damaged(FormatResString(SRpBadPicture, N));

    // Coded pages leave Rest at 0, so links are read only for plain pages with bytes after the
    // metafile, and only when the caller asked for them.
    if (Links && Rest > 0) {
        if (Rest < 4)
            Damaged(FormatResString(SRpBadLinks, N));
        const int32_t Count = S->ReadInt32();
        Rest -= 4;
        // Each link needs at least 20 bytes, so the count is bounded before reserving: 44
        // remaining bytes allow at most 2 links.
        if (Count < 0 || Count > Rest / MinLinkSize)
            Damaged(FormatResString(SRpBadLinks, N));
        if (Count > 0) {
            auto List = std::make_unique<THyperlinkList>();
            List->reserve(static_cast<size_t>(Count));
            for (int32_t I = 0; I < Count; ++I) {
                uint8_t Head[MinLinkSize];
                if (Rest < MinLinkSize)
                    Damaged(FormatResString(SRpBadLinks, N));
                S->ReadBuffer(Head, MinLinkSize);
                Rest -= MinLinkSize;
                const int32_t TextLength = RpGetI32(Head + 16);
                // The text length is checked against what remains of the body, so a link's text
                // cannot reach into the back link or the next record.
                if (TextLength < 0 || TextLength > Rest)
                    Damaged(FormatResString(SRpBadLinks, N));
                std::string Text(static_cast<size_t>(TextLength), '\0');
                S->ReadBuffer(Text.data(), TextLength);
                Rest -= TextLength;
                const TRect Area{RpGetI32(Head), RpGetI32(Head + 4), RpGetI32(Head + 8), RpGetI32(Head + 12)};
                List->push_back(std::make_unique<THyperlink>(Area, Text));
            }
            *Links = std::move(List);
        }
    }
    // The record's end is the start of page N + 1, reached even when the link bytes were not read.
    S->SetPosition(E);
    ToEnd.Release();
    // The page is handed out only after every check passed.
    Metafile = std::move(Page);
}

// ------------------------------------------------------------------ files

void TRpPageList::SaveToFile(const std::string& FileName)
{
    std::lock_guard<std::recursive_mutex> Guard(FLock);
    // With no stream, or an empty one after Clear, the file still gets a valid header with a count
    // of 0.
    if (!FStream || (FPageCount == 0 && FStream->Size() == 0))
        WriteFileHeader();   // an empty report: its header with count 0
    TStreamLock StreamGuard(FStream.get());
    try {
        TAtomicFileStream Out(FileName);
        FStream->SaveToStream(&Out);
        // A run that ended early may still announce its first page only.
        if (FPageCount > 0 && Out.Size() >= RpOldFileHeaderSize) {
            Out.SetPosition(8);
            Out.WriteInt32(FPageCount);
        }
        Out.Commit();
    } catch (const EStreamError& E) {
        // The stream's reason is preferred to its message when it has one.
        throw ERpError(FormatResString(SRpCannotSaveReport, FileName, E.Reason().empty() ? E.what() : E.Reason()));
    }
}

void TRpPageList::LoadFromFile(const std::string& FileName)
{
    std::unique_ptr<TRpStream> Opened;
    try {
        Opened = std::make_unique<TRpStream>(FileName);
    } catch (const EStreamError& E) {
        // Opening failed before the list was touched, so its stream and pages are unchanged.
        throw ERpError(FormatResString(SRpCannotOpenReport, FileName, E.Reason().empty() ? E.what() : E.Reason()));
    }
    LoadFromStream(std::move(Opened), FileName);
}

void TRpPageList::LoadFromStream(std::unique_ptr<TRpStream> AStream, const std::string& Name)
{
    std::lock_guard<std::recursive_mutex> Guard(FLock);
    // Until the new stream has passed, the former one waits here; on a
    // failure it comes back and the new one is freed (closing its file).
    std::unique_ptr<TRpStream> Former = std::move(FStream);
    const int FormerCount = FPageCount;
    const int FormerHeaderSize = FHeaderSize;
    const bool FormerCompression = FCompression;
    std::string FormerName = FFileName;
    TScopeExit Restore([&] {
        FStream = std::move(Former);
        FPageCount = FormerCount;
        FHeaderSize = FormerHeaderSize;
        FCompression = FormerCompression;
        FFileName = std::move(FormerName);
    });
    FStream = std::move(AStream);
    FFileName = Name;
    try {
        // The header sets the count and header size that CheckRecords walks with, and the last
        // page is fully decoded only on a chain already known to link up.
        ReadFileHeader();
        CheckRecords();
        std::unique_ptr<TMetafile> LastPage;
        std::unique_ptr<THyperlinkList> LastLinks;
        // The decoded page and links are dropped; with no pages the range check skips the read.
        GetPageEx(FPageCount, LastPage, LastLinks);
    } catch (const EStreamError& E) {
        // Short reads and other stream errors are reported as damage too, so Restore runs for
        // every failure.
        Damaged(E.what());
    }
    Restore.Release();
    // The former stream is freed only once the new one has passed all checks.
    Former.reset();
}
