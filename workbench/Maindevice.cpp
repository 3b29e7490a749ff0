// The device commands' wiring: each one-byte command's action runs it in
// the window's TDeviceCommands (workbench/DeviceCommands.h), and a firmware
// load that restarts the analyzer leaves it unconnected.
#include "workbench/Main.h"

#include "platform/controls/ActnList.h"

void TMainForm::WireByteCommands()
{
    for (const TDeviceCommands::TByteCommand& C : TDeviceCommands::ByteCommands)
        if (auto* A = dynamic_cast<TAction*>(FindComponent(C.Action)))
            A->OnExecute = [this, A](TObject*) { FCommands.RunByteCommand(*A); };
}

void TMainForm::AnalyzerRestarts()
{
    FConnected = false;
}
