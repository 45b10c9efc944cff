#pragma once

#include "core/Bitmap.h"
#include "pictures/Picture.h"

/// Reads every row of `picture` (so damaged data is reported wherever it lies), fully
/// decodes only what the piece needs where the reader can, and keeps only the piece
/// `cut`, given in picture coordinates and lying inside the picture. With `blur` the
/// piece comes out exactly as if the whole picture had been blurred first: its edge
/// pixels mix with their neighbours outside the piece. Only the piece's rows and the one
/// row above and below it are held, never the whole picture.
Bitmap LoadCut(Picture& picture, const Rect& cut, bool blur);

/// Reads every row of `picture` and keeps nothing: the check for damaged data alone.
void DecodeWithoutKeeping(Picture& picture);
