// Fuzz target: arbitrary bytes read as a picture file by a bitmap, as a
// form's picture, a chart's back image or a data-set blob reaches it. The
// read may only refuse with EInvalidGraphicOperation; a picture it takes
// has the size its layout gives, and its layout was walked whole. The
// image reader's limit is 16 MB, so that a header claiming a large picture
// costs the fuzzer little time; the bound and its message are the same at
// any limit.
#include "platform/application/Application.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/PictureLayout.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QT_IMAGEIO_MAXALLOC", "16", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const bool Ready = (EnsureApplication(), true);
    (void)Ready;
    const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
    TBitmap Bitmap;
    try {
        Bitmap.LoadFromBytes(Bytes, "");
    } catch (const EInvalidGraphicOperation&) {
        return 0;
    }
    const TPictureLayout Layout = CheckPictureLayout(Data, Size, uint64_t{16} << 20);
    if (Layout.Verdict != pvWhole || Bitmap.Width() != Layout.Width || Bitmap.Height() != Layout.Height)
        std::abort();
    return 0;
}
