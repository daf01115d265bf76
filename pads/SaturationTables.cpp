/*
 * Provides three curves as function-local statics: the first call of each fills its table, and the
 * reference it returns stays valid until the process shuts down.
 */
#include "pads/SaturationTables.h"

namespace tavi
{

const SaturationTables::Table& SaturationTables::tanh()
{
    static const Table table { [] (float x) { return std::tanh (x); }, -5.0f, 5.0f, 128 };
    return table;
}

const SaturationTables::Table& SaturationTables::atan()
{
    static const Table table { [] (float x) { return std::atan (x); }, -5.0f, 5.0f, 128 };
    return table;
}

const SaturationTables::Table& SaturationTables::sinAbs()
{
    static const Table table { [] (float x) { return std::sin (std::abs (x)); }, -5.0f, 5.0f, 128 };
    return table;
}

} // namespace tavi
