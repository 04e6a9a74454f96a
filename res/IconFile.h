// The .ico file of the application icon: 4-bit images with the standard
// palette and an empty transparency mask, so every pixel is opaque.
#pragma once

#include <vector>

#include "res/ByteWriter.h"
#include "res/IconPixels.h"

namespace quorvel::res {

// One image as the icon resource stores it: BITMAPINFOHEADER (height
// doubled for the mask), the 16-entry palette, the 4-bit colour rows and the
// 1-bit mask rows, both bottom-up and padded to 32 bits.
Bytes IconImageBytes(const IconImage& image);

// The whole .ico: directory, entries, then the images in the given order.
Bytes IcoFileBytes(const std::vector<IconImage>& images);

}  // namespace quorvel::res
