#pragma once

#include "UmuTShikaku.h"

/// Only the cut's bottom quarter (the triangle between its bottom edge and its centre),
/// mirrored about both diagonals of the square; drawn like TTShikaku.
class ThTShikaku : public TTShikaku {
public:
    const char* ClassName() const override { return "ThTShikaku"; }

protected:
    void BuildMap() override;
};
