// Reading PDF files written by the tests, through the poppler tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What Command prints on its standard output (empty when it cannot start).
std::string RunTool(const std::string& Command);

struct TPdfInfo {
    int Pages = -1;
    double Width = 0, Height = 0;   // points
};

// Page count and the first page's size as pdfinfo tells them; Pages is -1
// when pdfinfo could not read the file.
TPdfInfo PdfInfo(const std::string& File);

// The text of every page, or of page Page alone, as pdftotext lays it out
// (-layout: the columns of a line kept apart by blanks).
std::string PdfText(const std::string& File, int Page = 0);
// The text of every page as pdftotext reads it, in reading order.
std::string PdfReadingText(const std::string& File);
// The words of every page, or of page Page alone, with their boxes, as
// pdftotext -bbox writes them (XHTML: <word xMin=".." ...>text</word>).
std::string PdfBoxes(const std::string& File, int Page = 0);

// A word as pdftotext -bbox places it: its page (from 1) and its box in
// points from the page's top left.
struct TPdfWord {
    std::string Text;
    int Page = 0;
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The words of every page in reading order, or of page Page alone.
std::vector<TPdfWord> PdfWords(const std::string& File, int Page = 0);

// A run of text as pdftohtml finds it: its page (from 1) and the size of
// its font in points as printed (the page's scaling applied), to a third
// of a point.
struct TPdfTextRun {
    std::string Text;
    int Page = 0;
    double Size = 0;
};

// The runs of text of every page in reading order.
std::vector<TPdfTextRun> PdfTextRuns(const std::string& File);

// A page as pdftoppm renders it in grey at Dpi dots per inch: one byte a
// pixel, 0 black to 255 white, row after row; no pixels when it cannot.
struct TPdfGrey {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Pixels;
    uint8_t At(int X, int Y) const { return Pixels[static_cast<size_t>(Y) * static_cast<size_t>(Width) + static_cast<size_t>(X)]; }
};
TPdfGrey PdfGrey(const std::string& File, int Page, int Dpi);
