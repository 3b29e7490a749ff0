// Stored forms of whole charts: a new chart stores nothing but its bounds, a
// chart with every kind of part reads back into one that draws the same
// pixels and writes the same bytes, a chart on a form keeps its control
// properties and, once read, follows its anchors, older names set what they
// stand for, damaged forms raise EReadError, and what a chart keeps comes
// back in a fresh process.
#include "chart/axes/ChAxisGridPen.h"
#include "chart/axes/ChAxisTitle.h"
#include "chart/axes/ChCustomAxes.h"
#include "chart/tools/ChCustomToolAxis.h"
#include "chart/tools/ChCustomToolSeries.h"
#include "chart/engine/ChFunctions.h"
#include "chart/engine/ChMarks.h"
#include "chart/panel/Chart.h"
#include "chart/series/ChartRegistry.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/SeriesLine.h"
#include "chart/tools/ChToolList.h"
#include "platform/streaming/Filer.h"
#include "platform/controls/Menus.h"
#include "platform/streaming/Streams.h"
#include "tests/chart/ChartRig.h"
#include "tests/support/ChildTest.h"
#include "tests/support/Artifacts.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/HexFiles.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/TextFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A form with a 500 by 400 client area that the tests use as the root owner of charts. Forms
// written from it start with its class, and can be read back into a new instance. The anchor
// test's expected bounds are worked out from these two sizes.
class TChartHostForm : public TForm {
    OZ_CLASS(TChartHostForm, TForm);

public:
    explicit TChartHostForm(TComponent* AOwner) : TForm(AOwner)
    {
        SetClientWidth(500);
        SetClientHeight(400);
    }
};

// Registers the chart classes so the reader can make each object a stored form names by class.
// Tests that read forms call it first.
void RegisterAll()
{
    RegisterChartClasses();
}

// Writes the component into a memory stream and copies every byte into a string. The tests compare
// forms as these strings, byte for byte. A write error (EWriteError) is not caught here, so it
// reaches the caller; the test on references outside the saved chart relies on that.
std::string FormOf(TComponent* C)
{
    TMemoryStream M;
    M.WriteComponent(C);
    return std::string(reinterpret_cast<const char*>(M.Memory()), static_cast<size_t>(M.Size()));
}

// Reads text as a form with no given root, so the reader makes the top object itself. The stream
// must be rewound after writing, or the read would start at its end. A root that is not a TChart
// gives null: EXPECT_NE records the failure but still returns null, so callers ASSERT on the
// result. EReadError from the reader passes through, which the damaged-form tests rely on.
std::unique_ptr<TChart> ReadChart(const std::string& Text)
{
    TMemoryStream M;
    M.WriteBuffer(Text.data(), static_cast<int64_t>(Text.size()));
    M.SetPosition(0);
    auto* C = dynamic_cast<TChart*>(M.ReadComponent(nullptr));
    EXPECT_NE(C, nullptr);
    return std::unique_ptr<TChart>(C);
}

// A chart using every kind of stored value.
std::unique_ptr<TChart> RichChart()
{
    // Names are set before each part is added because the stored form refers to parts by name,
    // such as "Series = Series1" and "DataSource = Series2".
    auto C = std::make_unique<TChart>(nullptr);
    C->SetName("Chart1");
    C->SetBounds(0, 0, 420, 300);
    C->SetView3D(false);
    C->Title()->Text()->Add("Flow \"in\" L/min");
    C->Title()->SetAlignment(taLeftJustify);
    C->Title()->Font()->SetStyle(TFontStyles{fsBold});
    C->Foot()->Text()->Add("foot");
    C->Foot()->SetVisible(true);
    C->Legend()->SetAlignment(laBottom);
    C->BackWall()->SetColor(clCream);
    C->BackWall()->SetTransparent(false);
    C->LeftAxis()->Title()->SetCaption("Pressure");
    C->LeftAxis()->SetMinMax(-5, 25);
    C->LeftAxis()->Grid()->SetColor(clSilver);
    C->BottomAxis()->SetLabelsAngle(90);
    C->SetMarginLeft(5);
    C->SetBevelOuter(bvLowered);
    C->SetBevelWidth(2);
    // The back image must hold pixels so that "BackImage.Data" is written. Each pixel takes one of
    // two values by (X + Y) % 3; for example X = 2, Y = 1 gives 3 % 3 = 0, the first value.
    TBitmap* Back = C->BackImage()->Bitmap();
    Back->SetSize(16, 8);
    for (int Y = 0; Y < 8; ++Y)
        for (int X = 0; X < 16; ++X)
            Back->ScanLine(Y)[X] = (X + Y) % 3 == 0 ? 0xFF80C0FFu : 0xFFFFFFE0u;
    C->SetBackImageMode(pbmTile);
    C->SetPrintMargins(TRect{10, 12, 10, 12});
    // The only custom axis, so its index is 0, which is what the form's "CustomVertAxis = 0"
    // refers to.
    TChartAxis* Custom = C->CustomAxes().Add();
    Custom->SetOtherSide(true);
    Custom->SetPositionPercent(20);
    Custom->Axis()->SetColor(clRed);

    auto* Line = new TLineSeries(C.get());
    Line->SetName("Series1");
    C->AddSeries(Line);
    Line->SetTitle("Line");
    Line->SetSeriesColor(clBlue);
    // Set on each series whose points are added by hand, unlike Average, whose points come from
    // its function over Bar.
    Line->ManualData = true;
    Line->AddXY(0, 1, "zero", clRed);
    Line->AddXY(1.5, 4, "one and a half");
    Line->AddXY(3, 2);
    Line->AddXY(4, 9, "\xC3\xA9t\xC3\xA9");
    Line->Marks()->SetVisible(true);
    // Per-point mark settings on the second point are what make the form hold the mark items
    // ("Items = {").
    Line->Marks()->Items(1)->SetColor(clYellow);
    Line->Marks()->Items(1)->Font()->SetColor(clRed);

    auto* Bar = new TBarSeries(C.get());
    Bar->SetName("Series2");
    C->AddSeries(Bar);
    Bar->SetSeriesColor(clGreen);
    Bar->SetBarWidthPercent(50);
    Bar->ManualData = true;
    for (double V : {3.0, 5.0, 2.0, 7.0, 6.0})
        Bar->Add(V);
    // The custom axis is assigned before the series is switched to use it.
    Bar->SetCustomVertAxis(Custom);
    Bar->SetVertAxis(aCustomVertAxis);

    auto* Average = new TLineSeries(C.get());
    Average->SetName("Series3");
    C->AddSeries(Average);
    Average->SetSeriesColor(clFuchsia);
    // A function owned by the chart, given a period of 2 and then fed by Bar's five values. The
    // read-back check compares Average's point count with this chart's, rather than with a fixed
    // number.
    auto* F = new TChMovingFunction(C.get());
    F->SetName("Function1");
    Average->SetFunction(F);
    F->SetPeriod(2);
    Average->SetDataSource(Bar);

    auto* Points = new TPointSeries(C.get());
    Points->SetName("Series4");
    C->AddSeries(Points);
    Points->SetSeriesColor(clNavy);
    Points->ManualData = true;
    Points->AddXY(0.5, 20);
    Points->AddXY(2.5, 15);
    Points->SetActive(true);

    // The tool on the left axis writes the "AxisID" line the round-trip test looks for. The series
    // tool writes "Series = Series1".
    auto* Tool = new TChCustomToolAxis(C.get());
    Tool->SetName("ChartTool1");
    C->Tools().Add(Tool);
    Tool->SetAxis(C->LeftAxis());
    auto* SeriesTool = new TChCustomToolSeries(C.get());
    SeriesTool->SetName("ChartTool2");
    C->Tools().Add(SeriesTool);
    SeriesTool->SetSeries(Line);
    return C;
}

// Draws the whole chart, from its origin to its width and height, on white. The round-trip test
// compares two of these pictures pixel by pixel.
std::unique_ptr<TBitmap> Picture(TChart& C)
{
    return C.ChCreateBitmap(clWhite, TRect{0, 0, C.Width(), C.Height()}, pfDevice);
}

}  // namespace

// Only Left, Top, Width and Height may appear between the header and the closing "end". Any other
// line, including a nested object, ends up in Others.
TEST(ChartForm, NewChartStoresNothingButItsBounds)
{
    EnsureApplication();
    RegisterAll();
    TChart C(nullptr);
    C.SetName("Chart1");
    const std::string Text = FormOf(&C);
    std::istringstream Lines(Text);
    std::string L;
    // The first line must be the object header naming the chart and its class.
    std::getline(Lines, L);
    EXPECT_EQ(L, "object Chart1: TChart");
    std::string Others;
    // Property lines are indented by two spaces, so the name runs from column 2 to the next space;
    // "  Left = 0" gives "Left". The loop stops at the unindented "end". A nested object's line
    // gives the name "object", which counts as another line.
    while (std::getline(Lines, L) && L != "end") {
        const std::string Name = L.substr(2, L.find(' ', 2) - 2);
        if (Name != "Left" && Name != "Top" && Name != "Width" && Name != "Height")
            Others += L + "\n";
    }
    EXPECT_EQ(Others, "");
}

// A chart using every kind of stored value must write the listed entries, read back into a chart
// that writes the same bytes, keep its links between parts, and draw identical pixels.
TEST(ChartForm, RichChartReadsBackDrawingTheSamePixelsAndWritingTheSameBytes)
{
    EnsureApplication();
    RegisterAll();
    auto First = RichChart();
    const std::string Text = FormOf(First.get());
    for (const char* Expected : {"object Series1: TLineSeries", "object Function1: TChMovingFunction",
                                 "object ChartTool1: TChCustomToolAxis", "AxisID = 2", "DataSource = Series2",
                                 "CustomVertAxis = 0", "CustomAxes = {", "Items = {", "PrintMargins = (",
                                 "Series = Series1", "Data = {", "BackImage.Data = {"})
        EXPECT_NE(Text.find(Expected), std::string::npos) << Expected << "\n" << Text;
    {
        // The form is saved as an artifact before any reading, so it can still be inspected if the
        // read fails.
        std::ofstream(Artifact("chart_form.txt")) << Text;
    }

    auto Second = ReadChart(Text);
    ASSERT_NE(Second, nullptr);
    // Writing the read chart must give the original bytes, so no property is lost or changed on
    // the way through.
    EXPECT_EQ(FormOf(Second.get()), Text);
    ASSERT_EQ(Second->SeriesCount(), 4);
    EXPECT_EQ(Second->Series(0)->XLabel(3), "\xC3\xA9t\xC3\xA9");
    // Links must resolve to the new chart's own parts: the source is the second series of Second,
    // not of First.
    EXPECT_EQ(Second->Series(2)->DataSource(), Second->Series(1));
    EXPECT_EQ(Second->Series(2)->Count(), First->Series(2)->Count());
    // The custom axis index stored in the form must map to axis 0 of the read chart.
    EXPECT_EQ(Second->Series(1)->CustomVertAxis(), Second->CustomAxes().Get(0));
    EXPECT_EQ(Second->Tools().Count(), 2);

    const auto A = Picture(*First);
    const auto B = Picture(*Second);
    A->SaveToFile(Artifact("chart_form_written.png"));
    B->SaveToFile(Artifact("chart_form_read.png"));
    // Both pictures are saved as artifacts before the comparison, so a difference can be looked
    // at.
    EXPECT_EQ(DifferentPixels(*A, *B), 0);
}

// The golden file doubles as the fuzz seed. RichChart must write it exactly, so any change to
// RichChart or to the writer needs this file to be regenerated. It is opened in binary mode so its
// bytes are compared unchanged.
TEST(ChartForm, GoldenFormReadsAndWritesItsOwnBytes)
{
    EnsureApplication();
    RegisterAll();
    const std::string Golden = std::string(OZ_SOURCE_DIR) + "/tests/fuzz-seeds/chartstream_fuzz/rich.txt";
    std::ifstream In(Golden, std::ios::binary);
    ASSERT_TRUE(In.good()) << Golden;
    const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    EXPECT_EQ(FormOf(RichChart().get()), Text);
    auto C = ReadChart(Text);
    ASSERT_NE(C, nullptr);
    EXPECT_EQ(FormOf(C.get()), Text);
}

// Control properties set on a chart inside a form must be written, read back into a new form, and
// take effect once loading ends.
TEST(ChartForm, ChartOnAFormKeepsItsControlPropertiesAndFollowsItsAnchorsOnceRead)
{
    EnsureApplication();
    RegisterAll();
    // Builds the same form for writing; the read side gets its parts from the form text. A second
    // chart gives the form another control beside Chart1, and the popup menu gives PopupMenu a
    // component to name.
    auto Build = [](TChartHostForm& F) {
        F.SetName("Form1");
        auto* Menu = new TPopupMenu(&F);
        Menu->SetName("ChartMenu");
        auto* C = new TChart(&F);
        C->SetName("Chart1");
        C->SetParent(&F);
        C->SetBounds(10, 10, 300, 200);
        auto* Other = new TChart(&F);
        Other->SetName("Chart2");
        Other->SetParent(&F);
        Other->SetBounds(10, 220, 100, 100);
        C->SetAnchors({akLeft, akTop, akRight, akBottom});
        C->Constraints()->SetMinWidth(120);
        C->Constraints()->SetMaxHeight(280);
        C->SetDragCursor(crCross);
        C->SetDragMode(dmAutomatic);
        C->SetDragKind(dkDock);
        C->SetShowHint(true);
        C->SetPopupMenu(Menu);
        C->SetTabOrder(1);
        C->SetTabStop(true);
        C->SetBorderWidth(3);
    };
    TChartHostForm Written(nullptr);
    Build(Written);
    const std::string Text = FormOf(&Written);
    // "ParentShowHint = False" is expected although only ShowHint is set, so setting ShowHint
    // clears ParentShowHint. The check after reading confirms this.
    for (const char* Expected :
         {"BorderWidth = 3", "DragCursor = crCross", "DragMode = dmAutomatic", "ParentShowHint = False",
          "ShowHint = True", "PopupMenu = ChartMenu", "TabOrder = 1", "TabStop = True",
          "Anchors = [akLeft, akTop, akRight, akBottom]", "Constraints.MaxHeight = 280",
          "Constraints.MinWidth = 120", "DragKind = dkDock"})
        EXPECT_NE(Text.find(Expected), std::string::npos) << Expected << "\n" << Text;

    // Reading into an existing form fills it rather than making a new root. The stream lives only
    // in the inner scope, so the checks cannot depend on it.
    TChartHostForm Read(nullptr);
    {
        TMemoryStream M;
        M.WriteBuffer(Text.data(), static_cast<int64_t>(Text.size()));
        M.SetPosition(0);
        M.ReadComponent(&Read);
    }
    EXPECT_EQ(FormOf(&Read), Text);
    auto* C = dynamic_cast<TChart*>(Read.FindComponent("Chart1"));
    ASSERT_NE(C, nullptr);
    // The chart must have left the loading state; only then do the anchors move it when the form
    // is resized below.
    EXPECT_FALSE(C->ComponentState().Contains(csLoading));
    EXPECT_EQ(C->Anchors(), (TAnchors{akLeft, akTop, akRight, akBottom}));
    EXPECT_EQ(C->Constraints()->MinWidth(), 120);
    EXPECT_EQ(C->Constraints()->MaxHeight(), 280);
    EXPECT_EQ(C->DragCursor(), crCross);
    EXPECT_EQ(C->DragMode(), dmAutomatic);
    EXPECT_EQ(C->DragKind(), dkDock);
    EXPECT_FALSE(C->ParentShowHint());
    EXPECT_TRUE(C->ShowHint());
    EXPECT_EQ(C->PopupMenu(), Read.FindComponent("ChartMenu"));
    EXPECT_EQ(C->TabOrder(), 1);
    EXPECT_TRUE(C->TabStop());
    EXPECT_EQ(C->BorderWidth(), 3);

    // Anchored to all four sides the chart stretches with the form, up to
    // its largest height.
    Read.SetClientWidth(600);
    // The chart at 10,10 with size 300 by 200 in a 500 by 400 area keeps 190 on its right and
    // bottom. At 600 by 500, the right edge is 600 - 190 = 410. The bottom would be 500 - 190 =
    // 310, but MaxHeight 280 stops it at 10 + 280 = 290.
    Read.SetClientHeight(500);
    EXPECT_EQ(C->BoundsRect(), (TRect{10, 10, 410, 290}));
}

// Each property name the reader still accepts sets its present counterpart, and none of them is
// written back.
TEST(ChartForm, OlderNamesSetWhatTheyStandFor)
{
    EnsureApplication();
    RegisterAll();
    // "Legend.ShadowColor = 255" is a number, and the checks below show it reads as the same
    // colour as clRed. BorderStyle bsSingle turns the border on.
    auto C = ReadChart("object Chart1: TChart\n"
                       "  BorderStyle = bsSingle\n"
                       "  AllowZoom = False\n"
                       "  AnimatedZoom = True\n"
                       "  AnimatedZoomSteps = 4\n"
                       "  Title.ShadowColor = clRed\n"
                       "  Title.ShadowSize = 5\n"
                       "  Legend.ShadowColor = 255\n"
                       "  BackColor = clRed\n"
                       "  ColorPaletteIndex = 3\n"
                       "  Frame.Color = clBlue\n"
                       "  Legend.ColorWidth = 30\n"
                       "end\n");
    ASSERT_NE(C, nullptr);
    EXPECT_TRUE(C->Border()->Visible());
    EXPECT_FALSE(C->Zoom()->Allow());
    EXPECT_TRUE(C->Zoom()->Animated());
    EXPECT_EQ(C->Zoom()->AnimatedSteps(), 4);
    EXPECT_EQ(C->Title()->Shadow()->Color(), clRed);
    EXPECT_EQ(C->Title()->Shadow()->Size(), 5);
    EXPECT_EQ(C->Legend()->Shadow()->Color(), clRed);
    EXPECT_EQ(C->BackWall()->Color(), clRed);
    // Setting the palette index also selects the matching palette, here PastelsPalette for index
    // 3.
    EXPECT_EQ(C->ColorPaletteIndex, 3);
    EXPECT_EQ(C->CustomPalette, PastelsPalette);
    EXPECT_EQ(C->BackWall()->Pen()->Color(), clBlue);
    EXPECT_EQ(C->Legend()->Symbol()->Width(), 30);
    // Older names are never written.
    const std::string Text = FormOf(C.get());
    for (const char* Old : {"BorderStyle", "AllowZoom", "AnimatedZoom", "ShadowColor", "ShadowSize", "BackColor",
                            "Frame", "ColorWidth"})
        EXPECT_EQ(Text.find(Old), std::string::npos) << Old << "\n" << Text;
    EXPECT_NE(Text.find("ColorPaletteIndex = 3"), std::string::npos) << Text;

    // BackColor given as a number also sets the back wall's colour.
    auto D = ReadChart("object Chart1: TChart\n  BackColor = 255\nend\n");
    EXPECT_EQ(D->BackWall()->Color(), clRed);
}

TEST(ChartForm, ObsoleteMultiplierShowsTheMessage)
{
    EnsureApplication();
    RegisterAll();
    // Answers every dialog with mrOk and records what was asked, so reading does not wait on a
    // user. Exactly one message is expected.
    DialogAnswers Answers(mrOk);
    auto C = ReadChart("object Chart1: TChart\n"
                       "  object Series1: TFastLineSeries\n"
                       "    YValues.Multiplier = 2\n"
                       "  end\n"
                       "end\n");
    ASSERT_EQ(Answers.Asked().size(), 1u);
    // rfind with position 0 checks that the text starts with the message.
    EXPECT_EQ(Answers.Asked()[0].Text.rfind("Error: Multiplier property is obsolete.", 0), 0u);
    EXPECT_EQ(FormOf(C.get()).find("Multiplier"), std::string::npos);
}

// Every prefix of a good form, and a set of hand-made bad forms, must each raise EReadError; no
// other exception is accepted.
TEST(ChartForm, DamagedFormsRaiseReadErrors)
{
    EnsureApplication();
    RegisterAll();
    // A small chart with one series, one mark item and one tool, so the cut forms break inside
    // each kind of part.
    TChart Small(nullptr);
    Small.SetName("Chart1");
    auto* S = new TFastLineSeries(&Small);
    S->SetName("Series1");
    Small.AddSeries(S);
    S->ManualData = true;
    S->AddXY(1, 2, "a");
    S->Marks()->Items(0)->SetColor(clRed);
    auto* Tool = new TChCustomToolAxis(&Small);
    Tool->SetName("Tool1");
    Small.Tools().Add(Tool);
    Tool->SetAxis(Small.BottomAxis());
    const std::string Good = FormOf(&Small);
    std::vector<std::string> Bad;
    // Every cut inside the text (the last "end" and its line break are needed).
    for (size_t Cut = 0; Cut + 5 < Good.size(); ++Cut)
        Bad.push_back(Good.substr(0, Cut));
    const std::string Head = "object Chart1: TChart\n";
    // An axis ID far out of range and a negative one must both be refused.
    Bad.push_back(Head + "  object Tool1: TChCustomToolAxis\n    AxisID = 99\n  end\nend\n");
    Bad.push_back(Head + "  object Tool1: TChCustomToolAxis\n    AxisID = -1\n  end\nend\n");
    // A custom axis index where the chart has no custom axes.
    Bad.push_back(Head + "  object S: TFastLineSeries\n    CustomHorizAxis = 0\n  end\nend\n");
    Bad.push_back(Head + "  object S: TFastLineSeries\n    Data = {00FFFFFF7F}\n  end\nend\n");
    Bad.push_back(Head + "  object S: TFastLineSeries\n    Marks.Items = {FFFFFF7F}\n  end\nend\n");
    Bad.push_back(Head + "  object S: TFastLineSeries\n    Marks.Items = {0100000001034E6F6E0200}\nend\nend\n");
    Bad.push_back(Head + "  CustomAxes = {FFFFFF7F}\nend\n");
    Bad.push_back(Head + "  CustomAxes = {01000000010356697302}\nend\n");
    // An unknown class, an unknown property, an unknown colour name and a cut image, each on its
    // own.
    Bad.push_back(Head + "  object S: TNoSuchSeries\n  end\nend\n");
    Bad.push_back(Head + "  NoSuchProperty = 1\nend\n");
    Bad.push_back(Head + "  BackColor = clNoSuchColour\nend\n");
    Bad.push_back(Head + "  BackImage.Data = {FFD8FF}\nend\n");
    // The form is attached to the failure message so the entry that read without error can be
    // seen.
    for (const std::string& B : Bad)
        EXPECT_THROW(ReadChart(B), EReadError) << B;
}

// A back image whose bytes hold no picture it can read is refused naming
// the property, the line and why: three bytes of a JPEG brought the
// reader down, and a cut BMP or GIF showed as if whole.
TEST(ChartForm, ADamagedBackImageIsRefusedNamingTheProperty)
{
    EnsureApplication();
    RegisterAll();
    // Whole 8 by 6 BMP and GIF pictures, from which the cut cases are taken.
    const std::string Bmp = BmpPicture(8, 6), Gif = GifPicture(8, 6);
    const struct {
        const char* Name;
        std::string Bytes;
        const char* Why;
    } Cases[] = {
        {"JPEG of its start marker only", "\xFF\xD8\xFF", "cut short: the file ends before its image data"},
        {"BMP cut in its pixels", Bmp.substr(0, Bmp.size() - 9), "cut short: its pixel data ends at byte 189 of the 198"},
        {"GIF cut in its pixels", Gif.substr(0, Gif.size() - 4), "cut short: its image data ends at byte 63"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The picture bytes are turned into hex pairs, the way BackImage.Data is written in a
        // form.
        const std::string Hex = HexPairs(Bytes(C.Bytes.begin(), C.Bytes.end()));
        try {
            ReadChart("object Chart1: TChart\n  BackImage.Data = {" + Hex + "}\nend\n");
            // Reached only if the damaged picture was accepted.
            ADD_FAILURE() << "read";
        } catch (const EReadError& E) {
            // The message must start with the chart, the property path and the reason given in the
            // case.
            EXPECT_EQ(std::string(E.what()).rfind("Chart1.BackImage.Data: Cannot read the picture: the picture is " +
                                                  std::string(C.Why), 0), 0u) << E.what();
            // BackImage.Data is on the second line of the form text read here.
            EXPECT_NE(std::string(E.what()).find("(line 2)"), std::string::npos) << E.what();
        }
    }
}

// Data sources that form a circle are loaded with one link of the circle left out. The same goes
// for a series naming itself, and for a source that is the chart and not a series.
TEST(ChartForm, SeriesNamingEachOtherLoadWithTheCircleBroken)
{
    EnsureApplication();
    RegisterAll();
    auto C = ReadChart("object Chart1: TChart\n"
                       "  object A: TFastLineSeries\n"
                       "    DataSource = B\n"
                       "  end\n"
                       "  object B: TFastLineSeries\n"
                       "    DataSource = A\n"
                       "  end\n"
                       "  object S: TFastLineSeries\n"
                       "    DataSource = S\n"
                       "  end\n"
                       "  object T: TFastLineSeries\n"
                       "    DataSource = Chart1\n"
                       "  end\n"
                       "  object L: TFastLineSeries\n"
                       "    DataSources = (\"M\" \"L\" \"S\")\n"
                       "  end\n"
                       "  object M: TFastLineSeries\n"
                       "    DataSources = (\"L\" \"S\")\n"
                       "  end\n"
                       "end\n");
    ASSERT_NE(C, nullptr);
    ASSERT_EQ(C->SeriesCount(), 6);
    // A and B name each other, and only one of the two links is kept; either direction passes.
    const int Links = C->Series(0)->DataSources().Count() + C->Series(1)->DataSources().Count();
    EXPECT_EQ(Links, 1);
    EXPECT_EQ(C->Series(2)->DataSources().Count(), 0);
    EXPECT_EQ(C->Series(3)->DataSources().Count(), 0);
    // Adding a point to A must reach B once and return rather than going round the circle.
    C->Series(0)->Add(1);   // reaches the other series once, and stops
    // In a list too: the series itself and the one closing the circle.
    TChartSeries* L = C->Series(4);
    TChartSeries* M = C->Series(5);
    // L names M, itself and S: itself is dropped, M and S stay in order.
    ASSERT_EQ(L->DataSources().Count(), 2);
    EXPECT_EQ(L->DataSources()[0], M);
    EXPECT_EQ(L->DataSources()[1], C->Series(2));
    // M names L and S: L is dropped because L already takes from M, which would close the circle;
    // S stays.
    ASSERT_EQ(M->DataSources().Count(), 1);
    EXPECT_EQ(M->DataSources()[0], C->Series(2));
    // S feeds both L and M, so this add passes through both lists.
    C->Series(2)->Add(1);
}

// ------------------------------------------------------------ read in a fresh process

namespace {

// The environment variable that carries the written form's file to the child test.
const char* const ChartFormVar = "OZ_CHART_FORM";

struct TGradientSettings {
    bool Visible;
    TGradientDirection Direction;
    TColor StartColor, EndColor;
};

// Checks the four gradient settings that the defaults test and its child compare.
void ExpectGradient(TChGradient* G, const TGradientSettings& Expected)
{
    EXPECT_EQ(G->Visible(), Expected.Visible);
    EXPECT_EQ(G->Direction(), Expected.Direction);
    EXPECT_EQ(G->StartColor(), Expected.StartColor);
    EXPECT_EQ(G->EndColor(), Expected.EndColor);
}

}  // namespace

// The marks' and the legend's gradients run from silver on the right to
// white on the left unless set otherwise, and a saved chart keeps them so:
// only what differs from those defaults is written.
TEST(ChartForm, MarksAndLegendGradientsKeepTheirOwnDefaults)
{
    EnsureApplication();
    TChart C(nullptr);
    C.SetName("Chart1");
    auto* Line = new TLineSeries(&C);
    Line->SetName("Series1");
    C.AddSeries(Line);
    // Both gradients start hidden, right to left, from silver to white, although they are of
    // different classes.
    for (TChGradient* G : {Line->Marks()->Gradient(), C.Legend()->Gradient()}) {
        SCOPED_TRACE(G->ClassName());
        ExpectGradient(G, {false, gdRightLeft, clSilver, clWhite});
    }
    EXPECT_EQ(Line->Marks()->Gradient()->ClassName(), "TSeriesMarksGradient");
    EXPECT_EQ(C.Legend()->Gradient()->ClassName(), "TChartLegendGradient");
    // Only Visible on the marks, and Visible, Direction and EndColor on the legend, differ from
    // the defaults. Just these must be written.
    Line->Marks()->Gradient()->SetVisible(true);
    C.Legend()->Gradient()->SetVisible(true);
    C.Legend()->Gradient()->SetDirection(gdTopBottom);
    C.Legend()->Gradient()->SetEndColor(clYellow);

    const std::string Text = FormOf(&C);
    for (const char* Written : {"Legend.Gradient.Direction = gdTopBottom", "Legend.Gradient.EndColor = clYellow",
                                "Legend.Gradient.Visible = True", "Marks.Gradient.Visible = True"})
        EXPECT_NE(Text.find(Written), std::string::npos) << Written << "\n" << Text;
    // StartColor stays at its default on both gradients, so it must not appear anywhere in the
    // form.
    for (const char* Unwritten : {"StartColor", "Marks.Gradient.Direction", "Marks.Gradient.EndColor"})
        EXPECT_EQ(Text.find(Unwritten), std::string::npos) << Unwritten << "\n" << Text;

    // The form of C is handed to the named child test, which finds the file through ChartFormVar
    // and reads it in a fresh process.
    EXPECT_TRUE(RunChildTestOnForm(&C, "ChartFormChild.GradientsComeBack", ChartFormVar));
}

TEST(ChartFormChild, GradientsComeBack)
{
    // Empty when the suite runs normally, so the child skips; it runs only when started with the
    // file.
    const std::string File = ChildVar(ChartFormVar);
    if (File.empty())
        GTEST_SKIP() << "started by ChartForm.MarksAndLegendGradientsKeepTheirOwnDefaults";
    EnsureApplication();
    std::unique_ptr<TComponent> Read(ReadComponentFile(File, nullptr));
    auto* C = dynamic_cast<TChart*>(Read.get());
    ASSERT_NE(C, nullptr);
    ASSERT_EQ(C->SeriesCount(), 1);
    // The marks keep every default but Visible. The legend keeps its silver start colour beside
    // the changed direction and end colour.
    ExpectGradient(C->Series(0)->Marks()->Gradient(), {true, gdRightLeft, clSilver, clWhite});
    ExpectGradient(C->Legend()->Gradient(), {true, gdTopBottom, clSilver, clYellow});
}

// ------------------------------------------------------------ references in a fresh process

namespace {

// The environment variable that carries the references form to its child test.
const char* const ReferencesFormVar = "OZ_CHART_REFERENCES_FORM";

// Replaces every occurrence of From. The search resumes after the inserted text, so a To that
// contains From is not replaced again. For example, From "= Chart1.X" and To "= X" turn "A =
// Chart1.X" into "A = X".
std::string ReplaceAll(std::string Text, const std::string& From, const std::string& To)
{
    for (size_t At = Text.find(From); At != std::string::npos; At = Text.find(From, At + To.size()))
        Text.replace(At, From.size(), To);
    return Text;
}

// The series a form's chart holds by reference, as read back: the source's
// ten points, the moving function over two of them (nine points, the last
// at the source's last) and the tool on the source.
void ExpectReferencesBound(TComponent* Form)
{
    // Source holds points x = 0 to 9. The moving function of period 2 gives 9 points, the last at
    // x = 9. The tool must point at the same Source object, not at a copy.
    auto* C = dynamic_cast<TChart*>(Form->FindComponent("Chart1"));
    ASSERT_NE(C, nullptr);
    ASSERT_EQ(C->SeriesCount(), 2);
    TChartSeries* Source = C->Series(0);
    TChartSeries* Average = C->Series(1);
    EXPECT_EQ(Source->Name(), "FormOwnedSrc");
    EXPECT_EQ(Source->Count(), 10);
    EXPECT_EQ(Average->DataSource(), Source);
    ASSERT_EQ(Average->Count(), 9);
    EXPECT_EQ(Average->XValue(8), 9);
    ASSERT_EQ(C->Tools().Count(), 1);
    auto* Tool = dynamic_cast<TChCustomToolSeries*>(C->Tools()[0]);
    ASSERT_NE(Tool, nullptr);
    EXPECT_EQ(Tool->Series(), Source);
}

}  // namespace

// Series made by class belong to the chart's owner, here the form; the
// chart's references to them (a data source, a tool's series) are stored by
// the owners the reader gives them (the chart's), read back bound in a fresh
// process, and written again as they were. A form an older program wrote,
// naming them by the form, reads the same.
TEST(ChartForm, SeriesTheFormOwnsAreMadeByClassAndTheReferencesToThemComeBack)
{
    EnsureApplication();
    RegisterAll();
    TChartHostForm Form(nullptr);
    Form.SetName("Form1");
    auto* C = new TChart(&Form);
    C->SetName("Chart1");
    C->SetParent(&Form);
    // Making a series by class gives it to the chart's owner, the form, while its parent chart is
    // C.
    TChartSeries* Source = C->AddSeries(TLineSeries::StaticClass());
    EXPECT_EQ(Source->ClassType(), TLineSeries::StaticClass());
    EXPECT_EQ(Source->Owner(), &Form);
    EXPECT_EQ(Source->ParentChart(), C);
    Source->SetName("FormOwnedSrc");
    Source->ManualData = true;
    for (int i = 0; i < 10; ++i)
        Source->AddXY(i, i * i);
    TChartSeries* Average = C->AddSeries(TLineSeries::StaticClass());
    Average->SetName("Average");
    auto* F = new TChMovingFunction(&Form);
    F->SetName("Function1");
    Average->SetFunction(F);
    F->SetPeriod(2);
    Average->SetDataSource(Source);
    auto* Tool = new TChCustomToolSeries(&Form);
    Tool->SetName("Tool1");
    C->Tools().Add(Tool);
    Tool->SetSeries(Source);
    ExpectReferencesBound(&Form);
    // A class that makes no series is refused, and nothing is made.
    EXPECT_THROW(C->AddSeries(TChart::StaticClass()), ChartException);
    EXPECT_THROW(C->AddSeries(TClass{nullptr}), ChartException);
    EXPECT_EQ(C->SeriesCount(), 2);
    EXPECT_EQ(Form.ComponentCount(), 5);

    const std::string Text = FormOf(&Form);
    // Both references are written with the chart's name first, because the reader resolves them
    // through the chart.
    for (const char* Line : {"DataSource = Chart1.FormOwnedSrc\n", "Series = Chart1.FormOwnedSrc\n"})
        EXPECT_NE(Text.find(Line), std::string::npos) << Line << Text;
    TChartHostForm Older(nullptr);
    {
        TMemoryStream M;
        // Dropping "Chart1." gives the form as an older program wrote it. It must bind the same
        // way and be written back in the current form.
        const std::string OlderText = ReplaceAll(Text, "= Chart1.FormOwnedSrc", "= FormOwnedSrc");
        M.WriteBuffer(OlderText.data(), static_cast<int64_t>(OlderText.size()));
        M.SetPosition(0);
        M.ReadComponent(&Older);
    }
    ExpectReferencesBound(&Older);
    EXPECT_EQ(FormOf(&Older), Text);

    // The form's file goes to the child through ReferencesFormVar, to be read back in a fresh
    // process.
    EXPECT_TRUE(RunChildTestOnForm(&Form, "ChartFormChild.ReferencesComeBack", ReferencesFormVar));
}

TEST(ChartFormChild, ReferencesComeBack)
{
    const std::string File = ChildVar(ReferencesFormVar);
    if (File.empty())
        GTEST_SKIP() << "started by ChartForm.SeriesTheFormOwnsAreMadeByClassAndTheReferencesToThemComeBack";
    EnsureApplication();
    TChartHostForm Form(nullptr);
    // The child reads into its own form instance and must write exactly the bytes of the file it
    // was given.
    ReadComponentFile(File, &Form);
    ExpectReferencesBound(&Form);
    EXPECT_EQ(FormOf(&Form), FileText(File));
}

// ------------------------------------------------------------ data sources of another chart

namespace {

// The environment variable that carries the two-chart form to its child test.
const char* const SourcesFormVar = "OZ_CHART_SOURCES_FORM";

// Two charts on a form: Chart1 shows A (its own) and B (the form's), ten
// points each; Chart2's Both takes its points from both through a function.
std::unique_ptr<TChartHostForm> TwoChartsForm()
{
    // A is owned by Chart1 and B, made by class, by the form. A has y = i and B has y = i + 100,
    // for i from 0 to 9.
    auto Form = std::make_unique<TChartHostForm>(nullptr);
    Form->SetName("Form1");
    auto* C1 = new TChart(Form.get());
    C1->SetName("Chart1");
    C1->SetParent(Form.get());
    auto* C2 = new TChart(Form.get());
    C2->SetName("Chart2");
    C2->SetParent(Form.get());
    auto* A = new TLineSeries(C1);
    A->SetName("A");
    C1->AddSeries(A);
    TChartSeries* B = C1->AddSeries(TLineSeries::StaticClass());
    B->SetName("B");
    for (TChartSeries* S : {static_cast<TChartSeries*>(A), B}) {
        S->ManualData = true;
        for (int i = 0; i < 10; ++i)
            S->AddXY(i, i + (S == B ? 100 : 0));
    }
    TChartSeries* Both = C2->AddSeries(TLineSeries::StaticClass());
    Both->SetName("Both");
    auto* F = new TChFunction(Form.get());
    F->SetName("Function1");
    Both->SetFunction(F);
    // A is added before B; the read-back checks rely on this order.
    Both->DataSources().Add(A);
    Both->DataSources().Add(B);
    return Form;
}

// Both, as read back: fed by A and B, with a point for each of theirs.
void ExpectBothFedByTheOtherChart(TComponent* Form)
{
    // Both must list Chart1's first and second series, in that order, and hold ten points, the
    // last at x = 9.
    auto* C1 = dynamic_cast<TChart*>(Form->FindComponent("Chart1"));
    auto* C2 = dynamic_cast<TChart*>(Form->FindComponent("Chart2"));
    ASSERT_NE(C1, nullptr);
    ASSERT_NE(C2, nullptr);
    ASSERT_EQ(C1->SeriesCount(), 2);
    ASSERT_EQ(C2->SeriesCount(), 1);
    TChartSeries* Both = C2->Series(0);
    ASSERT_EQ(Both->DataSources().Count(), 2);
    EXPECT_EQ(Both->DataSources()[0], C1->Series(0));
    EXPECT_EQ(Both->DataSources()[1], C1->Series(1));
    ASSERT_EQ(Both->Count(), 10);
    EXPECT_EQ(Both->XValue(9), 9);
}

// Reads form text into a new host form, which the caller then owns.
std::unique_ptr<TChartHostForm> ReadHostForm(const std::string& Text)
{
    auto Form = std::make_unique<TChartHostForm>(nullptr);
    TMemoryStream M;
    M.WriteBuffer(Text.data(), static_cast<int64_t>(Text.size()));
    M.SetPosition(0);
    M.ReadComponent(Form.get());
    return Form;
}

}  // namespace

// A series fed by several series of another chart keeps them, whoever owns
// each at save and at load: stored by the paths the reader resolves, read
// back in a fresh process, and written again as they were. A form an older
// program wrote, naming the sources by name alone, reads the same.
TEST(ChartForm, DataSourcesOfAnotherChartComeBack)
{
    EnsureApplication();
    RegisterAll();
    auto Form = TwoChartsForm();
    ExpectBothFedByTheOtherChart(Form.get());
    const std::string Text = FormOf(Form.get());
    // The sources are written as a list, one per line at an eight-space indent, each with its
    // chart's name.
    EXPECT_NE(Text.find("DataSources = (\n        \"Chart1.A\"\n        \"Chart1.B\")\n"), std::string::npos) << Text;

    const std::string OlderText = ReplaceAll(Text, "\"Chart1.", "\"");
    // Guards against a replacement that matched nothing, which would make the older-form check
    // prove nothing.
    ASSERT_NE(OlderText, Text);
    auto Older = ReadHostForm(OlderText);
    ExpectBothFedByTheOtherChart(Older.get());
    EXPECT_EQ(FormOf(Older.get()), Text);

    EXPECT_TRUE(RunChildTestOnForm(Form.get(), "ChartFormChild.DataSourcesComeBack", SourcesFormVar));
}

// An older program wrote every source by its name alone, also one on another
// form or one without a name, and left those out on reading: such a form
// reads, the sources it names that are there come back, and the read says
// which entry it left out and why, in the order of the form's lines.
TEST(ChartForm, DataSourcesAnOlderProgramCouldNotNameAreLeftOutAndSaid)
{
    EnsureApplication();
    RegisterAll();
    const std::string Text = FormOf(TwoChartsForm().get());
    // The first entry becomes three: a name of no component, "A", and an empty name; "Chart1.B"
    // becomes "B".
    const std::string Older =
        ReplaceAll(ReplaceAll(Text, "\"Chart1.A\"", "\"ForeignSrc\"\n        \"A\"\n        \"\""), "\"Chart1.B\"", "\"B\"");
    // Finds the entry at its list indent and counts the line breaks before it, plus one, giving
    // the 1-based line the note must name.
    const auto LineOf = [&Older](const std::string& Entry) {
        const size_t At = Older.find("        " + Entry + "\n");
        return std::to_string(std::count(Older.begin(), Older.begin() + static_cast<std::ptrdiff_t>(At), '\n') + 1);
    };
    TMemoryStream M;
    M.WriteBuffer(Older.data(), static_cast<int64_t>(Older.size()));
    M.SetPosition(0);
    // The reader is built here rather than through ReadComponent, so its notes can be read after
    // the form is loaded.
    TReader Reader(&M);
    auto Form = std::make_unique<TChartHostForm>(nullptr);
    ASSERT_NO_THROW(Reader.ReadRootComponent(Form.get())) << Older;
    ExpectBothFedByTheOtherChart(Form.get());
    const std::string Where = "Form1.Chart2.Both.DataSources: ";
    // One note for each entry left out, in the order of the form's lines; the entry "A" that was
    // found gives none.
    EXPECT_EQ(Reader.Notes(), (std::vector<std::string>{
                                  Where + "the entry ForeignSrc was left out: it names no component of the form (line " +
                                      LineOf("\"ForeignSrc\"") + ")",
                                  Where + "an entry without a name was left out (line " + LineOf("\"\"") + ")"}));
    // Written now, the form holds what was read, each source by its path.
    EXPECT_EQ(FormOf(Form.get()), Text);

    // A form that names its sources as now says nothing.
    TMemoryStream Now;
    // The current form, read through a second reader, must produce no notes at all.
    Now.WriteBuffer(Text.data(), static_cast<int64_t>(Text.size()));
    Now.SetPosition(0);
    TReader Quiet(&Now);
    auto Again = std::make_unique<TChartHostForm>(nullptr);
    Quiet.ReadRootComponent(Again.get());
    EXPECT_TRUE(Quiet.Notes().empty());
}

TEST(ChartFormChild, DataSourcesComeBack)
{
    // Skips unless started with the file by DataSourcesOfAnotherChartComeBack.
    const std::string File = ChildVar(SourcesFormVar);
    if (File.empty())
        GTEST_SKIP() << "started by ChartForm.DataSourcesOfAnotherChartComeBack";
    EnsureApplication();
    TChartHostForm Form(nullptr);
    ReadComponentFile(File, &Form);
    ExpectBothFedByTheOtherChart(&Form);
    EXPECT_EQ(FormOf(&Form), FileText(File));
}

// A chart saved alone whose series refer to another chart's (a data source,
// several, a tool's series) is refused with the reference named: the file
// could not hold it.
TEST(ChartForm, AReferenceOutsideTheSavedChartIsSaidWhenSaving)
{
    // Writing Chart2 alone while its series refer to Chart1's must raise EWriteError naming the
    // first such reference.
    EnsureApplication();
    RegisterAll();
    auto Form = TwoChartsForm();
    auto* C1 = static_cast<TChart*>(Form->FindComponent("Chart1"));
    auto* C2 = static_cast<TChart*>(Form->FindComponent("Chart2"));
    TChartSeries* Both = C2->Series(0);
    const std::string Advice = ", which is not in the form: clear it, or save the form that holds both";
    // Writing must fail with exactly this message. A write that succeeds is recorded as a failure.
    const auto Refused = [&](const std::string& Message) {
        try {
            FormOf(C2);
            ADD_FAILURE() << Message;
        } catch (const EWriteError& E) {
            EXPECT_EQ(E.what(), "Cannot write the form: " + Message);
        }
    };
    Refused("Chart2.Both.DataSources refers to A" + Advice);
    // With one source left, the message names the DataSource property, still on A.
    Both->DataSources().Remove(C1->Series(1));
    Refused("Chart2.Both.DataSource refers to A" + Advice);
    Both->SetDataSource(nullptr);
    auto* Tool = new TChCustomToolSeries(Form.get());
    Tool->SetName("Tool1");
    C2->Tools().Add(Tool);
    Tool->SetSeries(C1->Series(1));
    Refused("Chart2.Tool1.Series refers to B" + Advice);
    // A tool on Chart2's own series is inside the saved chart, so the write succeeds.
    Tool->SetSeries(Both);
    EXPECT_NO_THROW(FormOf(C2));
    // The whole form holds them all.
    Tool->SetSeries(C1->Series(1));
    Both->DataSources().Add(C1->Series(0));
    EXPECT_NE(FormOf(Form.get()).find("Series = Chart1.B\n"), std::string::npos);
}

// A fault in a chart's form file names the file, the component, the
// property and the line.
TEST(ChartForm, AFaultInAFormFileNamesTheFile)
{
    // A misspelt property in a file must name the file, the component path, the property, its
    // class and the line.
    EnsureApplication();
    RegisterAll();
    const TTempTextFile File("object Chart1: TChart\n  object S: TFastLineSeries\n    LinePen.Widht = 2\n  end\nend\n");
    try {
        ReadComponentFile(File.Name(), nullptr);
        ADD_FAILURE();
    } catch (const EReadError& E) {
        EXPECT_EQ(E.what(), File.Name() + ": Chart1.S.LinePen.Widht: unknown property Widht of TChartPen (line 3)");
    }
}
