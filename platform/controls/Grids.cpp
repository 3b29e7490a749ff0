/*
 * Draws a grid of cells on the control's canvas and keeps a current cell, a top row and a Qt
 * vertical scroll bar that mirrors the top row. The text grid adds a map of per-cell texts and an
 * in-place line edit. Each setter clamps the row state, then calls UpdateScrollBar and Invalidate.
 * Paint walks the heading rows and then the scrolled rows, calling DrawCell for each cell. The
 * bar's valueChanged signal feeds back into SetTopRow. The editor's event filter routes Enter, Esc
 * and focus loss into HideEditor, which stores the text through SetEditText.
 */
#include "platform/controls/Grids.h"

#include "platform/private/CanvasQt.h"
#include "platform/private/ControlsQt.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

// The bar is a child widget of the grid's handle; UpdateScrollBar places it along the right edge.
struct TDrawGrid::TData {
    QScrollBar* Bar = nullptr;
};

TDrawGrid::TDrawGrid(TComponent* AOwner) : TCustomControl(AOwner), FData(std::make_unique<TData>())
{
    FData->Bar = new QScrollBar(Qt::Vertical, Handle());
    // Dragging the bar moves TopRow; UpdateScrollBar blocks the bar's signals, so its own setValue
    // does not loop back here.
    QObject::connect(FData->Bar, &QScrollBar::valueChanged,
                     [this](int Value) { InvokeGuarded([this, Value] { SetTopRow(Value); }); });
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 320, 120);
    // Gives the bar its range and geometry for the initial size; with no rows the range is 0..0
    // and the bar stays hidden.
    UpdateScrollBar();
}

TDrawGrid::~TDrawGrid() = default;

void TDrawGrid::SetColCount(int Value)
{
    // There is always at least one column; the current column is pulled back inside, e.g. FCol 4
    // with the count set to 3 becomes 2.
    Value = std::max(Value, 1);
    if (Value == FColCount)
        return;
    FColCount = Value;
    FCol = std::min(FCol, FColCount - 1);
    Invalidate();
}

void TDrawGrid::SetRowCount(int Value)
{
    Value = std::max(Value, 0);
    if (Value == FRowCount)
        return;
    FRowCount = Value;
    // The low bound is the first non-heading row, but never above the last row; an empty grid
    // gives 0..0. E.g. 10 rows with FRow 12 gives 9. TopRow is clamped again because MaxTopRow
    // depends on RowCount.
    FRow = std::clamp(FRow, std::min(FFixedRows, std::max(FRowCount - 1, 0)), std::max(FRowCount - 1, 0));
    FTopRow = std::clamp(FTopRow, MinTopRow(), MaxTopRow());
    UpdateScrollBar();
    Invalidate();
}

void TDrawGrid::SetDefaultColWidth(int Value)
{
    if (Value == FDefaultColWidth)
        return;
    // Negative widths become 0; the scroll bar depends only on rows, so it is not updated.
    FDefaultColWidth = std::max(Value, 0);
    Invalidate();
}

int TDrawGrid::ColWidths(int Index) const
{
    // An entry of -1, an index past the vector, or a negative index all fall back to
    // DefaultColWidth.
    if (Index >= 0 && Index < static_cast<int>(FColWidths.size()) && FColWidths[static_cast<size_t>(Index)] >= 0)
        return FColWidths[static_cast<size_t>(Index)];
    return FDefaultColWidth;
}

void TDrawGrid::SetColWidths(int Index, int Value)
{
    if (Index < 0 || Value == ColWidths(Index))
        return;
    // Gaps are filled with -1 so the columns in between keep the default, e.g. setting column 3 on
    // an empty vector gives {-1,-1,-1,w}.
    if (Index >= static_cast<int>(FColWidths.size()))
        FColWidths.resize(static_cast<size_t>(Index) + 1, -1);
    FColWidths[static_cast<size_t>(Index)] = std::max(Value, 0);
    Invalidate();
}

void TDrawGrid::SetFixedRows(int Value)
{
    Value = std::max(Value, 0);
    if (Value == FFixedRows)
        return;
    FFixedRows = Value;
    FRow = std::clamp(FRow, std::min(FFixedRows, std::max(FRowCount - 1, 0)), std::max(FRowCount - 1, 0));
    FTopRow = std::clamp(FTopRow, MinTopRow(), MaxTopRow());
    UpdateScrollBar();
    Invalidate();
}

int TDrawGrid::MaxTopRow() const
{
    // The last top row that still fills the view, never below MinTopRow. E.g. 20 rows, 1 heading
    // and 5 visible give 15, which shows rows 15..19.
    return std::max(FRowCount - VisibleRowCount(), MinTopRow());
}

void TDrawGrid::SetDefaultRowHeight(int Value)
{
    if (Value == FDefaultRowHeight)
        return;
    // At least 1, because VisibleRowCount and RowAt divide by it.
    FDefaultRowHeight = std::max(Value, 1);
    UpdateScrollBar();
    Invalidate();
}

int TDrawGrid::VisibleRowCount() const
{
    // The height below the heading band in whole rows, at least 1. E.g. height 120, 1 heading and
    // 24-pixel rows give (120-24)/24 = 4.
    return std::max((ClientHeight() - FFixedRows * FDefaultRowHeight) / FDefaultRowHeight, 1);
}

int TDrawGrid::CellsWidth() const
{
    // The bar's width counts only while the bar is shown.
    return ClientWidth() - (FData && FData->Bar->isVisible() ? FData->Bar->width() : 0);
}

TRect TDrawGrid::CellRect(int ACol, int ARow) const
{
    const bool fixed = ARow >= 0 && ARow < FFixedRows;
    if (ACol < 0 || ACol >= FColCount || ARow >= FRowCount || (!fixed && ARow < FTopRow))
        return Rect(0, 0, 0, 0);
    const int top = (fixed ? ARow : FFixedRows + ARow - FTopRow) * FDefaultRowHeight;
    if (top >= ClientHeight())
        return Rect(0, 0, 0, 0);
    int left = 0;
    // Left is the sum of the widths of the earlier columns.
    for (int col = 0; col < ACol; ++col)
        left += ColWidths(col);
    return Rect(left, top, left + ColWidths(ACol), top + FDefaultRowHeight);
}

int TDrawGrid::RowAt(int Y) const
{
    if (Y < 0)
        return -1;
    const int line = Y / FDefaultRowHeight;
    const int row = line < FFixedRows ? line : FTopRow + line - FFixedRows;
    return row < FRowCount ? row : -1;
}

int TDrawGrid::ColAt(int X) const
{
    if (X < 0)
        return -1;
    // A running sum of widths; a zero-width column can never be hit.
    int right = 0;
    for (int col = 0; col < FColCount; ++col) {
        right += ColWidths(col);
        if (X < right)
            return col;
    }
    return -1;
}

void TDrawGrid::SetCol(int Value)
{
    // Out-of-range columns are ignored here; SetRow leaves its range check to SelectCell.
    if (Value >= 0 && Value < FColCount)
        SelectCell(Value, FRow);
}

void TDrawGrid::SetRow(int Value)
{
    SelectCell(FCol, Value);
}

void TDrawGrid::SelectCell(int ACol, int ARow)
{
    // Heading rows, rows out of range and the current cell itself are refused before OnSelectCell
    // is asked. ACol is not checked here.
    if (ARow < FFixedRows || ARow >= FRowCount || (ACol == FCol && ARow == FRow))
        return;
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, ACol, ARow, canSelect);
    if (!canSelect)
        return;
    FCol = ACol;
    FRow = ARow;
    // A row above the view becomes the top row; a row below it becomes the last visible one. E.g.
    // TopRow 1, 4 visible, row 7 makes TopRow 4.
    if (FRow < FTopRow)
        SetTopRow(FRow);
    else if (FRow >= FTopRow + VisibleRowCount())
        SetTopRow(FRow - VisibleRowCount() + 1);
    Invalidate();
}

void TDrawGrid::SetTopRow(int Value)
{
    Value = std::clamp(Value, MinTopRow(), MaxTopRow());
    if (Value == FTopRow)
        return;
    FTopRow = Value;
    UpdateScrollBar();
    Invalidate();
}

void TDrawGrid::UpdateScrollBar()
{
    QScrollBar* bar = FData->Bar;
    // Keeps setRange and setValue from emitting valueChanged back into SetTopRow.
    const QSignalBlocker block(bar);
    const int extent = bar->sizeHint().width();
    bar->setGeometry(std::max(ClientWidth() - extent, 0), 0, extent, ClientHeight());
    bar->setRange(MinTopRow(), MaxTopRow());
    bar->setPageStep(VisibleRowCount());
    bar->setValue(FTopRow);
    // The bar is shown only when the scrolled rows outnumber the visible ones; its visibility
    // changes CellsWidth.
    bar->setVisible(FRowCount - FFixedRows > VisibleRowCount());
}

void TDrawGrid::Paint()
{
    TCanvas* c = Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(ClientRect());
    const int width = CellsWidth();
    // Stops at the first cell that starts at or past the bar's edge. Headings get a shadow line on
    // their right and bottom edges. gdFocused is never passed.
    auto paintRow = [&](int row) {
        const bool fixed = row < FFixedRows;
        for (int col = 0; col < FColCount; ++col) {
            const TRect r = CellRect(col, row);
            if (r.Left >= width)
                break;
            const bool selected = !fixed && row == FRow;
            c->Brush()->SetStyle(bsSolid);
            c->Brush()->SetColor(fixed ? clBtnFace : selected ? clHighlight : Color());
            c->FillRect(r);
            if (fixed) {
                c->Pen()->SetColor(clBtnShadow);
                c->MoveTo(r.Right - 1, r.Top);
                c->LineTo(r.Right - 1, r.Bottom - 1);
                c->LineTo(r.Left - 1, r.Bottom - 1);
            }
            DrawCell(col, row, r,
                     fixed ? TGridDrawState{gdFixed} : selected ? TGridDrawState{gdSelected} : TGridDrawState{});
        }
    };
    // Headings are painted first, then rows from TopRow until one would start at or below the
    // bottom; a partly visible last row is painted.
    for (int row = 0; row < std::min(FFixedRows, FRowCount); ++row)
        paintRow(row);
    for (int row = FTopRow; row < FRowCount; ++row) {
        if ((FFixedRows + row - FTopRow) * FDefaultRowHeight >= ClientHeight())
            break;
        paintRow(row);
    }
}

void TDrawGrid::DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState)
{
    if (OnDrawCell)
        OnDrawCell(this, ACol, ARow, ARect, AState);
}

void TDrawGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    // Focus is taken before selecting. A click right of the last column keeps the current column;
    // a click below the last row does nothing. On a heading row, SelectCell refuses.
    if (CanFocus())
        SetFocus();
    const int row = RowAt(Y);
    const int col = ColAt(X);
    if (row >= 0)
        SelectCell(col >= 0 ? col : FCol, row);
}

bool TDrawGrid::WantsKey(uint16_t Key) const
{
    // TStringGrid extends this list with Enter, Esc, F2 and the left and right arrows.
    return Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT || Key == VK_HOME || Key == VK_END;
}

void TDrawGrid::KeyDown(uint16_t& Key, TShiftState Shift)
{
    TCustomControl::KeyDown(Key, Shift);
    // Targets outside the selectable rows are refused by SelectCell, e.g. Up on the first
    // non-heading row. Key is zeroed even then. PgDn from row 3 with 4 visible in 20 rows goes to
    // 7.
    int target = -1;
    switch (Key) {
    case VK_UP:
        target = FRow - 1;
        break;
    case VK_DOWN:
        target = FRow + 1;
        break;
    case VK_PRIOR:
        target = std::max(FRow - VisibleRowCount(), FFixedRows);
        break;
    case VK_NEXT:
        target = std::min(FRow + VisibleRowCount(), FRowCount - 1);
        break;
    case VK_HOME:
        target = FFixedRows;
        break;
    case VK_END:
        target = FRowCount - 1;
        break;
    default:
        return;
    }
    SetRow(target);
    Key = 0;
}

bool TDrawGrid::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos))
        return true;
    // One row per 120 units of delta, and a positive delta scrolls up. A delta under 120 moves
    // nothing because of the integer division. True is returned even at the ends.
    SetTopRow(FTopRow - WheelDelta / 120);
    return true;
}

void TDrawGrid::BoundsChanged(bool SizeChanged)
{
    TCustomControl::BoundsChanged(SizeChanged);
    if (SizeChanged && FData) {
        // A resize changes VisibleRowCount and with it MaxTopRow, so TopRow is clamped again.
        FTopRow = std::clamp(FTopRow, MinTopRow(), MaxTopRow());
        UpdateScrollBar();
    }
}

// ------------------------------------------------------------ string grid

// The in-place editor: a line edit over the current cell. Enter ends the
// edit, Esc drops it, leaving it ends it.
struct TStringGrid::TEditor : public QObject {
    // The line edit is created once and reused. Open, not the edit's existence, tells whether an
    // edit is running. QPointer goes null if the widget is deleted.
    TStringGrid* Grid = nullptr;
    QPointer<QLineEdit> Edit;
    int Col = 0;
    int Row = 0;
    bool Open = false;

    // Acts only on its own edit while an edit is open. Returning true swallows Enter and Esc so
    // the line edit never sees them, and focus goes back to the grid.
    bool eventFilter(QObject* Object, QEvent* Event) override
    {
        if (Object != Edit || !Open)
            return false;
        if (Event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(Event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                const bool accept = key != Qt::Key_Escape;
                InvokeGuarded([this, accept] {
                    Grid->HideEditor(accept);
                    if (Grid->CanFocus())
                        Grid->SetFocus();
                });
                return true;
            }
        } else if (Event->type() == QEvent::FocusOut) {
            // Losing focus commits the edit. Hiding the edit in HideEditor can itself cause a
            // focus loss, which finds Open already false.
            InvokeGuarded([this] { Grid->HideEditor(true); });
        }
        return false;
    }
};

TStringGrid::TStringGrid(TComponent* AOwner) : TDrawGrid(AOwner), FEditor(std::make_unique<TEditor>())
{
    FEditor->Grid = this;
}

TStringGrid::~TStringGrid()
{
    // The filter checks Open, so events the line edit gets while it is torn down do nothing.
    FEditor->Open = false;
}

std::string TStringGrid::Cells(int ACol, int ARow) const
{
    const auto it = FCells.find({ACol, ARow});
    return it == FCells.end() ? std::string() : it->second;
}

void TStringGrid::SetCells(int ACol, int ARow, const std::string& Value)
{
    if (ACol < 0 || ARow < 0 || Cells(ACol, ARow) == Value)
        return;
    // Only non-empty texts are stored, and a missing cell reads as empty. Indexes past ColCount or
    // RowCount are stored; only negative ones are rejected.
    if (Value.empty())
        FCells.erase({ACol, ARow});
    else
        FCells[{ACol, ARow}] = Value;
    // An open editor on this cell shows the new text.
    if (FEditor->Open && FEditor->Col == ACol && FEditor->Row == ARow && FEditor->Edit)
        FEditor->Edit->setText(QString::fromStdString(Value));
    Invalidate();
}

void TStringGrid::SetOptions(TGridOptions Value)
{
    if (Value == FOptions)
        return;
    FOptions = Value;
    // Turning editing off drops a running edit without storing it.
    if (!FOptions.Contains(goEditing))
        HideEditor(false);
}

bool TStringGrid::EditorMode() const
{
    return FEditor->Open;
}

void TStringGrid::ShowEditor()
{
    if (!FOptions.Contains(goEditing) || FEditor->Open || Row() < FixedRows() || Row() >= RowCount())
        return;
    const TRect r = CellRect(Col(), Row());
    // A cell out of view or in a zero-width column gets no editor.
    if (r.Width() <= 0)
        return;
    if (!FEditor->Edit) {
        FEditor->Edit = new QLineEdit(Handle());
        FEditor->Edit->setFrame(false);
        FEditor->Edit->installEventFilter(FEditor.get());
    }
    QLineEdit* edit = FEditor->Edit;
    // The cell is remembered so HideEditor stores the text there even if the selection moves
    // meanwhile.
    FEditor->Col = Col();
    FEditor->Row = Row();
    FEditor->Open = true;
    edit->setFont(ToQFont(*Font()));
    // The width is clipped at the scroll bar, e.g. a cell at 300..364 with CellsWidth 340 gives
    // 40.
    edit->setGeometry(r.Left, r.Top, std::min(r.Width(), CellsWidth() - r.Left), r.Height());
    edit->setText(QString::fromStdString(Cells(Col(), Row())));
    edit->selectAll();
    edit->show();
    edit->setFocus();
}

void TStringGrid::HideEditor(bool Accept)
{
    if (!FEditor->Open)
        return;
    // Cleared first so that any HideEditor call caused by the hide below returns early. The text
    // is read before hiding.
    FEditor->Open = false;
    const std::string text = FEditor->Edit ? FEditor->Edit->text().toStdString() : std::string();
    if (FEditor->Edit)
        FEditor->Edit->hide();
    if (Accept)
        SetEditText(FEditor->Col, FEditor->Row, text);
}

void TStringGrid::SetEditText(int ACol, int ARow, const std::string& Value)
{
    // The cell is set first, so OnSetEditText may overwrite it.
    SetCells(ACol, ARow, Value);
    if (OnSetEditText)
        OnSetEditText(this, ACol, ARow, Value);
}

void TStringGrid::DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState)
{
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    c->Font()->SetColor(AState.Contains(gdSelected) ? clHighlightText
                        : AState.Contains(gdFixed)  ? clBtnText
                                                    : Font()->Color());
    // A clear brush keeps the fill Paint made; the text sits 2 pixels in. The brush is restored to
    // solid for OnDrawCell, which draws after the text.
    c->Brush()->SetStyle(bsClear);
    c->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, Cells(ACol, ARow));
    c->Brush()->SetStyle(bsSolid);
    TDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}

bool TStringGrid::WantsKey(uint16_t Key) const
{
    // While editing, Enter and Esc are claimed so the form's default and cancel buttons do not
    // take them.
    if (FEditor->Open && (Key == VK_RETURN || Key == VK_ESCAPE))
        return true;
    if (FOptions.Contains(goEditing) && (Key == VK_RETURN || Key == VK_F2))
        return true;
    return Key == VK_LEFT || Key == VK_RIGHT || TDrawGrid::WantsKey(Key);
}

void TStringGrid::KeyDown(uint16_t& Key, TShiftState Shift)
{
    // These keys skip TDrawGrid::KeyDown and with it TCustomControl::KeyDown. SetCol ignores moves
    // past the first or last column.
    if (FOptions.Contains(goEditing) && (Key == VK_RETURN || Key == VK_F2)) {
        ShowEditor();
        Key = 0;
        return;
    }
    if (Key == VK_LEFT || Key == VK_RIGHT) {
        SetCol(Col() + (Key == VK_LEFT ? -1 : 1));
        Key = 0;
        return;
    }
    TDrawGrid::KeyDown(Key, Shift);
}

void TStringGrid::KeyPress(char& Key)
{
    TDrawGrid::KeyPress(Key);
    // A printable character, or one of 128 and above, opens the editor and replaces its text with
    // that character; control characters are left to the grid.
    if (!FOptions.Contains(goEditing) || FEditor->Open || static_cast<unsigned char>(Key) < ' ')
        return;
    ShowEditor();
    if (FEditor->Open && FEditor->Edit) {
        FEditor->Edit->setText(QString(QChar(Key)));
        Key = 0;
    }
}

void TStringGrid::BoundsChanged(bool SizeChanged)
{
    TDrawGrid::BoundsChanged(SizeChanged);
    // A resize commits a running edit.
    if (SizeChanged)
        HideEditor(true);
}
