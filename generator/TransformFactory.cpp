/*
 * Maps the stored kind to a new transform object and hands each kind only the extra value it
 * reads.
 */
#include "TransformFactory.h"

#include "UmuDll.h"
#include "UmuNone.h"
#include "UmuRotateCompress.h"
#include "UmuSankaku.h"
#include "UmuSankaku2.h"
#include "UmuSharp.h"
#include "UmuShikaku.h"
#include "UmuTShikaku.h"
#include "UmuThShikaku.h"

std::unique_ptr<TMakeUnit> CreateTransform(TUnitType UnitKind, std::int32_t Rotate,
                                           const std::string& DllFileName) {
    switch (UnitKind) {
        case utSankaku2:
            return std::make_unique<TSankaku2>();
        case utTShikaku:
            return std::make_unique<TTShikaku>();
        case utThTShikaku:
            return std::make_unique<ThTShikaku>();
        case utShikaku:
            return std::make_unique<TShikaku>();
        case utNone:
            return std::make_unique<TNone>();
        case utSharp:
            return std::make_unique<TSharp>();
        // Only this kind receives Rotate; every other kind ignores it.
        case utRotateCompress: {
            auto unit = std::make_unique<TRotateCompress>();
            unit->Rotate = Rotate;
            return unit;
        }
        // Only the plug-in kind receives DllFileName; the path is copied in before Prepare runs.
        case utDll: {
            auto unit = std::make_unique<TDll>();
            unit->DllFileName = DllFileName;
            return unit;
        }
        // These kinds, like any value no case names, leave the switch, so the function never
        // returns null.
        case utUndefined:
        case utSankaku:
        case utReserved:
            break;
    }
    return std::make_unique<TSankaku>();
}
