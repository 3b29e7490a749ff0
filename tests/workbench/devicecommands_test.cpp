// The device commands of the main window against the analyzer simulator on a
// pseudo-terminal: zeroing, flow port, breath detection and its threshold,
// barometric pressure, the linearization tables, the gas settings, the Debug
// page and the service password. Dialogs and boxes are answered by the hook.
#include "tests/support/DialogAnswers.h"
#include "tests/workbench/MainRig.h"
#include "tests/support/Components.h"
#include "tests/support/FileFaults.h"
#include "tests/workbench/DeviceRig.h"
#include "tests/workbench/DialogRig.h"

#include "analyzer/Flowtables.h"
#include "analyzer/dialogs/AdvancedGasSettings.h"
#include "analyzer/dialogs/BasicGasSettings.h"
#include "analyzer/dialogs/CalculatorGasSettings.h"
#include "analyzer/dialogs/FlashLoadDialog.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Dialogs.h"
#include "platform/testing/KeyStrokes.h"
#include "platform/controls/Mask.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/SysUtils.h"
#include "widgets/IcNumEdit.h"
#include "workbench/Threshold.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Every dialog of a device command answered as a user who changes nothing
// would: forms cancelled, message boxes with OK, file dialogs cancelled. A
// case scripts what it needs on top.
struct Answers : DialogAnswers {
    Answers() { Forms(mrCancel).Messages(mrOk).OpenFile("").SaveFile(""); }
};

}  // namespace

// Each action sends its command once its confirmation (if any) is
// answered OK, and nothing after Cancel.
TEST(DeviceCommands, ActionsSendTheirFrames)
{
    DeviceRig G;
    const char* const ZeroAllText = "Disconnect pressure from the High and \r\nLow Pressure ports.  Click Ok to zero.";
    struct Case {
        const char* Action;
        int Answer;
        const char* Box;  // the confirmation asked, or nullptr
        Strings Frames;
    };
    const Case Cases[] = {
        {"actnZeroAll", mrOk, ZeroAllText, {Frame('Z', "2"), Frame('Z', "b")}},
        {"actnZeroAll", mrCancel, ZeroAllText, {}},
        {"actnZeroHPress", mrOk, "Disconnect pressure from the High Pressure port.  \r\nClick Ok to zero.",
         {Frame('Z', "H")}},
        {"actnZeroLPress", mrCancel, "Disconnect pressure from the Low Pressure port.  \r\nClick Ok to zero.", {}},
        {"actnZeroFlow", mrOk, nullptr, {Frame('Z', "F")}},
        {"actnZeroVolume", mrOk, nullptr, {Frame('Z', "V")}},
        {"actnZeroOxygen21", mrOk, nullptr, {Frame('Z', "O")}},
        {"actnZeroOxygen100", mrOk, nullptr, {Frame('Z', "C")}},
        {"actnZeroAuto", mrOk, nullptr, {Frame('Z', "1")}},
        {"actnZeroManual", mrOk, nullptr, {Frame('Z', "0")}},
        {"actnFlowPortHigh", mrOk, nullptr, {Frame('S', "2")}},
        {"actnFlowPortLow", mrOk, nullptr, {Frame('S', "1")}},
        {"actnBDBiDi", mrOk, nullptr, {Frame('B', "1")}},
        {"actnBDUniInsp", mrOk, nullptr, {Frame('B', "2")}},
        {"actnBDUniExp", mrOk, nullptr, {Frame('B', "3")}},
        {"actnBDNone", mrOk, nullptr, {Frame('B', "0")}},
    };
    for (const Case& C : Cases) {
        Answers A;
        A.Messages(C.Answer);
        ASSERT_TRUE(G.Action(C.Action)->Enabled()) << C.Action;
        G.Action(C.Action)->Execute();
        EXPECT_EQ(G.Sent(), C.Frames) << C.Action;
        const Strings Expected = C.Box ? Strings{C.Box} : Strings{};
        EXPECT_EQ(A.MessageTexts(), Expected) << C.Action;
        if (C.Box) {
            EXPECT_EQ(A.Asked()[0].Buttons, (TMsgDlgButtons{mbOK, mbCancel}.Bits())) << C.Action;
        }
    }
    // The tool button runs the bi-directional mode.
    Find<TToolButton>(G.R.Form.get(), "btnBreathDetect")->Click();
    EXPECT_EQ(G.Sent(), Strings{Frame('B', "1")});
}

// Zero Flow clears the flow sensor's offset: the flow statistics read the
// true flow afterwards.
TEST(DeviceCommands, ZeroFlowClearsTheFlowOffset)
{
    DeviceRig G;
    {
        auto L = G.R.Sim.Lock();
        G.R.Sim.Device().Waveform = {sim::SimSample{}};  // no flow at all
        G.R.Sim.Device().Offsets.Flow = 5;
    }
    const TSignalStats& Flow = G.R.Form->SignalStats(sigFlow);
    ASSERT_TRUE(ProcessUntil([&] { return std::fabs(Flow.Current() - 5) < 0.01; }));
    G.Action("actnZeroFlow")->Execute();
    EXPECT_EQ(G.Sent(), Strings{Frame('Z', "F")});
    EXPECT_TRUE(ProcessUntil([&] { return std::fabs(Flow.Current()) < 0.01; }));
    {
        auto L = G.R.Sim.Lock();
        EXPECT_EQ(G.R.Sim.Device().Offsets.Flow, 0);
    }
}

namespace {

// What a refused entry left when the dialog asked again.
struct TRefusal {
    int Rounds = 0;          // times the dialog asked
    std::string Caption;     // the dialog's caption and the field's text at first
    std::string Start;
    std::string Shown;       // the field's text then
    std::string Marked;      // its selection
    TNumEditState State = esNormal;
};

// Runs Action with Typed typed key by key into Field of its dialog, then OK
// (with Return, the Return key in the field first). A box that says why the
// entry was refused is shown and answered by Return where the keyboard is:
// it closes alone. The dialog asked again is read, then OK is pressed again
// (refused again), then Cancel.
TRefusal TypeAndConfirm(DeviceRig& G, Answers& A, const char* Action, const char* Field, const std::string& Typed,
                        bool Return = false)
{
    A.MessageKeys("\r");
    TRefusal R;
    A.Forms([&](TComponent* F) {
        Application->ProcessMessages();   // the dialog comes up
        auto* E = Find<TIcNumSpin>(F, Field);
        switch (R.Rounds++) {
        case 0:
            R.Caption = dynamic_cast<TForm*>(F)->Caption();
            R.Start = E->Text();
            E->SetFocus();
            E->SelectAll();
            TypeKeys(E, Typed + (Return ? "\r" : ""));
            // OK, or after Return, whose refusal keeps the dialog up, OK.
            return mrOk;
        case 1:
            R.Shown = E->Text();
            R.Marked = E->SelText();
            R.State = E->State();
            return mrOk;
        default: return mrCancel;
        }
    });
    G.Action(Action)->Execute();
    return R;
}

}  // namespace

// The threshold goes out as typed, in hundredths truncated on the digits
// typed (0.53 is 53, 0.999 is 99); the analyzer's status echoes the whole
// unsigned word, so the next dialog shows what was sent. A value past 16
// bits, or 327.67 (the word 7FFF, read back as "no value"), is refused with
// a message whose box Return closes alone; the field keeps the entry as
// typed, marked; OK again refuses again; nothing is sent. Default offers
// 2.0 on the low flow port and 0.5 on any other.
TEST(DeviceCommands, BreathThreshold)
{
    DeviceRig G;
    const std::string NoValueWhy = "the analyzer reads 327.67 L/min as \"no value\"; 327.66 or 327.68 is taken";
    struct Case {
        const char* Typed;
        Strings Frames;
        bool RoundTrip;        // the status frame brings it back
        std::string Told;      // refused: the message
        bool Return = false;   // confirmed with Return in the field
    };
    const Case Cases[] = {
        {"0.01", {Frame('H', Bytes{0x00, 0x01})}, true, ""},
        {"0.29", {Frame('H', Bytes{0x00, 0x1D})}, false, ""},
        {"0.53", {Frame('H', Bytes{0x00, 0x35})}, false, ""},
        {"1.13", {Frame('H', Bytes{0x00, 0x71})}, false, ""},
        {"0.999", {Frame('H', Bytes{0x00, 0x63})}, false, ""},
        {"2.999", {Frame('H', Bytes{0x01, 0x2B})}, false, ""},
        {"600", {Frame('H', Bytes{0xEA, 0x60})}, false, ""},
        {"327.66", {Frame('H', Bytes{0x7F, 0xFE})}, true, ""},
        {"327.68", {Frame('H', Bytes{0x80, 0x00})}, true, ""},
        {"655.35", {Frame('H', Bytes{0xFF, 0xFF})}, true, ""},
        {"327.67", {}, false, IcCheckRefusal("327.67", NoValueWhy)},
        {"655.36", {}, false, IcLimitRefusal("655.36", "from 0 to 655.35")},
        {"1000", {}, false, IcLimitRefusal("1000", "from 0 to 655.35")},
        {"1000", {}, false, IcLimitRefusal("1000", "from 0 to 655.35"), true},
        {"2,5", {}, false, IcCommaRefusal("2,5"), true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Typed) + (C.Return ? " Return" : " OK"));
        Answers A;
        const TRefusal R = TypeAndConfirm(G, A, "actnBDThreshold", "eThreshold", C.Typed, C.Return);
        EXPECT_EQ(R.Caption, "Breath Detect");
        EXPECT_EQ(G.Sent(), C.Frames);
        if (C.Told.empty()) {
            EXPECT_EQ(R.Rounds, 1);
            EXPECT_TRUE(A.MessageTexts().empty());
            if (!C.RoundTrip)
                continue;
            G.R.Sim.SendStatus();
            const float Sent = static_cast<float>(std::stod(C.Typed));
            EXPECT_TRUE(ProcessUntil([&] { return Probe(*G.R.Form).BreathThreshold() == Sent; }));
            Answers B;
            std::string Shown;
            B.Forms([&](TComponent* F) {
                Shown = Find<TIcNumSpin>(F, "eThreshold")->Text();
                return mrCancel;
            });
            G.Action("actnBDThreshold")->Execute();
            EXPECT_EQ(static_cast<float>(StrToFloat(Shown)), Sent);
            continue;
        }
        EXPECT_EQ(R.Rounds, 3) << "the refused entry closed the dialog";
        EXPECT_EQ(A.MessageTexts(), Strings{C.Told});
        EXPECT_EQ(A.KeyResults(), std::vector<int>{mrOk}) << "Return did not close the box";
        EXPECT_EQ(R.Shown, C.Typed);
        EXPECT_EQ(R.Marked, C.Told.find("2,5") != std::string::npos ? "," : C.Typed);
        EXPECT_EQ(R.State, esError);
    }
    // Cancel sends nothing.
    {
        Answers A;
        A.Forms([&](TComponent* F) {
            TypeKeys(Find<TIcNumSpin>(F, "eThreshold"), "3");
            return mrCancel;
        });
        G.Action("actnBDThreshold")->Execute();
        EXPECT_EQ(G.Sent(), Strings{});
    }

    // The Default button, by flow port (the analyzer reports its port).
    for (auto [Port, Expected] : {std::pair{1, 2.0}, std::pair{2, 0.5}}) {
        G.R.Form->ShowFlowPort(Port);
        Answers A;
        double Shown = 0;
        A.Forms([&](TComponent* F) {
            Find<TButton>(F, "btnDefault")->Click();
            Shown = Find<TIcNumSpin>(F, "eThreshold")->Value();
            return mrCancel;
        });
        G.Action("actnBDThreshold")->Execute();
        EXPECT_DOUBLE_EQ(Shown, Expected) << Port;
    }
}

// The barometric pressure goes out as whole mmHg (0.5 added, truncated),
// only strictly between 500 and 800: the entry takes 500.5 to 799.4. A
// value past them, typed or the reading the dialog starts from, is refused
// as it stands with a message (its box closed by Return alone), the dialog
// stays open, OK again refuses again: nothing is sent. A value inside goes
// out, and the analyzer then streams it.
TEST(DeviceCommands, BarometricPressure)
{
    DeviceRig G;
    const TSignalStats& Baro = G.R.Form->SignalStats(sigBaroPressure);
    const std::string Limits = "from 500.5 to 799.4";
    struct Case {
        double Reading;     // mmHg the analyzer streams when the dialog opens
        const char* Typed;  // "": OK on the reading as shown
        Strings Frames;
        bool Refused;
        bool Return = false;
    };
    const Case Cases[] = {
        {760, "500", {}, true},
        {760, "800", {}, true},
        {760, "800", {}, true, true},
        {760, "799.9", {}, true},
        {760, "799.5", {}, true},
        {760, "500.4", {}, true},
        {760, "-760", {}, true},
        {450, "", {}, true},
        {812.5, "", {}, true},
        {760, "500.5", {Frame('C', Bytes{'B', 0x01, 0xF5})}, false},
        {760, "799.4", {Frame('C', Bytes{'B', 0x03, 0x1F})}, false},
        {742.3, "", {Frame('C', Bytes{'B', 0x02, 0xE6})}, false},
        {742.3, "759.5", {Frame('C', Bytes{'B', 0x02, 0xF8})}, false, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Typed) + " from " + std::to_string(C.Reading) + (C.Return ? " Return" : ""));
        {
            auto L = G.R.Sim.Lock();
            G.R.Sim.Device().BaroPressure = C.Reading;
        }
        ASSERT_TRUE(ProcessUntil([&] { return std::fabs(Baro.Current() - C.Reading) < 0.01; }));
        G.Sent();
        Answers A;
        const TRefusal R = TypeAndConfirm(G, A, "actnBarometricPressure", "eValue", C.Typed, C.Return);
        EXPECT_EQ(R.Caption, "Barometric Pressure");
        EXPECT_EQ(R.Start, FormatFloat("#0.#", C.Reading));
        EXPECT_EQ(G.Sent(), C.Frames);
        const std::string Entry = *C.Typed ? C.Typed : FormatFloat("#0.#", C.Reading);
        if (!C.Refused) {
            EXPECT_EQ(R.Rounds, 1);
            EXPECT_TRUE(A.MessageTexts().empty());
            continue;
        }
        EXPECT_EQ(R.Rounds, 3);
        EXPECT_EQ(A.MessageTexts(), Strings{IcLimitRefusal(Entry, Limits)});
        EXPECT_EQ(A.KeyResults(), std::vector<int>{mrOk}) << "Return did not close the box";
        EXPECT_EQ(R.Shown, Entry);
        EXPECT_EQ(R.Marked, Entry);
    }
    EXPECT_TRUE(ProcessUntil([&] { return std::fabs(Baro.Current() - 760) < 0.01; }));
}

// On a line that has said nothing yet, Breath Detect and Barometric
// Pressure show no value as if the analyzer had reported it: the field is
// blank with a note, and OK on the blank field is refused with a message,
// nothing sent. A value typed then goes out.
TEST(DeviceCommands, ValuesNeverReportedShowBlankWithANote)
{
    MainRig R;
    R.StartSim();
    R.Build();
    WorkbenchDialogs D;
    TdlgThreshold Threshold(nullptr);
    dlgThreshold = &Threshold;
    const TScopeExit Gone([] { dlgThreshold = nullptr; });
    R.Sim.ClearReceived();
    const struct {
        const char* Action;
        const char* Field;
    } Cases[] = {{"actnBDThreshold", "eThreshold"}, {"actnBarometricPressure", "eValue"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Action);
        DialogAnswers A;
        A.Messages(mrOk);
        int Round = 0;
        std::string Shown;
        bool Noted = false;
        std::string Note;
        A.Forms([&](TComponent* F) {
            if (Round++ > 0)
                return mrCancel;
            Shown = Find<TIcNumSpin>(F, C.Field)->Text();
            Noted = Find<TLabel>(F, "lblNotReported")->Visible();
            Note = Find<TLabel>(F, "lblNotReported")->Caption();
            return mrOk;
        });
        Find<TAction>(R.Form.get(), C.Action)->Execute();
        EXPECT_EQ(Shown, "");
        EXPECT_TRUE(Noted);
        EXPECT_EQ(Note, "Not reported by the analyzer: type a value.");
        EXPECT_EQ(Round, 2) << "OK took the blank field";
        ASSERT_EQ(A.MessageTexts().size(), 1u);
        EXPECT_EQ(A.MessageTexts()[0].rfind(Note, 0), 0u) << A.MessageTexts()[0];
        EXPECT_TRUE(R.Sim.Received().empty());
    }
}

namespace {

// A low-flow table in the simulator's registers whose checksum matches.
void PutLowFlowTable(sim::AnalyzerSim& Sim, uint16_t Base, bool GoodChecksum)
{
    auto L = Sim.Lock();
    auto& Regs = Sim.Device().Registers;
    uint16_t Sum = 0;
    for (int i = 0; i < 26; ++i) {
        const auto V = static_cast<uint16_t>(Base + i * 7);
        Regs[static_cast<uint16_t>(140 + i)] = V;
        Sum = static_cast<uint16_t>(Sum + V);
    }
    Regs[194] = 0x0001;
    Regs[195] = 0x0203;
    Regs[197] = GoodChecksum ? Sum : static_cast<uint16_t>(Sum + 1);
}

std::map<uint16_t, uint16_t> LowFlowRegisters(sim::AnalyzerSim& Sim)
{
    auto L = Sim.Lock();
    std::map<uint16_t, uint16_t> Out;
    for (const auto& [Reg, Value] : Sim.Device().Registers)
        if ((Reg >= 140 && Reg < 166) || Reg == 194 || Reg == 195 || Reg == 197)
            Out[Reg] = Value;
    return Out;
}

}  // namespace

// Download proposes the serial number and " LF.zrb" and writes the name
// with its extension forced to ".zrb" (asking before replacing a file of
// that name); loading the file puts the registers back.
TEST(DeviceCommands, FlowTablesDownloadAndLoad)
{
    DeviceRig G;
    G.R.Form->SetSerialNumber("123456");
    PutLowFlowTable(G.R.Sim, 1000, true);
    const auto Original = LowFlowRegisters(G.R.Sim);

    {
        Answers A;
        A.SaveFile(G.R.Dir + "/table.txt");
        G.Action("actnReadLowFlowTable")->Execute();
        ASSERT_FALSE(A.Asked().empty());
        EXPECT_EQ(A.Asked()[0].Kind, TDialogKind::SaveFile);
        EXPECT_EQ(A.Asked()[0].Caption, "Save Low Flow Linearization Table As");
        EXPECT_EQ(ExtractFileName(A.Asked()[0].Text), "123456 LF.zrb");
        EXPECT_EQ(A.Asked()[0].Filter, "VI Duri Linearization Table|*.zrb");
        EXPECT_EQ(A.MessageTexts(), Strings{"Linearization Table Saved."});
        EXPECT_EQ(A.Asked().back().Caption, "Information");
    }
    const std::string Table = G.R.Dir + "/table.zrb";
    EXPECT_TRUE(FileExists(Table));
    EXPECT_FALSE(FileExists(G.R.Dir + "/table.txt"));
    std::string Text;
    ASSERT_TRUE(ReadWholeFile(Table, Text));

    // table.txt again: table.zrb exists, and No keeps it and reads nothing.
    {
        PutLowFlowTable(G.R.Sim, 2000, true);
        G.Sent();
        Answers A;
        A.SaveFile(G.R.Dir + "/table.txt");
        A.On(TDialogKind::MessageBox, [](const TDialogRequest& Q, TDialogAnswer& An) {
            An.ModalResult = Q.Text.find("already exists") != std::string::npos ? mrNo : mrOk;
            return true;
        });
        G.Action("actnReadLowFlowTable")->Execute();
        EXPECT_EQ(A.MessageTexts(), Strings{"table.zrb already exists.\nDo you want to replace it?"});
        EXPECT_TRUE(G.Sent().empty());
        std::string After;
        ASSERT_TRUE(ReadWholeFile(Table, After));
        EXPECT_EQ(After, Text);
    }

    // A table whose checksum does not match is reported as an error.
    {
        PutLowFlowTable(G.R.Sim, 3000, false);
        Answers A;
        A.SaveFile(G.R.Dir + "/bad.zrb");
        G.Action("actnReadLowFlowTable")->Execute();
        ASSERT_EQ(A.MessageTexts().size(), 1u);
        EXPECT_EQ(A.MessageTexts()[0].rfind("Error Reading Linearization Table\n", 0), 0u) << A.MessageTexts()[0];
        EXPECT_EQ(A.Asked().back().Caption, "Error");
    }

    // Loading the first file restores the registers.
    {
        Answers A;
        A.OpenFile(Table);
        G.Action("actnLoadLowFlowTable")->Execute();
        ASSERT_FALSE(A.Asked().empty());
        EXPECT_EQ(A.Asked()[0].Caption, "Open Low Flow Linearization Table");
        EXPECT_EQ(A.Asked()[0].Filter, "VI Duri Linearization Table|*.zrb|All Files|*.*");
        EXPECT_EQ(A.MessageTexts(), Strings{"Linearization Table Loaded."});
        EXPECT_EQ(LowFlowRegisters(G.R.Sim), Original);
    }

    // A file that is not a table: nothing is written, an error is shown.
    {
        const std::string Junk = G.R.Dir + "/junk.zrb";
        std::ofstream(Junk) << "not a table\n";
        G.Sent();
        Answers A;
        A.OpenFile(Junk);
        G.Action("actnLoadLowFlowTable")->Execute();
        ASSERT_EQ(A.MessageTexts().size(), 1u);
        EXPECT_EQ(A.MessageTexts()[0].rfind("Error Loading Linearization Table\n", 0), 0u) << A.MessageTexts()[0];
        EXPECT_TRUE(G.Sent().empty());
    }

    // A handheld, or no connection: the table actions do nothing.
    G.R.Form->SetDeviceKind(dkHandheld);
    Answers A;
    G.Action("actnReadLowFlowTable")->Execute();
    G.Action("actnLoadHighFlowTable")->Execute();
    EXPECT_TRUE(A.Asked().empty());
}

// A table that cannot be saved or loaded is reported by the file's name,
// with whether the analyzer or the file failed, reading or writing, and the
// system's reason. A full disk is a real one; the files refused to be
// loaded are refused unread, and nothing reaches the analyzer.
TEST(DeviceCommands, FlowTableErrorsNameTheFileAndTheFault)
{
    DeviceRig G;
    G.R.Form->SetSerialNumber("123456");
    PutLowFlowTable(G.R.Sim, 1000, true);
    const std::string Disk = G.R.Dir + "/disk";
    std::filesystem::create_directory(Disk);
    {
        SmallDisk Full(Disk, 64 * 1024);
        if (!Full.Unavailable().empty())
            GTEST_SKIP() << Full.Unavailable();
        Full.FillUp();
        Answers A;
        A.SaveFile(Disk + "/table.zrb");
        G.Action("actnReadLowFlowTable")->Execute();
        EXPECT_EQ(A.MessageTexts(), Strings{"Error Reading Linearization Table\nThe table was read from the analyzer, but \"" +
                                     Disk +
                                     "/table.zrb\" could not be written: write failed (No space left on device)."});
        EXPECT_EQ(A.Asked().back().Caption, "Error");
    }

    std::ofstream(G.R.Dir + "/big.zrb") << std::string(MaxFlowTableFileSize + 1, '1');
    ::symlink("/dev/zero", (G.R.Dir + "/zero.zrb").c_str());
    TestFifo Fifo(G.R.Dir + "/fifo.zrb");
    const struct {
        const char* Name;
        std::string Fault;
    } Cases[] = {
        {"fifo.zrb", "Cannot open file \"" + G.R.Dir + "/fifo.zrb\": it is a FIFO (named pipe), not a regular file"},
        {"zero.zrb", "Cannot open file \"" + G.R.Dir + "/zero.zrb\": it is a device, not a regular file"},
        {"big.zrb", "Cannot read file \"" + G.R.Dir + "/big.zrb\": it is larger than 64 KB"},
    };
    G.Sent();
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Answers A;
        A.OpenFile(G.R.Dir + "/" + C.Name);
        G.Action("actnLoadLowFlowTable")->Execute();
        EXPECT_EQ(A.MessageTexts(),
                  Strings{"Error Loading Linearization Table\n" + C.Fault + ". Nothing was sent to the analyzer."});
        EXPECT_TRUE(G.Sent().empty());
    }
    EXPECT_FALSE(Fifo.ReaderWaited());
}

// The captions of the table actions and their places in the Calibration menu.
TEST(DeviceCommands, TableActionCaptions)
{
    MainRig R;
    R.Build();
    const std::pair<const char*, const char*> Captions[] = {
        {"actnReadLowFlowTable", "Download Low Flow Table"},
        {"actnReadHighFlowTable", "Download High Flow Table"},
        {"actnLoadLowFlowTable", "Load Low Flow Table"},
        {"actnLoadHighFlowTable", "Load High Flow Table"},
        {"actnLoadFirmware", "Load Flash"},
    };
    for (auto [Name, Caption] : Captions)
        EXPECT_EQ(Find<TAction>(R.Form.get(), Name)->Caption(), Caption);

    // Load Flash runs the firmware loader's dialog.
    std::unique_ptr<TdlgFlashLoad> Flash(new TdlgFlashLoad(nullptr, ZebbSer));
    dlgFlashLoad = Flash.get();
    Answers A;
    EXPECT_TRUE(Find<TAction>(R.Form.get(), "actnLoadFirmware")->Enabled());
    EXPECT_TRUE(Find<TAction>(R.Form.get(), "actnLoadFirmware")->Execute());
    dlgFlashLoad = nullptr;
    EXPECT_EQ(A.Count("dlgFlashLoad"), 1);
}

// Gas settings send only what changed, in their order.
TEST(DeviceCommands, GasSettingsSendOnlyChanges)
{
    DeviceRig G;
    // STPD0, and stored values with fractions (as the handheld's status
    // gives them).
    G.Status([](sim::SimStatus& S) { S.Correction = 1; });
    ASSERT_EQ(Probe(*G.R.Form).CorrectionMode(), 1);
    TGasProperties Insp = Probe(*G.R.Form).InspGas();
    Insp.Temperature = 310.6f;
    Insp.RelHumidity = 99.5f;
    G.R.Form->SetInspGas(Insp);
    G.R.Form->SetAmbientTemp(296.4f);

    // Confirmed unchanged: nothing.
    {
        Answers A;
        A.Forms([](TComponent*) { return mrOk; });
        G.Action("actnGasSettings")->Execute();
        EXPECT_EQ(G.Sent(), Strings{});
    }
    // BTPS chosen: 'O' 'B' only.
    {
        Answers A;
        A.Forms([](TComponent* F) {
            Pick(Find<TComboBox>(F, "cbCorrMode"), 1);
            return mrOk;
        });
        G.Action("actnGasSettings")->Execute();
        EXPECT_EQ(G.Sent(), Strings{Frame('O', Bytes{'B', 0, 0})});
    }
    // Another gas temperature: both channels.
    {
        Answers A;
        A.Forms([](TComponent* F) {
            Find<TIcNumSpin>(F, "eGasTemp")->SetText("30");
            return mrOk;
        });
        G.Action("actnGasSettings")->Execute();
        EXPECT_EQ(G.Sent(), (Strings{Frame('T', Bytes{'I', 0x01, 0x2F}), Frame('T', Bytes{'E', 0x01, 0x2F})}));
    }
    // A fraction of a degree typed: the whole kelvin, truncated (20.5 C is
    // 293.65 K, sent as 293).
    {
        Answers A;
        A.Forms([](TComponent* F) {
            auto* E = Find<TIcNumSpin>(F, "eGasTemp");
            E->SelectAll();
            TypeKeys(E, "20.5");
            return mrOk;
        });
        G.Action("actnGasSettings")->Execute();
        EXPECT_EQ(G.Sent(), (Strings{Frame('T', Bytes{'I', 0x01, 0x25}), Frame('T', Bytes{'E', 0x01, 0x25})}));
    }

    // Advanced: only the expiratory viscosity changed (the inspiratory
    // record back to whole values the dialog shows as they are).
    G.Status([](sim::SimStatus& S) {
        S.InspGas = sim::SimGas{};
        S.ExpGas = sim::SimGas{};
        S.AmbientTemp = 296;
    });
    G.Sent();
    // Gas Settings left with Advanced runs the advanced dialog, which sends
    // its own changes (the ambient temperature here).
    {
        Answers A;
        A.Forms([](TComponent* F) {
            if (F->Name() == "dlgGasSettings")
                return Find<TButton>(F, "btnAdvanced")->ModalResult();
            Find<TIcNumSpin>(F, "eAmbTemp")->SetText("25");
            return static_cast<int>(mrOk);
        });
        G.Action("actnGasSettings")->Execute();
        EXPECT_EQ(A.Count("dlgAdvGasSettings"), 1);
        EXPECT_EQ(G.Sent(), Strings{Frame('T', Bytes{'A', 0x01, 0x2A})});
    }

    {
        Answers A;
        A.Forms([](TComponent* F) {
            Find<TIcNumSpin>(F, "eExpVisc")->SetText("200");
            return mrOk;
        });
        G.Action("actnAdvancedGasSettings")->Execute();
        const Strings Sent = G.Sent();
        ASSERT_EQ(Sent.size(), 5u);
        EXPECT_EQ(Sent[0].substr(0, 2), "TE");
        EXPECT_EQ(Sent[1].substr(0, 2), "UE");
        EXPECT_EQ(Sent[2], Frame('V', Bytes{'E', 0, 200}));
        EXPECT_EQ(Sent[3].substr(0, 2), "DE");
        EXPECT_EQ(Sent[4], Frame('Y', "U"));
    }

    // Calculator: its results sent once; with the results stored, nothing.
    {
        Answers A;
        A.Forms([](TComponent*) { return mrOk; });
        G.Action("actnGasCalculator")->Execute();
        const Strings First = G.Sent();
        ASSERT_FALSE(First.empty());
        EXPECT_EQ(First.back(), Frame('Y', "U"));
        G.R.Form->SetInspGas(G.Calculator->InspResult());
        G.R.Form->SetExpGas(G.Calculator->ExpResult());
        G.Action("actnGasCalculator")->Execute();
        EXPECT_EQ(G.Sent(), Strings{});
    }
}

// A gas value past what the analyzer keeps (a 16-bit count: 0 to 65535
// whole kelvin, percent, micropoise or hundredths of g/mole), typed key by
// key, is refused as typed with a message that names the limits, and the
// dialog stays open at that field, the entry marked (cancelled then):
// nothing is sent. The value just inside goes out as the extreme count, a
// typical one as it always did. The calculator tells of a mixture past
// them, and selects the custom gas's field.
TEST(DeviceCommands, GasValuesPastWhatTheAnalyzerKeepsAreRefused)
{
    DeviceRig G;
    // The analyzer's settings as its status gives them (296 K ambient, 100 %).
    G.Status([](sim::SimStatus&) {});
    ASSERT_TRUE(ProcessUntil([&] { return Probe(*G.R.Form).AmbientTemp() == 296; }));
    G.Sent();
    const std::string Temp = "from -273.1 to 65262.3";
    const std::string Whole = "from 0 to 65535.4";
    const std::string MW = "from 0 to 655.35";
    // The calculator names the mixture's value, the analyzer's limits and the
    // custom gas to change.
    const auto Mixture = [](const std::string& Quantity, const std::string& Value, const std::string& Limits) {
        return "The inspiratory mixture's " + Quantity + ", " + Value + ", is past what the analyzer takes: " +
               Limits + ".\nChange the " + Quantity + " of User Gas #1 or its share.";
    };
    const std::string MixtureVisc = "from 0 to 65535.4 µP";
    const std::string MixtureMW = "from 0 to 655.35 g/mole";
    struct Case {
        const char* Action;
        const char* Field;
        const char* Typed;
        std::string Carries;   // taken: the frame that carries it
        const char* Shows;     // refused: what the field shows when the dialog asks again
        std::string Told;
    };
    const Case Cases[] = {
        // Typical values, as they always went out.
        {"actnGasSettings", "eGasTemp", "24", Frame('T', Bytes{'I', 0x01, 0x29}), "", ""},
        // 21.4 C is 294.55 K, sent truncated: 294.
        {"actnGasSettings", "eAmbTemp", "21.4", Frame('T', Bytes{'A', 0x01, 0x26}), "", ""},
        {"actnGasSettings", "eRelHum", "45", Frame('U', Bytes{'E', 0x00, 0x2D}), "", ""},
        {"actnAdvancedGasSettings", "eInspVisc", "205.5", Frame('V', Bytes{'I', 0x00, 0xCE}), "", ""},
        {"actnAdvancedGasSettings", "eExpMW", "31.99", Frame('D', Bytes{'E', 0x0C, 0x7F}), "", ""},
        {"actnGasCalculator", "eUG1MW", "28.97", Frame('D', Bytes{'I', 0x0B, 0x51}), "", ""},
        // At and past the limits.
        {"actnGasSettings", "eGasTemp", "65262.3", Frame('T', Bytes{'I', 0xFF, 0xFF}), "", ""},
        {"actnGasSettings", "eGasTemp", "65262.4", "", "65262.4", IcLimitRefusal("65262.4", Temp)},
        {"actnGasSettings", "eAmbTemp", "-273.1", Frame('T', Bytes{'A', 0, 0}), "", ""},
        {"actnGasSettings", "eAmbTemp", "-273.2", "", "-273.2", IcLimitRefusal("-273.2", Temp)},
        {"actnGasSettings", "eRelHum", "65535.4", Frame('U', Bytes{'E', 0xFF, 0xFF}), "", ""},
        {"actnGasSettings", "eRelHum", "65535.5", "", "65535.5", IcLimitRefusal("65535.5", Whole)},
        {"actnAdvancedGasSettings", "eInspRelHum", "0", Frame('U', Bytes{'I', 0, 0}), "", ""},
        {"actnAdvancedGasSettings", "eInspRelHum", "-0.1", "", "-0.1", IcLimitRefusal("-0.1", Whole)},
        {"actnAdvancedGasSettings", "eExpVisc", "65535.4", Frame('V', Bytes{'E', 0xFF, 0xFF}), "", ""},
        {"actnAdvancedGasSettings", "eExpVisc", "65535.5", "", "65535.5", IcLimitRefusal("65535.5", Whole)},
        {"actnAdvancedGasSettings", "eInspMW", "655.35", Frame('D', Bytes{'I', 0xFF, 0xFF}), "", ""},
        {"actnAdvancedGasSettings", "eInspMW", "655.36", "", "655.36", IcLimitRefusal("655.36", MW)},
        // User gas #1 makes up the whole inspiratory mixture.
        {"actnGasCalculator", "eUG1MW", "655.35", Frame('D', Bytes{'I', 0xFF, 0xFF}), "", ""},
        {"actnGasCalculator", "eUG1MW", "655.36", "", "655.36",
         Mixture("molecular weight", "655.36 g/mole", MixtureMW)},
        {"actnGasCalculator", "eUG1ViscInt", "65535.4", Frame('V', Bytes{'I', 0xFF, 0xFF}), "", ""},
        {"actnGasCalculator", "eUG1ViscInt", "65535.6", "", "65535.6",
         Mixture("viscosity", "65535.6 µP", MixtureVisc)},
        {"actnGasCalculator", "eUG1ViscInt", "0", Frame('V', Bytes{'I', 0, 0}), "", ""},
        {"actnGasCalculator", "eUG1ViscInt", "-0.1", "", "-0.1", Mixture("viscosity", "-0.1 µP", MixtureVisc)},
    };
    const auto Type = [](TIcNumSpin* E, const char* Keys) {
        E->SetFocus();
        E->SelectAll();
        TypeKeys(E, Keys);
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Field) + " " + C.Typed);
        Answers A;
        int Round = 0;
        std::string Shown, Selected;
        A.Forms([&](TComponent* F) {
            Application->ProcessMessages();   // the dialog comes up
            auto* E = Find<TIcNumSpin>(F, C.Field);
            if (Round++ > 0) {
                Shown = E->Text();
                Selected = E->SelText();
                return mrCancel;
            }
            if (F->Name() == "dlgGasCalculator") {
                Pick(Find<TComboBox>(F, "eUG1Select"), 1);   // "User Defined "
                Type(Find<TIcNumSpin>(F, "eInspUG1"), "100");
                Find<TPageControl>(F, "pcPages")->SetActivePage(Find<TTabSheet>(F, "tsCustomGases"));
                Type(Find<TIcNumSpin>(F, "eUG1MW"), "28");
            }
            Type(E, C.Typed);
            return mrOk;
        });
        G.Action(C.Action)->Execute();
        const Strings Sent = G.Sent();
        if (!C.Carries.empty()) {
            EXPECT_NE(std::find(Sent.begin(), Sent.end(), C.Carries), Sent.end()) << testing::PrintToString(Sent);
            EXPECT_EQ(Round, 1);
            EXPECT_EQ(A.MessageTexts(), Strings{});
            continue;
        }
        EXPECT_EQ(Sent, Strings{});
        EXPECT_EQ(Round, 2) << "the dialog closed on the value refused";
        EXPECT_EQ(A.MessageTexts(), Strings{C.Told});
        EXPECT_EQ(Shown, C.Shows);
        EXPECT_EQ(Selected, C.Shows) << "the refused entry is not marked";
    }
}

// The Debug page: a unit table from the unit chosen, the protocol log
// cleared, the serial numbers read.
TEST(DeviceCommands, DebugPage)
{
    DeviceRig G;
    TMainForm* F = G.R.Form.get();
    Pick(Find<TComboBox>(F, "cbUnits"), 0);  // cmH2O
    Find<TEdit>(F, "eTestValue")->SetText("10");
    Find<TButton>(F, "Button3")->Click();
    TMemo* Memo = Find<TMemo>(F, "memoDebug");
    ASSERT_EQ(Memo->Lines()->Count(), 17);
    EXPECT_EQ(Memo->Lines()->Strings(0).substr(0, 2), "10");
    EXPECT_NE(Memo->Lines()->Strings(0).find("  cmH2O"), std::string::npos);
    EXPECT_NE(Memo->Lines()->Strings(16).find("  mL"), std::string::npos);

    Find<TMemo>(F, "memoFileList")->Lines()->Add("log");
    Find<TButton>(F, "Button4")->Click();
    EXPECT_EQ(Find<TMemo>(F, "memoFileList")->Lines()->Count(), 0);

    Find<TButton>(F, "Button6")->Click();
    EXPECT_EQ(Find<TLabel>(F, "lblZRPSN")->Caption(), "123456");
    Find<TButton>(F, "Button5")->Click();
    EXPECT_EQ(Find<TLabel>(F, "Label29")->Caption(), "HH0012345");
}

// The Calibration menu stays hidden for a wrong or empty password and shows
// for the right one; the action has its shortcut and no menu item.
TEST(DeviceCommands, UnlockCalibration)
{
    MainRig R;
    R.Build();
    WorkbenchDialogs D;
    TMenuItem* Menu = Find<TMenuItem>(R.Form.get(), "menuCalibration");
    TAction* Unlock = Find<TAction>(R.Form.get(), "actnUnlockCalDiag");
    EXPECT_EQ(Unlock->ShortCut(), ShortCut(VK_F12, TShiftState{ssCtrl, ssShift}));
    EXPECT_FALSE(Menu->Visible());
    for (const char* Typed : {"zrservice", ""}) {
        Answers A;
        A.Forms([&](TComponent* F) {
            Find<TMaskEdit>(F, "ePassword")->SetText(Typed);
            return mrOk;
        });
        Unlock->Execute();
        EXPECT_EQ(A.MessageTexts(), Strings{"Incorrect password."}) << Typed;
        EXPECT_FALSE(Menu->Visible()) << Typed;
    }
    Answers A;
    A.Forms([&](TComponent* F) {
        Find<TMaskEdit>(F, "ePassword")->SetText("ZRservice");
        return mrOk;
    });
    Unlock->Execute();
    EXPECT_TRUE(A.MessageTexts().empty());
    EXPECT_TRUE(Menu->Visible());
}

// While one device command waits for the analyzer, every other stands
// disabled and runs no dialog and sends nothing when asked: each action of
// the device commands' own table and those of the window. The gas dialogs
// hand over to each other under the one lock: Gas Settings' "Advanced"
// opens Advanced Gas Settings, whose "Gas Calculator" opens the calculator.
TEST(DeviceCommands, EveryDeviceCommandWaitsWhileOneRuns)
{
    DeviceRig G;
    std::vector<TAction*> Every = Probe(*G.R.Form).Commands().EveryAction();
    for (const char* Name : {"actnSerialModeBoth", "actnSerialModeWaveform", "actnSerialModeParameters",
                             "actnSerialModeNone", "actnSelectPort", "actnSearchComm", "actnInitCommunications",
                             "actnDownloadFiles", "actnPrintHeader", "actnSyringeCalibration",
                             "actnSyringeVerification"})
        Every.push_back(G.Action(Name));
    ASSERT_GE(Every.size(), 30u);
    {
        DialogAnswers A;
        int Opened = 0;
        A.Forms([&](TComponent*) {
            ++Opened;
            return static_cast<int>(mrCancel);
        });
        A.Messages(mrCancel);
        const TDeviceCommandLock Lock(Probe(*G.R.Form).DeviceCommandGate());
        for (TAction* Action : Every) {
            SCOPED_TRACE(Action->Name());
            EXPECT_FALSE(Action->Enabled());
            EXPECT_FALSE(Action->Execute());
        }
        EXPECT_EQ(Opened, 0);
        EXPECT_EQ(A.MessageTexts(), Strings{});
    }
    EXPECT_EQ(G.Sent(), Strings{});
    EXPECT_TRUE(G.Action("actnGasCalculator")->Enabled());
    EXPECT_TRUE(G.Action("actnAdvancedGasSettings")->Enabled());

    DialogAnswers A;
    Strings Opened;
    A.Forms([&](TComponent* F) {
        Opened.push_back(F->Name());
        // "Advanced", then "Gas Calculator", then Cancel.
        return static_cast<int>(Opened.size() < 3 ? 5 : mrCancel);
    });
    G.Action("actnGasSettings")->Execute();
    EXPECT_EQ(Opened, (Strings{"dlgGasSettings", "dlgAdvGasSettings", "dlgGasCalculator"}));
}
