// Colours, rectangles, regions and the graphics objects.
#include "platform/application/Application.h"
#include "platform/private/CanvasQt.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Picture.h"
#include "platform/streaming/Streams.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/ThreadCpu.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

// The JPEG library makes test pictures of the layouts encoders write; the
// program's own reader never uses it.
#include <jpeglib.h>

namespace {

std::string Be32(uint32_t V)
{
    return std::string{static_cast<char>(V >> 24), static_cast<char>(V >> 16), static_cast<char>(V >> 8),
                       static_cast<char>(V)};
}

// A PNG chunk: its length, type, data and CRC.
std::string PngChunk(const std::string& Type, const std::string& Data)
{
    uint32_t C = 0xFFFFFFFFu;
    for (const char Ch : Type + Data) {
        C ^= static_cast<unsigned char>(Ch);
        for (int k = 0; k < 8; ++k)
            C = (C >> 1) ^ (0xEDB88320u & (0u - (C & 1u)));
    }
    return Be32(static_cast<uint32_t>(Data.size())) + Type + Data + Be32(C ^ 0xFFFFFFFFu);
}

// A PNG file of Width x Height pixels of 8-bit RGBA whose pixel data is
// cut short: a header the image reader takes the size from.
std::string PngHeaderOnly(uint32_t Width, uint32_t Height)
{
    const std::string Header = Be32(Width) + Be32(Height) + std::string{8, 6, 0, 0, 0};
    const std::string Empty{'\x78', '\x9C', '\x03', '\x00', '\x00', '\x00', '\x00', '\x01'};
    return std::string("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", Header) + PngChunk("IDAT", Empty) +
           PngChunk("IEND", "");
}

}  // namespace

TEST(Graphics, ColoursResolveSystemValuesAndPassSpecialOnes)
{
    struct TCase { TColor In, Out; };
    const TCase Cases[] = {
        {clRed, 0x0000FF},
        {RGB(1, 2, 3), 0x030201},
        {clWindow, clWhite},
        {clWindowText, clBlack},
        {clBtnFace, RGB(212, 208, 200)},
        {clHighlightText, clWhite},
        {clInfoBk, RGB(255, 255, 225)},
        {SystemColor(200), clBlack},      // no such entry
        {clNone, clNone},
        {clDefault, clDefault},
    };
    for (const TCase& K : Cases)
        EXPECT_EQ(ColorToRGB(K.In), K.Out) << std::hex << K.In;
    EXPECT_EQ(GetRValue(RGB(10, 20, 30)), 10);
    EXPECT_EQ(GetGValue(RGB(10, 20, 30)), 20);
    EXPECT_EQ(GetBValue(RGB(10, 20, 30)), 30);
    EXPECT_LT(clBtnFace, 0);   // the top bit marks a system colour
}

TEST(Graphics, RectangleArithmetic)
{
    TRect R;
    EXPECT_TRUE(IntersectRect(R, Rect(0, 0, 10, 10), Rect(5, 5, 20, 20)));
    EXPECT_EQ(R, Rect(5, 5, 10, 10));
    EXPECT_FALSE(IntersectRect(R, Rect(0, 0, 10, 10), Rect(10, 0, 20, 10)));   // touching edges share nothing
    EXPECT_TRUE(R.IsEmpty());
    EXPECT_TRUE(UnionRect(R, Rect(0, 0, 0, 0), Rect(1, 1, 3, 3)));
    EXPECT_EQ(R, Rect(1, 1, 3, 3));
    EXPECT_TRUE(UnionRect(R, Rect(0, 0, 2, 2), Rect(5, 6, 7, 8)));
    EXPECT_EQ(R, Rect(0, 0, 7, 8));
    InflateRect(R, 1, 2);
    EXPECT_EQ(R, Rect(-1, -2, 8, 10));
    OffsetRect(R, 1, 2);
    EXPECT_EQ(R, Rect(0, 0, 9, 12));
    EXPECT_TRUE(PtInRect(R, Point(0, 0)));
    EXPECT_FALSE(PtInRect(R, Point(9, 5)));   // right edge is outside
    EXPECT_EQ(Bounds(2, 3, 4, 5), Rect(2, 3, 6, 8));
    EXPECT_EQ(R.Width(), 9);
}

TEST(Graphics, RegionsCombine)
{
    const TRegion A = TRegion::CreateRect(Rect(0, 0, 10, 10));
    const TRegion B = TRegion::CreateRect(Rect(5, 0, 15, 10));
    struct TCase { TRegionCombine Mode; int Area; bool At2, At7, At12; };
    const TCase Cases[] = {
        {RGN_AND, 50, false, true, false},
        {RGN_OR, 150, true, true, true},
        {RGN_XOR, 100, true, false, true},
        {RGN_DIFF, 50, true, false, false},
        {RGN_COPY, 100, true, true, false},
    };
    for (const TCase& K : Cases) {
        TRegion R;
        R.Combine(A, B, K.Mode);
        int Area = 0;
        for (int Y = 0; Y < 10; ++Y)
            for (int X = 0; X < 20; ++X)
                Area += R.Contains(X, Y);
        EXPECT_EQ(Area, K.Area) << K.Mode;
        EXPECT_EQ(R.Contains(2, 5), K.At2);
        EXPECT_EQ(R.Contains(7, 5), K.At7);
        EXPECT_EQ(R.Contains(12, 5), K.At12);
    }
    const TRegion E = TRegion::CreateEllipse(Rect(0, 0, 20, 10));
    EXPECT_EQ(E.BoundsRect(), Rect(0, 0, 20, 10));
    EXPECT_FALSE(E.Contains(0, 0));
    EXPECT_TRUE(TRegion::CreatePolygon({{0, 0}, {5, 5}}).IsEmpty());
    TRegion Moved = A;
    Moved.Offset(3, 4);
    EXPECT_EQ(Moved.BoundsRect(), Rect(3, 4, 13, 14));
    EXPECT_EQ(A.BoundsRect(), Rect(0, 0, 10, 10));   // copies are independent
}

TEST(Graphics, FontSizeAndHeightFollowTheResolution)
{
    struct TCase { int Ppi, Size, Height; };
    const TCase Cases[] = {{96, 8, -11}, {96, 10, -13}, {96, 12, -16}, {600, 10, -83}, {300, 8, -33}};
    for (const TCase& K : Cases) {
        TFont F;
        F.SetPixelsPerInch(K.Ppi);
        F.SetSize(K.Size);
        EXPECT_EQ(F.Height(), K.Height) << K.Ppi << " " << K.Size;
        EXPECT_EQ(F.Size(), K.Size);
    }
    // Assign between resolutions keeps the size in points.
    TFont Screen, Paper;
    Screen.SetSize(10);
    Screen.SetStyle({fsBold, fsUnderline});
    Paper.SetPixelsPerInch(600);
    Paper.Assign(&Screen);
    EXPECT_EQ(Paper.Size(), 10);
    EXPECT_EQ(Paper.Height(), -83);
    EXPECT_TRUE(Paper.Style().Contains(fsUnderline));
    EXPECT_FALSE(Paper.Style().Contains(fsItalic));

    TFontStyles S{fsBold};
    S << fsItalic;
    S >> fsBold;
    EXPECT_EQ(S, TFontStyles{fsItalic});
    EXPECT_EQ((TFontStyles{fsBold, fsItalic} * TFontStyles{fsItalic, fsStrikeOut}), TFontStyles{fsItalic});
    EXPECT_TRUE((TFontStyles{fsBold} - TFontStyles{fsBold}).Empty());

    EXPECT_EQ(ResolveFontFamily("Arial"), "Liberation Sans");
    EXPECT_EQ(ResolveFontFamily("MS Sans Serif"), "Liberation Sans");
    EXPECT_EQ(ResolveFontFamily("COURIER NEW"), "Liberation Mono");
    EXPECT_EQ(ResolveFontFamily("Some Face"), "Some Face");
    EnsureApplication();
    EXPECT_EQ(QFontInfo(ToQFont(Screen)).family(), "Liberation Sans");
}

TEST(Graphics, ObjectsNotifyRealChangesOnly)
{
    int Changes = 0;
    TPen P;
    P.OnChange = [&](TObject*) { ++Changes; };
    P.SetColor(clBlack);   // already black
    P.SetWidth(1);
    EXPECT_EQ(Changes, 0);
    P.SetColor(clRed);
    P.SetStyle(psDot);
    EXPECT_EQ(Changes, 2);
    TPen Other;
    Other.SetWidth(4);
    P.Assign(&Other);
    EXPECT_EQ(Changes, 3);
    EXPECT_EQ(P.Width(), 4);
    EXPECT_EQ(P.Color(), clBlack);
    TBrush B;
    EXPECT_THROW(P.Assign(&B), EConvertError);

    // A brush owns a copy of its pattern.
    auto Pattern = std::make_unique<TBitmap>(2, 2);
    B.SetBitmap(Pattern.get());
    Pattern.reset();
    ASSERT_NE(B.Bitmap(), nullptr);
    EXPECT_EQ(B.Bitmap()->Width(), 2);
    TBrush C;
    C.Assign(&B);
    EXPECT_TRUE(C.SameAs(B));
    B.SetBitmap(nullptr);
    EXPECT_EQ(B.Bitmap(), nullptr);
}

TEST(Graphics, CanvasOverAnImageReportsWhatItPainted)
{
    EnsureApplication();
    QImage Image(50, 40, QImage::Format_RGB32);
    Image.fill(Qt::white);
    std::vector<QRect> Painted;
    {
        TQtCanvas C(&Image);
        C.QtSurface()->OnPainted = [&](const QRect& R) { Painted.push_back(R); };
        C.Pen()->SetColor(clRed);
        C.MoveTo(10, 10);
        C.LineTo(30, 20);
        C.Brush()->SetColor(clBlue);
        C.FillRect(Rect(60, 0, 70, 10));   // off the image: nothing to report
        C.Flush();
        EXPECT_EQ(Image.pixelColor(10, 10), QColor(Qt::red));
    }
    ASSERT_EQ(Painted.size(), 1u);
    EXPECT_TRUE(Painted[0].contains(QRect(10, 10, 20, 10)));
    EXPECT_TRUE(QRect(0, 0, 50, 40).contains(Painted[0]));
}

// A picture larger than the image reader takes is refused as that, by its
// size and the reader's limit, not as bytes without a picture, whether its
// pixels are there or not.
TEST(Graphics, APictureTooLargeForTheImageReaderIsToldAsSuch)
{
    const TTempDir Dir("ozlarge");
    std::string Bmp = BmpPicture(1, 1).substr(0, 54) + std::string(64, '\x7F');
    Bmp.replace(18, 8, std::string("\x20\x4E\0\0\x20\x4E\0\0", 8));   // 20000 x 20000
    const struct {
        const char* Name;
        std::string Bytes;
        const char* Size;
    } Cases[] = {
        {"large.png", PngHeaderOnly(10000, 8000), "10000 x 8000"},
        {"large.bmp", Bmp, "20000 x 20000"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string Name = Dir.Write(C.Name, C.Bytes);
        const std::string Large = "the picture is too large to read: " + std::string(C.Size) + " pixels, more than the ";
        try {
            TPicture().LoadFromFile(Name);
            ADD_FAILURE() << "read";
        } catch (const EInvalidGraphicOperation& E) {
            const std::string Told = E.what();
            EXPECT_EQ(Told.rfind("Cannot read the picture \"" + Name + "\": " + Large, 0), 0u) << Told;
            EXPECT_NE(Told.find(" MB the image reader takes"), std::string::npos) << Told;
        }
        TFileStream In(Name, fmOpenRead);
        try {
            TBitmap().LoadFromStream(&In);
            ADD_FAILURE() << "read";
        } catch (const EInvalidGraphicOperation& E) {
            EXPECT_EQ(std::string(E.what()).rfind("Cannot read the picture: " + Large, 0), 0u) << E.what();
        }
    }
}

namespace {

// Bitmap read from Bytes on a stream.
void Read(TBitmap& Bitmap, const std::string& Bytes)
{
    TMemoryStream S;
    S.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    S.SetPosition(0);
    Bitmap.LoadFromStream(&S);
}

// The message a bitmap reading Bytes gives; "" when it reads them.
std::string Refusal(const std::string& Bytes)
{
    try {
        TBitmap B;
        Read(B, Bytes);
        return "";
    } catch (const EInvalidGraphicOperation& E) {
        return E.what();
    }
}

// Count comments of Each bytes after a JPEG's start marker.
std::string WithComments(const std::string& Jpeg, int Count, size_t Each)
{
    std::string Comment = "\xFF\xFE";
    Comment += static_cast<char>((Each + 2) >> 8);
    Comment += static_cast<char>((Each + 2) & 0xFF);
    Comment += std::string(Each, 'c');
    std::string Comments;
    Comments.reserve(Comment.size() * static_cast<size_t>(Count));
    for (int I = 0; I < Count; ++I)
        Comments += Comment;
    return Jpeg.substr(0, 2) + Comments + Jpeg.substr(2);
}

}  // namespace

// A picture of each format reads whole, its pixels as written (a JPEG's
// size only), a JPEG of some hundred comments too, and a GIF whose first
// image is all there without the trailer after it.
TEST(Graphics, PicturesOfEachFormatReadWhole)
{
    const std::string Gif = GifPicture(33, 21);
    const struct {
        const char* Name;
        std::string Bytes;
        bool Lossless;
    } Cases[] = {
        {"PNG", PngPicture(33, 21), true},
        {"JPEG", JpegPicture(33, 21), false},
        {"GIF", Gif, true},
        {"BMP", BmpPicture(33, 21), true},
        {"BMP in runs", RunsBmpPicture(33, 21), true},
        {"JPEG of 500 comments", WithComments(JpegPicture(33, 21), 500, 14), false},
        {"GIF without its trailer", Gif.substr(0, Gif.size() - 1), true},
    };
    const std::pair<int, int> Points[] = {{0, 0}, {32, 0}, {5, 7}, {32, 20}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TBitmap B;
        ASSERT_NO_THROW(Read(B, C.Bytes)) << Refusal(C.Bytes);
        ASSERT_EQ(B.Width(), 33);
        ASSERT_EQ(B.Height(), 21);
        for (const auto& [X, Y] : Points) {
            if (C.Lossless) {
                EXPECT_EQ(B.Canvas()->Pixels(X, Y), picturefiles::PatternColour(X, Y)) << X << "," << Y;
            }
        }
    }
}

// Pixels naming colours past their picture's colour table read black
// (the painter read past the table before).
TEST(Graphics, PixelsNamingColoursPastTheTableReadBlack)
{
    std::string Bmp = RunsBmpPicture(4, 4);
    Bmp[71] = '\x34';   // the first run, on the bottom row: colour 52 of 4
    TBitmap B;
    ASSERT_NO_THROW(Read(B, Bmp)) << Refusal(Bmp);
    EXPECT_EQ(B.Canvas()->Pixels(0, 3), clBlack);
    EXPECT_EQ(B.Canvas()->Pixels(1, 3), picturefiles::PatternColour(1, 3));
}

// A picture whose pixels end early is refused as cut short, never read as
// if whole; one that breaks its format's layout as damaged; bytes of no
// format as no picture. The message names where the bytes come from.
TEST(Graphics, DamagedAndCutPicturesAreRefusedSayingWhy)
{
    const TTempDir Dir("ozcut");
    const std::string Name = Dir.Write("cut.jpg", "\xFF\xD8\xFF");
    try {
        TPicture().LoadFromFile(Name);
        ADD_FAILURE() << "read";
    } catch (const EInvalidGraphicOperation& E) {
        EXPECT_EQ(std::string(E.what()),
                  "Cannot read the picture \"" + Name + "\": the picture is cut short: the file ends before its image data");
    }

    // Spare: the bytes after the last pixel's, which a picture may lose
    // and still hold every pixel (a JPEG's end marker, a GIF's trailer, the
    // line end and the picture's end after the last run).
    const std::string Cut = "the picture is cut short: ";
    const struct {
        const char* Format;
        std::string Bytes;
        size_t Spare;
    } Wholes[] = {{"PNG", PngPicture(32, 24), 0},
                  {"JPEG", JpegPicture(32, 24), 2},
                  {"GIF", GifPicture(32, 24), 1},
                  {"BMP", BmpPicture(32, 24), 0},
                  {"BMP in runs", RunsBmpPicture(32, 24), 4}};
    for (const auto& W : Wholes)
        for (const size_t Keep : {W.Bytes.size() - W.Spare - 1, W.Bytes.size() * 3 / 4, W.Bytes.size() / 2}) {
            SCOPED_TRACE(std::string(W.Format) + " cut to " + std::to_string(Keep) + " of " +
                         std::to_string(W.Bytes.size()) + " bytes");
            const std::string Told = Refusal(W.Bytes.substr(0, Keep));
            EXPECT_EQ(Told.rfind("Cannot read the picture: " + Cut, 0), 0u) << Told;
        }
    // Cut anywhere before its last pixel's bytes end, none reads as if
    // whole; cut after, each reads.
    for (const auto& W : Wholes)
        for (size_t Keep = 0; Keep < W.Bytes.size(); ++Keep)
            if (Refusal(W.Bytes.substr(0, Keep)).empty() != (Keep >= W.Bytes.size() - W.Spare)) {
                ADD_FAILURE() << W.Format << " cut to " << Keep << " of " << W.Bytes.size() << " bytes: "
                              << Refusal(W.Bytes.substr(0, Keep));
                break;
            }

    std::string Big = BmpPicture(1, 1).substr(0, 54) + std::string(64, '\x7F');
    Big.replace(18, 8, std::string("\xB8\x0B\0\0\xB8\x0B\0\0", 8));   // 3000 x 3000
    const std::string Jpeg = JpegPicture(8, 8);
    const size_t Frame = Jpeg.find("\xFF\xC0");
    std::string ScanFirst = Jpeg;
    const std::string Png = PngHeaderOnly(1, 1), End = Png.substr(Png.size() - 12);   // the end chunk
    ScanFirst[Frame + 1] = '\xFE';   // the frame header made a comment
    const struct {
        const char* Name;
        std::string Bytes;
        std::string Why;
    } Cases[] = {
        {"3000 x 3000 BMP of 64 bytes of pixels", Big,
         Cut + "its pixel data ends at byte 118 of the 27000054 its header gives"},
        {"JPEG of a scan without a frame", ScanFirst, "its picture is damaged (image data before its frame header"},
        {"JPEG of two start markers", "\xFF\xD8\xFF\xD8" + Jpeg.substr(2), "its picture is damaged (a second start"},
        {"GIF of no image", GifPicture(4, 4).substr(0, 25) + ";", "its picture is damaged (it ends before any image)"},
        {"BMP of 7 bits a pixel", BmpPicture(4, 4).replace(28, 1, "\x07"), "its picture is damaged (7 bits a pixel)"},
        {"PNG without its image data", PngPicture(4, 4).substr(0, 33) + End,
         "its picture is damaged (no image data before its end chunk)"},
        {"bytes of no picture", "hello, world", "no picture in its bytes"},
        // Pictures of formats the reader is not given say so, and what it reads.
        {"an icon", std::string("\0\0\1\0\1\0", 6), "ICO pictures are not read: save it as PNG, JPEG, GIF or BMP"},
        {"a TIFF picture", std::string("II*\0\x08\0\0\0", 8), "TIFF pictures are not read: save it as PNG"},
        {"a TIFF picture, big-endian", std::string("MM\0*\0\0\0\x08", 8), "TIFF pictures are not read"},
        {"a WebP picture", std::string("RIFF\x24\0\0\0WEBPVP8 ", 16), "WebP pictures are not read"},
        {"a PPM picture", "P6\n2 2\n255\n" + std::string(12, '\x7F'), "PPM pictures are not read"},
        {"a PGM picture", "P2 1 1 255 0\n", "PGM pictures are not read"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string Told = Refusal(C.Bytes);
        EXPECT_EQ(Told.rfind("Cannot read the picture: " + C.Why, 0), 0u) << Told;
    }
}

namespace {

// The zlib stream of Bytes.
std::string Zlib(const std::string& Bytes)
{
    const QByteArray Compressed = qCompress(QByteArray::fromStdString(Bytes), 9);
    return Compressed.mid(4).toStdString();   // after the size qCompress puts first
}

// A PNG of W x H pixels of the pattern, 8-bit RGB: Before its image data
// and After it, chunks of the test's.
std::string PatternPng(int W, int H, const std::string& Before = {}, const std::string& After = {})
{
    std::string Rows;
    for (int Y = 0; Y < H; ++Y) {
        Rows += '\0';
        for (int X = 0; X < W; ++X) {
            const TColor C = picturefiles::PatternColour(X, Y);
            Rows += {static_cast<char>(GetRValue(C)), static_cast<char>(GetGValue(C)), static_cast<char>(GetBValue(C))};
        }
    }
    const std::string Header = Be32(static_cast<uint32_t>(W)) + Be32(static_cast<uint32_t>(H)) + std::string{8, 2, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", Header) + Before + PngChunk("IDAT", Zlib(Rows)) +
           After + PngChunk("IEND", "");
}

// An animated PNG of Frames frames of W x H pixels, the first its image.
std::string AnimatedPng(int W, int H, int Frames)
{
    const std::string Png = PatternPng(W, H);
    const size_t Data = Png.find("IDAT") - 4;
    const std::string Pixels = Png.substr(Data + 8, Png.size() - 12 - Data - 12);
    uint32_t Sequence = 0;
    const auto Control = [&] {
        return PngChunk("fcTL", Be32(Sequence++) + Be32(static_cast<uint32_t>(W)) + Be32(static_cast<uint32_t>(H)) +
                                    Be32(0) + Be32(0) + std::string{0, 1, 0, 10, 0, 0});
    };
    std::string Before = PngChunk("acTL", Be32(static_cast<uint32_t>(Frames)) + Be32(0)) + Control();
    std::string After;
    for (int F = 1; F < Frames; ++F) {
        After += Control();
        After += PngChunk("fdAT", Be32(Sequence++) + Pixels);
    }
    return PatternPng(W, H, Before, After);
}

// A JPEG's segment of Code holding Body.
std::string JpegSegment(char Code, const std::string& Body)
{
    const size_t Length = Body.size() + 2;
    return std::string{'\xFF', Code, static_cast<char>(Length >> 8), static_cast<char>(Length & 0xFF)} + Body;
}

// Jpeg with Bytes of XMP after its start marker, as an editor writes them:
// a packet, then the rest in extension segments of some 64 KB.
std::string WithXmp(const std::string& Jpeg, size_t Bytes)
{
    std::string Segments = JpegSegment('\xE1', std::string("http://ns.adobe.com/xap/1.0/\0", 29) +
                                                   "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
    const std::string Guid = "7D3F1A2B9C8E4F6A0B1C2D3E4F5A6B7C";
    for (size_t Offset = 0; Offset < Bytes; Offset += 65000) {
        const size_t Part = std::min<size_t>(65000, Bytes - Offset);
        Segments += JpegSegment('\xE1', std::string("http://ns.adobe.com/xmp/extension/\0", 35) + Guid +
                                            Be32(static_cast<uint32_t>(Bytes)) + Be32(static_cast<uint32_t>(Offset)) +
                                            std::string(Part, 'x'));
    }
    return Jpeg.substr(0, 2) + Segments + Jpeg.substr(2);
}

// A progressive JPEG of the pattern, as an editor saves one for the web.
std::string ProgressiveJpeg(int W, int H)
{
    QImage Image(W, H, QImage::Format_RGB32);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            const TColor C = picturefiles::PatternColour(X, Y);
            Image.setPixel(X, Y, qRgb(GetRValue(C), GetGValue(C), GetBValue(C)));
        }
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    QImageWriter Writer(&Buffer, "jpeg");
    Writer.setProgressiveScanWrite(true);
    EXPECT_TRUE(Writer.write(Image)) << Writer.errorString().toStdString();
    return Bytes.toStdString();
}

}  // namespace

// Pictures an earlier version showed whole read whole: every pixel is in
// their bytes, without the end a format gives them (a JPEG's end marker,
// the end escape of a BMP in runs), and their headers, however large, cost
// a decoder little to read (an editor's XMP, a PNG's text, an animation's
// frames).
TEST(Graphics, PicturesWhosePixelsAreAllThereRead)
{
    const std::string Jpeg = JpegPicture(33, 21), Progressive = ProgressiveJpeg(33, 21);
    const std::string Runs = RunsBmpPicture(33, 21);
    ASSERT_EQ(Progressive.substr(Progressive.size() - 2), "\xFF\xD9");
    std::string Xmp(1500000, 'x');
    Xmp.replace(0, 6, "<?xpac");
    const struct {
        const char* Name;
        std::string Bytes;
        int Width, Height;
        bool Lossless;
    } Cases[] = {
        {"JPEG without its end marker", Jpeg.substr(0, Jpeg.size() - 2), 33, 21, false},
        {"progressive JPEG without its end marker", Progressive.substr(0, Progressive.size() - 2), 33, 21, false},
        {"BMP in runs without the picture's end", Runs.substr(0, Runs.size() - 2), 33, 21, true},
        {"BMP in runs without its last line's end", Runs.substr(0, Runs.size() - 4), 33, 21, true},
        {"200 x 100 logo with 1.48 MB of XMP", WithXmp(JpegPicture(200, 100), 1480000), 200, 100, false},
        {"PNG with 1.5 MB of text", PatternPng(40, 30, PngChunk("iTXt", std::string("XML:com.adobe.xmp\0\0\0\0\0", 22) + Xmp)),
         40, 30, true},
        {"PNG with 1.5 MB of compressed text",
         PatternPng(40, 30, PngChunk("zTXt", std::string("Comment\0\0", 9) + Zlib(Xmp))), 40, 30, true},
        {"animated PNG of 1,100 frames", AnimatedPng(24, 16, 1100), 24, 16, true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const double Start = ThreadCpuSeconds();
        TBitmap B;
        ASSERT_NO_THROW(Read(B, C.Bytes)) << Refusal(C.Bytes);
        EXPECT_LT(ThreadCpuSeconds() - Start, 2.0);
        ASSERT_EQ(B.Width(), C.Width);
        ASSERT_EQ(B.Height(), C.Height);
        if (!C.Lossless)
            continue;
        for (const auto& [X, Y] : {std::pair{0, 0}, {C.Width - 1, 0}, {5, 7}, {C.Width - 1, C.Height - 1}}) {
            EXPECT_EQ(B.Canvas()->Pixels(X, Y), picturefiles::PatternColour(X, Y)) << X << "," << Y;
        }
    }

    // A progressive JPEG cut inside its last scan, or right after the scan
    // before it, lacks a scan's blocks: cut short.
    const size_t LastScan = Progressive.rfind("\xFF\xDA");
    const size_t ScanBefore = Progressive.rfind("\xFF\xDA", LastScan - 1);
    ASSERT_NE(ScanBefore, std::string::npos);
    size_t ScanEnd = ScanBefore + 2 + (static_cast<uint8_t>(Progressive[ScanBefore + 2]) << 8 |
                                       static_cast<uint8_t>(Progressive[ScanBefore + 3]));
    while (!(Progressive[ScanEnd] == '\xFF' && Progressive[ScanEnd + 1] != '\0'))
        ++ScanEnd;
    for (const size_t Keep : {Progressive.size() - 3, (LastScan + Progressive.size()) / 2, ScanEnd}) {
        SCOPED_TRACE("progressive JPEG cut to " + std::to_string(Keep) + " of " + std::to_string(Progressive.size()));
        const std::string Told = Refusal(Progressive.substr(0, Keep));
        EXPECT_EQ(Told.rfind("Cannot read the picture: the picture is cut short: its image data ends at byte", 0), 0u)
            << Told;
    }
}

namespace {

// A picture as the JPEG library writes it at quality 90: baseline or
// progressive (its usual ten scans), chroma sampled 2 x 2 or not at all,
// grey or colour, a restart marker every Restart MCUs (0: none), Huffman or
// arithmetic coding; Sample(X, Y, K) is the K-th component of the pixel at
// (X, Y).
std::string LibJpegPixels(int W, int H, bool Progressive, unsigned Restart, bool Subsampled, bool Grey,
                          bool Arithmetic, const std::function<int(int, int, int)>& Sample)
{
    jpeg_compress_struct C{};
    jpeg_error_mgr Errors{};
    C.err = jpeg_std_error(&Errors);
    jpeg_create_compress(&C);
    unsigned char* Out = nullptr;
    unsigned long Size = 0;
    jpeg_mem_dest(&C, &Out, &Size);
    C.image_width = static_cast<JDIMENSION>(W);
    C.image_height = static_cast<JDIMENSION>(H);
    C.input_components = Grey ? 1 : 3;
    C.in_color_space = Grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&C);
    jpeg_set_quality(&C, 90, TRUE);
    if (!Grey && !Subsampled)
        for (int I = 0; I < 3; ++I)
            C.comp_info[I].h_samp_factor = C.comp_info[I].v_samp_factor = 1;
    if (Progressive)
        jpeg_simple_progression(&C);
    C.arith_code = Arithmetic;
    C.restart_interval = Restart;
    jpeg_start_compress(&C, TRUE);
    std::vector<JSAMPLE> Row(static_cast<size_t>(W * C.input_components));
    while (C.next_scanline < C.image_height) {
        const int Y = static_cast<int>(C.next_scanline);
        for (int X = 0; X < W; ++X)
            for (int K = 0; K < C.input_components; ++K)
                Row[static_cast<size_t>(X * C.input_components + K)] = static_cast<JSAMPLE>(Sample(X, Y, K));
        JSAMPROW Line = Row.data();
        jpeg_write_scanlines(&C, &Line, 1);
    }
    jpeg_finish_compress(&C);
    std::string Bytes(reinterpret_cast<const char*>(Out), Size);
    std::free(Out);
    jpeg_destroy_compress(&C);
    return Bytes;
}

// The pixels are a gradient with the pattern on it, so that the blocks
// have coefficients to code.
std::string LibJpegPicture(int W, int H, bool Progressive, unsigned Restart, bool Subsampled, bool Grey,
                           bool Arithmetic = false)
{
    return LibJpegPixels(W, H, Progressive, Restart, Subsampled, Grey, Arithmetic, [](int X, int Y, int K) {
        const TColor P = picturefiles::PatternColour(X, Y);
        const int Ramp = (X * 3 + Y * 2) % 64;
        const int Rgb[3] = {GetRValue(P) / 2 + Ramp, GetGValue(P) / 2 + Ramp, GetBValue(P) / 2 + Ramp};
        return Rgb[K];
    });
}

// A fine checker of two greys, squares of Cell pixels, progressive and
// arithmetic-coded: every block alike, whose coding ends in thousands of
// zero bytes the encoder leaves out.
std::string ArithmeticChecker(int W, int H, int Cell, bool Grey)
{
    return LibJpegPixels(W, H, true, 0, true, Grey, true,
                         [Cell](int X, int Y, int) { return (X / Cell + Y / Cell) % 2 ? 96 : 160; });
}

}  // namespace

// Pictures as an encoder writes them, restart markers among their blocks
// (every MCU or every few, in baseline and progressive scans), chroma
// sampled or not, grey, of Huffman or arithmetic coding, read whole with
// their end marker, and without it but for arithmetic coding, whose data
// cannot tell its own end; each with its last scan stopped half-way and
// closed again is cut short.
TEST(Graphics, EncodersJpegsReadAndTheirScansStoppedShortAreRefused)
{
    const struct {
        const char* Name;
        bool Progressive;
        unsigned Restart;
        bool Subsampled, Grey, Arithmetic;
    } Cases[] = {
        {"baseline", false, 0, true, false, false},
        {"baseline, a restart every MCU", false, 1, true, false, false},
        {"baseline 4:4:4, a restart every 7 MCUs", false, 7, false, false, false},
        {"progressive", true, 0, true, false, false},
        {"progressive, a restart every 3 MCUs", true, 3, true, false, false},
        {"progressive 4:4:4, a restart every MCU", true, 1, false, false, false},
        {"grey progressive, a restart every 5 MCUs", true, 5, false, true, false},
        {"arithmetic", false, 0, true, false, true},
        {"arithmetic 4:4:4, a restart every MCU", false, 1, false, false, true},
        {"arithmetic progressive", true, 0, true, false, true},
        {"arithmetic progressive, a restart every 3 MCUs", true, 3, true, false, true},
        {"grey arithmetic progressive", true, 0, false, true, true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string Jpeg = LibJpegPicture(101, 67, C.Progressive, C.Restart, C.Subsampled, C.Grey, C.Arithmetic);
        TBitmap B;
        ASSERT_NO_THROW(Read(B, Jpeg)) << Refusal(Jpeg);
        EXPECT_EQ(B.Width(), 101);
        const std::string Unended = Refusal(Jpeg.substr(0, Jpeg.size() - 2));
        if (C.Arithmetic)
            EXPECT_NE(Unended.find("cut short: its image data ends at byte"), std::string::npos) << Unended;
        else
            EXPECT_EQ(Unended, "");
        const size_t LastScan = Jpeg.rfind("\xFF\xDA");
        const std::string Told = Refusal(Jpeg.substr(0, (LastScan + Jpeg.size()) / 2) + "\xFF\xD9");
        EXPECT_EQ(Told.rfind("Cannot read the picture: the picture is cut short: ", 0), 0u) << Told;
    }
}

// An arithmetic-coded picture of a fine grey checker reads whole, though
// its coding of alike blocks ends in thousands of zero bytes its encoder
// leaves out, at 800 x 600 and 3000 x 2000 (a 6000 x 4000 one reads as
// well, in a few seconds: left out here). Such files and photograph-like
// ones, sequential and progressive, small ones too, cut at many points
// inside their image data and closed again by their end marker are
// refused as cut short, in any scan: a cut within a scan's last bytes, or
// whose bits happen to run out into nothing, cannot be told, fewer than
// 1 in 30 of them (an earlier rule, counting the zeros read, let 1 in 20
// to 1 in 6 of the small ones through).
TEST(Graphics, ArithmeticCodedPicturesReadWholeAndTheirCutsAreRefused)
{
    for (const auto& [W, H, Cell, Grey] : {std::tuple{800, 600, 2, true}, {800, 600, 4, false}, {3000, 2000, 2, true}}) {
        SCOPED_TRACE(std::to_string(W) + " x " + std::to_string(H) + " checker of " + std::to_string(Cell));
        const std::string Checker = ArithmeticChecker(W, H, Cell, Grey);
        TBitmap B;
        ASSERT_NO_THROW(Read(B, Checker)) << Refusal(Checker);
        EXPECT_EQ(B.Width(), W);
        EXPECT_EQ(B.Height(), H);
    }

    const struct {
        const char* Name;
        std::string Jpeg;
    } Cases[] = {
        {"grey checker of 2", ArithmeticChecker(800, 600, 2, true)},
        {"colour checker of 4", ArithmeticChecker(400, 300, 4, false)},
        {"sequential", LibJpegPicture(320, 240, false, 0, true, false, true)},
        {"sequential of 64 x 48", LibJpegPicture(64, 48, false, 0, true, false, true)},
        {"grey sequential of 64 x 48", LibJpegPicture(64, 48, false, 0, false, true, true)},
        {"progressive", LibJpegPicture(320, 240, true, 0, true, false, true)},
        {"progressive, a restart every 5 MCUs", LibJpegPicture(320, 240, true, 5, false, false, true)},
    };
    constexpr int Cuts = 200;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const size_t First = C.Jpeg.find("\xFF\xDA"), End = C.Jpeg.size() - 2;
        ASSERT_NE(First, std::string::npos);
        int Read = 0;
        std::string Example;
        uint32_t Seed = 12345;
        for (int I = 0; I < Cuts; ++I) {
            Seed = Seed * 1103515245u + 12345u;
            const size_t At = First + 16 + (Seed >> 8) % (End - First - 16);
            if (Refusal(C.Jpeg.substr(0, At) + "\xFF\xD9").empty()) {
                ++Read;
                Example = "cut to " + std::to_string(At) + " of " + std::to_string(C.Jpeg.size());
            }
        }
        EXPECT_LT(Read * 30, Cuts) << Read << " of " << Cuts << " cuts read, e.g. " << Example;
    }
}

// A picture whose data stops short and is closed again is cut short, never
// shown in part: a JPEG's scan ended early by its end marker, a JPEG whose
// header claims far more pixels than its scan holds, a GIF whose LZW data
// ends its sub-blocks before its last pixel. A GIF whose LZW table grows
// to its widest codes, as an encoder writes it, reads whole.
TEST(Graphics, PicturesStoppedShortAndClosedAgainAreRefused)
{
    const std::string Jpeg = JpegPicture(64, 48), Progressive = ProgressiveJpeg(64, 48);
    const size_t Scan = Jpeg.rfind("\xFF\xDA");
    const size_t Data = Scan + 2 + (static_cast<uint8_t>(Jpeg[Scan + 2]) << 8 | static_cast<uint8_t>(Jpeg[Scan + 3]));
    std::string Claiming = JpegPicture(8, 8);
    const size_t Frame = Claiming.find("\xFF\xC0");
    Claiming.replace(Frame + 5, 4, "\x0B\xB8\x0B\xB8");   // 3000 x 3000
    const size_t LastScan = Progressive.rfind("\xFF\xDA");
    const std::string Gif = GifPicture(32, 24);
    const size_t Blocks = 13 + 12 + 10 + 1;   // screen, colour table, image header, LZW code size
    const std::string EndMarker = "\xFF\xD9";
    const struct {
        const char* Name;
        std::string Bytes;
    } Cases[] = {
        {"JPEG whose scan stops at 30 %", Jpeg.substr(0, Data + (Jpeg.size() - 2 - Data) * 3 / 10) + EndMarker},
        {"progressive JPEG whose last scan stops half-way",
         Progressive.substr(0, (LastScan + Progressive.size()) / 2) + EndMarker},
        {"JPEG of 8 x 8 pixels claiming 3000 x 3000", Claiming},
        {"GIF whose LZW data was cut to a third",
         Gif.substr(0, Blocks) + '\x90' + Gif.substr(Blocks + 1, 0x90) + std::string("\0;", 2)},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string Told = Refusal(C.Bytes);
        EXPECT_EQ(Told.rfind("Cannot read the picture: the picture is cut short: ", 0), 0u) << Told;
    }

    const std::string Grown = LzwGifPicture(300, 200);
    TBitmap B;
    ASSERT_NO_THROW(Read(B, Grown)) << Refusal(Grown);
    for (const auto& [X, Y] : {std::pair{0, 0}, {299, 0}, {150, 100}, {299, 199}}) {
        EXPECT_EQ(B.Canvas()->Pixels(X, Y), picturefiles::PatternColour(X, Y)) << X << "," << Y;
    }
}

// A picture of more header blocks, scans or text than a decoder reads in a
// bounded time is refused before it is decoded: 200,000 comments (3.6 MB)
// took a JPEG decoder minutes to size; a PNG's text of 150 KB inflates to
// 160 MB, which a decoder reads for minutes into gigabytes. Headers it
// skips or reads once cost little, whatever their size. A picture of a few
// megabytes is read or refused within a second of the thread's processor
// time (bounded at 2 s, for the sanitized build).
TEST(Graphics, PicturesTooCostlyToDecodeAreRefusedUnread)
{
    const std::string Jpeg = JpegPicture(8, 8);
    const std::string Headers = "Cannot read the picture: its headers are too large: ";
    const std::string Inflating = PngChunk("zTXt", std::string("Comment\0\0", 9) + Zlib(std::string(7900000, 'a')));
    std::string Bomb;
    for (int I = 0; I < 20; ++I)
        Bomb += Inflating;
    const struct {
        const char* Name;
        std::string Bytes;
        std::string Told;   // how the refusal starts; empty: read
    } Cases[] = {
        {"200,000 comments (3.6 MB)", WithComments(Jpeg, 200000, 14), Headers + "more than 1000 header blocks"},
        {"200 comments of 64 KB (13 MB of text)", WithComments(Jpeg, 200, 65533), Headers + "more than 8 MB of text"},
        {"20 compressed texts of 7.9 MB in 160 KB", PatternPng(8, 8, Bomb), Headers + "more than 8 MB of text"},
        {"900 comments of 4,000 bytes (3.6 MB) on 8 x 8 pixels", WithComments(Jpeg, 900, 4000), ""},
        {"20 comments of 64 KB on 8 x 8 pixels", WithComments(Jpeg, 20, 65533), ""},
        {"990 comments of 2,000 bytes (2 MB) on 600 x 600 pixels", WithComments(JpegPicture(600, 600), 990, 2000),
         ""},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const double Start = ThreadCpuSeconds();
        const std::string Told = Refusal(C.Bytes);
        EXPECT_LT(ThreadCpuSeconds() - Start, 2.0);
        if (C.Told.empty())
            EXPECT_EQ(Told, "");
        else
            EXPECT_EQ(Told.rfind(C.Told, 0), 0u) << Told;
    }

    // A decoder goes over every pixel in each scan, an empty one too.
    const size_t Scan = Jpeg.find("\xFF\xDA");
    ASSERT_NE(Scan, std::string::npos);
    const std::string ScanHeader =
        Jpeg.substr(Scan, 2 + (static_cast<uint8_t>(Jpeg[Scan + 2]) << 8 | static_cast<uint8_t>(Jpeg[Scan + 3])));
    std::string Scans = Jpeg.substr(0, Jpeg.size() - 2);
    for (int I = 0; I < 100; ++I)
        Scans += ScanHeader;
    EXPECT_EQ(Refusal(Scans + "\xFF\xD9"), Headers + "more than 100 scans");

    // A picture of megapixels is given the passes over a colour component
    // an encoder makes (at most six of its ten scans), not a hundred: a
    // progressive picture whose last scan comes 20 times more is refused,
    // a 12-megapixel photograph reads.
    const std::string Large = ProgressiveJpeg(1200, 1000);
    const size_t Last = Large.rfind("\xFF\xDA");
    std::string Passes = Large.substr(0, Last);
    for (int I = 0; I < 20; ++I)
        Passes += Large.substr(Last, Large.size() - 2 - Last);
    double Start = ThreadCpuSeconds();
    EXPECT_EQ(Refusal(Passes + "\xFF\xD9").rfind("Cannot read the picture: it would take too long to read: its scans "
                                                "go over a colour component more than 12 times",
                                                0),
              0u)
        << Refusal(Passes + "\xFF\xD9");
    EXPECT_LT(ThreadCpuSeconds() - Start, 2.0);
    const std::string Photograph = ProgressiveJpeg(4000, 3000);
    TBitmap Read12;
    ASSERT_NO_THROW(Read(Read12, Photograph)) << Refusal(Photograph);
    EXPECT_EQ(Read12.Width(), 4000);
}
