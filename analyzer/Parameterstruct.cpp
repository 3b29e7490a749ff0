/*
 * Keeps one breath's parameter values in fixed slots and formats them for display. Ids 0 to 20
 * reach their slot through ParamSlots, id parTime reads the record's time, and the static lookups
 * bound-check the id before indexing the per-id tables. ValueText combines GetValue with
 * GetDecimals and UnitText, so a record's text depends on both the slot contents and the table
 * rows.
 */
#include "analyzer/Parameterstruct.h"

#include "analyzer/Units.h"
#include "platform/core/SysUtils.h"

const char ParamLongNames[ParameterCount][50] = {
    "Minute Volume",
    "Tidal Volume",
    "Tidal Volume",
    "Base Flow",
    "Peak Inspiratory Flow",
    "Peak Expiratory Flow",
    "Peak Inspiratory Pressure",
    "PEEP",
    "Inspratory Pause Pressure",
    "Mean Airway Pressure",
    "Respiratory Rate",
    "Inspiratory Hold Time",
    "Expiratory Hold Time",
    "Inspiratory Time",
    "Expiratory Time",
    "Compliance",
    "Oxygen",
    "I:E Ratio",
    "Barometric Pressure",
    "Min. Airway Pressure",
    "Assist Pressure",
    "Time",
    "",
    "",
};

const char ParamShortNames[ParameterCount][20] = {
    "MV", "TV", "TV", "BF", "PIF", "PEF", "PIP", "PEEP", "IPP", "MAP", "RR", "Ti Hold",
    "Te Hold", "Ti", "Te", "Comp", "O2", "IE", "Baro P", "Min P", "Ast P", "Time", "", "",
};

const int32_t ParamUnits[ParameterCount] = {
    ucLPM, ucML, ucML, ucLPM, ucLPM, ucLPM, ucCmH2O, ucCmH2O, ucCmH2O, ucCmH2O, ucBPM, ucSeconds,
    ucSeconds, ucSeconds, ucSeconds, ucMLPerCmH2O, ucPercent, ucRatio, ucMmHg, ucCmH2O, ucCmH2O,
    ucNone, ucNone, ucNone,
};

const int32_t ParamDecimals[ParameterCount] = {
    3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1, -1, 0, 0,
};

// Indexed by id, not by slot: id 0 (Minute Volume) is read from slot 2, and id 2 from slot 0.
const int32_t ParamSlots[parTime] = {
    2, 1, 0, 5, 3, 4, 6, 7, 9, 8, 12, 15, 16, 13, 14, 18, 21, 17, 20, 10, 11,
};

TParameterStruct::TParameterStruct()
    : FTime(0)
{
    // Clear sets every slot to NoValue and the time to now, so a new record reads as blank rather
    // than zero.
    Clear();
}

void TParameterStruct::Clear()
{
    for (float& Value : FValues)
        Value = NoValue;
    FTime = Now();
}

int32_t TParameterStruct::SlotOf(int32_t Id)
{
    if (Id < 0 || Id >= parTime)
        return -1;
    return ParamSlots[Id];
}

float TParameterStruct::GetValue(int32_t Id) const
{
    // The time is handled before the slot lookup because parTime has no row in ParamSlots.
    if (Id == parTime)
        return static_cast<float>(FTime);
    const int32_t Slot = SlotOf(Id);
    if (Slot < 0)
        return NoValue;
    return FValues[Slot];
}

std::string TParameterStruct::ValueText(int32_t Id, bool WithUnit) const
{
    std::string Text;
    // A positive ratio such as 2 prints as "2:1"; a negative one such as -3 prints as "1:3", with
    // the sign dropped.
    if (Id == parIERatio) {
        const float Ratio = GetValue(Id);
        if (Ratio == NoValue)
            Text = NoValueText;
        else if (Ratio > 0)
            Text = FormatNumber(GetDecimals(Id), Ratio) + ":1";
        else
            Text.append("1:").append(FormatNumber(GetDecimals(Id), -Ratio));
    } else if (Id == parTime) {
        Text = FormatDateTime("hh:nn:ss", FTime);
    } else {
        Text = FormatNumber(GetDecimals(Id), GetValue(Id));
    }
    if (WithUnit)
        Text.append(" ").append(UnitText(Id));
    return Text;
}

int32_t TParameterStruct::GetDecimals(int32_t Id)
{
    if (Id < 0 || Id >= ParameterCount)
        return 0;
    // A non-negative row fixes the decimals, as with 3 for Minute Volume; otherwise the unit
    // decides.
    if (ParamDecimals[Id] >= 0)
        return ParamDecimals[Id];
    return DecimalsFor(ParamUnits[Id], ParamUnits[Id]);
}

std::string TParameterStruct::NameText(int32_t Id)
{
    if (Id < 0 || Id >= ParameterCount)
        return std::string();
    return ParamLongNames[Id];
}

std::string TParameterStruct::ShortNameText(int32_t Id)
{
    if (Id < 0 || Id >= ParameterCount)
        return std::string();
    return ParamShortNames[Id];
}

TUnitCode TParameterStruct::GetUnitCode(int32_t Id)
{
    if (Id < 0 || Id >= ParameterCount)
        return ucNone;
    return ParamUnits[Id];
}

std::string TParameterStruct::UnitText(int32_t Id)
{
    // GetUnitCode returns ucNone for an out-of-range id, so an unknown id gets that unit's name.
    return UnitName(GetUnitCode(Id));
}
