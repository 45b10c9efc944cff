#pragma once

#include "UMakeUnit.h"

/// A flower: the wedge of the cut between its bottom row and the 22.5-degree ray from its
/// bottom-left pixel, mirrored about that ray and then about the diagonal, in an R x R
/// table (R = Round(sqrt(2) * W / 2)) tiled mirrored in a (2R-2) x (2R-2) tile.
class TSharp : public TMakeUnit {
public:
    const char* ClassName() const override { return "TSharp"; }

protected:
    void BuildMap() override;
    void Render() override;

private:
    std::int32_t TableSide() const;
};
