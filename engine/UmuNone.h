#pragma once

#include "UMakeUnit.h"

/// The tile is the cut itself (its pixels in random order when shuffled).
class TNone : public TMakeUnit {
public:
    const char* ClassName() const override { return "TNone"; }

protected:
    void BuildMap() override;
    void Render() override;
};
