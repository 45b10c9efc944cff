#pragma once

#include "UMakeUnit.h"

/// The square cut mirrored about its anti-diagonal: the half below it stays, the half
/// above shows its mirror image. The W x W table is tiled mirrored left-right and
/// top-bottom in a (2W-2) x (2W-2) tile.
class TTShikaku : public TMakeUnit {
public:
    const char* ClassName() const override { return "TTShikaku"; }

protected:
    void BuildMap() override;
    void Render() override;
};
