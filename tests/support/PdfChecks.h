// What the tests check of a printed PDF file, its words and its ink.
#pragma once

#include "tests/support/PdfTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// The horizontal centre (points) of the words of a line of page 1 that
// begins with First and ends with Last.
inline double CentreOf(const std::string& Pdf, const std::string& First, const std::string& Last)
{
    double Left = -1, Right = -1;
    for (const TPdfWord& W : PdfWords(Pdf, 1)) {
        if (Left < 0 && W.Text == First)
            Left = W.Left;
        else if (Left >= 0 && Right < 0 && W.Text == Last)
            Right = W.Right;
    }
    return Left < 0 || Right < 0 ? -1 : (Left + Right) / 2;
}

// The pixels of Page, rendered at 36 per inch, that are dark and lie
// outside the margins (Margin points on every side, half a pixel of
// leeway).
inline int InkOutside(const std::string& Pdf, int Page, double Margin)
{
    const TPdfGrey G = PdfGrey(Pdf, Page, 36);
    if (G.Pixels.empty())
        return -1;
    const int Edge = static_cast<int>(Margin / 2) - 1;   // 2 points a pixel
    int Dark = 0;
    for (int Y = 0; Y < G.Height; ++Y)
        for (int X = 0; X < G.Width; ++X)
            if ((X < Edge || Y < Edge || X >= G.Width - Edge || Y >= G.Height - Edge) && G.At(X, Y) < 160)
                ++Dark;
    return Dark;
}

// Every word and all the ink of every page of Pdf within Margin points of
// the paper's edges.
inline void ExpectWithinMargins(const std::string& Pdf, const TPdfInfo& Info, const std::vector<TPdfWord>& Words, double Margin)
{
    for (const TPdfWord& W : Words) {
        EXPECT_TRUE(W.Left >= Margin - 1 && W.Top >= Margin - 1 && W.Right <= Info.Width - Margin + 1 &&
                    W.Bottom <= Info.Height - Margin + 1)
            << W.Text << " on page " << W.Page << " at " << W.Left << ", " << W.Top << " to " << W.Right << ", "
            << W.Bottom;
    }
    for (int Page = 1; Page <= Info.Pages; ++Page)
        EXPECT_EQ(InkOutside(Pdf, Page, Margin), 0) << "page " << Page;
}

// No two words of a page lie on each other: a plot's axis labels and its
// titles the same. Two boxes lie on each other when they share, each way,
// more than a third of a point and more than a quarter of the smaller
// one's extent (a word's box holds its font's whole ascent and descent,
// which the next line of a memo reaches into by up to a fifth in the fonts
// of tall ascents).
inline void ExpectNoWordOverlaps(const std::vector<TPdfWord>& Words)
{
    int Told = 0;
    for (size_t i = 0; i < Words.size(); ++i)
        for (size_t j = i + 1; j < Words.size(); ++j) {
            const TPdfWord& A = Words[i];
            const TPdfWord& B = Words[j];
            if (A.Page != B.Page)
                continue;
            const double Across = std::min(A.Right, B.Right) - std::max(A.Left, B.Left);
            const double Down = std::min(A.Bottom, B.Bottom) - std::max(A.Top, B.Top);
            const double Narrower = std::min(A.Right - A.Left, B.Right - B.Left);
            const double Lower = std::min(A.Bottom - A.Top, B.Bottom - B.Top);
            if (Across > std::max(0.34, Narrower / 4) && Down > std::max(0.34, Lower / 4) && Told++ < 5)
                ADD_FAILURE() << "\"" << A.Text << "\" at " << A.Left << ", " << A.Top << " to " << A.Right << ", "
                              << A.Bottom << " lies on \"" << B.Text << "\" at " << B.Left << ", " << B.Top
                              << " to " << B.Right << ", " << B.Bottom << " on page " << A.Page;
        }
}
