// Building blocks of the gas dialogs: labelled spin edits, list combos, what
// the gas fields take and the temperature round trip between a kelvin value
// and a spin in degrees C.
#pragma once

#include "analyzer/Gasfunctions.h"
#include "analyzer/Units.h"
#include "platform/controls/StdCtrls.h"
#include "widgets/IcNumEdit.h"

#include <initializer_list>
#include <string>

// A label at (Left, Top) on Parent.
TLabel* GasLabel(TComponent* Owner, TWinControl* Parent, const std::string& Caption, int Left, int Top);
// A spin edit named Name at (Left, Top) on Parent, pattern Format, step 1.
TIcNumSpin* GasSpin(TComponent* Owner, TWinControl* Parent, const std::string& Name, const std::string& Format,
                    int Left, int Top, int Width = 65);
// Limits a spin to Min..Max.
void LimitSpin(TIcNumSpin* Spin, double Min, double Max);

// What the gas fields take: the entries, at the decimals the field shows,
// that go out as a count the analyzer keeps (GasEntryLimits). An entry past
// them is held at the nearer one and the user is told, where it would
// otherwise go out as another number (-1 reads back as 65535) or not at all.
// Degrees C, one decimal, going out as whole kelvin: -273.1 to 65262.3.
constexpr TGasLimits GasTempLimits = GasEntryLimits(1, 1, ZeroCelsiusKelvin);
// Percent and micropoise, one decimal, going out whole: 0 to 65535.4.
constexpr TGasLimits HumidityLimits = GasEntryLimits(1, 1);
constexpr TGasLimits ViscosityLimits = GasEntryLimits(1, 1);
// g/mole, two decimals, going out in hundredths: 0 to 655.35.
constexpr TGasLimits MolWeightLimits = GasEntryLimits(MolWeightCounts, 2);

// Limits a spin to what its gas value takes.
void LimitSpin(TIcNumSpin* Spin, const TGasLimits& Limits);
// The limits as the fields' messages name them: "from 0 to 655.35".
std::string LimitsText(const TGasLimits& Limits);

// A drop-down list named Name holding Items.
TComboBox* GasCombo(TComponent* Owner, TWinControl* Parent, const std::string& Name,
                    std::initializer_list<const char*> Items, int Left, int Top, int Width);
// A group box with Caption.
TGroupBox* GasGroup(TComponent* Owner, TWinControl* Parent, const std::string& Caption, int Left, int Top, int Width,
                    int Height);
// A push button named Name closing the form with ModalResult.
TButton* GasButton(TComponent* Owner, TWinControl* Parent, const std::string& Name, const std::string& Caption,
                   int ModalResult, int Left, int Top);

// Shows Kelvin in whole degrees C; blank when the analyzer never reported
// it (NoValue).
void ShowKelvinAsCelsius(TIcNumSpin* Spin, float Kelvin);
// Shows Value; blank when the analyzer never reported it (NoValue).
void ShowGasValue(TIcNumSpin* Spin, float Value);
// The note that a gas value shown blank was never reported, hidden until
// ShowNotReported. A field left blank refuses OK with the note: nothing the
// analyzer never reported, and nobody typed, goes out.
TLabel* NotReportedLabel(TComponent* Owner, TWinControl* Parent, int Left, int Top);
// Every gas field on Form refuses a blank with the note.
void RefuseNotReported(TWinControl* Form);
// Shows Note when a field of Spins stands blank, never reported.
void ShowNotReported(TLabel* Note, std::initializer_list<const TIcNumSpin*> Spins);
// The spin's degrees C in kelvin.
float SpinKelvin(const TIcNumSpin* Spin);
