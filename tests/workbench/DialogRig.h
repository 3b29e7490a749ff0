// The workbench's own small dialogs for tests that run the main window
// without the start-up's form creation, and the tests' dialog answerer.
#pragma once

#include "platform/controls/Forms.h"
#include "tests/support/DialogAnswers.h"
#include "workbench/Entrydialogs.h"
#include "workbench/LeakTestDialog.h"
#include "workbench/PlotScale.h"
#include "workbench/StackSetup.h"
#include "workbench/TimeScale.h"
#include "workbench/TrendTestSettings.h"
#include "workbench/UnitSelect.h"

#include <memory>

// Creates the dialogs and sets their globals; clears them again at the end.
struct WorkbenchDialogs {
    std::unique_ptr<TdlgStackSetup> StackSetup{new TdlgStackSetup(nullptr)};
    std::unique_ptr<TdlgUnitSelect> UnitSelect{new TdlgUnitSelect(nullptr)};
    std::unique_ptr<TdlgTimeScale> TimeScale{new TdlgTimeScale(nullptr)};
    std::unique_ptr<TdlgPlotScale> PlotScale{new TdlgPlotScale(nullptr)};
    std::unique_ptr<TdlgValueEntry> ValueEntry{new TdlgValueEntry(nullptr)};
    std::unique_ptr<TdlgPassword> Password{new TdlgPassword(nullptr)};
    std::unique_ptr<TdlgStringEntry> StringEntry{new TdlgStringEntry(nullptr)};

    WorkbenchDialogs()
    {
        dlgStackSetup = StackSetup.get();
        dlgUnitSelect = UnitSelect.get();
        dlgTimeScale = TimeScale.get();
        dlgPlotScale = PlotScale.get();
        dlgValueEntry = ValueEntry.get();
        dlgPassword = Password.get();
        dlgStringEntry = StringEntry.get();
    }
    ~WorkbenchDialogs()
    {
        dlgStackSetup = nullptr;
        dlgUnitSelect = nullptr;
        dlgTimeScale = nullptr;
        dlgPlotScale = nullptr;
        dlgValueEntry = nullptr;
        dlgPassword = nullptr;
        dlgStringEntry = nullptr;
    }
};

// The two test dialogs (leak and trend), as the start-up creates them.
struct TestDialogs {
    std::unique_ptr<TdlgStartLeakTest> Leak{new TdlgStartLeakTest(nullptr)};
    std::unique_ptr<TdlgTrendTest> Trend{new TdlgTrendTest(nullptr)};
    TestDialogs()
    {
        dlgStartLeakTest = Leak.get();
        dlgTrendTest = Trend.get();
    }
    ~TestDialogs()
    {
        dlgStartLeakTest = nullptr;
        dlgTrendTest = nullptr;
    }
};
