/*
 * Keeps one set of curve tables behind a file-local pointer that is null until a build succeeds
 * and again after release.
 */
#include "curve/tables.h"

#include <new>

#include "curve/engine.h"
#include "curve/table_memory.h"

namespace vorncrypt {
namespace {

CurveTables* tables = nullptr;

}  // namespace

int BuildCurveTables() {
    if (tables != nullptr) return 0;
    const CurveEngine* engine = ChooseCurveEngine();
    if (engine == nullptr) return 1;
    void* memory = AllocateTables(sizeof(CurveTables));
    if (memory == nullptr) return 1;
    CurveTables* built = new (memory) CurveTables;
    built->engine = engine;
    built->engine->build_tables(*built);
    // Set last: a build that returns 1 leaves the pointer null, so a later call starts afresh.
    tables = built;
    return 0;
}

void FreeCurveTables() {
    if (tables == nullptr) return;
    ReleaseTables(tables);
    tables = nullptr;
}

const CurveTables* CurveTablesOrNull() { return tables; }

const CurveEngine* ChosenCurveEngine() { return tables != nullptr ? tables->engine : nullptr; }

}  // namespace vorncrypt
