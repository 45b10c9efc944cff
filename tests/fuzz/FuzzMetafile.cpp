/*
 * Fuzzes the picture readers with the input saved as a .wmf and as a .emf file.
 */
#include "FuzzPictureFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return FuzzPictureFile(data, size, {".wmf", ".emf"});
}
