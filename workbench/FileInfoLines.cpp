// The side bar's file lines: their two memos and the actions that show and
// clear them.
#include "workbench/FileInfoLines.h"

#include "platform/controls/Controlbuilder.h"
#include "platform/controls/StdCtrls.h"
#include "workbench/PartAction.h"

namespace {

TMemo* ReadOnlyMemo(TComponent* Owner, TWinControl* Parent, const std::string& Name)
{
    // The memo fills its parent, cannot be edited, and scrolls vertically once its lines outgrow
    // it.
    auto* Memo = NewControl<TMemo>(Owner, Parent, Name);
    Memo->SetAlign(alClient);
    Memo->SetReadOnly(true);
    Memo->SetScrollBars(ssVertical);
    return Memo;
}

// The lines from First to Last, each followed by one blank, as one line.
std::string JoinedLine(const std::string* Lines, int First, int Last)
{
    std::string Out;
    for (int i = First; i <= Last; ++i)
        Out += Lines[i] + " ";
    return Out;
}

}  // namespace

void TFileInfoLines::CreateActions(TComponent& Owner, TActionList& List)
{
    NewPartAction(Owner, List, "actnClearFileInfo", "Clear File Info", [this] { actnClearFileInfoExecute(); });
    NewPartAction(Owner, List, "actnUpdateFileInfo", "Update File Info", [this] { actnUpdateFileInfoExecute(); });
    NewPartAction(Owner, List, "actnClearEvents", "Clear Events", [this] { actnClearEventsExecute(); });
    NewPartAction(Owner, List, "actnUpdateEvents", "Update Events", [this] { actnUpdateEventsExecute(); });
}

void TFileInfoLines::Create(TComponent& Owner, TWinControl& Page)
{
    gbComments = NewControl<TGroupBox>(&Owner, &Page, "gbComments", "Events");
    gbComments->SetHeight(64);
    gbComments->SetAlign(alBottom);
    CommentMemo = ReadOnlyMemo(&Owner, gbComments, "CommentMemo");
    gbFileInfo = NewControl<TGroupBox>(&Owner, &Page, "gbFileInfo", "File Information");
    gbFileInfo->SetAlign(alClient);
    pnlFileInfo = ReadOnlyMemo(&Owner, gbFileInfo, "pnlFileInfo");
}

void TFileInfoLines::actnClearFileInfoExecute()
{
    // Empties the eight file-information lines, 0 to 7, that the update shows, then shows them
    // empty.
    for (int i = 0; i < 8; ++i)
        FFileInfo[i].clear();
    actnUpdateFileInfoExecute();
}

void TFileInfoLines::actnUpdateFileInfoExecute()
{
    TStrings* Lines = pnlFileInfo->Lines();
    Lines->BeginUpdate();
    Lines->Clear();
    for (int i = 0; i < 4; ++i)
        Lines->Add(FFileInfo[i]);
    Lines->Add(JoinedLine(FFileInfo, 4, 7));
    Lines->EndUpdate();
}

void TFileInfoLines::actnClearEventsExecute()
{
    for (std::string& Line : FEvents)
        Line.clear();
    actnUpdateEventsExecute();
}

void TFileInfoLines::actnUpdateEventsExecute()
{
    TStrings* Lines = CommentMemo->Lines();
    Lines->BeginUpdate();
    Lines->Clear();
    Lines->Add(FEvents[0]);
    Lines->Add(JoinedLine(FEvents, 1, 4));
    Lines->EndUpdate();
}
