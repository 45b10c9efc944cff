/* The interface of a transform plug-in: a shared library (.so) that exports these four
 * functions under exactly these names, with C linkage, each defined in the library itself
 * (one that only a library it links to defines counts as missing). For the generator the
 * library is loaded, LumivexaDLL called twice, MakeImageSize once, MakeTransMethod once for
 * every cell of the table (X = 0..OutWidth-1 outer, Y = 0..OutHeight-1 inner, both
 * rising), SymmetryType once, and the library unloaded again; the settings program calls
 * only LumivexaDLL. The calls are made in a helper program of their own (mosv_pluginhost,
 * with no input), loaded anew for every run: a crash, abort, exit or hang of the library
 * ends only that program, and the transform then fails with an error box.
 *
 * The table is the part of the tile that the plug-in computes; it is then mirrored into
 * the tile as SymmetryType says. X, SrcX count columns from the left edge, Y, SrcY rows
 * from the BOTTOM edge, of the table and of the cut alike.
 *
 * Any other answer of MakeImageSize, MakeTransMethod or SymmetryType than the ranges below
 * allow stops the transform with an error box, and no call follows it. A marker answer
 * other than 1 only warns: the settings program shows it, and the generator goes on with
 * the transform. */
#ifndef MOSV_PLUGIN_H
#define MOSV_PLUGIN_H

#include <stdint.h>

#if defined(__GNUC__)
#define MOSV_PLUGIN_EXPORT __attribute__((visibility("default")))
#else
#define MOSV_PLUGIN_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The marker: answer 1 to say that the library is a transform plug-in of this system. */
MOSV_PLUGIN_EXPORT int32_t LumivexaDLL(void);

/* The table's size for a cut of Width x Height pixels: set *OutWidth and *OutHeight, each
 * to 32..256. */
MOSV_PLUGIN_EXPORT void MakeImageSize(int32_t Width, int32_t Height, int32_t* OutWidth, int32_t* OutHeight);

/* The cut pixel shown at table cell (X, Y): set *SrcX to 0..Width-1 and *SrcY to
 * 0..Height-1 of the cut. Left unset, they keep the previous cell's answer. */
MOSV_PLUGIN_EXPORT void MakeTransMethod(int32_t OutWidth, int32_t OutHeight, int32_t X, int32_t Y, int32_t* SrcX,
                                        int32_t* SrcY);

/* How the table is mirrored into the tile:
 *   1  the tile is the table, OutWidth x OutHeight;
 *   2  left-right, (2*OutWidth-2) x OutHeight;
 *   3  top-bottom, OutWidth x (2*OutHeight-2);
 *   4  both, (2*OutWidth-2) x (2*OutHeight-2).
 * Columns 0 and OutWidth-1 (rows 0 and OutHeight-1) are the mirror axes, so tiles laid
 * side by side continue the pattern without a doubled column or row. */
MOSV_PLUGIN_EXPORT int32_t SymmetryType(void);

#ifdef __cplusplus
}
#endif

#endif
