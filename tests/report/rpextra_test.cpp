// Report forms written to files and read back; untrusted form files.
#include "platform/controls/DialogHook.h"
#include "platform/data/DBTables.h"
#include "platform/streaming/Filer.h"
#include "platform/graphics/Metafile.h"
#include "platform/controls/StdCtrls.h"
#include "report/RpControllerBands.h"
#include "report/RpCtrls.h"
#include "report/RpCtrlsData.h"
#include "report/RpExtra.h"
#include "report/RpRichText.h"
#include "tests/report/PrinterRig.h"
#include "tests/support/ChildTest.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/TextFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string TempFile(const std::string& Name)
{
    // Paths go in the system temporary directory, prefixed with the process id so that concurrent
    // test processes stay apart. Within one process the same Name gives the same path, so
    // File("bad.rpf") in a loop rewrites one file.
    return (std::filesystem::temp_directory_path() / ("rpextra_" + std::to_string(::getpid()) + "_" + Name)).string();
}

// Answers message boxes with OK and keeps their texts.
// Text with the first From replaced by To (a test failure when From is not
// in it).
std::string ReplaceOnce(std::string Text, const std::string& From, const std::string& To)
{
    // Only the first match is replaced; when From is missing, the failure is recorded and Text
    // comes back unchanged.
    const size_t At = Text.find(From);
    EXPECT_NE(At, std::string::npos) << From;
    if (At != std::string::npos)
        Text.replace(At, From.size(), To);
    return Text;
}

class RpExtraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drops the dialogs answered before this test, so Messages sees only this test's.
        ClearAnsweredDialogs();
    }
    void TearDown() override
    {
        // Removes each path that File handed out. A path handed out twice is removed twice, and
        // the result of std::remove is ignored.
        for (const std::string& F : FFiles)
            std::remove(F.c_str());
    }
    // The texts of message boxes in the order they were answered; other dialog kinds are left out.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> M;
        for (const TDialogRequest& R : AnsweredDialogs())
            if (R.Kind == TDialogKind::MessageBox)
                M.push_back(R.Text);
        return M;
    }
    // One message: "Error loading report", then the file's name and Why.
    void ExpectLoadError(const std::string& FileName, const std::string& Why) const
    {
        const std::vector<std::string> M = Messages();
        // Exactly one message is required. ASSERT_EQ returns from this helper only, so the calling
        // test goes on to its next case.
        ASSERT_EQ(M.size(), 1u) << Why;
        const std::string Head = "Error loading report\n" + FileName + ": ";
        EXPECT_EQ(M[0].substr(0, Head.size()), Head);
        // Why is searched for anywhere after the head, so the reason may sit inside a longer text.
        EXPECT_NE(M[0].find(Why, Head.size()), std::string::npos) << M[0];
    }
    std::string File(const std::string& Name)
    {
        // The path is recorded for TearDown before it is returned, so a file a test writes there
        // is removed even when the test fails.
        FFiles.push_back(TempFile(Name));
        return FFiles.back();
    }

    // A Letter report: a title band with a child holding a memo (10 points),
    // a page footer with a page-number field.
    template <class TFormClass = TRpReportForm>
    std::unique_ptr<TFormClass> MakeForm()
    {
        // The report is created with the form as its owner and made its first component, which the
        // tests below reach as Components(0). TFormClass lets the plain-form test build the same
        // content on a TForm.
        auto Form = std::make_unique<TFormClass>(nullptr);
        Form->SetName("ReportForm");
        auto* R = new TRpReport(Form.get());
        R->SetName("Report1");
        R->SetParent(Form.get());
        R->Page()->SetPaperSize(TRpPaperSize::Letter);
        // Seven page values; the round-trip test expects the same seven back, and the broken-file
        // cases remove or add one of them.
        R->Page()->ReadValues({127, 2794, 127, 2159, 127, 127, 0});
        R->SetReportTitle("Round trip");
        R->Bands()->SetHasTitle(true);
        R->Bands()->SetHasPageFooter(true);
        // Band slots are fetched after the flags above are set: slot 1 is the title and slot 6 the
        // page footer, which the plain-form test finds again by their types.
        TRpCustomBand* Title = R->Bands()->GetBand(1);
        Title->SetHasChild(true);
        Title->GetChild()->SetName("TitleChild1");
        // The memo sits on the title's child band, so a loaded memo's parent must be TitleChild1.
        auto* Memo = Title->GetChild()->AddPrintable<TRpMemo>();
        Memo->SetName("Memo1");
        Memo->Font()->SetSize(10);
        Memo->Lines()->SetText("first line\nsecond line");
        auto* Page = R->Bands()->GetBand(6)->AddPrintable<TRpSysData>();
        Page->SetName("PageNo1");
        Page->SetData(rpsPageNumber);
        Page->SetText("Page ");
        return Form;
    }

private:
    // Held for the fixture's lifetime, with mrOk as its answer.
    DialogAnswers FAnswers{mrOk};
    std::vector<std::string> FFiles;
};

std::vector<TRpBandType> BandTypes(TCustomRpReport* R)
{
    std::vector<TRpBandType> T;
    for (TRpCustomBand* B : R->BandList())
        T.push_back(B->BandType());
    // Sorting drops the order of BandList, so two reports with the same bands in another order
    // compare equal.
    std::sort(T.begin(), T.end());
    return T;
}

TEST_F(RpExtraTest, ReportFormRoundTripKeepsValuesBandsAndPages)
{
    auto Form = MakeForm();
    // The report that MakeForm made first.
    auto* Original = dynamic_cast<TRpReport*>(Form->Components(0));
    const std::string Name = File("trip.rpf");
    WriteComponentFile(Name, Form.get());
    const std::string Text = FileText(Name);
    // The file is text: property lines such as FontSize = 10 and object headers naming their class
    // are searched for as written.
    EXPECT_NE(Text.find("FontSize = 10"), std::string::npos) << Text;
    EXPECT_NE(Text.find("TitleChild1: TRpChildBand"), std::string::npos);

    // The loaded report's owner holds the other loaded components, which are looked up through
    // Owner() below; Loaded is freed with RpFreeReport at the end.
    TRpReport* Loaded = RpLoadReport(Name);
    ASSERT_NE(Loaded, nullptr);
    EXPECT_TRUE(Messages().empty());
    // The seven page values come back exactly as MakeForm gave them.
    EXPECT_EQ(Loaded->Page()->WriteValues(), (std::vector<long double>{127, 2794, 127, 2159, 127, 127, 0}));
    EXPECT_EQ(Loaded->ReportTitle(), "Round trip");
    EXPECT_EQ(BandTypes(Loaded), BandTypes(Original));
    ASSERT_EQ(Loaded->Functions()->Count(), 3);
    EXPECT_EQ(Loaded->Functions()->Strings(2), "REPORTTITLE");
    auto* Memo = dynamic_cast<TRpMemo*>(Loaded->Owner()->FindComponent("Memo1"));
    ASSERT_NE(Memo, nullptr);
    EXPECT_EQ(Memo->Font()->Size(), 10);
    // Compared with the original memo rather than a literal, because the lines read back end with
    // a newline that the set text lacked, as PlainFormComesBack shows.
    EXPECT_EQ(Memo->Lines()->Text(), dynamic_cast<TRpMemo*>(Form->FindComponent("Memo1"))->Lines()->Text());
    EXPECT_EQ(Memo->Parent()->Name(), "TitleChild1");
    // Stored as doubles.
    const auto AsDoubles = [](const std::vector<long double>& V) { return std::vector<double>(V.begin(), V.end()); };
    EXPECT_EQ(AsDoubles(Memo->Size()->WriteValues()),
              AsDoubles(dynamic_cast<TRpMemo*>(Form->FindComponent("Memo1"))->Size()->WriteValues()));

    // Written again, the form is the same text.
    const std::string Again = File("again.rpf");
    WriteComponentFile(Again, Loaded->Owner());
    // Loading and writing again gives the same bytes, which the later round trips also check.
    EXPECT_EQ(FileText(Again), Text);

    // Both reports are prepared and run, and the loaded one must give as many pages as the
    // original.
    Original->Prepare();
    Loaded->Prepare();
    ASSERT_NE(Original->RunPrinter(), nullptr);
    ASSERT_NE(Loaded->RunPrinter(), nullptr);
    EXPECT_EQ(Loaded->RunPrinter()->PageCount(), Original->RunPrinter()->PageCount());
    // Only Loaded is freed here; the original goes with Form.
    RpFreeReport(Loaded);
}

TEST_F(RpExtraTest, UntrustedFormFilesGiveNilWithTheMessage)
{
    auto Form = MakeForm();
    const std::string Good = File("good.rpf");
    WriteComponentFile(Good, Form.get());
    const std::string Text = FileText(Good);
    // Each case changes one spot of the good file. ReplaceOnce fails the test when that spot is
    // not found, so the cases follow the writer's output.
    const auto Replace = [&](const std::string& From, const std::string& To) { return ReplaceOnce(Text, From, To); };
    const struct {
        const char* Name;
        std::string Form;
        const char* Why;
    } Cases[] = {
        {"unknown class", Replace("TRpMemo", "TRpNoSuchThing"), "unknown class TRpNoSuchThing"},
        {"unknown property", Replace("ReportTitle =", "NoSuchProperty ="), "unknown property NoSuchProperty"},
        {"wrong kind", Replace("ReportTitle = \"Round trip\"", "ReportTitle = 12"), "a string expected"},
        {"too few values", Replace("2794.0", ""), "6 values instead of 7"},
        {"too many values", Replace("0.0)", "0.0 5.0)"), "more than 7 values"},
        {"huge value", Replace("2159.0", "1e300"), "a value out of range"},
        {"text for a number", Replace("2159.0", "\"wide\""), "a number expected"},
        {"DATA of another length", Replace("\"''\")", ")"), "DATA holds 2 expressions for 3 functions"},
        {"cut file", Text.substr(0, Text.size() / 2), "ends inside the block"},
        {"empty file", "", "a form begins with"},
        {"root of another class", Replace("TRpReportForm", "TRpReport"), "not a TRpReportForm"},
    };
    for (const auto& C : Cases) {
        // Cleared for each case so that ExpectLoadError finds this case's single message; every
        // case writes to the same path.
        ClearAnsweredDialogs();
        const std::string Name = File("bad.rpf");
        WriteFileText(Name, C.Form);
        EXPECT_EQ(RpLoadReport(Name), nullptr) << C.Name;
        ExpectLoadError(Name, C.Why);
    }
    ClearAnsweredDialogs();
    // A path handed out but never written, so opening it fails.
    const std::string Missing = File("missing.rpf");
    EXPECT_EQ(RpLoadReport(Missing), nullptr);
    ExpectLoadError(Missing, "Cannot open file");
}

// ------------------------------------------------------------ pictures

namespace {

// The environment variable through which the parent test passes the saved form's path to the child
// test.
const char* const PictureFormVar = "OZ_PICTURE_FORM";

// The round-trip form with two images on its title: an 8 x 6 bitmap sized
// as a user would (width, then height), red with a blue top-left pixel, and
// a 50 x 40 metafile holding a rectangle.
std::unique_ptr<TRpReportForm> AddPictures(std::unique_ptr<TRpReportForm> Form)
{
    // The first component is the report from MakeForm; both images go on its title band, beside
    // the memo's child band.
    auto* R = dynamic_cast<TRpReport*>(Form->Components(0));
    TRpCustomBand* Title = R->Bands()->GetBand(1);
    TBitmap Bitmap;
    Bitmap.SetWidth(8);
    Bitmap.SetHeight(6);
    Bitmap.Canvas()->Brush()->SetColor(clRed);
    Bitmap.Canvas()->FillRect(Rect(0, 0, 8, 6));
    Bitmap.Canvas()->SetPixels(0, 0, clBlue);
    auto* Image1 = Title->AddPrintable<TRpImage>();
    Image1->SetName("Image1");
    Image1->Picture()->SetGraphic(&Bitmap);
    TMetafile Drawing;
    Drawing.SetWidth(50);
    Drawing.SetHeight(40);
    {
        TMetafileCanvas C(&Drawing, nullptr);
        C.Rectangle(5, 5, 45, 35);
    }
    auto* Image2 = Title->AddPrintable<TRpImage>();
    Image2->SetName("Image2");
    Image2->Picture()->SetGraphic(&Drawing);
    return Form;
}

// Text with the bytes of its first picture replaced by Hex.
std::string WithPictureData(const std::string& Text, const std::string& Hex)
{
    // Only the first Picture.Data block is changed, which the expected messages show to be
    // Image1's: "Picture.Data = {AB}" with Hex "00" becomes "Picture.Data = {00}".
    const size_t Start = Text.find("Picture.Data = {");
    const size_t End = Text.find('}', Start);
    EXPECT_NE(End, std::string::npos);
    return Text.substr(0, Start) + "Picture.Data = {" + Hex + Text.substr(End);
}

}  // namespace

// Each image's picture is stored with its kind and comes back, in a process
// that has read no form before, as the same graphic.
TEST_F(RpExtraTest, PicturesComeBackFromTheSavedFormInAFreshProcess)
{
    // The form is written here and read back by RpExtraChild.PicturesComeBack, which gets the path
    // through PictureFormVar; this test passes when the child test does.
    auto Form = AddPictures(MakeForm());
    const std::string Saved = File("pictures.rpf");
    WriteComponentFile(Saved, Form.get());
    const std::string Text = FileText(Saved);
    // The class name's length and letters open each picture's bytes.
    EXPECT_NE(Text.find("07544269746D6170"), std::string::npos) << Text;       // TBitmap
    EXPECT_NE(Text.find("09544D65746166696C65"), std::string::npos) << Text;   // TMetafile
    EXPECT_TRUE(RunChildTest("RpExtraChild.PicturesComeBack", {std::string(PictureFormVar) + "=" + Saved}));
}

TEST(RpExtraChild, PicturesComeBack)
{
    const std::string Saved = ChildVar(PictureFormVar);
    // An empty variable means the test was started directly rather than by the parent test, so it
    // is skipped.
    if (Saved.empty())
        GTEST_SKIP() << "started by RpExtraTest.PicturesComeBackFromTheSavedFormInAFreshProcess";
    // EnsureApplication runs before anything else is loaded.
    EnsureApplication();
    TRpReport* Loaded = RpLoadReport(Saved);
    ASSERT_NE(Loaded, nullptr);
    auto* Image1 = dynamic_cast<TRpImage*>(Loaded->Owner()->FindComponent("Image1"));
    auto* Image2 = dynamic_cast<TRpImage*>(Loaded->Owner()->FindComponent("Image2"));
    ASSERT_TRUE(Image1 && Image2);
    ASSERT_TRUE(Image1->Picture()->HoldsBitmap());
    TBitmap* B = Image1->Picture()->Bitmap();
    EXPECT_EQ(B->Width(), 8);
    EXPECT_EQ(B->Height(), 6);
    // Pixel (0, 0) is the blue one, and (7, 5), the last pixel of the 8 x 6 bitmap, is still red.
    EXPECT_EQ(B->Canvas()->Pixels(0, 0), clBlue);
    EXPECT_EQ(B->Canvas()->Pixels(7, 5), clRed);
    ASSERT_TRUE(Image2->Picture()->HoldsMetafile());
    TMetafile* M = Image2->Picture()->Metafile();
    EXPECT_EQ(M->Width(), 50);
    EXPECT_EQ(M->Height(), 40);
    // At least one record, so the rectangle's drawing came back.
    EXPECT_GT(M->RecordCount(), 0);
    RpFreeReport(Loaded);
}

// ------------------------------------------------------------ a plain form

namespace {

const char* const PlainFormVar = "OZ_PLAIN_REPORT_FORM";

}  // namespace

// A plain form holding a report is written with each component once, inside
// the block of the parent the reader gives it, and read back into a plain
// form in a fresh process: the report on the form, the bands on the report,
// the printables on their bands.
TEST_F(RpExtraTest, APlainFormHoldingAReportIsWrittenOnceAndReadBackInAFreshProcess)
{
    // The content of MakeForm on a plain TForm; writing it must not throw.
    auto Form = MakeForm<TForm>();
    Form->SetName("PlainForm");
    const std::string Saved = File("plain.rpf");
    ASSERT_NO_THROW(WriteComponentFile(Saved, Form.get()));
    const std::string Text = FileText(Saved);
    // Each component's object block must occur once: a second search that starts one past the
    // first match must find nothing.
    for (int I = 0; I < Form->ComponentCount(); ++I) {
        const std::string Block = "object " + Form->Components(I)->Name() + ":";
        const size_t At = Text.find(Block);
        EXPECT_NE(At, std::string::npos) << Block << "\n" << Text;
        EXPECT_EQ(Text.find(Block, At + 1), std::string::npos) << Block << "\n" << Text;
    }
    EXPECT_TRUE(RunChildTest("RpExtraChild.PlainFormComesBack", {std::string(PlainFormVar) + "=" + Saved}));
}

// Two components of one name that the reader would give one owner (here
// the form: a memo the report owns, beside the form's own) cannot be read
// back: the writer refuses them and leaves the file as it was.
TEST_F(RpExtraTest, TwoComponentsOfOneNameForOneOwnerAreNotWritten)
{
    // Twin is owned by the report but named like the form's Memo1, so reading the file would give
    // both to ReportForm.
    auto Form = MakeForm();
    auto* R = dynamic_cast<TRpReport*>(Form->FindComponent("Report1"));
    auto* Twin = new TRpMemo(R);
    Twin->SetName("Memo1");
    Twin->SetParent(R->Bands()->GetBand(6));
    const std::string Saved = File("twins.rpf");
    // The file holds "kept" beforehand, so the test can see that a refused write leaves it
    // untouched.
    WriteFileText(Saved, "kept");
    try {
        WriteComponentFile(Saved, Form.get());
        // Reached only when the write does not throw.
        ADD_FAILURE();
    } catch (const EWriteError& E) {
        EXPECT_STREQ(E.what(), "Cannot write the form: two components named Memo1 would belong to ReportForm");
    }
    EXPECT_EQ(FileText(Saved), "kept");
}

TEST(RpExtraChild, PlainFormComesBack)
{
    const std::string Saved = ChildVar(PlainFormVar);
    if (Saved.empty())
        GTEST_SKIP() << "started by RpExtraTest.APlainFormHoldingAReportIsWrittenOnceAndReadBackInAFreshProcess";
    EnsureApplication();
    // The report classes are registered before reading, so the reader can make them from the class
    // names in the file.
    RegisterRpClasses();
    TForm Form(nullptr);
    ReadComponentFile(Saved, &Form);
    auto* R = dynamic_cast<TRpReport*>(Form.FindComponent("Report1"));
    ASSERT_NE(R, nullptr);
    EXPECT_EQ(R->Parent(), &Form);
    EXPECT_EQ(R->ReportTitle(), "Round trip");
    // Only the bands of MakeForm come back: the title, the page footer and the title's child.
    EXPECT_EQ(BandTypes(R), (std::vector<TRpBandType>{rbTitle, rbPageFooter, rbChild}));
    auto* Child = dynamic_cast<TRpCustomBand*>(Form.FindComponent("TitleChild1"));
    auto* Memo = dynamic_cast<TRpMemo*>(Form.FindComponent("Memo1"));
    auto* Page = dynamic_cast<TRpSysData*>(Form.FindComponent("PageNo1"));
    ASSERT_TRUE(Child && Memo && Page);
    EXPECT_EQ(Child->Parent(), R);
    EXPECT_EQ(Memo->Parent(), Child);
    // The lines read back end with a newline after the second line.
    EXPECT_EQ(Memo->Lines()->Text(), "first line\nsecond line\n");
    ASSERT_NE(Page->Parent(), nullptr);
    EXPECT_EQ(dynamic_cast<TRpCustomBand*>(Page->Parent())->BandType(), rbPageFooter);
    // Writing the read form to memory must give the file's bytes again, so the read added, lost
    // and moved nothing.
    TMemoryStream Again;
    Again.WriteComponent(&Form);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Again.Memory()), static_cast<size_t>(Again.Size())),
              FileText(Saved));
}

TEST_F(RpExtraTest, PictureBytesThatHoldNoPictureGiveNilWithTheMessage)
{
    // Each case puts Hex in place of Image1's bytes in a good file and expects null plus one
    // message holding Why; the last case's Why carries the whole chain from the property to the
    // cause.
    auto Form = AddPictures(MakeForm());
    const std::string Good = File("good-pictures.rpf");
    WriteComponentFile(Good, Form.get());
    const std::string Text = FileText(Good);
    const struct {
        const char* Name;
        const char* Hex;
        const char* Why;
    } Cases[] = {
        {"no bytes", "", "Stream read error"},
        {"a class name longer than the bytes", "C8544269", "a class name of 200 bytes does not fit"},
        {"a graphic class it does not know", "055449636F6E00", "unknown graphic class \"TIcon\""},
        {"a bitmap without a picture", "07544269746D6170010203", "no picture in its bytes"},
        {"a bitmap without bytes", "07544269746D6170", "0 bytes"},
        {"a metafile that is none", "09544D65746166696C65010203", "not a valid metafile"},
        {"a JPEG cut after its start marker", "07544269746D6170FFD8FF",
         "Image1.Picture.Data: Cannot read the picture: the picture is cut short: the file ends before its image data"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        ClearAnsweredDialogs();
        const std::string Name = File("bad-picture.rpf");
        WriteFileText(Name, WithPictureData(Text, C.Hex));
        EXPECT_EQ(RpLoadReport(Name), nullptr);
        ExpectLoadError(Name, C.Why);
    }
}

// The round-trip form with a group, a sub-detail, data sets, an expression, a
// data text and printer settings of its own.
std::unique_ptr<TRpReportForm> AddDataClasses(std::unique_ptr<TRpReportForm> Form)
{
    // The data sets, group, footer, sub-detail and expression are made with the form as owner. The
    // footer is a plain TRpBand, linked to the group through SetFooterBand, and the test expects
    // it back as a group footer.
    auto* R = dynamic_cast<TRpReport*>(Form->Components(0));
    auto* Orders = new TQuery(Form.get());
    Orders->SetName("Orders");
    Orders->SQL()->SetText("SELECT * FROM ORDERS\nWHERE QTY > 2");
    auto* Cities = new TTable(Form.get());
    Cities->SetName("Cities");
    Cities->SetTableName("CITIES");
    R->SetDataSet(Orders);
    auto* Group = new TRpGroup(Form.get());
    Group->SetName("Group1");
    Group->SetParent(R);
    Group->SetExpression("[COUNTRY]");
    Group->SetReprintOnNewPage(true);
    auto* Footer = new TRpBand(Form.get());
    Footer->SetName("GroupFooter1");
    Footer->SetParent(R);
    Group->SetFooterBand(Footer);
    auto* Sum = Footer->AddPrintable<TRpExpr>();
    Sum->SetName("Sum1");
    Sum->SetExpression("SUM([QTY])");
    Sum->SetMask("#,##0.00");
    Sum->SetResetAfterPrint(true);
    Sum->SetMaster(R);
    auto* Sub = new TRpSubDetail(Form.get());
    Sub->SetName("SubDetail1");
    Sub->SetParent(R);
    Sub->SetDataSet(Cities);
    Sub->SetPrintBefore(true);
    Sub->SetPrintIfEmpty(false);
    Sub->Bands()->SetHasHeader(true);
    auto* City = Sub->AddPrintable<TRpDBText>();
    City->SetName("City1");
    City->SetDataSet(Cities);
    City->SetDataField("CITY");
    City->SetMask("!");
    // The test expects these printer settings back as set; CustomBinCode is left alone and
    // expected back as 0.
    TRpReportPrinterSettings* S = R->PrinterSettings();
    S->SetCopies(3);
    S->SetOutputBin(TRpBin::Manual);
    S->SetDuplex(true);
    S->SetFirstPage(2);
    S->SetLastPage(5);
    S->SetMemoryLimit(1000);
    S->SetPrintMetaFile(true);
    S->SetCollate(1);
    return Form;
}

TEST_F(RpExtraTest, DataClassesAndPrinterSettingsComeBackFromTheFormFile)
{
    auto Form = AddDataClasses(MakeForm());
    const std::string Name = File("data.rpf");
    WriteComponentFile(Name, Form.get());
    const std::string Text = FileText(Name);
    TRpReport* R = RpLoadReport(Name);
    ASSERT_NE(R, nullptr) << Text;
    EXPECT_TRUE(Messages().empty());
    // Every name below is looked up in the owner of the loaded components.
    TComponent* Root = R->Owner();
    const struct {
        const char* Name;
        const char* Class;
    } Classes[] = {{"Orders", "TQuery"},       {"Cities", "TTable"},     {"Group1", "TRpGroup"},
                   {"GroupFooter1", "TRpBand"}, {"Sum1", "TRpExpr"},      {"SubDetail1", "TRpSubDetail"},
                   {"City1", "TRpDBText"},      {"Memo1", "TRpMemo"},     {"PageNo1", "TRpSysData"}};
    for (const auto& C : Classes) {
        TComponent* Found = Root->FindComponent(C.Name);
        ASSERT_NE(Found, nullptr) << C.Name;
        EXPECT_EQ(Found->ClassName(), C.Class);
    }
    auto* Orders = dynamic_cast<TQuery*>(Root->FindComponent("Orders"));
    auto* Cities = dynamic_cast<TTable*>(Root->FindComponent("Cities"));
    EXPECT_EQ(Orders->SQL()->Text(), "SELECT * FROM ORDERS\nWHERE QTY > 2\n");
    // Loading does not open the query.
    EXPECT_FALSE(Orders->Active());
    EXPECT_EQ(Cities->TableName(), "CITIES");
    EXPECT_EQ(R->DataSet(), Orders);

    auto* Group = dynamic_cast<TRpGroup*>(Root->FindComponent("Group1"));
    EXPECT_EQ(Group->Expression(), "[COUNTRY]");
    EXPECT_TRUE(Group->ReprintOnNewPage());
    EXPECT_EQ(Group->FooterBand(), Root->FindComponent("GroupFooter1"));
    // GroupFooter1, linked as the group's footer, comes back with type rbGroupFooter although it
    // was made as a plain TRpBand.
    EXPECT_EQ(Group->FooterBand()->BandType(), rbGroupFooter);
    auto* Sum = dynamic_cast<TRpExpr*>(Root->FindComponent("Sum1"));
    EXPECT_EQ(Sum->Expression(), "SUM([QTY])");
    EXPECT_EQ(Sum->Mask(), "#,##0.00");
    EXPECT_TRUE(Sum->ResetAfterPrint());
    EXPECT_EQ(Sum->Master(), R);
    auto* Sub = dynamic_cast<TRpSubDetail*>(Root->FindComponent("SubDetail1"));
    EXPECT_EQ(Sub->DataSet(), Cities);
    EXPECT_TRUE(Sub->PrintBefore());
    EXPECT_FALSE(Sub->PrintIfEmpty());
    ASSERT_NE(Sub->HeaderBand(), nullptr);
    // The header from SetHasHeader comes back with type rbGroupHeader.
    EXPECT_EQ(Sub->HeaderBand()->BandType(), rbGroupHeader);
    auto* City = dynamic_cast<TRpDBText*>(Root->FindComponent("City1"));
    EXPECT_EQ(City->DataSet(), Cities);
    EXPECT_EQ(City->DataField(), "CITY");
    EXPECT_EQ(City->Mask(), "!");
    EXPECT_EQ(City->Parent(), Sub);

    TRpReportPrinterSettings* S = R->PrinterSettings();
    EXPECT_EQ(S->Copies(), 3);
    EXPECT_EQ(S->OutputBin(), TRpBin::Manual);
    EXPECT_TRUE(S->Duplex());
    EXPECT_EQ(S->FirstPage(), 2);
    EXPECT_EQ(S->LastPage(), 5);
    EXPECT_EQ(S->MemoryLimit(), 1000);
    EXPECT_TRUE(S->PrintMetaFile());
    EXPECT_EQ(S->Collate(), 1);
    EXPECT_EQ(S->CustomBinCode(), 0);

    const std::string Again = File("data-again.rpf");
    WriteComponentFile(Again, Root);
    // The loaded form, written again, gives the same text.
    EXPECT_EQ(FileText(Again), Text);
    RpFreeReport(R);

    // Values that make no sense are refused like any broken file.
    const auto Replace = [&](const std::string& From, const std::string& To) { return ReplaceOnce(Text, From, To); };
    const struct {
        const char* Name;
        std::string Form;
        const char* Why;
    } Cases[] = {
        {"no copies", Replace("Copies = 3", "Copies = 0"), "Copies: a value below 1"},
        {"negative memory limit", Replace("MemoryLimit = 1000", "MemoryLimit = -1"), "a value below 0"},
        {"unknown bin", Replace("OutputBin = Manual", "OutputBin = Chute"), "unknown value Chute"},
        {"group footer is the group", Replace("FooterBand = GroupFooter1", "FooterBand = Group1"),
         "a band linked to itself"},
        {"data set that is a band", Replace("DataSet = Orders", "DataSet = Group1"), "which DataSet does not take"},
        // The group, freed after its footer, named the footer until then.
        {"master that is not there", Replace("Master = Report1", "Master = Repo0t1"), "Repo0t1"},
    };
    for (const auto& C : Cases) {
        ClearAnsweredDialogs();
        const std::string Bad = File("bad-data.rpf");
        WriteFileText(Bad, C.Form);
        EXPECT_EQ(RpLoadReport(Bad), nullptr) << C.Name;
        ExpectLoadError(Bad, C.Why);
    }
}

// ------------------------------------------------- every class, round trip

// Every published property of A and B alike (sub-objects property by
// property, string lists by their text, references by name); rich texts
// also with every format of their text.
// The same kind of graphic of the same size; bitmaps with the same pixels.
void ExpectSamePicture(TPicture* A, TPicture* B, const std::string& Where)
{
    // Both must hold a bitmap or neither before going on, because Bitmap() is used on both sides
    // when A holds one.
    ASSERT_EQ(A->HoldsBitmap(), B->HoldsBitmap()) << Where;
    EXPECT_EQ(A->HoldsMetafile(), B->HoldsMetafile()) << Where;
    EXPECT_EQ(A->Width(), B->Width()) << Where;
    EXPECT_EQ(A->Height(), B->Height()) << Where;
    if (A->HoldsBitmap()) {
        EXPECT_TRUE(A->Bitmap()->SameImage(*B->Bitmap())) << Where;
    }
}

void ExpectSameProperties(TObject* A, TObject* B, const std::string& Path)
{
    // The classes are asserted equal first, so every property read from A's class can be read from
    // B as well.
    ASSERT_EQ(A->ClassType(), B->ClassType()) << Path;
    if (auto* RA = dynamic_cast<TRpCustomRichText*>(A)) {
        EXPECT_EQ(RA->RichEditor()->Document(), dynamic_cast<TRpCustomRichText*>(B)->RichEditor()->Document()) << Path;
    }
    for (const TPropInfo* P : A->ClassType()->Properties()) {
        // Aliases are skipped, so each stored value is compared once.
        if (P->IsAlias())
            continue;
        // Where names the property by its path for failure messages, with one level for each
        // nested object.
        const std::string Where = Path + "." + P->Name();
        switch (P->Kind()) {
        case tkInteger:
        case tkEnumeration:
        case tkSet: EXPECT_EQ(P->GetOrd(A), P->GetOrd(B)) << Where; break;
        case tkFloat: EXPECT_DOUBLE_EQ(P->GetFloat(A), P->GetFloat(B)) << Where; break;
        case tkString: EXPECT_EQ(P->GetString(A), P->GetString(B)) << Where; break;
        case tkComponent: {
            TComponent* CA = P->GetComponent(A);
            TComponent* CB = P->GetComponent(B);
            // References are compared by name because the loaded ones are other objects; "(none)"
            // stands for null on either side.
            EXPECT_EQ(CA ? CA->Name() : "(none)", CB ? CB->Name() : "(none)") << Where;
            break;
        }
        case tkClass: {
            TPersistent* OA = P->GetObject(A);
            TPersistent* OB = P->GetObject(B);
            // Both null or both set; only then may OB be cast below.
            ASSERT_EQ(OA == nullptr, OB == nullptr) << Where;
            if (auto* SA = dynamic_cast<TStrings*>(OA))
                EXPECT_EQ(SA->Text(), dynamic_cast<TStrings*>(OB)->Text()) << Where;
            else if (auto* PA = dynamic_cast<TPicture*>(OA))
                ExpectSamePicture(PA, dynamic_cast<TPicture*>(OB), Where);
            else if (OA)
                ExpectSameProperties(OA, OB, Where);
            break;
        }
        }
    }
}

// A report form over ORDERS (two cities) on which each case places one
// instance of its class, with properties away from their defaults.
class FormRoundTrip : public prnrig::PdfPrinting {
protected:
    // The base setup runs first, then a database file in Dir with two orders: Lyon with quantity 2
    // and Bonn with 5.
    void SetUp() override
    {
        PdfPrinting::SetUp();
        Db = std::make_unique<TDatabase>(nullptr);
        Db->SetDatabaseName(Dir / "orders.db");
        Db->SetCreateIfMissing(true);
        Db->ExecSQL("CREATE TABLE ORDERS (CITY VARCHAR(20), QTY INTEGER, NOTE MEMO, PHOTO BLOB);"
                    "INSERT INTO ORDERS VALUES ('Lyon', 2, 'Lyon note', NULL);"
                    "INSERT INTO ORDERS VALUES ('Bonn', 5, 'Bonn note', NULL);");
        Form = std::make_unique<TRpReportForm>(nullptr);
        Form->SetName("ReportForm");
        R = new TRpReport(Form.get());
        R->SetName("Report1");
        R->SetParent(Form.get());
        Orders = new TQuery(Form.get());
        Orders->SetName("Orders");
        Orders->SQL()->SetText("SELECT * FROM ORDERS");
        // Units are millimetres, so the sizes and positions set below are in mm.
        R->SetUnits(TRpUnit::MM);
        R->Page()->SetPaperSize(TRpPaperSize::A4);
        R->Page()->SetOrientation(poPortrait);
        for (int Margin : {0, 2, 4, 5})
            R->Page()->SetValue(Margin, 10);
        R->SetShowProgress(false);
        R->SetPrevFormStyle(fsStayOnTop);
        R->SetPreviewInitialState(wsMaximized);
        R->SetDataSet(Orders);
        R->Bands()->SetHasTitle(true);
        R->Bands()->SetHasDetail(true);
        R->Bands()->SetHasSummary(true);
        Title()->SetName("Title1");
        Title()->Size()->SetHeight(40);
        Detail()->SetName("Detail1");
        Detail()->Size()->SetHeight(40);
        Summary()->SetName("Summary1");
        Summary()->Size()->SetHeight(20);
    }
    void TearDown() override
    {
        // The form goes before the database, since PrintedText gives its queries Db.
        Form.reset();
        Db.reset();
        PdfPrinting::TearDown();
    }
    // Fixed slots of the report's bands: 1 is the title, 4 the detail and 7 the summary.
    TRpCustomBand* Title() const { return R->Bands()->GetBand(1); }
    TRpCustomBand* Detail() const { return R->Bands()->GetBand(4); }
    TRpCustomBand* Summary() const { return R->Bands()->GetBand(7); }
    // A band of class T named Name on the report, Height mm high.
    template <class T>
    T* AddBand(const std::string& Name, double Height)
    {
        // Owned by the form and parented to the report, like the bands that AddDataClasses makes.
        auto* B = new T(Form.get());
        B->SetName(Name);
        B->SetParent(R);
        B->Size()->SetHeight(Height);
        return B;
    }
    // A printable of class T named Name on Band, at (Left, Top) mm.
    template <class T>
    T* Add(TRpCustomBand* Band, const std::string& Name, double Left, double Top)
    {
        auto* P = Band->AddPrintable<T>();
        P->SetName(Name);
        P->Size()->SetLeft(Left);
        P->Size()->SetTop(Top);
        return P;
    }
    // The text of the report printed to a PDF file named Name, every page.
    std::string PrintedText(TRpReport* Report, TQuery* Data, const std::string& Name)
    {
        // The query is linked to the database and open only while printing. The printer writes to
        // Pdf, which is renamed to Dir/Name, so printing the loaded report later does not
        // overwrite this one.
        Data->SetDatabase(Db.get());
        Data->Open();
        Report->Print();
        Data->Close();
        const std::string File = Dir / Name;
        std::rename(Pdf.c_str(), File.c_str());
        return PdfText(File);
    }

    std::unique_ptr<TDatabase> Db;
    std::unique_ptr<TRpReportForm> Form;
    TQuery* Orders = nullptr;
    TRpReport* R = nullptr;

private:
    DialogAnswers FAnswers{mrOk};
};

TEST_F(FormRoundTrip, EveryPrintableAndBandClassComesBackWithItsClassAndProperties)
{
    struct TCase {
        const char* Class;
        // Places one on the form; returns its name.
        std::function<std::string()> Make;
        // Found in the form file: what marks the properties as written.
        std::vector<std::string> Written;
        // Found in the printed text.
        std::vector<std::string> Printed;
    };
    // Each case adds one component, or sets a property of an existing band, with values that the
    // file and the print must show.
    const TCase Cases[] = {
        {"TRpLabel",
         [&] {
             auto* L = Add<TRpLabel>(Title(), "Label1", 0, 0);
             L->SetCaption("Round trip label");
             L->SetAlignment(taRightJustify);
             L->SetWordWrap(false);
             L->Font()->SetSize(12);
             // Setting BiDiMode also writes ParentBiDiMode = False, which is among the lines
             // checked.
             L->SetBiDiMode(bdRightToLeftNoAlign);
             return L->Name();
         },
         {"Caption = \"Round trip label\"", "Alignment = taRightJustify", "WordWrap = False",
          "BiDiMode = bdRightToLeftNoAlign", "ParentBiDiMode = False"},
         {"Round trip label"}},
        {"TRpMemo",
         [&] {
             auto* M = Add<TRpMemo>(Title(), "Memo1", 0, 10);
             M->Lines()->SetText("memo first\nmemo second");
             M->SetAutoStretch(true);
             return M->Name();
         },
         {"\"memo first\"", "AutoStretch = True"},
         {"memo first", "memo second"}},
        {"TRpSysData",
         [&] {
             auto* D = Add<TRpSysData>(Title(), "PageNo1", 100, 10);
             D->SetData(rpsPageNumber);
             D->SetText("Sheet ");
             D->SetParentFont(true);
             return D->Name();
         },
         {"Data = rpsPageNumber", "Text = \"Sheet \"", "ParentFont = True"},
         {"Sheet 1"}},
        {"TRpShape",
         [&] {
             auto* S = Add<TRpShape>(Title(), "Shape1", 120, 20);
             S->SetShape(rpsRoundRect);
             S->SetRoundFactor(0.25f);
             S->Pen()->SetWidth(3);
             S->SetVertAdjust(2);
             return S->Name();
         },
         {"Shape = rpsRoundRect", "VertAdjust = 2"},
         {}},
        {"TRpImage",
         [&] {
             auto* I = Add<TRpImage>(Title(), "Image1", 150, 20);
             auto Picture = std::make_unique<TBitmap>();
             Picture->SetWidth(8);
             Picture->SetHeight(6);
             Picture->Canvas()->Brush()->SetColor(clRed);
             Picture->Canvas()->FillRect(Rect(0, 0, 8, 6));
             I->Picture()->SetGraphic(Picture.get());
             I->SetStretch(true);
             I->SetCenter(true);
             return I->Name();
         },
         {"Stretch = True", "Center = True", "Picture.Data = {"},
         {}},
        {"TRpDBText",
         [&] {
             auto* T = Add<TRpDBText>(Detail(), "City1", 0, 0);
             T->SetDataSet(Orders);
             T->SetDataField("CITY");
             T->SetMask("!");
             return T->Name();
         },
         {"DataField = \"CITY\"", "DataSet = Orders"},
         {"Lyon", "Bonn"}},
        {"TRpExpr",
         [&] {
             auto* E = Add<TRpExpr>(Detail(), "Expr1", 40, 0);
             // QTY is 2 and 5, so the detail prints Twice 4 and Twice 10.
             E->SetExpression("'Twice ' + STR(ORDERS.QTY * 2)");
             E->SetResetAfterPrint(true);
             return E->Name();
         },
         {"ResetAfterPrint = True"},
         {"Twice 4", "Twice 10"}},
        {"TRpDBCalc",
         [&] {
             auto* C = Add<TRpDBCalc>(Summary(), "Average1", 0, 0);
             C->SetDataField("ORDERS.QTY");
             // The average of QTY over both orders is (2 + 5) / 2 = 3.5, printed with the mask as
             // 3.50.
             C->SetOperation(rpcAverage);
             C->SetPrintMask("0.00");
             C->SetResetBand(dynamic_cast<TRpBand*>(Detail()));
             return C->Name();
         },
         {"Operation = rpcAverage", "DataField = \"ORDERS.QTY\"", "ResetBand = Detail1"},
         {"3.50"}},
        {"TRpExprMemo",
         [&] {
             auto* M = Add<TRpExprMemo>(Detail(), "Merged1", 80, 0);
             M->Lines()->SetText("City: {ORDERS.CITY}\n{''}");
             M->SetRemoveBlankLines(true);
             return M->Name();
         },
         {"RemoveBlankLines = True", "\"City: {ORDERS.CITY}\""},
         {"City: Lyon", "City: Bonn"}},
        {"TRpDBImage",
         [&] {
             auto* I = Add<TRpDBImage>(Detail(), "Photo1", 150, 0);
             I->SetDataSet(Orders);
             I->SetDataField("PHOTO");
             I->SetStretch(true);
             I->SetCenter(false);
             return I->Name();
         },
         {"DataField = \"PHOTO\"", "Center = False", "Stretch = True"},
         {}},
        {"TRpRichText",
         [&] {
             auto* T = Add<TRpRichText>(Title(), "Rich1", 0, 25);
             T->Lines()->SetText("Rich words here");
             T->SetAutoStretch(true);
             T->SetAlignment(taCenter);
             return T->Name();
         },
         {"\"Rich words here\"", "AutoStretch = True", "Alignment = taCenter"},
         {"Rich words here"}},
        {"TRpRichText",
         [&] {
             auto* T = Add<TRpRichText>(Title(), "Rich2", 60, 25);
             T->Size()->SetWidth(60);
             T->Size()->SetHeight(14);
             // In the file each backslash of this RTF is doubled and \plain follows \qr, so the
             // written strings are checked in that form rather than as given.
             T->Lines()->SetText(R"({\rtf1{\fonttbl{\f0 Courier New;}}{\colortbl;\red0\green128\blue0;})"
                                 R"(\qr\f0\fs28\b\cf1 Bold green \u8364?\b0\par\qc\i\li200 \{italic\}\par})");
             return T->Name();
         },
         {"\"{\\\\rtf1", "Courier New;", "\\\\qr\\\\plain\\\\f0\\\\fs28\\\\b\\\\cf1 Bold green \\\\u8364?"},
         {"Bold green", "{italic}"}},
        {"TRpDBRichText",
         [&] {
             auto* T = Add<TRpDBRichText>(Detail(), "Note1", 0, 20);
             T->SetDataSet(Orders);
             T->SetDataField("NOTE");
             return T->Name();
         },
         {"DataField = \"NOTE\""},
         {"Lyon note", "Bonn note"}},
        {"TRpBand",
         [&] {
             // No new band: the fixed detail band gets a property, and its name is what the loop
             // below compares.
             Detail()->SetKeepOnOnePage(true);
             return Detail()->Name();
         },
         {"BandType = rbDetail", "KeepOnOnePage = True"},
         {}},
        {"TRpChildBand",
         [&] {
             Title()->SetHasChild(true);
             TRpCustomBand* Child = Title()->GetChild();
             Child->SetName("TitleChild1");
             Child->Size()->SetHeight(10);
             Add<TRpLabel>(Child, "ChildLabel1", 0, 0)->SetCaption("Below the title");
             return Child->Name();
         },
         {"ParentBand = Title1"},
         {"Below the title"}},
        {"TRpGroup",
         [&] {
             auto* G = AddBand<TRpGroup>("Group1", 10);
             G->SetExpression("ORDERS.CITY");
             G->SetReprintOnNewPage(true);
             Add<TRpLabel>(G, "GroupLabel1", 0, 0)->SetCaption("Group head");
             return G->Name();
         },
         {"Expression = \"ORDERS.CITY\"", "ReprintOnNewPage = True"},
         {"Group head"}},
        {"TRpSubDetail",
         [&] {
             auto* S = AddBand<TRpSubDetail>("SubDetail1", 10);
             S->SetPrintBefore(true);
             Add<TRpLabel>(S, "SubLabel1", 0, 0)->SetCaption("Sub line");
             return S->Name();
         },
         {"PrintBefore = True"},
         {"Sub line"}},
        {"TRpLoopBand",
         [&] {
             auto* L = AddBand<TRpLoopBand>("LoopBand1", 10);
             // Two passes print Pass 0 and Pass 1, with LOOPBAND1 giving the pass counted from 0.
             L->SetPrintCount(2);
             L->SetPrintBefore(true);
             Add<TRpExpr>(L, "LoopIndex1", 0, 0)->SetExpression("'Pass ' + STR(LOOPBAND1)");
             return L->Name();
         },
         {"PrintCount = 2", "PrintBefore = True"},
         {"Pass 0", "Pass 1"}},
        {"TRpStringsBand",
         [&] {
             auto* S = AddBand<TRpStringsBand>("StringsBand1", 10);
             S->Items()->SetText("alpha item\nbeta item");
             // Each item prints once, through STRINGSBAND1.
             Add<TRpExpr>(S, "Item1", 0, 0)->SetExpression("'Item ' + STRINGSBAND1");
             return S->Name();
         },
         {"\"alpha item\"", "\"beta item\""},
         {"Item alpha item", "Item beta item"}},
    };
    std::vector<std::string> Names;
    // Every case is made before anything is written, so all of them share one form, one file and
    // one print.
    for (const TCase& C : Cases)
        Names.push_back(C.Make());
    // Rebuilt once every case has added its bands, before the form is written.
    R->RebuildBandList();

    const std::string File = Dir / "every-class.rpf";
    WriteComponentFile(File, Form.get());
    const std::string Text = FileText(File);
    ClearAnsweredDialogs();
    TRpReport* Loaded = RpLoadReport(File);
    // On failure the first answered dialog's text is shown, or the file text when no dialog came.
    ASSERT_NE(Loaded, nullptr) << (AnsweredDialogs().empty() ? Text : AnsweredDialogs()[0].Text);
    TComponent* Root = Loaded->Owner();
    for (size_t I = 0; I < std::size(Cases); ++I) {
        SCOPED_TRACE(Cases[I].Class);
        for (const std::string& W : Cases[I].Written)
            EXPECT_NE(Text.find(W), std::string::npos) << W;
        TComponent* Original = Form->FindComponent(Names[I]);
        TComponent* Back = Root->FindComponent(Names[I]);
        ASSERT_NE(Back, nullptr);
        EXPECT_EQ(Original->ClassName(), Cases[I].Class);
        EXPECT_EQ(Back->ClassName(), Cases[I].Class);
        ExpectSameProperties(Original, Back, Names[I]);
    }
    EXPECT_NE(Text.find("PrevFormStyle = fsStayOnTop"), std::string::npos);
    EXPECT_NE(Text.find("PreviewInitialState = wsMaximized"), std::string::npos);
    // The report itself is compared too, property by property.
    ExpectSameProperties(R, Loaded, "Report1");
    const std::string Again = Dir / "every-class-again.rpf";
    WriteComponentFile(Again, Root);
    EXPECT_EQ(FileText(Again), Text);

    // The original prints first and each case's printed texts must occur in it; the loaded report,
    // printed with its own Orders query, must then give the same text.
    const std::string Printed = PrintedText(R, Orders, "original.pdf");
    for (const TCase& C : Cases)
        for (const std::string& P : C.Printed)
            EXPECT_NE(Printed.find(P), std::string::npos) << C.Class << ": " << P << "\n" << Printed;
    EXPECT_EQ(PrintedText(Loaded, dynamic_cast<TQuery*>(Root->FindComponent("Orders")), "loaded.pdf"), Printed);
    RpFreeReport(Loaded);
}

TEST_F(RpExtraTest, FirstComponentNoReportGivesNilWithoutMessage)
{
    TRpReportForm Form(nullptr);
    Form.SetName("ReportForm");
    // Label1 is created before Report1, so the form's first component is not a report; loading
    // then gives null without any message.
    auto* Label = new TRpLabel(&Form);
    Label->SetName("Label1");
    auto* R = new TRpReport(&Form);
    R->SetName("Report1");
    R->SetParent(&Form);
    const std::string Name = File("nolead.rpf");
    WriteComponentFile(Name, &Form);
    EXPECT_EQ(RpLoadReport(Name), nullptr);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(RpExtraTest, PopulateFontSizeComboGivesSixteenSizes)
{
    TComboBox Combo(nullptr);
    // The item already in the combo is replaced, not added to: 16 sizes follow, from 8 to 72.
    Combo.Items()->Add("old");
    PopulateFontSizeCombo(&Combo);
    ASSERT_EQ(Combo.Items()->Count(), 16);
    EXPECT_EQ(Combo.Items()->Get(0), "8");
    EXPECT_EQ(Combo.Items()->Get(15), "72");
}

}  // namespace
