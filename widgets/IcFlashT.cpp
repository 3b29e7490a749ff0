/*
 * Keeps a list of flash receivers, which are controls or plain procedures, and runs one timer that
 * walks the list on every tick and calls each receiver when its interval class says so. AddControl
 * and AddProc arm or re-arm entries and create the timer on first need, and the Del functions
 * remove entries by receiver or by index. FlashCount rises once per tick and drives the square
 * waves, and NextSecPuls gates the once-a-second pulse. AFlashRecord points at the entry last
 * touched and is cleared on any deletion.
 */
#include "widgets/IcFlashT.h"

#include "platform/application/Application.h"
#include "platform/controls/DialogHook.h"

#include <cstdio>

TFlashRecord* AFlashRecord = nullptr;
TIcFlashTimer* IcFlashTimer = nullptr;
const TDateTime OneSecond = 1.0 / SecsPerDay;
TDateTime NextSecPuls = 0.0;
uint32_t FlashCount = 0;
int16_t FlashTimerCount = 0;

namespace {

// Empty until SetIcTickSource fills it, so IcTickCount falls back to MonotonicMs.
std::function<int64_t()>& tickSource()
{
    static std::function<int64_t()> source;
    return source;
}

// Frees the timer (joining its thread) and the list when the program ends.
// Made at the first registration, so it goes before the platform's own
// statics that the timer's thread still uses.
struct TFlashFinalization {
    ~TFlashFinalization()
    {
        FreeFlashTimer();
        ClearFlashList();
    }
};

void ensureFinalization()
{
    static TFlashFinalization finalization;
}

// A control is served only if it is a TIcFlashReceiver; other controls are skipped without a word.
// Proc is tried only for entries without a control.
void deliver(TFlashRecord& R, int32_t Value)
{
    if (R.Control) {
        if (auto* receiver = dynamic_cast<TIcFlashReceiver*>(R.Control))
            receiver->WMFlash(FlashCount, Value);
    } else if (R.Proc) {
        R.Proc(static_cast<int32_t>(FlashCount), Value);
    }
}

void makeRoom()
{
    auto& list = dynFlashList();
    // Grows capacity to size plus 10 when fewer than two slots are free. For example, size 5 and
    // capacity 6 reserve 15.
    if (list.capacity() - list.size() < 2)
        list.reserve(list.size() + 10);
}

void deleteAt(size_t Index)
{
    auto& list = dynFlashList();
    if (Index >= list.size())
        return;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(Index));
    // The erased record is freed, and AFlashRecord may point at it.
    AFlashRecord = nullptr;
}

}  // namespace

int64_t IcTickCount()
{
    const auto& source = tickSource();
    return source ? source() : MonotonicMs();
}

void SetIcTickSource(std::function<int64_t()> Source)
{
    tickSource() = std::move(Source);
}

std::vector<std::unique_ptr<TFlashRecord>>& dynFlashList()
{
    static std::vector<std::unique_ptr<TFlashRecord>> list;
    return list;
}

// ------------------------------------------------------------ registration

namespace {

// Re-arms every entry of the receiver; appends one when there is none.
void addEntry(TObject* Control, TFlashProc Proc, int64_t Interval)
{
    auto& list = dynFlashList();
    const int64_t next = IcTickCount() + Interval;
    bool found = false;
    for (auto& r : list) {
        // Controls match by pointer, procedures only among control-less entries. Every match is
        // re-armed, not just the first.
        if (Control ? r->Control == Control : (!r->Control && r->Proc == Proc)) {
            r->Interval = Interval;
            r->NextTick = next;
            AFlashRecord = r.get();
            found = true;
        }
    }
    if (!found) {
        auto r = std::make_unique<TFlashRecord>();
        r->Control = Control;
        r->Proc = Control ? nullptr : Proc;
        r->Interval = Interval;
        r->NextTick = next;
        AFlashRecord = r.get();
        makeRoom();
        list.push_back(std::move(r));
    }
    // Runs after the entry is in the list, since EnsureFlashTimer does nothing for an empty list.
    EnsureFlashTimer();
}

}  // namespace

void AddControl(TObject* Control, int64_t Interval)
{
    if (Control)
        addEntry(Control, nullptr, Interval);
}

void AddProc(TFlashProc Proc, int64_t Interval)
{
    if (Proc)
        addEntry(nullptr, Proc, Interval);
}

void DelControl(TObject* Control)
{
    auto& list = dynFlashList();
    for (size_t i = 0; i < list.size(); ++i) {
        // Removes only the first match from the front; DelProc removes the last match, searching
        // from the back.
        if (list[i]->Control == Control) {
            deleteAt(i);
            break;
        }
    }
}

void DelProc(TFlashProc Proc)
{
    auto& list = dynFlashList();
    for (size_t i = list.size(); i-- > 0;) {
        if (!list[i]->Control && list[i]->Proc == Proc) {
            deleteAt(i);
            break;
        }
    }
}

void DelControlNo(int16_t Index)
{
    if (Index >= 0)
        deleteAt(static_cast<size_t>(Index));
}

void DelProcNo(int16_t Index)
{
    DelControlNo(Index);
}

void ClearFlashList()
{
    dynFlashList().clear();
    AFlashRecord = nullptr;
}

void EnsureFlashTimer()
{
    if (dynFlashList().empty() || IcFlashTimer)
        return;
    ensureFinalization();
    IcFlashTimer = new TIcFlashTimer(nullptr);
}

void FreeFlashTimer()
{
    // The global is cleared before the delete, so it never names a timer being destroyed.
    TIcFlashTimer* timer = IcFlashTimer;
    IcFlashTimer = nullptr;
    delete timer;
}

// ----------------------------------------------------------- TIcFlashTimer

TIcFlashTimer::TIcFlashTimer(TComponent* AOwner) : TIcFlash(AOwner)
{
    ++FlashTimerCount;
    // Only the first instance loads the info and hooks the tick. Later ones show the error, or
    // raise it through the application if no dialog answers, and still count until destroyed.
    if (FlashTimerCount == 1) {
        FIcInfo = LoadIcInfo();
        SetOnTimer([this](TObject* Sender) { flash(Sender); });
    } else {
        TDialogRequest request;
        request.Kind = TDialogKind::MessageBox;
        request.Caption = "Error Message";
        request.Text = "Only one TIcFlashTimer per Application!\rRemove it...";
        request.Buttons = 0;   // OK
        TDialogAnswer answer;
        if (!AnswerDialog(request, answer))
            Application->HandleException(Exception(request.Text));
    }
}

TIcFlashTimer::~TIcFlashTimer()
{
    --FlashTimerCount;
}

void TIcFlashTimer::flash(TObject* Sender)
{
    ++FlashCount;   // unsigned: wraps to 0
    const int64_t tick = IcTickCount();
    bool secondPulse = false;
    const TDateTime now = Now();
    // NextSecPuls starts at 0, so the first tick pulses.
    if (now >= NextSecPuls) {
        NextSecPuls = now + OneSecond;
        secondPulse = true;
    }
    auto& list = dynFlashList();
    // The count is taken once, so entries added by a receiver wait for the next tick. The size
    // check below stops the walk if receivers deleted entries.
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        try {
            if (i >= list.size())
                break;
            TFlashRecord& r = *list[i];
            AFlashRecord = &r;
            if (!r.Control && !r.Proc)
                continue;
            const int32_t cls = static_cast<int32_t>(r.Interval);
            if (cls >= 2 && cls <= 6) {
                // With Interval 3, bit 3 of FlashCount flips every 8 ticks. The receiver hears 1
                // or 0 only on each flip, once every 8 ticks, for a 16-tick period.
                const bool level = ((FlashCount >> cls) & 1u) != 0;
                if (level != r.State) {
                    r.State = level;
                    deliver(r, level ? 1 : 0);
                }
            } else if (cls == 32) {
                if (secondPulse)
                    deliver(r, 0);
            } else if (tick >= r.NextTick) {
                int64_t lateness = tick - r.NextTick;
                // Up to a second behind is caught up; further behind starts a
                // new rhythm from now.
                if (lateness > 1000 || lateness < 0)
                    lateness = 0;
                // Due at 1000 with tick 1030 and Interval 100, lateness is 30: next due at 1100
                // and Value 30. At 2500 behind, the next is due at tick plus 100.
                r.NextTick = tick + r.Interval - lateness;
                deliver(r, static_cast<int32_t>(lateness));
            }
        } catch (...) {
            // One receiver's failure costs only its own delivery.
        }
    }
}
