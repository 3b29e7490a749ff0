/*
 * Implements the run-time services declared alongside: expression elements that read a data set's
 * fields, the report builders, a recursive search for data sets, a find over one page's texts, and
 * two ways to preview or print. Activating a TRpListBuilder first runs TRpBuilder::SetActive. That
 * call runs BuildFramework, which makes or reuses a report and adds a title band and a page-number
 * footer. BuildList then adds a header label and a value expression per field, and hooks the
 * report's OnFitToPage with a closure holding each text's built place, width and font height.
 * Every fit therefore starts again from the built values. FetchReport hands the report over and
 * clears the builder's state, so the builder's destructor leaves the report alone.
 */
#include "report/RpExtra.h"

#include "platform/application/Application.h"
#include "platform/data/DB.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/SysUtils.h"
#include "report/Rp4const.h"
#include "report/RpCtrls.h"
#include "report/RpCtrlsData.h"
#include "report/RpReport.h"

#include <algorithm>
#include <cstdint>
#include <cmath>

// Keeps the data set, the field's index and its name rather than the field itself, so CurrentField
// can find the field again after the data set rebuilds its fields.
TRpEvElementDataField::TRpEvElementDataField(TField* Field)
    : FDataSet(Field->DataSet()), FFieldPos(Field->Index()), FFieldName(Field->FieldName())
{
    SetElementKind(TRpEvElementKind::Leaf);
}

TField* TRpEvElementDataField::CurrentField()
{
    // A field whose data set is nullptr gives nullptr without any lookup.
    if (!FDataSet)
        return nullptr;
    const TFields& Fields = FDataSet->Fields();
    // The remembered position is tried first, and the field there counts only when its name
    // matches without regard to case ("amount" against "AMOUNT"). Otherwise the lookup goes by
    // name, so a moved field is still found and a vanished one gives nullptr.
    if (FFieldPos >= 0 && FFieldPos < Fields.Count()) {
        TField* F = Fields.Fields(FFieldPos);
        if (AnsiUpperCase(F->FieldName()) == AnsiUpperCase(FFieldName))
            return F;
    }
    return FDataSet->FindField(FFieldName);
}

// The field is looked up on every evaluation, so the value comes from the data set's current
// fields and record. A missing field becomes an error result naming it.
void TRpEvElementDataField::Value(TRpFiFo&, TRpEvResult& Result)
{
    const TField* F = CurrentField();
    Result = F ? RpFieldValue(F) : TRpEvResult::Error("Field " + FFieldName + " not found");
}

TRpEvResult RpFieldValue(const TField* Field)
{
    // The casts are tried in this order and the first match wins. A 300-character string yields
    // only its first 255 characters.
    if (dynamic_cast<const TStringField*>(Field))
        return TRpEvResult::String(Field->AsString().substr(0, 255));
    // The database keeps 64-bit integers, as expressions do.
    if (dynamic_cast<const TIntegerField*>(Field))
        return TRpEvResult::Int(Field->AsLargeInt());
    // BCD fields are read through AsFloat and become doubles, like float fields.
    if (dynamic_cast<const TFloatField*>(Field) || dynamic_cast<const TBCDField*>(Field))
        return TRpEvResult::Double(Field->AsFloat());
    if (dynamic_cast<const TBooleanField*>(Field))
        return TRpEvResult::Bool(Field->AsBoolean());
    if (dynamic_cast<const TDateTimeField*>(Field))
        return TRpEvResult::String(Field->AsString());
    // Any other field class, for example a blob, gives an error value naming the field.
    return TRpEvResult::Error("Field " + Field->FieldName() + " is of unknown type");
}

// DatasetName is compared with each data set's upper-cased name, so it must arrive upper-cased. An
// empty DatasetName searches every data set in list order, and the first active one holding the
// field wins.
std::unique_ptr<TRpEvElement> TRpDataSetFields::FindField(const std::string& DatasetName,
                                                          const std::string& FieldName)
{
    if (!FDataSets)
        return nullptr;
    for (TDataSet* D : *FDataSets) {
        if (!DatasetName.empty() && AnsiUpperCase(D->Name()) != DatasetName)
            continue;
        // An inactive data set counts as having no fields.
        if (TField* F = D->Active() ? D->FindField(FieldName) : nullptr)
            return std::make_unique<TRpEvElementDataField>(F);
        // Once the named data set has been tried, the search stops, even if a later data set of
        // the same name holds the field.
        if (!DatasetName.empty())
            return nullptr;
    }
    return nullptr;
}

// ------------------------------------------------------------- builders

TRpBuilder::TRpBuilder(TComponent* AOwner) : TComponent(AOwner), FReportFont(std::make_unique<TFont>())
{
    FReportFont->SetName("Arial");
    // Only stores the value here, because FActive is still false and no report exists until
    // SetActive(true).
    SetOrientation(poPortrait);
}

TRpBuilder::~TRpBuilder() { FreeBuiltReport(); }

void TRpBuilder::FreeBuiltReport()
{
    // Deletes the report only while the builder is active. After FetchReport has cleared FActive,
    // only the pointer is cleared.
    if (FActive)
        delete FBuiltReport;
    FBuiltReport = nullptr;
}

void TRpBuilder::SetActive(bool Value)
{
    // Setting the same value again does nothing, so BuildFramework runs once per activation.
    if (Value == FActive)
        return;
    if (Value)
        BuildFramework();
    else
        FreeBuiltReport();
    // FActive turns true only after BuildFramework has run. Descendants such as TRpListBuilder
    // check Active() after this call to build their own part.
    FActive = Value;
}

void TRpBuilder::SetOrientation(TPrinterOrientation Value)
{
    FOrientation = Value;
    // Reaches the report only while one is built and held; otherwise the next BuildFramework
    // applies the stored value.
    if (FActive && FBuiltReport)
        FBuiltReport->Page()->SetOrientation(Value);
}

void TRpBuilder::SetTitle(const std::string& Value)
{
    FTitle = Value;
    if (FActive && FBuiltReport)
        FBuiltReport->SetReportTitle(Value);
}

TCustomRpReport* TRpBuilder::FetchReport()
{
    // A builder never activated returns nullptr, even when a report was given through
    // SetBuiltReport.
    if (!FActive)
        return nullptr;
    TCustomRpReport* Report = FBuiltReport;
    // Clearing the pointer and FActive together means neither the destructor nor a later
    // SetActive(false) deletes the returned report.
    FBuiltReport = nullptr;
    FActive = false;
    return Report;
}

std::string TRpBuilder::NewName(const std::string& Base)
{
    // Drops Base's first character. "TRpLabel" gives "RpLabel1" on the first call and "RpLabel2"
    // on the next. An empty Base counts under the empty name, giving "1", then "2".
    const std::string Name = Base.empty() ? Base : Base.substr(1);
    // Counters are kept per name in a vector that is searched linearly.
    for (auto& [Key, Count] : FNameCounts)
        if (Key == Name)
            return Name + IntToStr(++Count);
    FNameCounts.emplace_back(Name, 1);
    return Name + "1";
}

void TRpBuilder::RenameObjects()
{
    if (!FBuiltReport)
        return;
    // Components are taken from the report's owner when it has one, so bands and printables owned
    // by the form are named too.
    TComponent* Holder = FBuiltReport->Owner() ? FBuiltReport->Owner() : FBuiltReport;
    for (int I = 0; I < Holder->ComponentCount(); ++I) {
        TComponent* C = Holder->Components(I);
        // Only unnamed components are named, by UniqueName from the class name without its first
        // character. Class names of one character are skipped.
        if (C->Name().empty() && C->ClassName().size() > 1)
            C->SetName(UniqueName(Holder, C->ClassName().substr(1)));
    }
}

namespace {

// Pixel height of a band.
int32_t BandPixels(TRpCustomBand* Band, int Index)
{
    // Switches the band's size to pixels only for this read, then restores its unit, so the band
    // keeps the unit it had.
    Band->Size()->SetPixels();
    const int32_t V = static_cast<int32_t>(std::lround(static_cast<double>(Band->Size()->GetValue(Index))));
    Band->Size()->RestoreUnit();
    return V;
}

void SetBandPixels(TRpCustomBand* Band, int32_t Height)
{
    Band->Size()->SetPixels();
    Band->Size()->SetHeight(Height);
    Band->Size()->RestoreUnit();
}

}  // namespace

void TRpBuilder::BuildFramework()
{
    if (!FBuiltReport) {
        // A new report is owned by the builder's owner. When that owner is a windowed control, the
        // report is placed in it but kept hidden.
        auto* Report = new TRpReport(Owner());
        if (auto* Form = dynamic_cast<TWinControl*>(Owner()))
            Report->SetParent(Form);
        Report->SetVisible(false);
        FBuiltReport = Report;
    }
    TCustomRpReport* R = FBuiltReport;
    // Orientation and font are applied to a supplied report and a new one alike.
    R->Page()->SetOrientation(FOrientation);
    R->SetFont(FReportFont.get());
    // An empty title adds no title band or caption, and TitleCaption stays nullptr.
    if (!FTitle.empty()) {
        R->SetReportTitle(FTitle);
        const bool HadTitle = R->Bands()->HasTitle();
        R->Bands()->SetHasTitle(true);
        TRpCustomBand* TitleBand = R->Bands()->GetBand(1);
        auto* Caption = TitleBand->AddPrintable<TRpLabel>();
        FTitleCaption = Caption;
        // AutoSize is turned on before the caption is set, so the label takes the size of the
        // title in 14-point bold.
        Caption->SetAutoSize(true);
        Caption->SetAlignment(taCenter);
        Caption->SetAlignToBand(true);
        Caption->Font()->SetName("Arial");
        Caption->Font()->SetSize(14);
        Caption->Font()->SetStyle(TFontStyles{fsBold});
        // A title band already in the report keeps its height. A band made here with a caption 22
        // pixels high gets lround(33.0) = 33 pixels.
        Caption->SetCaption(FTitle);
        // A band made here holds its title and a gap below it, as the page
        // footer holds the page number.
        if (!HadTitle)
            SetBandPixels(TitleBand, static_cast<int32_t>(std::lround(1.5 * Caption->Height())));
    }
    const bool HadFooter = R->Bands()->HasPageFooter();
    R->Bands()->SetHasPageFooter(true);
    // Band 6 is the page footer. A right-aligned page-number expression is added on each
    // BuildFramework call.
    TRpCustomBand* Footer = R->Bands()->GetBand(6);
    auto* PageNo = Footer->AddPrintable<TRpExpr>();
    FPageNumber = PageNo;
    PageNo->SetAlignment(taRightJustify);
    PageNo->SetAlignToBand(true);
    // Joins the resource's page word, quoted as a string literal followed by a space, with the
    // PageNumber value.
    PageNo->SetExpression("'" + LoadResString(SRpPage) + " ' + PageNumber");
    if (!HadFooter)
        SetBandPixels(Footer, static_cast<int32_t>(std::lround(1.5 * PageNo->Height())));
}

TRpListBuilder::TRpListBuilder(TComponent* AOwner) : TRpBuilder(AOwner), FFields(std::make_unique<TStringList>()) {}

TRpListBuilder::~TRpListBuilder() = default;

// Copies the given strings into the builder's own list.
void TRpListBuilder::SetFields(TStrings* Value) { FFields->Assign(Value); }

void TRpListBuilder::AddAllFields()
{
    // Lists every field, hidden ones included, unlike an empty Fields list, which BuildList reads
    // as all visible fields. Without a data set the list stays empty.
    FFields->Clear();
    if (FListDataSet)
        for (int I = 0; I < FListDataSet->FieldCount(); ++I)
            FFields->Add(FListDataSet->Fields()[I]->FieldName());
}

void TRpListBuilder::SetActive(bool Value)
{
    // Activating without a data set leaves or makes the builder inactive, freeing any report it
    // built, and builds nothing.
    if (Value && !FListDataSet) {
        TRpBuilder::SetActive(false);
        return;
    }
    const bool Was = Active();
    TRpBuilder::SetActive(Value);
    // BuildList runs only on a change from inactive to active, once the framework exists.
    if (Value && !Was)
        BuildList();
}

namespace {

// A text of a list report as its builder made it: a column's header or
// value (placed: left and width in native units), or the title or the page
// line; its font's height in pixels.
struct TBuiltText {
    TRpPrintable* Printable;
    bool Placed;
    long double Left, Width;
    // Keeps the sign the font stores; FitColumns keeps that sign when it rescales.
    int FontHeight;
};

// The size in points a font of Height pixels prints at.
int PointsOf(const TFont* F, int Height)
{
    // Ignores the sign. A height of -13 at 96 pixels per inch gives lround(9.75) = 10 points.
    return static_cast<int>(std::lround(std::abs(Height) * 72.0 / F->PixelsPerInch()));
}

// The texts still on the report's bands as built, or all of them at the
// scale that ends the last column at the detail band's width: the columns'
// places, widths and fonts, the fonts of the title and the page line.
TRpPageFit FitColumns(TCustomRpReport* R, const std::vector<TBuiltText>& Built)
{
    // Without a detail band nothing is moved, and the result is Readable.
    TRpCustomBand* Detail = R->Bands()->GetBand(4);
    if (!Detail)
        return TRpPageFit::Readable;
    std::vector<const TBuiltText*> Present;
    long double Extent = 0;
    // Only texts still on the title, column header, detail or page footer band are handled, so a
    // text removed since building is skipped. Extent is the rightmost column edge.
    for (TRpCustomBand* Band : {R->Bands()->GetBand(1), R->Bands()->GetBand(3), Detail, R->Bands()->GetBand(6)})
        for (int I = 0; Band && I < Band->ControlCount(); ++I)
            for (const TBuiltText& T : Built)
                if (Band->Controls(I) == T.Printable) {
                    Present.push_back(&T);
                    if (T.Placed)
                        Extent = std::max(Extent, T.Left + T.Width);
                }
    const long double Room = Detail->Size()->WriteValues()[1];
    // Scale always comes from the built places, never from the last fit, so wide enough paper
    // restores everything as built. Extent 2400 with Room 1800 gives 0.75, moving a column at 400
    // with width 600 to 300 with width 450.
    const long double Scale = Extent > Room ? Room / Extent : 1;
    TRpPageFit Fit = TRpPageFit::Readable;
    for (const TBuiltText* T : Present) {
        if (T->Placed) {
            TRpPrintableSize* Size = T->Printable->Size();
            const TRpUnit Units = Size->Units();
            // Left and width are written in native units, the units they were recorded in, and the
            // size's own unit is then restored.
            Size->SetUnits(TRpUnit::Native);
            Size->SetLeft(T->Left * Scale);
            Size->SetWidth(T->Width * Scale);
            Size->SetUnits(Units);
        }
        // Whole pixels, never more than the scale: a value fits the width
        // it fitted.
        TFont* F = T->Printable->Font();
        const int Height = std::max(1, static_cast<int>(std::floor(std::abs(T->FontHeight) * Scale)));
        // A built height of -13 at scale 0.75 gives floor(9.75) = 9, stored as -9.
        F->SetHeight(T->FontHeight < 0 ? -Height : Height);
        // TooSmall only when the scaling took a text below RpSmallestReadableText; a text built
        // smaller than that does not count.
        if (F->Size() < RpSmallestReadableText && PointsOf(F, T->FontHeight) >= RpSmallestReadableText)
            Fit = TRpPageFit::TooSmall;
    }
    return Fit;
}

}  // namespace

void TRpListBuilder::BuildList()
{
    TCustomRpReport* R = BuiltReport();
    FColumns.clear();
    const bool HadDetail = R->Bands()->HasDetail();
    const bool HadHeader = R->Bands()->HasColumnHeader();
    R->Bands()->SetHasDetail(true);
    R->Bands()->SetHasColumnHeader(true);
    // RowHeight starts at two thirds of the detail band's pixel height, and each added column
    // replaces it with its label's height. If no column is added, the band height computed below
    // comes back about as it was.
    int32_t RowHeight = static_cast<int32_t>(std::lround(BandPixels(R->Bands()->GetBand(4), 0) / 1.5));
    if (auto* Report = dynamic_cast<TRpReport*>(R))
        Report->SetDataSet(FListDataSet);
    // An empty Fields list takes the visible fields in field order; otherwise the listed names are
    // used in list order.
    if (FFields->Count() == 0) {
        for (int I = 0; I < FListDataSet->FieldCount(); ++I)
            if (FListDataSet->Fields()[I]->Visible())
                AddColumn(FListDataSet->Fields()[I], RowHeight);
    } else {
        for (int I = 0; I < FFields->Count(); ++I)
            AddColumn(FListDataSet->FieldByName(FFields->Strings(I)), RowHeight);
    }
    // Only bands made here are sized, to 1.5 rows: a label 17 pixels high gives lround(25.5) = 26.
    const auto Height = static_cast<int32_t>(std::lround(RowHeight * 1.5));
    if (!HadDetail)
        SetBandPixels(R->Bands()->GetBand(4), Height);
    if (!HadHeader)
        SetBandPixels(R->Bands()->GetBand(3), Height);
    // Names what AddColumn did not name, such as the bands and the framework's texts.
    RenameObjects();
    std::vector<TBuiltText> Built;
    for (TRpPrintable* P : FColumns) {
        // Index 1 is left and index 3 is width, recorded in native units now, before any fit.
        const std::vector<long double> Values = P->Size()->WriteValues();   // height, left, top, width
        Built.push_back({P, true, Values[1], Values[3], P->Font()->Height()});
    }
    // The title and the page line are recorded unplaced, so FitColumns rescales only their fonts.
    for (TRpPrintable* P : {TitleCaption(), PageNumber()})
        if (P)
            Built.push_back({P, false, 0, 0, P->Font()->Height()});
    // The closure copies Built and the earlier handler, so it outlives the builder. The earlier
    // handler still runs after FitColumns. A TooSmall from the columns wins; otherwise the earlier
    // handler's result, or Readable when there is none, is returned.
    R->OnFitToPage = [Built, Before = R->OnFitToPage](TCustomRpReport* Sender, const TRpMargins& Unprintable) {
        const TRpPageFit Fit = FitColumns(Sender, Built);
        const TRpPageFit Others = Before ? Before(Sender, Unprintable) : TRpPageFit::Readable;
        return Fit == TRpPageFit::TooSmall ? Fit : Others;
    };
}

void TRpListBuilder::AddColumn(TField* Field, int32_t& RowHeight)
{
    // Blob fields, and fields whose names contain a space, slash, backslash, ampersand, percent
    // sign or hyphen, get no column.
    if (Field->IsBlob() || Field->FieldName().find_first_of(" /\\&%-") != std::string::npos)
        return;
    TCustomRpReport* R = BuiltReport();
    TRpCustomBand* Header = R->Bands()->GetBand(3);
    TRpCustomBand* Detail = R->Bands()->GetBand(4);
    auto* Label = Header->AddPrintable<TRpLabel>();
    Label->SetName(NewName("TRpLabel"));
    // The height is taken with the label's initial caption, before it changes.
    RowHeight = Label->Height();
    // While AutoSize is on, a caption of DisplayWidth X characters (at least one) sets the width.
    // AutoSize then goes off, so the header text keeps that width.
    if (Label->AutoSize())
        Label->SetCaption(std::string(static_cast<size_t>(std::max(Field->DisplayWidth(), 1)), 'X'));
    Label->SetAutoSize(false);
    Label->SetCaption(Field->DisplayName());
    Label->Frame()->SetDrawBottom(true);
    auto* Value = Detail->AddPrintable<TRpExpr>();
    Value->SetName(NewName("TRpExpr"));
    Value->SetAutoSize(false);
    Value->SetExpression("[" + Field->FieldName() + "]");
    // The value takes the label's left and width and keeps its own top and height, so header and
    // value line up.
    Value->SetBounds(Label->Left(), Value->Top(), Label->Width(), Value->Height());
    Value->SetAlignment(Field->Alignment());
    const auto Beyond = [&] { return Label->Left() + Label->Width() > Detail->Width(); };
    // A column ending beyond the detail band first turns a portrait report to landscape and
    // recomputes the band values. SetOrientation reaches the page because the builder is already
    // active.
    if (Beyond() && Orientation() == poPortrait) {
        SetOrientation(poLandscape);
        R->SetBandValues();
    }
    // A column that still does not fit has both printables deleted and is left out; later fields
    // are still tried.
    if (Beyond()) {
        delete Label;
        delete Value;
        return;
    }
    FColumns.push_back(Label);
    FColumns.push_back(Value);
}

void RpCreateList(TCustomRpReport*& Report, TComponent* Owner, TDataSet* DataSet, const std::string& Title,
                  TStrings* FieldList)
{
    // After FetchReport the builder holds no report, so its destructor frees nothing.
    TRpListBuilder Builder(Owner);
    Builder.SetListDataSet(DataSet);
    Builder.SetTitle(Title);
    // A non-null Report is built on; nullptr makes BuildFramework create one owned by Owner.
    Builder.SetBuiltReport(Report);
    if (FieldList)
        Builder.SetFields(FieldList);
    Builder.SetActive(true);
    // When activation fails for want of a data set, Report is left as it was passed.
    if (Builder.Active())
        Report = Builder.FetchReport();
}

std::unique_ptr<TStringList> AllDataSets(TComponent* Form, bool IncludeDataModules)
{
    (void)IncludeDataModules;   // the program has no data modules
    auto List = std::make_unique<TStringList>();
    // The lambda takes itself as a parameter in order to recurse. It lists data sets by name and
    // searches each windowed control's own components in turn, depth first.
    const auto Collect = [&List](TComponent* Holder, auto& Self) -> void {
        for (int I = 0; I < Holder->ComponentCount(); ++I) {
            TComponent* C = Holder->Components(I);
            if (auto* D = dynamic_cast<TDataSet*>(C))
                List->AddObject(D->Name(), D);
            else if (dynamic_cast<TWinControl*>(C))
                Self(C, Self);
        }
    };
    // A Form of nullptr gives an empty list.
    if (Form)
        Collect(Form, Collect);
    return List;
}

// ------------------------------------------------------------- text search

namespace {

// One search at a time: the preview's find runs on the GUI thread.
bool SearchBusy = false;

}  // namespace

bool StrInMetafile(const std::string& Str, TMetafile* Metafile, bool CaseSensitive)
{
    // Waits, handling messages, while SearchBusy is set; a null metafile is checked only
    // afterwards.
    while (SearchBusy)
        Application->ProcessMessages();
    if (!Metafile)
        return false;
    // SearchBusy is held true through Busy while the page's texts are searched.
    TValueRollback<bool> Busy(SearchBusy, true);
    // Both sides are upper-cased only when case does not matter. An empty Str matches the first
    // text item, since find of an empty string returns 0; a page with no texts gives false.
    const std::string Wanted = CaseSensitive ? Str : AnsiUpperCase(Str);
    for (const TMetafile::TTextItem& Item : Metafile->TextItems()) {
        const std::string Text = CaseSensitive ? Item.Text : AnsiUpperCase(Item.Text);
        if (Text.find(Wanted) != std::string::npos)
            return true;
    }
    return false;
}

// ------------------------------------------------------------------ print job

void TRpPrintJob::Preview()
{
    // The printer is freed when Preview returns, after its window has closed.
    const auto Printer = std::make_unique<TRpPrinter>(nullptr);
    Printer->SetDestination(rpdMetafile);
    Printer->Preview();
    // Handles messages once so the preview window is up before CreateOutput writes pages into the
    // metafile.
    Application->ProcessMessages();
    CreateOutput(Printer.get());
    // Returns when the preview window closes or the application is terminating.
    while (Printer->ShowingPreview() && !Application->Terminated())
        Application->HandleMessage();
}

void TRpPrintJob::Print()
{
    const auto Printer = std::make_unique<TRpPrinter>(nullptr);
    Printer->SetDestination(rpdPrinter);
    CreateOutput(Printer.get());
}

// --------------------------------------------------------------- file handler

TRpPHandler::~TRpPHandler() = default;

void TRpPHandler::SetFilename(const std::string& Value)
{
    // Setting the current name again does not reload the file.
    if (Value == FFilename)
        return;
    // Printer and name are cleared first, and the new printer is kept only after Load returns, so
    // a throwing Load leaves neither.
    FLoadedPrinter.reset();
    FFilename.clear();
    auto Printer = std::make_unique<TRpPrinter>(nullptr);
    Printer->Load(Value);
    FLoadedPrinter = std::move(Printer);
    FFilename = Value;
}

void TRpPHandler::Preview()
{
    if (!FLoadedPrinter)
        return;
    FLoadedPrinter->Preview();
    // FLoadedPrinter is checked on every pass, because handling a message may have replaced or
    // cleared it through SetFilename.
    while (FLoadedPrinter && FLoadedPrinter->ShowingPreview() && !Application->Terminated())
        Application->HandleMessage();
}

void TRpPHandler::Print()
{
    if (!FLoadedPrinter)
        return;
    // The progress window lives until Print returns and is then freed.
    const std::unique_ptr<TRpProgressListener> Progress = CreateProgressWindow();
    FLoadedPrinter->Print(Progress.get());
}
