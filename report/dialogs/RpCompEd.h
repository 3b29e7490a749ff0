// The "Report Settings" editor of a report: paper, margins, columns and the
// first-page-header and last-page-footer options, edited in place.
#pragma once

#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/StdCtrls.h"
#include "report/RpReport.h"

#include <memory>
#include <string>
#include <vector>

class TRpCompEd : public TForm {
public:
    // The standard bands in the order they are applied: page header, title,
    // column header, detail, summary, page footer.
    static constexpr int BandCount = 6;

    explicit TRpCompEd(TComponent* AOwner);

    TRpReport* RpReport() const { return FReport; }
    // Stores the report and loads the controls from it.
    void SetRpReport(TRpReport* Report);
    // Report to controls (numbers as "##0.00" in the report's units).
    void GetValues();
    // Controls to report.
    void SetValues();

    // The data sets the report may use, by name: empty in a new editor.
    TStrings* AvailableDataSets() const { return FAvailableDataSets.get(); }
    // Frees the list held and keeps List.
    void SetAvailableDataSets(std::unique_ptr<TStrings> List) { FAvailableDataSets = std::move(List); }

    // A numeric edit was entered / left (also Enter in it): a number above
    // 1000 shows "Value too big" and brings the entered text back; a text
    // that is no number is refused the same way; otherwise "##0.00". OK
    // pressed as that refusal came stays at the edit.
    void EditEnter(TControl* Edit);
    void EditExit(TControl* Edit);
    // The numeric edits take only digits, the decimal point and backspace;
    // Enter runs the leaving check.
    void NumberKeyPress(TControl* Edit, char& Key);
    // What OK (by click or Return) and Apply check before anything goes to
    // the report: every numeric edit whose number would be applied holds
    // one of at most 1000. The first that does not is said, focused and
    // marked as typed, and false comes back: nothing is applied.
    bool CheckValues();

private:
    TImageList* Pictures;
    TPaintBox* HeadingShape;
    TPaintBox* HeadingPicture;
    TLabel* HeadingLabel;
    TGroupBox* PaperGroup;
    TGroupBox* MarginsGroup;
    TGroupBox* OtherGroup;
    TGroupBox* FrameGroup;
    TGroupBox* BandsGroup;
    TComboBox* PaperSize;
    TEdit* PageWidth;
    TEdit* PageLength;
    TComboBox* OrientationCB;
    TEdit* Topmargin;
    TEdit* BottomMargin;
    TEdit* LeftMargin;
    TEdit* RightMargin;
    TEdit* ColumnMargin;
    TEdit* Columns;
    TSpeedButton* ColumnsUp;
    TSpeedButton* ColumnsDown;
    TCheckBox* BandBox[BandCount];
    TEdit* BandLength[BandCount];
    TComboBox* FontName;
    TComboBox* FontSize;
    TComboBox* Units;
    TCheckBox* PageFrameTop;
    TCheckBox* PageFrameBottom;
    TCheckBox* PageFrameLeft;
    TCheckBox* PageFrameRight;
    TPanel* FrameColor;   // the swatch
    TButton* ChangeColor;
    TEdit* PageFramePenWidth;
    TSpeedButton* PenWidthUp;
    TSpeedButton* PenWidthDown;
    TCheckBox* FirstPageHeader;
    TCheckBox* LastPageFooter;
    TButton* AboutBtn;
    TButton* PreviewBtn;
    TButton* ApplyBtn;
    TButton* OKBtn;
    TButton* CancelBtn;

    void StepColumns(int Delta);
    void StepPenWidth(int Delta);
    void ChangeColorClick();
    void AboutClick();

    TRpReport* FReport = nullptr;
    std::unique_ptr<TStrings> FAvailableDataSets = std::make_unique<TStringList>();
    std::string FEnteredText;
    // The numeric edits, in the order they are checked.
    std::vector<TWinControl*> FNumberEdits;
    // The edit a leaving check refused last, until the user is in it again.
    TControl* FRefused = nullptr;
};
