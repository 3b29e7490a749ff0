/*
 * Runs the poppler command-line tools through a shell pipe and turns what they print into plain
 * values for tests. RunTool gathers a command's standard output, and most readers build a command
 * around the quoted file name and pass it to RunTool. PdfInfo, PdfWords and PdfTextRuns then pick
 * fields out of that text with regular expressions, one line at a time. PdfGrey opens its own pipe
 * instead, since it reads binary pixels. No state is kept between calls.
 */
#include "tests/support/PdfTools.h"

#include <cstdio>
#include <map>
#include <regex>
#include <sstream>

std::string RunTool(const std::string& Command)
{
    std::string Out;
    FILE* P = popen(Command.c_str(), "r");
    if (!P)
        return Out;
    char Buf[512];
    // fgets stops after 511 bytes, so a longer line arrives in pieces and is appended piece by
    // piece.
    while (fgets(Buf, sizeof Buf, P))
        Out += Buf;
    pclose(P);
    return Out;
}

TPdfInfo PdfInfo(const std::string& File)
{
    TPdfInfo I;
    // Errors are merged into the output; when no "Pages:" line matches, Pages stays -1.
    const std::string Out = RunTool("pdfinfo '" + File + "' 2>&1");
    std::smatch M;
    if (std::regex_search(Out, M, std::regex(R"(Pages:\s+(\d+))")))
        I.Pages = std::stoi(M[1]);
    // regex_search takes the first "Page size" line, which is the first page's.
    if (std::regex_search(Out, M, std::regex(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"))) {
        I.Width = std::stod(M[1]);
        I.Height = std::stod(M[2]);
    }
    return I;
}

namespace {
// pdftotext's options for page Page alone, none for every page.
std::string pageRange(int Page)
{
    return Page > 0 ? " -f " + std::to_string(Page) + " -l " + std::to_string(Page) : "";
}
}  // namespace

std::string PdfText(const std::string& File, int Page)
{
    return RunTool("pdftotext -layout" + pageRange(Page) + " '" + File + "' - 2>/dev/null");
}

std::string PdfReadingText(const std::string& File)
{
    return RunTool("pdftotext '" + File + "' - 2>/dev/null");
}

std::string PdfBoxes(const std::string& File, int Page)
{
    return RunTool("pdftotext -bbox" + pageRange(Page) + " '" + File + "' - 2>/dev/null");
}

std::vector<TPdfWord> PdfWords(const std::string& File, int Page)
{
    std::istringstream Bbox(PdfBoxes(File, Page));
    const std::regex Word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<TPdfWord> Words;
    // At starts one below the page because each "<page " line raises it: with Page 3 the only page
    // element makes it 3, and with Page 0 the first page becomes 1.
    int At = Page > 0 ? Page - 1 : 0;
    std::smatch M;
    for (std::string Line; std::getline(Bbox, Line);) {
        // Page lines are checked first, so a page element is never taken for a word.
        if (Line.find("<page ") != std::string::npos)
            ++At;
        else if (std::regex_search(Line, M, Word))
            Words.push_back({M[5].str(), At, std::stod(M[1].str()), std::stod(M[2].str()), std::stod(M[3].str()),
                             std::stod(M[4].str())});
    }
    return Words;
}

std::vector<TPdfTextRun> PdfTextRuns(const std::string& File)
{
    // pdftohtml gives a font's size in whole units of its output, which it
    // draws at most three times the page's size.
    constexpr int Zoom = 3;
    std::istringstream Xml(
        RunTool("pdftohtml -xml -i -q -stdout -zoom " + std::to_string(Zoom) + " '" + File + "' 2>/dev/null"));
    const std::regex Page(R"re(<page number="(\d+)")re");
    const std::regex Font(R"re(<fontspec id="(\d+)" size="(-?\d+)")re");
    const std::regex Text(R"re(<text [^>]*font="(\d+)"[^>]*>(.*)</text>)re");
    const std::regex Markup("<[^>]*>");
    std::map<int, double> Sizes;
    std::vector<TPdfTextRun> Runs;
    int At = 0;
    std::smatch M;
    for (std::string Line; std::getline(Xml, Line);) {
        if (std::regex_search(Line, M, Page))
            At = std::stoi(M[1].str());
        else if (std::regex_search(Line, M, Font))
            Sizes[std::stoi(M[1].str())] = std::stod(M[2].str()) / Zoom;
        else if (std::regex_search(Line, M, Text))
            Runs.push_back({std::regex_replace(M[2].str(), Markup, ""), At, Sizes[std::stoi(M[1].str())]});
    }
    return Runs;
}

TPdfGrey PdfGrey(const std::string& File, int Page, int Dpi)
{
    // A binary graymap on standard output: "P5", width, height, 255, then
    // the pixels.
    TPdfGrey G;
    const std::string N = std::to_string(Page);
    FILE* P = popen(("pdftoppm -gray -r " + std::to_string(Dpi) + " -f " + N + " -l " + N + " '" + File +
                     "' 2>/dev/null").c_str(), "r");
    if (!P)
        return G;
    int MaxValue = 0;
    // fgetc consumes the single whitespace byte after 255; without it the pixels would start one
    // byte early.
    if (std::fscanf(P, "P5 %d %d %d", &G.Width, &G.Height, &MaxValue) == 3 && MaxValue == 255 &&
        std::fgetc(P) != EOF && G.Width > 0 && G.Height > 0) {
        G.Pixels.resize(static_cast<size_t>(G.Width) * static_cast<size_t>(G.Height));
        // A short read leaves G empty with zero size rather than partly filled.
        if (std::fread(G.Pixels.data(), 1, G.Pixels.size(), P) != G.Pixels.size())
            G = TPdfGrey{};
    } else {
        G = TPdfGrey{};
    }
    pclose(P);
    return G;
}
