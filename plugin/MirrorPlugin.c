/* Sample plug-in: the table is the whole cut, upright, mirrored both ways. */
#include "MosvPlugin.h"

int32_t LumivexaDLL(void) { return 1; }

void MakeImageSize(int32_t Width, int32_t Height, int32_t* OutWidth, int32_t* OutHeight) {
    *OutWidth = Width;
    *OutHeight = Height;
}

void MakeTransMethod(int32_t OutWidth, int32_t OutHeight, int32_t X, int32_t Y, int32_t* SrcX, int32_t* SrcY) {
    (void)OutWidth;
    (void)OutHeight;
    *SrcX = X;
    *SrcY = Y;
}

int32_t SymmetryType(void) { return 4; }
