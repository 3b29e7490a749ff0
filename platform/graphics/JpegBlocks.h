// Whether a JPEG's scans hold every block of its picture, told as a decoder
// reads them but without decoding a pixel: the Huffman codes of each scan
// are followed block by block, the coefficients' values skipped. A file
// that lacks only its end marker is then told from one cut inside its last
// scan, which the markers alone cannot tell.
//
// What is followed (the format's own layout): the Huffman tables (DHT: class
// and number (1), 16 counts of codes by length, the values), the frame
// (baseline C0, extended C1 or progressive C2: precision (1), height and
// width (2 each), components (1), each an identifier, sampling factors and
// a quantisation table (3 bytes)), the restart interval (DRI, 2) and the
// scans (SOS: components (1), each an identifier and its tables (2 bytes);
// the spectral band's start and end, and the successive approximation's
// high and low bits (1 byte each); then the entropy-coded data, FF 00
// standing for FF, restart markers FF D0-D7 after each interval). A scan of
// one component covers that component's blocks, one at a time; a scan of
// several covers the frame's MCUs, each holding every such component's
// blocks by its sampling factors. Arithmetic coding and the lossless and
// hierarchical frames are not followed: their scans are never told whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TJpegBlocks {
public:
    // The bodies (after the length) of the markers that matter, in the
    // file's order. A body the layout does not allow makes every later scan
    // one that is not whole.
    void Tables(const uint8_t* Body, size_t Length);
    void Frame(uint8_t Code, const uint8_t* Body, size_t Length);
    void RestartInterval(const uint8_t* Body, size_t Length);
    // A scan's header, then the bytes from its entropy-coded data to the
    // end of the file.
    void Scan(const uint8_t* Header, size_t Length, const uint8_t* Data, size_t Size);

    // Every scan so far held all its blocks, and together they give every
    // coefficient of every component to its last bit: the picture is whole.
    bool Whole() const;
    // The frame's scans are followed (a baseline, extended or progressive
    // frame of Huffman codes, within the blocks the walk takes).
    bool Followed() const { return FFollowed; }
    // Every scan so far held all its blocks and each component has its DC
    // coefficients: what a file closed by its end marker needs, as an
    // encoder need not send a progressive picture's every last bit.
    bool ScansComplete() const;

private:
    struct THuffman {
        bool Defined = false;
        int32_t MaxCode[17] = {};   // by code length; -1: no code of that length
        int32_t Offset[17] = {};    // a code's value index is its code plus this
        uint8_t Values[256] = {};
        uint16_t Fast[256] = {};    // by the next 8 bits: a code's length (high byte) and value; 0: longer
    };
    struct TComponent {
        int Id = 0;
        int H = 1;
        int V = 1;
        int BlocksWide = 0;   // the component's own blocks
        int BlocksHigh = 0;
        int Stride = 0;       // blocks a row of MCUs covers
        std::vector<uint64_t> Nonzero;   // per block: the coefficients given so far
        uint8_t Lowest[64];   // per coefficient: the lowest bit given (0xFF: none yet)
    };
    class TBits;

    bool FollowScan(const uint8_t* Header, size_t Length, TBits& Bits);

    THuffman FDc[4];
    THuffman FAc[4];
    std::vector<TComponent> FComponents;
    bool FFollowed = false;      // a frame whose scans are followed
    bool FProgressive = false;
    int FMcusWide = 0;
    int FMcusHigh = 0;
    int FRestart = 0;
    bool FScansWhole = true;
};
