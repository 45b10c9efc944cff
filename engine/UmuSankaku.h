#pragma once

#include "UMakeUnit.h"

/// The triangle kaleidoscope: the equilateral triangle standing on the cut's bottom edge,
/// laid out with its mirror images as a strip of six triangles that continues across its
/// ends; the tile is the strip mirrored top to bottom.
class TSankaku : public TMakeUnit {
public:
    const char* ClassName() const override { return "TSankaku"; }

protected:
    void BuildMap() override;
    void Render() override;
};
