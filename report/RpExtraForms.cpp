// Report forms as files: class registration, loading and freeing.
#include "report/RpExtra.h"

#include "platform/application/Application.h"
#include "platform/data/DBTables.h"
#include "platform/controls/Dialogs.h"
#include "platform/streaming/Filer.h"
#include "platform/streaming/PublishedProps.h"
#include "platform/controls/StdCtrls.h"
#include "report/Rp4const.h"
#include "report/RpControllerBands.h"
#include "report/RpCtrls.h"
#include "report/RpCtrlsData.h"
#include "report/RpPrntr.h"
#include "report/RpRichText.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

// Native values (0.1 mm) beyond this are refused: 1 km.
constexpr long double MaxNativeValue = 1e7L;

// Each identifier table is a function-local static built on first use and returned by reference,
// so every Publish call shares one map. Its names are the texts the form stream uses for the
// enumeration's values.
const TIdentMap& UnitIdents()
{
    static const TIdentMap Map = TIdentMap::Names({"rpUnitMM", "rpUnitInches", "rpUnitPixels", "rpUnitCharacters",
                                                   "rpUnitNative"});
    return Map;
}

const TIdentMap& PaperSizeIdents()
{
    static const TIdentMap Map = TIdentMap::Names(
        {"rpDefault", "rpLetter", "rpLetterSmall", "rpTabloid", "rpLedger", "rpLegal", "rpStatement",
         "rpExecutive", "rpA3", "rpA4", "rpA4Small", "rpA5", "rpB4", "rpB5", "rpFolio", "rpQuarto", "rp10X14",
         "rp11X17", "rpNote", "rpEnv9", "rpEnv10", "rpEnv11", "rpEnv12", "rpEnv14", "rpCSheet", "rpDSheet",
         "rpESheet", "rpCustom"});
    return Map;
}

const TIdentMap& OrientationIdents()
{
    static const TIdentMap Map = TIdentMap::Names({"poPortrait", "poLandscape"});
    return Map;
}

const TIdentMap& BandTypeIdents()
{
    static const TIdentMap Map =
        TIdentMap::Names({"rbTitle", "rbPageHeader", "rbDetail", "rbPageFooter", "rbSummary", "rbGroupHeader",
                          "rbGroupFooter", "rbSubDetail", "rbColumnHeader", "rbOverlay", "rbChild"});
    return Map;
}

const TIdentMap& AlignmentIdents()
{
    static const TIdentMap Map = TIdentMap::Names({"taLeftJustify", "taRightJustify", "taCenter"});
    return Map;
}

const TIdentMap& BiDiModeIdents()
{
    static const TIdentMap Map =
        TIdentMap::Names({"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"});
    return Map;
}

const TIdentMap& SysDataIdents()
{
    static const TIdentMap Map = TIdentMap::Names(
        {"rpsTime", "rpsDate", "rpsDateTime", "rpsPageNumber", "rpsReportTitle", "rpsDetailCount", "rpsDetailNo"});
    return Map;
}

const TIdentMap& ShapeIdents()
{
    static const TIdentMap Map = TIdentMap::Names({"rpsRectangle", "rpsCircle", "rpsVertLine", "rpsHorLine",
                                                   "rpsTopAndBottom", "rpsRightAndLeft", "rpsRoundRect"});
    return Map;
}

const TIdentMap& CalcOperationIdents()
{
    static const TIdentMap Map = TIdentMap::Names({"rpcSum", "rpcCount", "rpcMax", "rpcMin", "rpcAverage"});
    return Map;
}

const TIdentMap& FormStyleIdents()
{
    static const TIdentMap Map = TIdentMap::Names({"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"});
    return Map;
}

const TIdentMap& WindowStateIdents()
{
    static const TIdentMap Map = TIdentMap::Names({"wsNormal", "wsMinimized", "wsMaximized"});
    return Map;
}

const TIdentMap& ZoomStateIdents()
{
    static const TIdentMap Map = TIdentMap::Names({"rpZoomToFit", "rpZoomToWidth", "rpZoomOther"});
    return Map;
}

// Bin names carry no prefix, unlike the other tables.
const TIdentMap& BinIdents()
{
    static const TIdentMap Map =
        TIdentMap::Names({"First", "Upper", "Lower", "Middle", "Manual", "Envelope", "EnvManual", "Auto", "Tractor",
                          "SmallFormat", "LargeFormat", "LargeCapacity", "Cassette", "Last"});
    return Map;
}

// A setter of a form file's integer that refuses values below Min.
template <class T>
auto AtLeast(int32_t Min, void (T::*Setter)(int32_t))
{
    // The lambda serves as a property setter. A value below Min throws std::invalid_argument
    // before the real setter runs, so Copies 0 fails with "a value below 1" and the object keeps
    // its value.
    return [Min, Setter](T& Object, int32_t Value) {
        if (Value < Min)
            throw std::invalid_argument("a value below " + std::to_string(Min));
        (Object.*Setter)(Value);
    };
}

// A band that links to itself as its own header, footer or master is refused.
template <class T, class V>
auto NotSelf(void (T::*Setter)(V*))
{
    // Refuses only a link to the object whose property is being set; nullptr and other bands reach
    // the setter.
    return [Setter](T& Object, V* Value) {
        if (Value == &Object)
            throw std::invalid_argument("a band linked to itself");
        (Object.*Setter)(Value);
    };
}

const TIdentMap& OptionIdents()
{
    static const TIdentMap Map = TIdentMap::Names({"FirstPageHeader", "LastPageFooter", "Compression"});
    return Map;
}

// The only options OptionsToBits and BitsToOptions look at.
constexpr TRpReportOption AllOptions[] = {TRpReportOption::FirstPageHeader, TRpReportOption::LastPageFooter,
                                          TRpReportOption::Compression};

// The report options as the bit set the form stream stores.
struct TRpOptionBits {
    uint8_t Value = 0;
    uint8_t Bits() const { return Value; }
    static TRpOptionBits FromBits(uint8_t Bits) { return {Bits}; }
};

TRpOptionBits OptionsToBits(TRpReportOptions Options)
{
    TRpOptionBits B;
    for (TRpReportOption O : AllOptions)
        if (Options.Contains(O))
            B.Value |= static_cast<uint8_t>(1u << static_cast<unsigned>(O));
    return B;
}

TRpReportOptions BitsToOptions(TRpOptionBits Bits)
{
    TRpReportOptions Options;
    for (TRpReportOption O : AllOptions)
        if (Bits.Value & (1u << static_cast<unsigned>(O)))
            Options << O;
    return Options;
}

std::vector<std::string> ReadStringList(TReader* Reader)
{
    std::vector<std::string> Items;
    // Reads strings until the list ends; an empty list gives an empty vector.
    Reader->ReadListBegin();
    while (!Reader->EndOfList())
        Items.push_back(Reader->ReadString());
    Reader->ReadListEnd();
    return Items;
}

void WriteStringList(TWriter* Writer, const TStrings& Items)
{
    Writer->WriteListBegin();
    for (int I = 0; I < Items.Count(); ++I)
        Writer->WriteString(Items.Get(I));
    Writer->WriteListEnd();
}

// A report's Functions in the form: "Strings", the names, and "DATA", the
// expressions in the same order.
class TRpFunctionsStore : public TPersistent {
    OZ_CLASS(TRpFunctionsStore, TPersistent);

public:
    explicit TRpFunctionsStore(TRpEvEnvironment* Environment) : FEnvironment(Environment) {}

    void DefineProperties(TFiler* Filer) override
    {
        TPersistent::DefineProperties(Filer);
        Filer->DefineProperty(
            "Strings",
            [this](TReader* Reader) {
                // Names are read first, and an empty name stops the read with an error. The
                // environment then gets the names with no expressions, so the functions are
                // declared even when DATA is absent.
                FNames.Clear();
                for (const std::string& Name : ReadStringList(Reader)) {
                    if (Name.empty())
                        Reader->Error("a function without a name");
                    FNames.Add(Name);
                }
                TStringList NoData;
                FEnvironment->ReadProperties(FNames, NoData);
            },
            [this](TWriter* Writer) {
                TStringList Names, Data;
                // Each writer asks the environment for names and expressions afresh and writes
                // only its own half.
                FEnvironment->WriteProperties(Names, Data);
                WriteStringList(Writer, Names);
            },
            FEnvironment->Count() > 0);
        Filer->DefineProperty(
            "DATA",
            [this](TReader* Reader) {
                TStringList Data;
                for (const std::string& Text : ReadStringList(Reader))
                    Data.Add(Text);
                // DATA must hold exactly one expression per name from Strings, so 3 names with 2
                // expressions is an error. DATA read without Strings before it is matched against
                // no names.
                if (Data.Count() != FNames.Count())
                    Reader->Error("DATA holds " + std::to_string(Data.Count()) + " expressions for " +
                                  std::to_string(FNames.Count()) + " functions");
                FEnvironment->ReadProperties(FNames, Data);
            },
            [this](TWriter* Writer) {
                TStringList Names, Data;
                FEnvironment->WriteProperties(Names, Data);
                WriteStringList(Writer, Data);
            },
            FEnvironment->Count() > 0);
    }

private:
    TRpEvEnvironment* FEnvironment;
    // Carries the names read from Strings over to the DATA reader, which pairs its expressions
    // with them.
    TStringList FNames;
};

// Runs RegisterRpClasses during static initialization, so the classes are known before any form
// file is read.
const bool Registered = (RegisterRpClasses(), true);

}  // namespace

// ------------------------------------------------------------ stored values

void TRpUnitBase::DefineProperties(TFiler* Filer)
{
    TPersistent::DefineProperties(Filer);
    const size_t Count = ValueCount();
    // A class holding no values writes no Values property.
    if (Count == 0)
        return;
    Filer->DefineProperty(
        "Values",
        [this, Count](TReader* Reader) {
            std::vector<long double> Values;
            Reader->ReadListBegin();
            while (!Reader->EndOfList()) {
                // Checked before the next value is read, so a list one value too long fails at its
                // extra value.
                if (Values.size() == Count)
                    Reader->Error("more than " + std::to_string(Count) + " values");
                const long double V = Reader->ReadFloat();
                // Each value must be finite and at most MaxNativeValue in magnitude, so 1e8 or NaN
                // is refused.
                if (!std::isfinite(V) || std::fabs(V) > MaxNativeValue)
                    Reader->Error("a value out of range");
                Values.push_back(V);
            }
            Reader->ReadListEnd();
            // Only a list of exactly Count values reaches ReadValues. With 4 expected, a list of 3
            // reports "3 values instead of 4".
            if (Values.size() != Count)
                Reader->Error(std::to_string(Values.size()) + " values instead of " + std::to_string(Count));
            ReadValues(Values);
        },
        [this](TWriter* Writer) {
            Writer->WriteListBegin();
            for (long double V : WriteValues())
                Writer->WriteFloat(static_cast<double>(V));
            Writer->WriteListEnd();
        },
        true);
}

// --------------------------------------------------------- property tables

void TRpPage::Publish(TPublisher<TRpPage>& P)
{
    // Each Publish lists the properties a class's form entries hold, with getter, setter and,
    // where given, identifier table and default value.
    P.Integer("Columns", &TRpPage::Columns, &TRpPage::SetColumns).Default(1);
    P.Enumeration("Orientation", &TRpPage::Orientation, &TRpPage::SetOrientation, OrientationIdents())
        .Default(poPortrait);
    P.Enumeration("PaperSize", &TRpPage::PaperSize, &TRpPage::SetPaperSize, PaperSizeIdents());
    P.Boolean("Ruler", &TRpPage::Ruler, &TRpPage::SetRuler).Default(true);
}

void TRpFrame::Publish(TPublisher<TRpFrame>& P)
{
    // Color goes through ColorIdents as well as being an integer.
    P.Integer("Color", &TRpFrame::Color, &TRpFrame::SetColor).Idents(ColorIdents()).Default(0);
    P.Boolean("DrawTop", &TRpFrame::DrawTop, &TRpFrame::SetDrawTop).Default(false);
    P.Boolean("DrawBottom", &TRpFrame::DrawBottom, &TRpFrame::SetDrawBottom).Default(false);
    P.Boolean("DrawLeft", &TRpFrame::DrawLeft, &TRpFrame::SetDrawLeft).Default(false);
    P.Boolean("DrawRight", &TRpFrame::DrawRight, &TRpFrame::SetDrawRight).Default(false);
    P.Enumeration("Style", &TRpFrame::Style, &TRpFrame::SetStyle, PenStyleIdents()).Default(psSolid);
    P.Integer("Width", &TRpFrame::Width, &TRpFrame::SetWidth).Default(1);
}

void TRpBasePanel::Publish(TPublisher<TRpBasePanel>& P)
{
    // Frame is published with a getter only, as an object whose own table is TRpFrame's.
    P.Object("Frame", &TRpBasePanel::Frame);
}

void TRpPrintable::Publish(TPublisher<TRpPrintable>& P)
{
    P.Object("Frame", &TRpPrintable::Frame);
    P.Object("Size", &TRpPrintable::Size);
}

void TRpCustomBand::Publish(TPublisher<TRpCustomBand>& P)
{
    P.Boolean("AlignToBottom", &TRpCustomBand::AlignToBottom, &TRpCustomBand::SetAlignToBottom).Default(false);
    P.Boolean("TransparentBand", &TRpCustomBand::TransparentBand, &TRpCustomBand::SetTransparentBand)
        .Default(true);
    P.Boolean("ForceNewColumn", &TRpCustomBand::ForceNewColumn, &TRpCustomBand::SetForceNewColumn).Default(false);
    P.Boolean("ForceNewPage", &TRpCustomBand::ForceNewPage, &TRpCustomBand::SetForceNewPage).Default(false);
    P.Component("LinkBand", &TRpCustomBand::LinkBand, &TRpCustomBand::SetLinkBand);
    P.Object("Size", &TRpCustomBand::Size);
    P.Boolean("PreCaluculateBandHeight", &TRpCustomBand::PreCaluculateBandHeight,
              &TRpCustomBand::SetPreCaluculateBandHeight)
        .Default(false);
    P.Boolean("KeepOnOnePage", &TRpCustomBand::KeepOnOnePage, &TRpCustomBand::SetKeepOnOnePage).Default(false);
    // Bands give ParentFont no default, unlike labels, which give false.
    PublishParentFont(P);
}

void TRpBand::Publish(TPublisher<TRpBand>& P)
{
    P.Enumeration("BandType", &TRpBand::BandType, &TRpBand::SetBandType, BandTypeIdents()).NoDefault();
}

void TRpChildBand::Publish(TPublisher<TRpChildBand>& P)
{
    P.Component("ParentBand", &TRpChildBand::ParentBand, &TRpChildBand::SetParentBand);
}

void TCustomRpReport::Publish(TPublisher<TCustomRpReport>& P)
{
    // The report's size is its page's: a paper still to be read from the
    // default queue is read before the size is stored.
    const auto PageSize = [](int (TControl::*Size)() const) {
        return [Size](TCustomRpReport& R) {
            R.Page()->TakePendingPaper();
            return (R.*Size)();
        };
    };
    P.Integer("Width", PageSize(&TControl::Width), &TControl::SetWidth);
    P.Integer("Height", PageSize(&TControl::Height), &TControl::SetHeight);
    P.String("BackImageControl", &TCustomRpReport::BackImageControl, &TCustomRpReport::SetBackImageControl)
        .Default("");
    P.Object("Description", &TCustomRpReport::Description);
    P.Object("Functions", &TCustomRpReport::FunctionsStore);
    // Options pass through TRpOptionBits both ways. The default is FirstPageHeader with
    // LastPageFooter, without Compression.
    P.Set(
         "Options", [](TCustomRpReport& R) { return OptionsToBits(R.Options()); },
         [](TCustomRpReport& R, TRpOptionBits B) { R.SetOptions(BitsToOptions(B)); }, OptionIdents())
        .Default(OptionsToBits({TRpReportOption::FirstPageHeader, TRpReportOption::LastPageFooter}));
    P.Object("Page", &TCustomRpReport::Page);
    P.Object("PrinterSettings", &TCustomRpReport::PrinterSettings);
    P.Boolean("PrintIfEmpty", &TCustomRpReport::PrintIfEmpty, &TCustomRpReport::SetPrintIfEmpty).Default(true);
    P.String("ReportTitle", &TCustomRpReport::ReportTitle, &TCustomRpReport::SetReportTitle).Default("");
    P.Boolean("ShowProgress", &TCustomRpReport::ShowProgress, &TCustomRpReport::SetShowProgress).Default(true);
    P.Boolean("SnapToGrid", &TCustomRpReport::SnapToGrid, &TCustomRpReport::SetSnapToGrid).Default(true);
    P.Enumeration("Units", &TCustomRpReport::Units, &TCustomRpReport::SetUnits, UnitIdents()).NoDefault();
    P.Integer("Zoom", &TCustomRpReport::Zoom, &TCustomRpReport::SetZoom).Default(100);
    P.Integer("PreviewWidth", &TCustomRpReport::PreviewWidth, &TCustomRpReport::SetPreviewWidth).Default(600);
    P.Integer("PreviewHeight", &TCustomRpReport::PreviewHeight, &TCustomRpReport::SetPreviewHeight).Default(500);
    P.Boolean("PrevShowThumbs", &TCustomRpReport::PrevShowThumbs, &TCustomRpReport::SetPrevShowThumbs)
        .Default(true);
    P.Boolean("PrevShowSearch", &TCustomRpReport::PrevShowSearch, &TCustomRpReport::SetPrevShowSearch)
        .Default(true);
    P.Enumeration("PrevInitialZoom", &TCustomRpReport::PrevInitialZoom, &TCustomRpReport::SetPrevInitialZoom,
                  ZoomStateIdents())
        .Default(rpZoomToFit);
    P.Enumeration("PrevFormStyle", &TCustomRpReport::PrevFormStyle, &TCustomRpReport::SetPrevFormStyle,
                  FormStyleIdents())
        .Default(fsNormal);
    P.Enumeration("PreviewInitialState", &TCustomRpReport::PreviewInitialState,
                  &TCustomRpReport::SetPreviewInitialState, WindowStateIdents())
        .Default(wsNormal);
}

void TRpReport::Publish(TPublisher<TRpReport>& P)
{
    // Among these tables, TRpReport is the only report class publishing a DataSet link.
    P.Component("DataSet", &TRpReport::DataSet, &TRpReport::SetDataSet);
}

void TRpReportPrinterSettings::Publish(TPublisher<TRpReportPrinterSettings>& P)
{
    using S = TRpReportPrinterSettings;
    // Copies below 1, and FirstPage, LastPage or MemoryLimit below 0, are refused by the AtLeast
    // setters; the other integers are taken as read.
    P.Integer("Copies", &S::Copies, AtLeast(1, &S::SetCopies)).Default(1);
    P.Enumeration("OutputBin", &S::OutputBin, &S::SetOutputBin, BinIdents()).Default(TRpBin::Auto);
    P.Boolean("Duplex", &S::Duplex, &S::SetDuplex).Default(false);
    P.Integer("FirstPage", &S::FirstPage, AtLeast(0, &S::SetFirstPage)).Default(0);
    P.Integer("LastPage", &S::LastPage, AtLeast(0, &S::SetLastPage)).Default(0);
    P.Boolean("UseStandardprinter", &S::UseStandardprinter, &S::SetUseStandardprinter).Default(false);
    P.Boolean("UseCustomBinCode", &S::UseCustomBinCode, &S::SetUseCustomBinCode).Default(false);
    P.Integer("CustomBinCode", &S::CustomBinCode, &S::SetCustomBinCode).Default(0);
    P.Integer("ExtendedDuplex", &S::ExtendedDuplex, &S::SetExtendedDuplex).Default(0);
    P.Boolean("UseCustomPaperCode", &S::UseCustomPaperCode, &S::SetUseCustomPaperCode).Default(false);
    P.Integer("CustomPaperCode", &S::CustomPaperCode, &S::SetCustomPaperCode).Default(0);
    P.Boolean("PrintMetaFile", &S::PrintMetaFile, &S::SetPrintMetaFile).Default(false);
    P.Integer("MemoryLimit", &S::MemoryLimit, AtLeast(0, &S::SetMemoryLimit)).Default(250000);
    P.Integer("PrintQuality", &S::PrintQuality, &S::SetPrintQuality).Default(0);
    P.Integer("Collate", &S::Collate, &S::SetCollate).Default(0);
    P.Integer("ColorOption", &S::ColorOption, &S::SetColorOption).Default(0);
}

void TRpGroup::Publish(TPublisher<TRpGroup>& P)
{
    P.String("Expression", &TRpGroup::Expression, &TRpGroup::SetExpression).Default("");
    // Only FooterBand is guarded against a self-link; Master goes straight to SetMaster.
    P.Component("FooterBand", &TRpGroup::FooterBand, NotSelf(&TRpGroup::SetFooterBand));
    P.Component("Master", &TRpGroup::Master, &TRpGroup::SetMaster);
    P.Boolean("ReprintOnNewPage", &TRpGroup::ReprintOnNewPage, &TRpGroup::SetReprintOnNewPage).Default(false);
}

void TRpControllerBand::Publish(TPublisher<TRpControllerBand>& P)
{
    // SetMaster signals a refused master by returning false, which becomes an exception here.
    P.Component("Master", &TRpControllerBand::Master, [](TRpControllerBand& Band, TComponent* Value) {
        if (!Band.SetMaster(Value))
            throw std::invalid_argument("circular linking of masters");
    });
}

void TRpSubDetail::Publish(TPublisher<TRpSubDetail>& P)
{
    P.Component("DataSet", &TRpSubDetail::DataSet, &TRpSubDetail::SetDataSet);
    // Both header and footer are refused when they name the sub-detail itself.
    P.Component("FooterBand", &TRpSubDetail::FooterBand, NotSelf(&TRpSubDetail::SetFooterBand));
    P.Component("HeaderBand", &TRpSubDetail::HeaderBand, NotSelf(&TRpSubDetail::SetHeaderBand));
    P.Boolean("PrintBefore", &TRpSubDetail::PrintBefore, &TRpSubDetail::SetPrintBefore).Default(false);
    P.Boolean("PrintIfEmpty", &TRpSubDetail::PrintIfEmpty, &TRpSubDetail::SetPrintIfEmpty).Default(true);
}

void TRpLoopBand::Publish(TPublisher<TRpLoopBand>& P)
{
    P.Integer("PrintCount", &TRpLoopBand::PrintCount, &TRpLoopBand::SetPrintCount).Default(0);
    P.Boolean("PrintBefore", &TRpLoopBand::PrintBefore, &TRpLoopBand::SetPrintBefore).Default(false);
}

void TRpStringsBand::Publish(TPublisher<TRpStringsBand>& P)
{
    P.Object("Items", &TRpStringsBand::Items);
    P.Boolean("PrintBefore", &TRpStringsBand::PrintBefore, &TRpStringsBand::SetPrintBefore).Default(false);
}

void TRpCustomLabel::Publish(TPublisher<TRpCustomLabel>& P)
{
    P.Enumeration("Alignment", &TRpCustomLabel::Alignment, &TRpCustomLabel::SetAlignment, AlignmentIdents())
        .Default(taLeftJustify);
    P.Boolean("AlignToBand", &TRpCustomLabel::AlignToBand, &TRpCustomLabel::SetAlignToBand).Default(false);
    P.Boolean("AutoSize", &TRpCustomLabel::AutoSize, &TRpCustomLabel::SetAutoSize).NoDefault();
    P.Boolean("AutoStretch", &TRpCustomLabel::AutoStretch, &TRpCustomLabel::SetAutoStretch).Default(false);
    P.Boolean("Transparent", &TRpCustomLabel::Transparent, &TRpCustomLabel::SetTransparent).NoDefault();
    P.Boolean("WordWrap", &TRpCustomLabel::WordWrap, &TRpCustomLabel::SetWordWrap).Default(true);
    // BiDiMode is stored only while the label does not take it from its parent, so ParentBiDiMode
    // true leaves it out.
    P.Enumeration("BiDiMode", &TRpCustomLabel::BiDiMode, &TRpCustomLabel::SetBiDiMode, BiDiModeIdents())
        .Default(bdLeftToRight)
        .Stored([](TRpCustomLabel& L) { return !L.ParentBiDiMode(); });
    P.Boolean("ParentBiDiMode", &TRpCustomLabel::ParentBiDiMode, &TRpCustomLabel::SetParentBiDiMode).Default(true);
    // Labels give ParentFont a default of false.
    PublishParentFont(P).Default(false);
}

void TRpLabel::Publish(TPublisher<TRpLabel>& P)
{
    P.String("Caption", &TRpLabel::Caption, &TRpLabel::SetCaption).Default("");
}

void TRpMemo::Publish(TPublisher<TRpMemo>& P)
{
    P.Object("Lines", &TRpMemo::Lines);
}

void TRpSysData::Publish(TPublisher<TRpSysData>& P)
{
    P.Enumeration("Data", &TRpSysData::Data, &TRpSysData::SetData, SysDataIdents()).Default(rpsTime);
    P.String("Text", &TRpSysData::Text, &TRpSysData::SetText).Default("");
}

void TRpDBText::Publish(TPublisher<TRpDBText>& P)
{
    P.Component("DataSet", &TRpDBText::DataSet, &TRpDBText::SetDataSet);
    P.String("DataField", &TRpDBText::DataField, &TRpDBText::SetDataField).Default("");
    P.String("Mask", &TRpDBText::Mask, &TRpDBText::SetMask).Default("");
}

void TRpExpr::Publish(TPublisher<TRpExpr>& P)
{
    P.Component("Master", &TRpExpr::Master, &TRpExpr::SetMaster);
    P.Boolean("ResetAfterPrint", &TRpExpr::ResetAfterPrint, &TRpExpr::SetResetAfterPrint).Default(false);
    P.String("Expression", &TRpExpr::Expression, &TRpExpr::SetExpression).Default("");
    P.String("Mask", &TRpExpr::Mask, &TRpExpr::SetMask).Default("");
}

void TRpDBCalc::Publish(TPublisher<TRpDBCalc>& P)
{
    P.String("DataField", &TRpDBCalc::DataField, &TRpDBCalc::SetDataField).Default("");
    P.Component("DataSource", &TRpDBCalc::DataSource, &TRpDBCalc::SetDataSource);
    P.Enumeration("Operation", &TRpDBCalc::Operation, &TRpDBCalc::SetOperation, CalcOperationIdents())
        .Default(rpcSum);
    P.Component("ResetBand", &TRpDBCalc::ResetBand, &TRpDBCalc::SetResetBand);
    // PrintMask is published as another name for Mask.
    P.Alias("PrintMask", "Mask");
}

void TRpExprMemo::Publish(TPublisher<TRpExprMemo>& P)
{
    P.Object("Lines", &TRpExprMemo::Lines);
    P.Boolean("RemoveBlankLines", &TRpExprMemo::RemoveBlankLines, &TRpExprMemo::SetRemoveBlankLines)
        .Default(false);
}

void TRpDBImage::Publish(TPublisher<TRpDBImage>& P)
{
    // Center defaults to true here but to false on TRpImage.
    P.Boolean("Center", &TRpDBImage::Center, &TRpDBImage::SetCenter).Default(true);
    P.String("DataField", &TRpDBImage::DataField, &TRpDBImage::SetDataField).Default("");
    P.Component("DataSet", &TRpDBImage::DataSet, &TRpDBImage::SetDataSet);
    P.Boolean("Stretch", &TRpDBImage::Stretch, &TRpDBImage::SetStretch).Default(false);
}

void TRpCustomRichText::Publish(TPublisher<TRpCustomRichText>& P)
{
    P.Enumeration("Alignment", &TRpCustomRichText::Alignment, &TRpCustomRichText::SetAlignment,
                  AlignmentIdents())
        .Default(taLeftJustify);
    P.Boolean("AutoStretch", &TRpCustomRichText::AutoStretch, &TRpCustomRichText::SetAutoStretch).Default(false);
}

void TRpRichText::Publish(TPublisher<TRpRichText>& P)
{
    P.Object("Lines", &TRpRichText::Lines);
    P.Component("ParentRichEdit", &TRpRichText::ParentRichEdit, &TRpRichText::SetParentRichEdit);
}

void TRpDBRichText::Publish(TPublisher<TRpDBRichText>& P)
{
    P.String("DataField", &TRpDBRichText::DataField, &TRpDBRichText::SetDataField).Default("");
    P.Component("DataSet", &TRpDBRichText::DataSet, &TRpDBRichText::SetDataSet);
}

void TRpShape::Publish(TPublisher<TRpShape>& P)
{
    P.Object("Brush", &TRpShape::Brush);
    P.Object("Pen", &TRpShape::Pen);
    P.Enumeration("Shape", &TRpShape::Shape, &TRpShape::SetShape, ShapeIdents()).Default(rpsRectangle);
    // RoundFactor is the only float property in these tables.
    P.Float("RoundFactor", &TRpShape::RoundFactor, &TRpShape::SetRoundFactor).Default(0);
    P.Integer("VertAdjust", &TRpShape::VertAdjust, &TRpShape::SetVertAdjust).Default(0);
}

void TRpImage::Publish(TPublisher<TRpImage>& P)
{
    P.Boolean("AutoSize", &TRpImage::AutoSize, &TRpImage::SetAutoSize).Default(false);
    P.Boolean("Center", &TRpImage::Center, &TRpImage::SetCenter).Default(false);
    P.Object("Picture", &TRpImage::Picture);
    P.Boolean("Stretch", &TRpImage::Stretch, &TRpImage::SetStretch).Default(false);
}

// ------------------------------------------------------ children and loading

TPersistent* TCustomRpReport::FunctionsStore()
{
    // The store is made on first request and kept by the report. It is given FFunctions itself, so
    // reading it fills the report's own function environment.
    if (!FFunctionsStore)
        FFunctionsStore = std::make_unique<TRpFunctionsStore>(FFunctions.get());
    return FFunctionsStore.get();
}

void TCustomRpReport::Loaded()
{
    // After the base class, the page finishes its loading, then the band list is rebuilt from the
    // bands read, and only then are the band values set.
    TRpBasePanel::Loaded();
    FPage->Loaded();
    RebuildBandList();
    SetBandValues();
}

TRpReportForm::TRpReportForm(TComponent* AOwner) : TForm(AOwner) {}

// ------------------------------------------------------------ registration

void RegisterRpClasses()
{
    // Only these classes can be created from a form file; TTable and TQuery are there so that data
    // sets stored with a report are read too.
    RegisterClasses({TRpReportForm::StaticClass(), TRpReport::StaticClass(), TRpBand::StaticClass(),
                     TRpChildBand::StaticClass(), TRpGroup::StaticClass(), TRpSubDetail::StaticClass(),
                     TRpLoopBand::StaticClass(), TRpStringsBand::StaticClass(), TRpLabel::StaticClass(),
                     TRpMemo::StaticClass(), TRpSysData::StaticClass(), TRpExpr::StaticClass(),
                     TRpDBCalc::StaticClass(), TRpExprMemo::StaticClass(), TRpDBText::StaticClass(),
                     TRpShape::StaticClass(), TRpImage::StaticClass(), TRpDBImage::StaticClass(),
                     TRpRichText::StaticClass(), TRpDBRichText::StaticClass(), TTable::StaticClass(),
                     TQuery::StaticClass()});
}

TRpReport* RpLoadReport(const std::string& FileName)
{
    // Registers again so that loading does not depend on the static registration having already
    // run.
    RegisterRpClasses();
    // The form is owned by Application and, until handed over, by Form, which frees it on every
    // early return.
    std::unique_ptr<TRpReportForm> Form = std::make_unique<TRpReportForm>(Application);
    std::vector<std::string> Notes;
    try {
        // Notes collects what the reader left out of the file.
        ReadComponentFile(FileName, Form.get(), &Notes);
    } catch (const std::exception& E) {
        Form.reset();
        // (A fault of the form names the file already.)
        const bool Named = std::string_view(E.what()).starts_with(FileName + ": ");
        ShowMessage(LoadResString(SRpErrorLoading) + "\n" + (Named ? "" : FileName + ": ") + E.what());
        return nullptr;
    }
    // Only the first component is checked. When it is not a TRpReport, Form frees the form at
    // return and nullptr comes back with no message.
    auto* Report = Form->ComponentCount() > 0 ? dynamic_cast<TRpReport*>(Form->Components(0)) : nullptr;
    if (Report)
        Form.release();   // the application owns it; RpFreeReport frees it
    // What an earlier version wrote and the form cannot hold was left out.
    if (Report && !Notes.empty()) {
        // The notes are shown in one message, one per line, only when a report is returned.
        std::string Text = "The report was opened with what follows left out:";
        for (const std::string& Note : Notes)
            Text += "\n" + Note;
        ShowMessage(Text);
    }
    return Report;
}

void RpFreeReport(TCustomRpReport* Report)
{
    if (!Report)
        return;
    // A report loaded by RpLoadReport has its TRpReportForm as owner, so the form and everything
    // read with it are freed.
    if (TComponent* Owner = Report->Owner())
        delete Owner;
    else
        delete Report;
}

void PopulateFontSizeCombo(TComboBox* Combo)
{
    static constexpr int Sizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
    // Clears the items first, so calling again does not duplicate the sizes.
    Combo->Items()->Clear();
    for (int Size : Sizes)
        Combo->Items()->Add(std::to_string(Size));
}
