// A program that reads saved report forms and never names a series kind
// nor registers the chart classes itself (as the program and the report
// library do not): the chart library registered them when it started, and a
// chart made on a designed report form travels with the saved form, its
// series included.
#include "report/chart/RpChart.h"
#include "chart/axes/ChDepthAxis.h"
#include "chart/engine/ChFunctions.h"
#include "platform/controls/DialogHook.h"
#include "platform/streaming/Filer.h"
#include "report/RpExtra.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/TextFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

std::string TempFile(const std::string& Name)
{
    return (std::filesystem::temp_directory_path() / ("chartstartup_" + std::to_string(::getpid()) + "_" + Name))
        .string();
}

// A series of the kind named, made through the class registry only.
TChartSeries* NewSeries(const char* ClassName, TComponent* Owner, TCustomAxisPanel* Chart)
{
    const TClass Kind = GetClass(ClassName);
    if (Kind == nullptr || !Kind->CanCreate())
        return nullptr;
    auto* S = dynamic_cast<TChartSeries*>(Kind->Create(Owner));
    S->SetParentChart(Chart);
    return S;
}

// A form being designed, ReportForm, whose report's title band holds a
// report chart, RpChart1, which it returns.
TRpChart* DesignedChartForm(std::unique_ptr<TRpReportForm>& Form)
{
    Form = std::make_unique<TRpReportForm>(nullptr);
    Form->SetName("ReportForm");
    Form->SetDesigning(true);
    auto* R = new TRpReport(Form.get());
    R->SetName("Report1");
    R->SetParent(Form.get());
    R->Bands()->SetHasTitle(true);
    TRpChart* C = R->Bands()->GetBand(1)->AddPrintable<TRpChart>();
    C->SetName("RpChart1");
    return C;
}

class ChartStartUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        ClearAnsweredDialogs();
    }
    void TearDown() override
    {
        for (const std::string& F : FFiles)
            std::remove(F.c_str());
    }
    std::string File(const std::string& Name)
    {
        FFiles.push_back(TempFile(Name));
        return FFiles.back();
    }

private:
    DialogAnswers FAnswers{mrOk};
    std::vector<std::string> FFiles;
};

}  // namespace

TEST_F(ChartStartUp, LibraryClassesAreInTheRegistryBeforeAnyCall)
{
    for (const char* Name :
         {"TChartAxisTitle", "TChartAxis", "TChartDepthAxis", "TSeriesMarks", "TChart", "TDBChart", "TRpChart",
          "TRpDBChart", "TChartSeries", "TFastLineSeries", "TLineSeries", "THorizLineSeries", "TPointSeries",
          "TAreaSeries", "THorizAreaSeries", "TBarSeries", "THorizBarSeries", "TPieSeries", "TChFunction",
          "TChMovingFunction", "TChCustomTool", "TChCustomToolSeries", "TChCustomToolAxis"})
        EXPECT_NE(GetClass(Name), nullptr) << Name;
    TRpDBChart Chart(nullptr);
    EXPECT_EQ(Chart.DepthAxis()->ClassName(), "TChartDepthAxis");
    EXPECT_EQ(Chart.DepthTopAxis()->ClassName(), "TChartDepthAxis");
    EXPECT_EQ(Chart.LeftAxis()->ClassName(), "TChartAxis");
}

// On a designed form a report chart brings its own chart; its series (owned
// by the form, as a designer makes them) are stored inside it, and the form
// reads back, through the report library's loader, with chart and series.
TEST_F(ChartStartUp, DesignedReportChartAndItsSeriesComeBackFromTheSavedForm)
{
    std::unique_ptr<TRpReportForm> Form;
    TRpChart* C = DesignedChartForm(Form);
    TRpDBChart* Inner = C->GetChart();
    ASSERT_NE(Inner, nullptr);
    EXPECT_EQ(Inner->Owner(), Form.get());
    EXPECT_EQ(Inner->Name(), "RpDBChart1");
    EXPECT_EQ(Inner->Title()->Text()->Text(), "TRpChart\n");
    TChartSeries* Flow = NewSeries("TLineSeries", Form.get(), Inner);
    TChartSeries* Counts = NewSeries("TBarSeries", Form.get(), Inner);
    ASSERT_TRUE(Flow != nullptr && Counts != nullptr);
    Flow->SetName("Flow");
    Flow->SetTitle("Flow");
    Counts->SetName("Counts");
    // Points typed in at design time are stored with the series.
    Flow->ManualData = Counts->ManualData = true;
    for (int i = 0; i < 5; ++i) {
        Flow->AddXY(i, i * i);
        Counts->Add(10 - i, "c" + std::to_string(i));
    }
    // A chart made on a form that is not designed stays the caller's to make.
    EXPECT_EQ(TRpChart(nullptr).GetChart(), nullptr);
    Form->SetDesigning(false);

    const std::string Saved = File("designed.rpf");
    WriteComponentFile(Saved, Form.get());
    TRpReport* Loaded = RpLoadReport(Saved);
    ASSERT_NE(Loaded, nullptr);
    EXPECT_TRUE(AnsweredDialogs().empty());
    auto* Back = dynamic_cast<TRpChart*>(Loaded->Owner()->FindComponent("RpChart1"));
    ASSERT_NE(Back, nullptr);
    TRpDBChart* BackChart = Back->GetChart();
    ASSERT_NE(BackChart, nullptr);
    EXPECT_EQ(Back->ControlCount(), 1);
    EXPECT_EQ(BackChart->Name(), "RpDBChart1");
    EXPECT_EQ(BackChart->Owner(), Loaded->Owner());
    ASSERT_EQ(BackChart->SeriesCount(), 2);
    TChartSeries* BackFlow = BackChart->Series(0);
    TChartSeries* BackCounts = BackChart->Series(1);
    EXPECT_EQ(BackFlow->ClassName(), "TLineSeries");
    EXPECT_EQ(BackFlow->Owner(), Loaded->Owner());
    EXPECT_EQ(BackFlow->Title(), "Flow");
    EXPECT_EQ(BackCounts->ClassName(), "TBarSeries");
    ASSERT_EQ(BackFlow->Count(), 5);
    ASSERT_EQ(BackCounts->Count(), 5);
    EXPECT_EQ(BackFlow->YValue(4), 16);
    EXPECT_EQ(BackCounts->YValue(1), 9);
    EXPECT_EQ(BackCounts->XLabel(3), "c3");

    // Written again, the form is the same text.
    const std::string Again = File("again.rpf");
    WriteComponentFile(Again, Loaded->Owner());
    EXPECT_EQ(FileText(Again), FileText(Saved));
    RpFreeReport(Loaded);
}

// A report form an older program wrote names a chart series' sources by name
// alone, also one on another form and one without a name, which it left out
// on reading: the form opens, its series takes the sources that are there,
// and the user is told which entries were left out and why.
TEST_F(ChartStartUp, AnOlderReportFormOpensSayingWhichSourcesItLeftOut)
{
    std::unique_ptr<TRpReportForm> Form;
    TRpDBChart* Inner = DesignedChartForm(Form)->GetChart();
    ASSERT_NE(Inner, nullptr);
    TChartSeries* Flow = NewSeries("TLineSeries", Form.get(), Inner);
    TChartSeries* Counts = NewSeries("TBarSeries", Form.get(), Inner);
    TChartSeries* Both = NewSeries("TLineSeries", Form.get(), Inner);
    ASSERT_TRUE(Flow != nullptr && Counts != nullptr && Both != nullptr);
    Flow->SetName("Flow");
    Counts->SetName("Counts");
    Both->SetName("Both");
    auto* Function = new TChFunction(Form.get());
    Function->SetName("Function1");
    Both->SetFunction(Function);
    Both->DataSources().Add(Flow);
    Both->DataSources().Add(Counts);
    Form->SetDesigning(false);
    const std::string Now = File("now.rpf");
    WriteComponentFile(Now, Form.get());

    // The older program's entries: a source on another form, Flow, one
    // without a name, Counts.
    std::string Text = FileText(Now);
    const size_t Entry = Text.find("\"Flow\"\n");
    ASSERT_NE(Entry, std::string::npos) << Text;
    const std::string Indent = "\n" + Text.substr(Text.rfind('\n', Entry) + 1, Entry - Text.rfind('\n', Entry) - 1);
    Text.insert(Entry + 7, Indent.substr(1) + "\"\"\n");
    Text.insert(Entry, "\"ForeignSrc\"" + Indent);
    const int ForeignLine = static_cast<int>(std::count(Text.begin(), Text.begin() + static_cast<std::ptrdiff_t>(Entry), '\n')) + 1;
    const std::string Older = File("older.rpf");
    std::ofstream(Older) << Text;

    TRpReport* Loaded = RpLoadReport(Older);
    ASSERT_NE(Loaded, nullptr);
    auto* BackBoth = dynamic_cast<TChartSeries*>(Loaded->Owner()->FindComponent("Both"));
    ASSERT_NE(BackBoth, nullptr);
    ASSERT_EQ(BackBoth->DataSources().Count(), 2);
    EXPECT_EQ(BackBoth->DataSources()[0], Loaded->Owner()->FindComponent("Flow"));
    EXPECT_EQ(BackBoth->DataSources()[1], Loaded->Owner()->FindComponent("Counts"));
    ASSERT_EQ(AnsweredDialogs().size(), 1u);
    EXPECT_EQ(AnsweredDialogs()[0].Kind, TDialogKind::MessageBox);
    const std::string Where = Older + ": ReportForm.Report1.TitleBand1.RpChart1.RpDBChart1.Both.DataSources: ";
    EXPECT_EQ(AnsweredDialogs()[0].Text,
              "The report was opened with what follows left out:\n" + Where +
                  "the entry ForeignSrc was left out: it names no component of the form (line " +
                  std::to_string(ForeignLine) + ")\n" + Where + "an entry without a name was left out (line " +
                  std::to_string(ForeignLine + 2) + ")");
    // Saved again, the form is as the program writes it now.
    const std::string Again = File("again.rpf");
    WriteComponentFile(Again, Loaded->Owner());
    EXPECT_EQ(FileText(Again), FileText(Now));
    RpFreeReport(Loaded);
}
