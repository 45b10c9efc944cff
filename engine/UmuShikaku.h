#pragma once

#include "UMakeUnit.h"

/// The cut with its mirror images to the right, below and diagonally: tiles laid side by
/// side mirror the cut across every edge. The cut may be oblong, of odd width and under
/// 32 pixels on one side.
class TShikaku : public TMakeUnit {
public:
    const char* ClassName() const override { return "TShikaku"; }

protected:
    void BuildMap() override;
    void Render() override;
};
