// What the platform's painter makes of the texts a page shows: each text in
// a plain font of its family and size, started where QPainter's own
// measure puts a text so aligned, for a test to set the program's printout
// against. Qt stays inside the source file.
#pragma once

#include <string>
#include <vector>

class TMetafile;

struct TPeerText {
    std::string Text;
    std::string Font;   // as the program names it ("Arial")
    int Points = 10;
    bool Bold = false, Italic = false;
    int X = 0, Y = 0;   // the reference point, device pixels
    unsigned Align = 0; // TA_ flags
};
using TPeerPage = std::vector<TPeerText>;

// The texts a recorded page draws from a point, played at the page's own
// size; Untaken counts those it lays out in a box instead, which the peer
// does not draw.
TPeerPage PeerTexts(TMetafile& Page, int* Untaken = nullptr);

// Pages drawn with QPainter on a PDF file of Dpi dots per inch and pages of
// WidthMm x HeightMm; false when the file could not be written.
bool PaintPeerPages(const std::vector<TPeerPage>& Pages, const std::string& Pdf, int Dpi, double WidthMm,
                    double HeightMm);
