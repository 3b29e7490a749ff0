// A breath-parameter record with the values a test gives; every other
// parameter is absent, as when the analyzer sends none.
//
//   LiveData.NewParameters(ParameterRecord({{parTidalVolume2, 500}, {parPIP, 20}}));
#pragma once

#include "analyzer/Parameterstruct.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

inline TParameterStruct ParameterRecord(std::initializer_list<std::pair<int, float>> Values)
{
    TParameterStruct P;
    for (auto [Id, V] : Values)
        P.SetSlot(TParameterStruct::SlotOf(Id), V);
    return P;
}

inline TParameterStruct ParameterRecord(int32_t Id, float Value)
{
    return ParameterRecord({{Id, Value}});
}
