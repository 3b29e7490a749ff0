/*
 * Records canvas drawing as a list of typed records, stores that list as bytes and reads it back,
 * and plays it onto any canvas scaled into a target rectangle. TMetafileCanvas captures the
 * records: before each operation it appends records for whatever pen, brush, font, background,
 * alignment, spacing or transform changed, then the operation itself, and it grows the drawn
 * bounds. Its destructor hands the records to the TMetafile. TMetaWriter and TMetaReader encode
 * little-endian values. WriteRecord and ReadRecord frame each record with a type and a byte size,
 * and ReadRecord range-checks every field. LoadFromBytes replaces the contents only when the whole
 * buffer parses.
 */
#include "platform/graphics/Metafile.h"

#include "platform/private/CanvasQt.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>

// One entry of the recording; Type decides which fields are written and read, so WriteRecord and
// ReadRecord must use the same fields in the same order for each type.
struct TMetafile::TRecord {
    enum TType : uint16_t {
        rtOp = 1,
        rtPen = 2,
        rtBrush = 3,
        rtFont = 4,
        rtBackground = 5,
        rtTextAlign = 6,
        rtCharExtra = 7,
        rtTransform = 8,
    };
    TType Type = rtOp;
    TCanvasOp Op;                            // rtOp
    int32_t I[3] = {};                       // colours, widths, heights, alignment
    uint8_t U[4] = {};                       // styles and modes
    std::string S;                           // font name
    std::shared_ptr<const TBitmap> Image;    // brush pattern
    double D[4] = {};                        // transform
};

namespace {

// Header layout by byte offset: 0 type (1), 4 header size, 8 to 23 bounds, 24 width, 28 height, 32
// and 36 pixels per inch, 40 signature, 44 version, 48 total size, 52 record count, and 56 and 60
// zero. That is sixteen 4-byte fields, 64 bytes.
constexpr uint32_t HeaderSize = 64;
constexpr uint32_t Signature = 0x464D4520u;   // " EMF"
// The low byte stays 0: readers of page stores take the signature as text.
constexpr uint32_t FormatVersion = 0x00010000u;
// Caps each side of a loaded image; together with the byte check in TMetaReader::Image this bounds
// the allocation.
constexpr int MaxImageSide = 32767;
// ReadRecord rejects any operation kind above this value before casting it to TKind.
constexpr uint16_t LastOpKind = TCanvasOp::opWidenPath;

using TRecord = TMetafile::TRecord;

// ---- writing

struct TMetaWriter {
    // Output buffer the writer appends to; the writer does not own it.
    std::vector<uint8_t>& B;
    void U8(uint8_t V) { B.push_back(V); }
    // Little-endian: low byte first, as TMetaReader::U16 expects.
    void U16(uint16_t V)
    {
        B.push_back(static_cast<uint8_t>(V));
        B.push_back(static_cast<uint8_t>(V >> 8));
    }
    void U32(uint32_t V)
    {
        for (int I = 0; I < 4; ++I)
            B.push_back(static_cast<uint8_t>(V >> (8 * I)));
    }
    void I32(int32_t V) { U32(static_cast<uint32_t>(V)); }
    // The raw bits of the double are written low byte first. The writer passes NaN and infinity
    // through, but TMetaReader::F64 rejects them.
    void F64(double V)
    {
        uint64_t Bits;
        std::memcpy(&Bits, &V, sizeof Bits);
        for (int I = 0; I < 8; ++I)
            B.push_back(static_cast<uint8_t>(Bits >> (8 * I)));
    }
    // A 32-bit length followed by the raw bytes, with no terminator.
    void Str(const std::string& S)
    {
        U32(static_cast<uint32_t>(S.size()));
        B.insert(B.end(), S.begin(), S.end());
    }
    // Overwrites four bytes already written, usually a U32(0) placeholder; At + 3 must lie inside
    // B.
    void PatchU32(size_t At, uint32_t V)
    {
        for (int I = 0; I < 4; ++I)
            B[At + I] = static_cast<uint8_t>(V >> (8 * I));
    }
    // A flag byte, 0 for null or empty, otherwise 1, then width, height and row-major pixels. The
    // top byte of each pixel is masked off, and the reader sets it back to 0xFF.
    void Image(const TBitmap* Bmp)
    {
        if (!Bmp || Bmp->Empty()) {
            U8(0);
            return;
        }
        U8(1);
        I32(Bmp->Width());
        I32(Bmp->Height());
        for (int Y = 0; Y < Bmp->Height(); ++Y) {
            const uint32_t* Line = Bmp->ScanLine(Y);
            for (int X = 0; X < Bmp->Width(); ++X)
                U32(Line[X] & 0xFFFFFFu);
        }
    }
};

// ---- reading

struct TMetaReader {
    // N is the end limit for reads, not always the buffer's length: the per-record reader in
    // ReadRecord sets it to that record's end.
    const uint8_t* P;
    size_t N;
    size_t Pos = 0;
    // Sticky error flag: after the first failure every read returns 0 or empty, so callers can
    // test Ok once after a run of reads.
    bool Ok = true;

    // Comparing N - Pos rather than Pos + Count avoids overflow, and relies on Pos never exceeding
    // N.
    bool Need(size_t Count)
    {
        if (!Ok || N - Pos < Count)
            Ok = false;
        return Ok;
    }
    uint8_t U8() { return Need(1) ? P[Pos++] : 0; }
    uint16_t U16()
    {
        if (!Need(2))
            return 0;
        const uint16_t V = static_cast<uint16_t>(P[Pos] | (P[Pos + 1] << 8));
        Pos += 2;
        return V;
    }
    uint32_t U32()
    {
        if (!Need(4))
            return 0;
        uint32_t V = 0;
        for (int I = 0; I < 4; ++I)
            V |= static_cast<uint32_t>(P[Pos + I]) << (8 * I);
        Pos += 4;
        return V;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    // A non-finite value clears Ok, but the value is still returned.
    double F64()
    {
        if (!Need(8))
            return 0;
        uint64_t Bits = 0;
        for (int I = 0; I < 8; ++I)
            Bits |= static_cast<uint64_t>(P[Pos + I]) << (8 * I);
        Pos += 8;
        double V;
        std::memcpy(&V, &Bits, sizeof V);
        if (!std::isfinite(V))
            Ok = false;
        return V;
    }
    // If the length read fails, Len is 0 and Need(0) still fails because Ok is already false.
    std::string Str()
    {
        const uint32_t Len = U32();
        if (!Need(Len))
            return {};
        std::string S(reinterpret_cast<const char*>(P + Pos), Len);
        Pos += Len;
        return S;
    }
    // Flag 0 yields a null image without an error, and any flag other than 0 or 1 is an error. The
    // pixel bytes must be present before allocating: 100 by 50 needs 20000 bytes remaining.
    std::shared_ptr<const TBitmap> Image()
    {
        const uint8_t Has = U8();
        if (!Ok || Has == 0)
            return nullptr;
        if (Has != 1) {
            Ok = false;
            return nullptr;
        }
        const int32_t W = I32(), H = I32();
        if (!Ok || W < 1 || H < 1 || W > MaxImageSide || H > MaxImageSide ||
            static_cast<uint64_t>(W) * static_cast<uint64_t>(H) * 4u > N - Pos) {
            Ok = false;
            return nullptr;
        }
        auto Bmp = std::make_shared<TBitmap>(W, H);
        for (int Y = 0; Y < H; ++Y) {
            uint32_t* Line = Bmp->ScanLine(Y);
            for (int X = 0; X < W; ++X)
                Line[X] = 0xFF000000u | U32();
        }
        return Bmp;
    }
};

// Right and bottom are exclusive, so a rectangle must cover at least one pixel.
bool ValidRegionRect(int32_t L, int32_t T, int32_t R, int32_t B) { return R > L && B > T; }

// Each record starts with a 2-byte type and a 4-byte size that counts those 6 head bytes. A pen
// record is 6 + 4 + 4 + 4 = 18 bytes, and a text-alignment record is 10.
void WriteRecord(TMetaWriter& W, const TRecord& R)
{
    const size_t Start = W.B.size();
    W.U16(R.Type);
    W.U32(0);   // size, patched below
    switch (R.Type) {
    case TRecord::rtOp: {
        const TCanvasOp& Op = R.Op;
        W.U16(Op.Kind);
        W.I32(Op.R.Left);
        W.I32(Op.R.Top);
        W.I32(Op.R.Right);
        W.I32(Op.R.Bottom);
        W.I32(Op.A);
        W.I32(Op.B);
        W.I32(Op.C);
        W.U32(static_cast<uint32_t>(Op.Pts.size()));
        for (const TPoint& P : Op.Pts) {
            W.I32(P.X);
            W.I32(P.Y);
        }
        W.Str(Op.Text);
        W.Image(Op.Image.get());
        if (Op.Region) {
            const QRegion& Q = Op.Region->Data()->Region;
            W.U8(1);
            W.U32(static_cast<uint32_t>(Q.rectCount()));
            // Qt's right() and bottom() are inclusive, so exclusive edges are built from width and
            // height. ReadRecord rebuilds each rectangle with width R - L.
            for (const QRect& Rc : Q) {
                W.I32(Rc.left());
                W.I32(Rc.top());
                W.I32(Rc.left() + Rc.width());
                W.I32(Rc.top() + Rc.height());
            }
        } else {
            W.U8(0);
        }
        break;
    }
    case TRecord::rtPen:
        W.I32(R.I[0]);
        W.I32(R.I[1]);
        for (int I = 0; I < 4; ++I)
            W.U8(R.U[I]);
        break;
    case TRecord::rtBrush:
        W.I32(R.I[0]);
        W.U8(R.U[0]);
        W.Image(R.Image.get());
        break;
    case TRecord::rtFont:
        W.Str(R.S);
        W.I32(R.I[0]);
        W.I32(R.I[1]);
        W.I32(R.I[2]);
        W.U8(R.U[0]);
        W.U8(R.U[1]);
        W.U8(R.U[2]);
        break;
    case TRecord::rtBackground:
        W.U8(R.U[0]);
        W.I32(R.I[0]);
        break;
    case TRecord::rtTextAlign:
    case TRecord::rtCharExtra:
        W.I32(R.I[0]);
        break;
    case TRecord::rtTransform:
        for (double D : R.D)
            W.F64(D);
        break;
    }
    // The size field sits just after the 2-byte type.
    W.PatchU32(Start + 2, static_cast<uint32_t>(W.B.size() - Start));
}

// Minimum number of points an operation needs.
size_t PointsNeeded(uint16_t Kind)
{
    // Any kind not listed needs no points. Four for a Bezier is the start point plus one
    // three-point segment.
    switch (Kind) {
    case TCanvasOp::opLine:
    case TCanvasOp::opArc:
    case TCanvasOp::opPie:
    case TCanvasOp::opChord:
        return 2;
    case TCanvasOp::opPolyline:
    case TCanvasOp::opPolygon:
    case TCanvasOp::opTextOut:
    case TCanvasOp::opTextRect:
    case TCanvasOp::opSetPixel:
        return 1;
    case TCanvasOp::opPolyBezier:
        return 4;
    default:
        return 0;
    }
}

// Reads one record at In.Pos into R and advances In past it only on success. On failure R may be
// partly filled and In.Pos is left inside the record, so callers discard both.
bool ReadRecord(TMetaReader& In, TRecord& R)
{
    const size_t Start = In.Pos;
    const uint16_t Type = In.U16();
    const uint32_t Size = In.U32();
    // Below 6 a record cannot hold its own head. Above N - Start it would run past the outer
    // reader's limit.
    if (!In.Ok || Size < 6 || Size > In.N - Start)
        return false;
    // Fields are read from exactly this record's bytes.
    TMetaReader Body{In.P, Start + Size, In.Pos};
    // Body starts after the 6 head bytes, and its N ends at the record, so an over-long field
    // fails instead of reading the next record.
    switch (Type) {
    case TRecord::rtOp: {
        TCanvasOp& Op = R.Op;
        const uint16_t Kind = Body.U16();
        // Checked before the cast so TKind never holds an out-of-range value.
        if (Kind > LastOpKind)
            return false;
        Op.Kind = static_cast<TCanvasOp::TKind>(Kind);
        Op.R.Left = Body.I32();
        Op.R.Top = Body.I32();
        Op.R.Right = Body.I32();
        Op.R.Bottom = Body.I32();
        Op.A = Body.I32();
        Op.B = Body.I32();
        Op.C = Body.I32();
        const uint32_t Count = Body.U32();
        // The multiplication is done in 64 bits, and the check comes before resize, so a huge
        // count fails instead of allocating.
        if (!Body.Ok || static_cast<uint64_t>(Count) * 8u > Body.N - Body.Pos)
            return false;
        Op.Pts.resize(Count);
        for (TPoint& P : Op.Pts) {
            P.X = Body.I32();
            P.Y = Body.I32();
        }
        // Counted after reading so the point count is known; the minimum depends on Kind.
        if (Op.Pts.size() < PointsNeeded(Kind))
            return false;
        if (Kind == TCanvasOp::opPolyBezier && (Count - 1) % 3 != 0)
            return false;
        Op.Text = Body.Str();
        Op.Image = Body.Image();
        // A stretch draw without an image has nothing to draw.
        if (Kind == TCanvasOp::opStretchDraw && !Op.Image)
            return false;
        const uint8_t HasRegion = Body.U8();
        if (HasRegion > 1)
            return false;
        if (HasRegion) {
            const uint32_t Rects = Body.U32();
            // Each rectangle takes four 32-bit values, 16 bytes.
            if (!Body.Ok || static_cast<uint64_t>(Rects) * 16u > Body.N - Body.Pos)
                return false;
            QRegion Q;
            for (uint32_t I = 0; I < Rects; ++I) {
                const int32_t L = Body.I32(), T = Body.I32(), Rr = Body.I32(), B = Body.I32();
                if (!ValidRegionRect(L, T, Rr, B))
                    return false;
                Q += QRect(L, T, Rr - L, B - T);
            }
            Op.Region = std::make_shared<TRegion>(FromQRegion(Q));
        }
        // A region clip needs both a region and a combine mode within RGN_AND to RGN_COPY. A path
        // clip needs only the mode.
        if (Kind == TCanvasOp::opClipRegion && (!Op.Region || Op.A < RGN_AND || Op.A > RGN_COPY))
            return false;
        if (Kind == TCanvasOp::opClipPath && (Op.A < RGN_AND || Op.A > RGN_COPY))
            return false;
        break;
    }
    case TRecord::rtPen:
        R.I[0] = Body.I32();
        R.I[1] = Body.I32();
        for (int I = 0; I < 4; ++I)
            R.U[I] = Body.U8();
        // Each style byte must not exceed the named upper value of its enum, so the casts in Draw
        // stay in range.
        if (R.U[0] > psAlternate || R.U[1] > pmNotXor || R.U[2] > pecFlat || R.U[3] > pjsMiter)
            return false;
        break;
    case TRecord::rtBrush:
        R.I[0] = Body.I32();
        R.U[0] = Body.U8();
        R.Image = Body.Image();
        if (R.U[0] > bsDiagCross)
            return false;
        break;
    case TRecord::rtFont:
        R.S = Body.Str();
        R.I[0] = Body.I32();
        R.I[1] = Body.I32();
        R.I[2] = Body.I32();
        R.U[0] = Body.U8();
        R.U[1] = Body.U8();
        R.U[2] = Body.U8();
        // The style byte may use only its four low bits. The charset byte is not range-checked.
        if (R.U[0] > 0x0F || R.U[1] > fpFixed)
            return false;
        break;
    case TRecord::rtBackground:
        R.U[0] = Body.U8();
        R.I[0] = Body.I32();
        if (R.U[0] != bkTransparent && R.U[0] != bkOpaque)
            return false;
        break;
    case TRecord::rtTextAlign:
    case TRecord::rtCharExtra:
        R.I[0] = Body.I32();
        break;
    case TRecord::rtTransform:
        for (double& D : R.D)
            D = Body.F64();
        // A zero scale is rejected. Non-finite values have already cleared Body.Ok in F64.
        if (R.D[0] == 0 || R.D[1] == 0)
            return false;
        break;
    default:
        return false;
    }
    // Type is assigned only once the body has been parsed for a known type.
    R.Type = static_cast<TRecord::TType>(Type);
    // The record must end exactly where its size says.
    if (!Body.Ok || Body.Pos != Start + Size)
        return false;
    // Body did the reading, so the outer reader is moved to the record's end explicitly.
    In.Pos = Start + Size;
    return true;
}

// The byte order U[0] to U[3] matches the checks in ReadRecord and the setters in Draw.
TRecord PenRecord(TPen& Pen)
{
    TRecord R;
    R.Type = TRecord::rtPen;
    R.I[0] = Pen.Color();
    R.I[1] = Pen.Width();
    R.U[0] = static_cast<uint8_t>(Pen.Style());
    R.U[1] = static_cast<uint8_t>(pmCopy);   // raster modes play as copy
    R.U[2] = static_cast<uint8_t>(Pen.EndCap());
    R.U[3] = static_cast<uint8_t>(Pen.JoinStyle());
    return R;
}

// The pattern bitmap is copied, so later changes to the brush's bitmap do not alter the record.
TRecord BrushRecord(TBrush& Brush)
{
    TRecord R;
    R.Type = TRecord::rtBrush;
    R.I[0] = Brush.Color();
    R.U[0] = static_cast<uint8_t>(Brush.Style());
    if (Brush.Bitmap()) {
        auto Copy = std::make_shared<TBitmap>();
        Copy->Assign(Brush.Bitmap());
        R.Image = Copy;
    }
    return R;
}

// Field positions must match ApplyFont, which reverses this mapping.
TRecord FontRecord(TFont& Font)
{
    TRecord R;
    R.Type = TRecord::rtFont;
    R.S = Font.Name();
    R.I[0] = Font.Height();
    R.I[1] = Font.Color();
    R.I[2] = Font.Orientation();
    R.U[0] = Font.Style().Bits();
    R.U[1] = static_cast<uint8_t>(Font.Pitch());
    R.U[2] = Font.Charset();
    return R;
}

// Inverse of FontRecord; Draw and TextItems both use it, so both see the same font state.
void ApplyFont(TFont& Font, const TRecord& R)
{
    Font.SetName(R.S);
    Font.SetHeight(R.I[0]);
    Font.SetColor(R.I[1]);
    Font.SetOrientation(R.I[2]);
    Font.SetStyle(TFontStyles::FromBits(R.U[0]));
    Font.SetPitch(static_cast<TFontPitch>(R.U[1]));
    Font.SetCharset(R.U[2]);
}

}  // namespace

// ------------------------------------------------------------------ TMetafile

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;

bool TMetafile::Empty() const { return FRecords.empty(); }
int TMetafile::RecordCount() const { return static_cast<int>(FRecords.size()); }

// Negative values become 0, and a zero size makes Draw and the canvas destructor fall back to the
// bounds.
void TMetafile::SetWidth(int Value) { FWidth = std::max(0, Value); }
void TMetafile::SetHeight(int Value) { FHeight = std::max(0, Value); }
// 2540 units per inch, i.e. hundredths of a millimetre: 960 pixels at 96 per inch gives 25400.
int TMetafile::MMWidth() const { return static_cast<int>(std::lround(FWidth * 2540.0 / FPixelsPerInch)); }
int TMetafile::MMHeight() const { return static_cast<int>(std::lround(FHeight * 2540.0 / FPixelsPerInch)); }
// The inverse of MMWidth, rounded, so a round trip can differ by a pixel.
void TMetafile::SetMMWidth(int Value) { SetWidth(static_cast<int>(std::lround(Value * FPixelsPerInch / 2540.0))); }
void TMetafile::SetMMHeight(int Value) { SetHeight(static_cast<int>(std::lround(Value * FPixelsPerInch / 2540.0))); }

// Non-positive values are ignored, which keeps the divisions in MMWidth and MMHeight safe.
void TMetafile::SetPixelsPerInch(int Value)
{
    if (Value > 0)
        FPixelsPerInch = Value;
}

// Width, height and pixels per inch are kept.
void TMetafile::Clear()
{
    FRecords.clear();
    FBounds = {};
}

// Assigning to itself does nothing. Copied records share their image pointers with the source, and
// other source types go to the base class.
void TMetafile::Assign(TPersistent* Source)
{
    if (auto* M = dynamic_cast<TMetafile*>(Source)) {
        if (M == this)
            return;
        FRecords = M->FRecords;   // images are shared read-only
        FWidth = M->FWidth;
        FHeight = M->FHeight;
        FPixelsPerInch = M->FPixelsPerInch;
        FBounds = M->FBounds;
        if (OnChange)
            OnChange(this);
        return;
    }
    TGraphic::Assign(Source);
}

// Plays every record in order onto ACanvas, scaled so the metafile's W by H area fills Rect, and
// then restores everything it changed on the canvas.
void TMetafile::Draw(TCanvas* ACanvas, const TRect& Rect)
{
    if (!ACanvas || FRecords.empty())
        return;
    // Without a set size, the right and bottom of the drawn bounds give the extent.
    const int W = FWidth > 0 ? FWidth : FBounds.Right;
    const int H = FHeight > 0 ? FHeight : FBounds.Bottom;
    if (W <= 0 || H <= 0 || Rect.Width() == 0 || Rect.Height() == 0)
        return;
    TCanvas& C = *ACanvas;

    // Save the target's state.
    TPen SavedPen;
    SavedPen.Assign(C.Pen());
    TBrush SavedBrush;
    SavedBrush.Assign(C.Brush());
    TFont SavedFont;
    SavedFont.SetPixelsPerInch(C.Font()->PixelsPerInch());
    SavedFont.Assign(C.Font());
    const TBackgroundMode SavedBkMode = C.BackgroundMode();
    const TColor SavedBkColor = C.BackgroundColor();
    const unsigned SavedAlign = C.TextAlign();
    const int SavedExtra = C.TextCharacterExtra();
    const TCanvasTransform SavedTransform = C.Transform();
    const TPoint SavedPenPos = C.PenPos();
    // Restored last, at the end of Draw.
    const TCanvas::TClipState SavedClip = C.SaveClip();

    // Metafile coordinates are scaled into Rect and then passed through the canvas's own
    // transform. Rect 200 by 100 at (10, 20) with W 400 and H 200 gives scale 0.5 and offset (10,
    // 20).
    const TCanvasTransform Base =
        TCanvasTransform{static_cast<double>(Rect.Width()) / W, static_cast<double>(Rect.Height()) / H,
                         static_cast<double>(Rect.Left), static_cast<double>(Rect.Top)}
            .Then(SavedTransform);
    C.LimitClip();
    C.SetTransform(Base);
    {
        // Playback starts from a default pen and brush rather than the target's. The font is not
        // reset, so it stays the target's until a font record arrives.
        TPen P;
        C.Pen()->Assign(&P);
        TBrush B;
        C.Brush()->Assign(&B);
    }

    // State records change the canvas for every later operation, so record order matters.
    for (const TRecord& R : FRecords) {
        switch (R.Type) {
        case TRecord::rtPen: {
            TPen& P = *C.Pen();
            P.SetColor(R.I[0]);
            P.SetWidth(R.I[1]);
            P.SetStyle(static_cast<TPenStyle>(R.U[0]));
            // The mode is always copy, whatever the record holds.
            P.SetMode(pmCopy);
            P.SetEndCap(static_cast<TPenEndCap>(R.U[2]));
            P.SetJoinStyle(static_cast<TPenJoinStyle>(R.U[3]));
            break;
        }
        case TRecord::rtBrush: {
            TBrush& B = *C.Brush();
            B.SetColor(R.I[0]);
            B.SetStyle(static_cast<TBrushStyle>(R.U[0]));
            B.SetBitmap(const_cast<TBitmap*>(R.Image.get()));
            break;
        }
        case TRecord::rtFont:
            ApplyFont(*C.Font(), R);
            break;
        case TRecord::rtBackground:
            C.SetBackgroundMode(static_cast<TBackgroundMode>(R.U[0]));
            C.SetBackgroundColor(R.I[0]);
            break;
        case TRecord::rtTextAlign:
            C.SetTextAlign(static_cast<unsigned>(R.I[0]));
            break;
        case TRecord::rtCharExtra:
            C.SetTextCharacterExtra(R.I[0]);
            break;
        case TRecord::rtTransform:
            // A recorded transform replaces the previous one rather than stacking on it, always
            // composed with Base.
            C.SetTransform(TCanvasTransform{R.D[0], R.D[1], R.D[2], R.D[3]}.Then(Base));
            break;
        case TRecord::rtOp: {
            const TCanvasOp& Op = R.Op;
            if (Op.Kind == TCanvasOp::opClipRegion) {
                // Recorded in metafile coordinates.
                const TCanvasTransform Current = C.Transform();
                // The current recorded transform is set aside so the region maps through Base
                // alone, then it is put back.
                C.SetTransform(Base);
                C.ClipWithLogicalRegion(*Op.Region, static_cast<TRegionCombine>(Op.A));
                C.SetTransform(Current);
            } else if (Op.Kind == TCanvasOp::opClipNone) {
                C.SelectClipRegion(nullptr);
            } else {
                C.Perform(Op);
            }
            break;
        }
        }
    }

    // The target gets back every piece of state saved above.
    C.SetTransform(SavedTransform);
    C.Pen()->Assign(&SavedPen);
    C.Brush()->Assign(&SavedBrush);
    C.Font()->Assign(&SavedFont);
    C.SetBackgroundMode(SavedBkMode);
    C.SetBackgroundColor(SavedBkColor);
    C.SetTextAlign(SavedAlign);
    C.SetTextCharacterExtra(SavedExtra);
    C.SetPenPos(SavedPenPos);
    C.RestoreClip(SavedClip);
}

// The header is written first with a placeholder total size at offset 48, then the records, then
// the total is patched in.
std::vector<uint8_t> TMetafile::SaveToBytes() const
{
    std::vector<uint8_t> Out;
    TMetaWriter W{Out};
    W.U32(1);
    W.U32(HeaderSize);
    W.I32(FBounds.Left);
    W.I32(FBounds.Top);
    W.I32(FBounds.Right);
    W.I32(FBounds.Bottom);
    W.I32(FWidth);
    W.I32(FHeight);
    W.I32(FPixelsPerInch);
    W.I32(FPixelsPerInch);
    W.U32(Signature);
    W.U32(FormatVersion);
    W.U32(0);   // total size, patched below
    W.U32(static_cast<uint32_t>(FRecords.size()));
    // The two zero fields at offsets 56 and 60 complete the 64-byte header.
    W.U32(0);
    W.U32(0);
    for (const TRecord& R : FRecords)
        WriteRecord(W, R);
    W.PatchU32(48, static_cast<uint32_t>(Out.size()));
    return Out;
}

// Checks the header's type, header size, signature and version, then returns the total size from
// offset 48. It does not compare that total with Size; LoadFromBytes does.
bool TMetafile::StoredSize(const uint8_t* Data, size_t Size, uint32_t& Bytes)
{
    if (!Data || Size < HeaderSize)
        return false;
    TMetaReader In{Data, Size};
    if (In.U32() != 1 || In.U32() != HeaderSize)
        return false;
    In.Pos = 40;
    if (In.U32() != Signature || In.U32() != FormatVersion)
        return false;
    Bytes = In.U32();
    return Bytes >= HeaderSize;
}

// All-or-nothing: records and header values go into locals first, so on any failure the metafile
// is unchanged. Bytes after the stored total are ignored.
bool TMetafile::LoadFromBytes(const uint8_t* Data, size_t Size)
{
    uint32_t Total = 0;
    if (!StoredSize(Data, Size, Total) || Total > Size)
        return false;
    TMetaReader In{Data, Total};
    In.Pos = 8;
    TRect Bounds;
    Bounds.Left = In.I32();
    Bounds.Top = In.I32();
    Bounds.Right = In.I32();
    Bounds.Bottom = In.I32();
    // Both resolutions are range-checked, but only PpiX is kept.
    const int32_t W = In.I32(), H = In.I32(), PpiX = In.I32(), PpiY = In.I32();
    In.Pos = 52;
    const uint32_t Count = In.U32();
    In.Pos = HeaderSize;
    if (!In.Ok || W < 0 || H < 0 || PpiX <= 0 || PpiX > 100000 || PpiY <= 0 || PpiY > 100000)
        return false;
    // Every record takes at least its 6-byte head.
    if (static_cast<uint64_t>(Count) * 6u > Total - HeaderSize)
        return false;
    std::vector<TRecord> Records;
    Records.reserve(Count);
    for (uint32_t I = 0; I < Count; ++I) {
        TRecord R;
        if (!ReadRecord(In, R))
            return false;
        Records.push_back(std::move(R));
    }
    // The records must end exactly at the stored total.
    if (In.Pos != Total)
        return false;
    FRecords = std::move(Records);
    FBounds = Bounds;
    FWidth = W;
    FHeight = H;
    FPixelsPerInch = PpiX;
    if (OnChange)
        OnChange(this);
    return true;
}

// Throws if opening, writing every byte, or flushing fails.
void TMetafile::SaveToFile(const std::string& FileName)
{
    const std::vector<uint8_t> Bytes = SaveToBytes();
    QFile F(QString::fromStdString(FileName));
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        F.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<qint64>(Bytes.size())) != static_cast<qint64>(Bytes.size()) ||
        !F.flush())
        throw EInvalidGraphicOperation("Cannot write the metafile " + FileName);
}

void TMetafile::LoadFromFile(const std::string& FileName)
{
    std::string Bytes, Error;
    // ReadWholeFile is given MaxFileSize as a limit, and its error text becomes the exception
    // message.
    if (!ReadWholeFile(FileName, Bytes, Error, MaxFileSize))
        throw EInvalidGraphicOperation(Error);
    if (!LoadFromBytes(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()))
        throw EInvalidGraphicOperation("Not a valid metafile: " + FileName);
}

// Returns each text operation's string with its box, in metafile coordinates. Only font,
// alignment, character extra and transform records are replayed, onto a probe canvas used for
// measuring.
std::vector<TMetafile::TTextItem> TMetafile::TextItems() const
{
    std::vector<TTextItem> Items;
    TCanvas Probe;   // no surface: measures only
    Probe.Font()->SetPixelsPerInch(FPixelsPerInch);
    TCanvasTransform T;
    for (const TRecord& R : FRecords) {
        if (R.Type == TRecord::rtFont) {
            ApplyFont(*Probe.Font(), R);
        } else if (R.Type == TRecord::rtTextAlign) {
            Probe.SetTextAlign(static_cast<unsigned>(R.I[0]));
        } else if (R.Type == TRecord::rtCharExtra) {
            Probe.SetTextCharacterExtra(R.I[0]);
        } else if (R.Type == TRecord::rtTransform) {
            // A recorded transform replaces T outright, as in Draw.
            T = {R.D[0], R.D[1], R.D[2], R.D[3]};
        } else if (R.Type == TRecord::rtOp && !R.Op.Text.empty() &&
                   (R.Op.Kind == TCanvasOp::opTextOut || R.Op.Kind == TCanvasOp::opTextRect ||
                    R.Op.Kind == TCanvasOp::opTextRectFormat)) {
            const TCanvasOp& Op = R.Op;
            TRect B;
            // Formatted text already carries its box.
            if (Op.Kind == TCanvasOp::opTextRectFormat) {
                B = Op.R;
            } else {
                const TSize E = Probe.TextExtent(Op.Text);
                const unsigned A = Probe.TextAlign();
                int X = Op.Pts[0].X, Y = Op.Pts[0].Y;
                // The centre flag's bits include the right-alignment bit, so centre is tested with
                // a full-mask comparison before right.
                if ((A & TA_CENTER) == TA_CENTER)
                    X -= E.cx / 2;
                else if (A & TA_RIGHT)
                    X -= E.cx;
                // Likewise, the baseline flag includes the bottom bit, so it is tested first.
                if ((A & TA_BASELINE) == TA_BASELINE)
                    Y -= Probe.TextAscent();
                else if (A & TA_BOTTOM)
                    Y -= E.cy;
                B = Bounds(X, Y, E.cx, E.cy);
            }
            auto Map = [&](double V, double S, double D) { return static_cast<int>(std::lround(V * S + D)); };
            // Corners are mapped with scale and offset but not reordered.
            B = {Map(B.Left, T.ScaleX, T.DX), Map(B.Top, T.ScaleY, T.DY), Map(B.Right, T.ScaleX, T.DX), Map(B.Bottom, T.ScaleY, T.DY)};
            Items.push_back({Op.Text, B});
        }
    }
    return Items;
}

// Checks the text of every operation record. Matching goes through QString so case folding is not
// limited to single bytes.
bool TMetafile::ContainsText(const std::string& Text, bool CaseSensitive) const
{
    const QString Needle = QString::fromStdString(Text);
    const Qt::CaseSensitivity Cs = CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const TRecord& R : FRecords)
        if (R.Type == TRecord::rtOp && !R.Op.Text.empty() && QString::fromStdString(R.Op.Text).contains(Needle, Cs))
            return true;
    return false;
}

// ------------------------------------------------------------------ TMetafileCanvas

TMetafileCanvas::TMetafileCanvas(TMetafile* AMetafile, TCanvas* ReferenceDevice) : FMetafile(AMetafile)
{
    // Takes the vertical resolution of the reference device; without one the canvas keeps its own
    // value.
    if (ReferenceDevice)
        FPixelsPerInch = ReferenceDevice->PixelsPerInchY();
    // The point size is read before the resolution change and applied again afterwards, so the
    // font keeps its size in points.
    if (Font()->PixelsPerInch() != FPixelsPerInch) {
        const int Points = Font()->Size();
        Font()->SetPixelsPerInch(FPixelsPerInch);
        Font()->SetSize(Points);
    }
    // RecordState compares the canvas font against FLastFont, so both use one resolution.
    FLastFont.SetPixelsPerInch(FPixelsPerInch);
}

// The metafile receives the records only when the canvas is destroyed; until then it keeps its old
// contents.
TMetafileCanvas::~TMetafileCanvas()
{
    if (!FMetafile)
        return;
    FMetafile->FRecords = std::move(FRecords);
    FMetafile->FPixelsPerInch = FPixelsPerInch;
    // With nothing measured, the bounds are an empty rectangle.
    FMetafile->FBounds = FAnyBounds ? FBounds : TRect{};
    // A size set by the caller is kept; otherwise the bounds' right and bottom edges are used,
    // clamped at 0.
    if (FMetafile->FWidth <= 0)
        FMetafile->FWidth = std::max(0, FMetafile->FBounds.Right);
    if (FMetafile->FHeight <= 0)
        FMetafile->FHeight = std::max(0, FMetafile->FBounds.Bottom);
    if (FMetafile->OnChange)
        FMetafile->OnChange(FMetafile);
}

// Without a metafile size the canvas reports a very large surface.
TSize TMetafileCanvas::SurfaceSize() const
{
    if (FMetafile && FMetafile->Width() > 0 && FMetafile->Height() > 0)
        return {FMetafile->Width(), FMetafile->Height()};
    return {0x3FFFFFFF, 0x3FFFFFFF};
}

// The first call records every state item, and later calls record only items that differ from the
// last ones recorded. This keeps the stream short while Draw still replays the full state.
void TMetafileCanvas::RecordState()
{
    const bool All = !FStateRecorded;
    FStateRecorded = true;
    if (All || !FLastPen.SameAs(*Pen())) {
        FLastPen.Assign(Pen());
        FRecords.push_back(PenRecord(*Pen()));
    }
    bool BrushChanged = false;
    if (All || !FLastBrush.SameAs(*Brush())) {
        FLastBrush.Assign(Brush());
        FRecords.push_back(BrushRecord(*Brush()));
        BrushChanged = true;
    }
    if (All || !FLastFont.SameAs(*Font())) {
        FLastFont.Assign(Font());
        FRecords.push_back(FontRecord(*Font()));
    }
    // After a brush: playing the brush back resets the background.
    if (All || BrushChanged || FLastBkMode != BackgroundMode() || FLastBkColor != BackgroundColor()) {
        FLastBkMode = BackgroundMode();
        FLastBkColor = BackgroundColor();
        TMetafile::TRecord R;
        R.Type = TMetafile::TRecord::rtBackground;
        R.U[0] = static_cast<uint8_t>(FLastBkMode);
        R.I[0] = FLastBkColor;
        FRecords.push_back(R);
    }
    if (All || FLastTextAlign != TextAlign()) {
        FLastTextAlign = TextAlign();
        TMetafile::TRecord R;
        R.Type = TMetafile::TRecord::rtTextAlign;
        R.I[0] = static_cast<int32_t>(FLastTextAlign);
        FRecords.push_back(R);
    }
    if (All || FLastCharExtra != TextCharacterExtra()) {
        FLastCharExtra = TextCharacterExtra();
        TMetafile::TRecord R;
        R.Type = TMetafile::TRecord::rtCharExtra;
        R.I[0] = FLastCharExtra;
        FRecords.push_back(R);
    }
    // On the first call an identity transform is skipped, because playback already starts at Base.
    if ((All && !Transform().IsIdentity()) || (!All && !(FLastTransform == Transform()))) {
        FLastTransform = Transform();
        TMetafile::TRecord R;
        R.Type = TMetafile::TRecord::rtTransform;
        R.D[0] = FLastTransform.ScaleX;
        R.D[1] = FLastTransform.ScaleY;
        R.D[2] = FLastTransform.DX;
        R.D[3] = FLastTransform.DY;
        FRecords.push_back(R);
    }
}

// Records the changed state, then a copy of the operation, then widens the bounds of what was
// drawn.
void TMetafileCanvas::Perform(const TCanvasOp& Op)
{
    RecordState();
    TMetafile::TRecord R;
    R.Type = TMetafile::TRecord::rtOp;
    R.Op = Op;
    if (Op.Image) {
        // The caller's bitmap may change or go; keep a copy.
        auto Copy = std::make_shared<TBitmap>();
        Copy->Assign(const_cast<TBitmap*>(Op.Image.get()));
        R.Op.Image = Copy;
    }
    FRecords.push_back(std::move(R));

    // Bounds of what is drawn, in metafile coordinates.
    TRect B;
    bool Has = false;
    // Alignment is not applied, so the box spreads one extent to each side of the anchor. X 100
    // with a width of 40 gives 60 to 140.
    if (Op.Kind == TCanvasOp::opTextOut || Op.Kind == TCanvasOp::opTextRect) {
        const TSize E = TextExtent(Op.Text);
        const int X = Op.Pts[0].X, Y = Op.Pts[0].Y;
        B = {X - E.cx, Y - E.cy, X + E.cx, Y + E.cy};
        if (Op.Kind == TCanvasOp::opTextRect)
            IntersectRect(B, B, Op.R);
        Has = true;
    } else if (Op.Kind <= TCanvasOp::opPolyBezier) {
        // Arcs, pies and chords use their rectangle, since their points are endpoints on the curve
        // rather than its extent.
        if (!Op.Pts.empty() && Op.Kind != TCanvasOp::opArc && Op.Kind != TCanvasOp::opPie && Op.Kind != TCanvasOp::opChord) {
            B = {Op.Pts[0].X, Op.Pts[0].Y, Op.Pts[0].X + 1, Op.Pts[0].Y + 1};
            for (const TPoint& P : Op.Pts)
                UnionRect(B, B, TRect{P.X, P.Y, P.X + 1, P.Y + 1});
        } else {
            // The rectangle is normalized because its corners may be given in either order.
            B = {std::min(Op.R.Left, Op.R.Right), std::min(Op.R.Top, Op.R.Bottom), std::max(Op.R.Left, Op.R.Right),
                 std::max(Op.R.Top, Op.R.Bottom)};
        }
        Has = true;
    }
    if (Has) {
        const TCanvasTransform& T = Transform();
        auto Map = [](double V, double S, double D) { return static_cast<int>(std::lround(V * S + D)); };
        // Mapped through the current transform into metafile coordinates, then reordered, since a
        // negative scale swaps the edges.
        TRect M{Map(B.Left, T.ScaleX, T.DX), Map(B.Top, T.ScaleY, T.DY), Map(B.Right, T.ScaleX, T.DX), Map(B.Bottom, T.ScaleY, T.DY)};
        M = {std::min(M.Left, M.Right), std::min(M.Top, M.Bottom), std::max(M.Left, M.Right), std::max(M.Top, M.Bottom)};
        // The first measured box starts the bounds, and later boxes only widen them.
        if (!FAnyBounds) {
            FBounds = M;
            FAnyBounds = true;
        } else {
            FBounds = {std::min(FBounds.Left, M.Left), std::min(FBounds.Top, M.Top), std::max(FBounds.Right, M.Right),
                       std::max(FBounds.Bottom, M.Bottom)};
        }
    }
}
