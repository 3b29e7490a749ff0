// Whether a JPEG's scans hold every block of its picture, told as a decoder
// reads them but without decoding a pixel: the Huffman codes or the
// arithmetic-coded decisions (platform/graphics/JpegArithmetic.h) of each
// scan are followed block by block, the coefficients' values skipped. A
// file that lacks only its end marker is then told from one cut inside its
// last scan, which the markers alone cannot tell.
//
// What is followed (the format's own layout): the Huffman tables (DHT: class
// and number (1), 16 counts of codes by length, the values), the arithmetic
// conditioning (DAC: pairs of a class and number (1) and a value (1): for
// a DC table its bounds L (low 4 bits) and U (high 4 bits), 0 and 1 unless
// given; for an AC table Kx, 1 to 63, 5 unless given), the frame (baseline
// C0, extended C1 or progressive C2 of Huffman codes, extended C9 or
// progressive CA of arithmetic coding: precision (1), height and width (2
// each), components (1), each an identifier, sampling factors and a
// quantisation table (3 bytes)), the restart interval (DRI, 2) and the
// scans (SOS: components (1), each an identifier and its tables (2 bytes);
// the spectral band's start and end, and the successive approximation's
// high and low bits (1 byte each); then the entropy-coded data, FF 00
// standing for FF, restart markers FF D0-D7 after each interval). A scan of
// one component covers that component's blocks, one at a time; a scan of
// several covers the frame's MCUs, each holding every such component's
// blocks by its sampling factors. The lossless and hierarchical frames are
// not followed: their scans are never told whole.
//
// Arithmetic-coded data may end before its decoder is done with it: the
// decoder reads zeros there, as an encoder leaves out the zero bytes its
// data would end in, however many (a flat or repeating stretch of blocks
// may code to thousands). Data cut short and closed again reads the same
// way, so what tells them apart is what the zeros decide
// (platform/graphics/JpegArithmetic.h): a scan so coded is whole when its
// decoder reads no more zeros that still decide something than an encoder
// leaves it (ArithmeticZerosAllowed) in each restart interval. A cut
// within the last few bytes of a scan's data cannot be told from a whole
// scan, nor, now and then (some 1 in 100 cuts), one whose bits happen to
// run out into nothing: the blocks after it then read as the flat or
// repeating blocks the coding expects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TJpegBlocks {
public:
    // Deciding zeros an arithmetic-coded scan's decoder may read past the
    // data of a restart interval (or the scan) that is whole: an encoder
    // ends its data with the two bytes of a value within its last
    // interval, the decoder reads a byte or two ahead of its decisions,
    // and so reads at most 4 (half a million intervals of encoders' files
    // went no higher). One cut short has its decoder read the bytes its
    // missing blocks cost, the dozens to thousands a block row costs.
    static constexpr int64_t ArithmeticZerosAllowed = 5;

    // The bodies (after the length) of the markers that matter, in the
    // file's order. A body the layout does not allow makes every later scan
    // one that is not whole.
    void Tables(const uint8_t* Body, size_t Length);
    void Frame(uint8_t Code, const uint8_t* Body, size_t Length);
    void Conditioning(const uint8_t* Body, size_t Length);
    void RestartInterval(const uint8_t* Body, size_t Length);
    // A scan's header, then the bytes from its entropy-coded data to the
    // end of the file.
    void Scan(const uint8_t* Header, size_t Length, const uint8_t* Data, size_t Size);

    // Every scan so far held all its blocks, and together they give every
    // coefficient of every component to its last bit: the picture is whole.
    // Never so for arithmetic coding, whose data ending with the file
    // cannot tell a scan whole: its end marker must follow.
    bool Whole() const;
    // The frame's scans are followed (a baseline, extended or progressive
    // frame of Huffman codes, an extended or progressive one of arithmetic
    // coding, within the blocks the walk takes).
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
    // A scan's header as read: its components and their tables, its band
    // and its bits.
    struct TScan {
        int Count = 0;
        TComponent* In[4] = {};
        int DcTable[4] = {};
        int AcTable[4] = {};
        int Start = 0;
        int End = 63;
        int High = 0;
        int Low = 0;
    };
    class TBits;

    bool ReadScan(const uint8_t* Header, size_t Length, TScan& S);
    // Block(I, X, Y) for each block of the scan in order, the I-th of its
    // components at (X, Y) in its blocks, and Restart(N) at the end of the
    // N-th restart interval; false as soon as either is.
    template <class TBlock, class TRestart>
    bool EachBlock(const TScan& S, TBlock Block, TRestart Restart);
    bool FollowScan(const TScan& S, const uint8_t* Data, size_t Size);
    bool FollowArithmeticScan(const TScan& S, const uint8_t* Data, size_t Size);

    THuffman FDc[4];
    THuffman FAc[4];
    // The arithmetic conditioning of each DC table (its bounds L and U) and
    // AC table (Kx).
    uint8_t FDcLower[4] = {0, 0, 0, 0};
    uint8_t FDcUpper[4] = {1, 1, 1, 1};
    uint8_t FAcSplit[4] = {5, 5, 5, 5};
    bool FConditioningValid = true;
    std::vector<TComponent> FComponents;
    bool FFollowed = false;      // a frame whose scans are followed
    bool FProgressive = false;
    bool FArithmetic = false;
    int FMcusWide = 0;
    int FMcusHigh = 0;
    int FRestart = 0;
    bool FScansWhole = true;
};
