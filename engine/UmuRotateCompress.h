#pragma once

#include "UMakeUnit.h"

/// A distorted square: every ray from the table's centre shows the ray of the cut at the
/// same distance from the cut's centre but at Rotate times the angle, so the disc in the
/// middle of the cut appears Rotate times around the centre. The N x N table
/// (N = Trunc(M / sqrt(2)), M the cut's smaller side) is tiled mirrored in a
/// (2N-2) x (2N-2) tile.
class TRotateCompress : public TMakeUnit {
public:
    const char* ClassName() const override { return "TRotateCompress"; }

    /// The angle multiplier; set by the caller before Prepare.
    std::int32_t Rotate = 0;

protected:
    void BuildMap() override;
    void Render() override;

private:
    std::int32_t TableSide() const;
};
