/* Sample plug-in: the cut's largest square folded along its rising diagonal, then
 * mirrored both ways, so the tile repeats one eighth of the square. */
#include "MosvPlugin.h"

int32_t LumivexaDLL(void) { return 1; }

void MakeImageSize(int32_t Width, int32_t Height, int32_t* OutWidth, int32_t* OutHeight) {
    const int32_t side = Width < Height ? Width : Height;
    *OutWidth = side;
    *OutHeight = side;
}

void MakeTransMethod(int32_t OutWidth, int32_t OutHeight, int32_t X, int32_t Y, int32_t* SrcX, int32_t* SrcY) {
    (void)OutWidth;
    (void)OutHeight;
    /* Cells above the diagonal show their reflection below it. */
    *SrcX = X > Y ? X : Y;
    *SrcY = X > Y ? Y : X;
}

int32_t SymmetryType(void) { return 4; }
