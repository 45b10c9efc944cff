#pragma once

#include "UmuSankaku.h"

/// The triangle kaleidoscope over a cut whose right half is the mirror image of its left
/// half, so every row of the cut is symmetric about its middle.
class TSankaku2 : public TSankaku {
public:
    const char* ClassName() const override { return "TSankaku2"; }

protected:
    void LoadPixels() override;
};
