// The byte layout of a picture file, walked before an image decoder sees
// it: which of the formats a picture comes in the bytes hold (PNG, JPEG, GIF
// or BMP, by their signature; ICO, TIFF, WebP and the portable maps are
// named as formats not read), how large the picture is, and whether its
// pixel data is all there. A decoder given a file cut short fills what is
// missing with whatever it likes and calls the picture read; one given a
// file of thousands of header blocks, or of text that inflates to
// gigabytes, may take minutes to read it. The walk refuses both before the
// decoder starts, bounding what the decoder must do (its header blocks, its
// scans, its text), not the bytes of headers it skips; it reads each length
// only after checking it against the bytes there are. Its time is linear in
// the file's size, but for a JPEG, whose scans it follows block by block
// (platform/graphics/JpegBlocks.h) as a decoder would, and a GIF, whose LZW
// codes it follows to the image's last pixel.
//
// What is checked (the formats' own layouts, in their own byte order):
//   PNG   8-byte signature, then chunks: length (4, big-endian, below 2^31),
//         type (4), data, CRC (4). IHDR first (13 bytes: width 4, height 4,
//         bit depth, colour type, ...), IDAT chunks, IEND last. Whole when
//         IEND is reached; every chunk but IDAT, fcTL and fdAT (an
//         animation's frames) is a header. Text: tEXt (keyword, 0, text),
//         zTXt (keyword, 0, method, the zlib stream of the text) and iTXt
//         (keyword, 0, compression flag, method, language, 0, translated
//         keyword, 0, the text, a zlib stream when the flag is set).
//   JPEG  FF D8, then markers: FF (any number of FF fill bytes), a code.
//         D0-D7 and 01 stand alone; D9 ends the picture; every other marker
//         carries a block whose length (2, big-endian) counts itself. A
//         frame header (C0-CF but C4, C8, CC) gives precision (1), height
//         (2), width (2) and component count (1); a scan header (DA) is
//         followed by entropy-coded data up to the next marker that is not
//         FF 00 or a restart (FF D0-D7). Whole when FF D9 follows a scan,
//         or when the file ends in a scan and the scans hold every block.
//         Every scan is followed block by block: one that stops short is
//         cut short even when the end marker follows it. Arithmetic-coded
//         scans, whose data may end before their decoder is done, are whole
//         only with the end marker.
//         A comment (FE) is text.
//   GIF   "GIF87a" or "GIF89a", screen width and height (2 each,
//         little-endian), flags (1: bit 7 a global colour table of
//         3 * 2^(bits 0-2 + 1) bytes), background, aspect; then blocks:
//         21 (extension: label, sub-blocks), 2C (image: left, top, width,
//         height (2 each), flags as above for a local table, the LZW code
//         size, sub-blocks), 3B (trailer). Sub-blocks are a length byte and
//         that many bytes, ended by a length 0. The decoder shows the first
//         image: whole when its LZW codes (a clear code 2^size, an end
//         code one more, the table's codes growing a bit wider at each
//         power of two, up to 12 bits) give all its pixels.
//   BMP   "BM", file size (4, ignored), 4 reserved, offset of the pixels (4,
//         0: after the colour table), then an information header of 12
//         (width and height 2 each, planes, bit count) or 40 to 124 bytes
//         (width and height 4 each, signed; planes, bit count (2 each),
//         compression (4), image size, resolutions, colours used (4 each)),
//         the colour masks of a 40-byte header with bit fields, and the
//         colour table (3-byte entries after a 12-byte header, 4 after the
//         others). Uncompressed rows are padded to 4 bytes; run-length
//         pixels are pairs (count, value) or escapes 00 00 (line end), 00 01
//         (picture end), 00 02 dx dy (move), 00 n (n literal pixels, padded
//         to 2 bytes). Whole when the rows fit in the file, or the runs
//         reach 00 01 within it, or the file ends after the runs reached
//         the last row's last pixel.
//   Not read: ICO (00 00 01 00), TIFF ("II*" 0 or "MM" 0 "*"), WebP ("RIFF",
//         size (4), "WEBP"), PBM, PGM and PPM ("P1" to "P6", a blank).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum TPictureVerdict {
    pvWhole,            // every pixel is in the bytes: the decoder may read it
    pvNoPicture,        // not a picture file of a format the walk knows
    pvUnreadFormat,     // a picture of a format the image reader is not given
    pvDamaged,          // a layout the format does not allow
    pvCutShort,         // the bytes end before the pixels do
    pvTooLarge,         // more pixels than the reader takes
    pvHeadersTooLarge,  // more header blocks, scans or text than a decoder reads in a bounded time
};

struct TPictureLayout {
    TPictureVerdict Verdict = pvNoPicture;
    // "png", "jpeg", "gif" or "bmp"; empty for no picture.
    std::string Format;
    // The picture's size in pixels, once its header is read (0 before).
    int64_t Width = 0;
    int64_t Height = 0;
    // For a verdict other than pvWhole: why, in words, to follow "Cannot
    // read the picture ...: ".
    std::string Why;
};

// Header blocks a picture may have (JPEG markers, PNG chunks other than
// an animation's frames and the image data, GIF extensions before the first
// image): a JPEG decoder keeps its markers in a list it walks to the end
// for each new one. Their bytes the decoders skip, or read once.
constexpr int64_t MaxPictureHeaderBlocks = 1000;
// Scans a JPEG may have: a decoder goes over every pixel in each, however
// few bytes the scan holds (a progressive picture has some ten).
constexpr int64_t MaxJpegScans = 100;
// Passes a JPEG's scans may make over one colour component of a picture of
// more than JpegPassesBoundFrom pixels: each pass goes over every block of
// the component (some 11 s for 92 scans of 5,792 x 5,792 pixels). An
// encoder's progressive picture has some ten scans in all, at most six over
// one component; a smaller picture is bound by MaxJpegScans alone.
constexpr int MaxJpegComponentPasses = 12;
constexpr int64_t JpegPassesBoundFrom = 1 << 20;
// Text a picture may give (PNG text chunks as inflated, JPEG comments):
// the decoder reads it all into the picture, about a second for 8 MB; a PNG's
// compressed text of a few kilobytes may inflate to megabytes.
constexpr uint64_t MaxPictureText = 8 << 20;

// The layout of the Size bytes at Bytes. LimitBytes is the most an image
// of the picture may take at 4 bytes a pixel (8 for a PNG of 16-bit
// colour channels); 0: no limit. A picture over it is pvTooLarge whatever
// is wrong with its bytes after the header that gives its size.
TPictureLayout CheckPictureLayout(const uint8_t* Bytes, size_t Size, uint64_t LimitBytes);
