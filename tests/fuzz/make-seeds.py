#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpus into tests/fuzz/seeds/: a few tiny, valid files of
each kind that the readers take, so that a short run starts deep inside each format, and
two JPEG files that the reader refuses for what their scans would cost.
Needs cjpeg (libjpeg-turbo-progs) for the JPEG seeds. Run it from anywhere; it rewrites the
folder."""

import os
import shutil
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = os.path.join(HERE, "seeds")


def put(kind, name, data):
    folder = os.path.join(SEEDS, kind)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def pixel(x, y):
    return (x * 60) & 255, (y * 80) & 255, ((x + y) * 40) & 255


def bmp(width, height, bits, rows, palette=b"", compression=0, masks=b"", top_down=False):
    info = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bits,
                       compression, len(rows), 2835, 2835, len(palette) // 4, 0)
    offset = 14 + len(info) + len(masks) + len(palette)
    head = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    return head + info + masks + palette + rows


def padded(row):
    return row + b"\0" * (-len(row) % 4)


def bmp_seeds():
    w, h = 5, 3
    rows24 = b"".join(padded(bytes(c for x in range(w) for c in reversed(pixel(x, y)))) for y in range(h))
    put("bmp", "rgb24.bmp", bmp(w, h, 24, rows24))
    put("bmp", "topdown24.bmp", bmp(w, h, 24, rows24, top_down=True))
    palette = b"".join(bytes((i * 60, 255 - i * 60, i * 30, 0)) for i in range(4))
    rows8 = b"".join(padded(bytes((x + y) % 4 for x in range(w))) for y in range(h))
    put("bmp", "palette8.bmp", bmp(w, h, 8, rows8, palette))
    rle = bytes([3, 1, 2, 2, 0, 0, 0, 5, 0, 1, 2, 3, 0, 0, 0, 0, 0, 2, 1, 1, 0, 1])
    put("bmp", "rle8.bmp", bmp(w, h, 8, rle, palette, compression=1))
    masks = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
    rows16 = b"".join(padded(b"".join(struct.pack("<H", (x * 7919 + y * 104729) & 0xFFFF) for x in range(w)))
                      for y in range(h))
    put("bmp", "bitfields16.bmp", bmp(w, h, 16, rows16, compression=3, masks=masks))


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, color_type, depth, raw_rows, extra=b"", interlace=0):
    header = struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + extra +
            png_chunk(b"IDAT", zlib.compress(raw_rows)) + png_chunk(b"IEND", b""))


def png_seeds():
    w, h = 5, 3
    rgb = b"".join(b"\0" + bytes(c for x in range(w) for c in pixel(x, y)) for y in range(h))
    put("png", "rgb8.png", png(w, h, 2, 8, rgb))
    grey16 = b"".join(b"\0" + b"".join(struct.pack(">H", (x * 9000 + y * 5000) & 0xFFFF) for x in range(w))
                      for y in range(h))
    put("png", "grey16.png", png(w, h, 0, 16, grey16))
    palette = png_chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9]))
    alpha = png_chunk(b"tRNS", bytes([255, 128]))
    indexed = b"".join(b"\0" + bytes(sum(((x + i + y) % 4) << (6 - 2 * i) for i in range(4)) for x in range(0, w, 4))
                       for y in range(h))
    put("png", "palette2.png", png(w, h, 3, 2, indexed, palette + alpha))
    rgba = b"".join(b"\0" + bytes(c for x in range(w) for c in pixel(x, y) + (x * 50,)) for y in range(h))
    put("png", "rgba8.png", png(w, h, 6, 8, rgba))
    # The Adam7 passes of a 3 x 3 grey picture that hold pixels (the 1st, 4th, 5th, 6th and
    # 7th), each row with its filter byte.
    passes = [b"\x10", b"\x20", b"\x30\x40", b"\x50", b"\x60", b"\x70\x80\x90"]
    put("png", "interlaced.png", png(3, 3, 0, 8, b"".join(b"\0" + row for row in passes), interlace=1))


def jpeg_seeds():
    w, h = 17, 9
    ppm = b"P6\n%d %d\n255\n" % (w, h) + bytes(c for y in range(h) for x in range(w) for c in pixel(x, y))
    pgm = b"P5\n%d %d\n255\n" % (w, h) + bytes((x * 15 + y * 20) & 255 for y in range(h) for x in range(w))
    with tempfile.TemporaryDirectory() as tmp:
        colour, grey = os.path.join(tmp, "c.ppm"), os.path.join(tmp, "g.pgm")
        open(colour, "wb").write(ppm)
        open(grey, "wb").write(pgm)
        for name, source, options in [("baseline.jpg", colour, []),
                                      ("progressive.jpg", colour, ["-progressive"]),
                                      ("grey.jpg", grey, ["-grayscale"]),
                                      ("restart.jpg", colour, ["-restart", "1", "-sample", "1x1"]),
                                      ("arithmetic.jpg", colour, ["-arithmetic"])]:
            put("jpeg", name, subprocess.run(["cjpeg", "-quality", "75", *options, source],
                                             check=True, capture_output=True).stdout)
    # Hand-made grey pictures of arithmetic-coded scans that carry no data, each a pass over
    # every block however few bytes it takes: hundreds of refinements, and a few dozen
    # after a comment of length 0.
    put("jpeg", "refinements.jpg", hand_made_jpeg(2048, 1024, [(0, 0, 0), (1, 63, 0x01)] + [(1, 63, 0x10)] * 300))
    put("jpeg", "short-marker.jpg", hand_made_jpeg(2048, 2048, [(0, 0, 0), b"\xff\xfe\x00\x00", (1, 63, 0x01)]
                                                   + [(1, 63, 0x10)] * 40))


def hand_made_jpeg(width, height, parts):
    """A grey progressive arithmetic-coded JPEG file: its scans as (first, last, successive
    approximation) coefficients with no data, or raw markers."""
    head = b"\xff\xd8" + b"\xff\xdb\x00\x43\x00" + b"\x01" * 64
    head += b"\xff\xca" + struct.pack(">HBHHBBBB", 11, 8, height, width, 1, 1, 0x11, 0)
    body = b"".join(part if isinstance(part, bytes) else
                    b"\xff\xda" + struct.pack(">HBBBBBB", 8, 1, 1, 0, *part) for part in parts)
    return head + body + b"\xff\xd9"


def icon_seeds():
    image = bmp(2, 4, 24, b"\0" * 16)[14:]
    put("icon", "one.ico", struct.pack("<HHH", 0, 1, 1) +
        struct.pack("<BBBBHHII", 2, 2, 0, 0, 1, 24, len(image), 22) + image)
    put("icon", "two.ico", struct.pack("<HHH", 0, 1, 2) +
        struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 24, len(image), 38) +
        struct.pack("<BBBBHHII", 2, 2, 0, 0, 1, 24, len(image), 38) + image)


def metafile_seeds():
    standard = struct.pack("<HHHIHIH", 1, 9, 0x0300, 12, 0, 3, 0) + struct.pack("<HHH", 3, 0, 0)
    words = struct.unpack("<10H", struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 1440, 720, 1440, 0))
    checksum = 0
    for word in words:
        checksum ^= word
    put("metafile", "placeable.wmf", struct.pack("<IHhhhhHIH", 0x9AC6CDD7, 0, 0, 0, 1440, 720, 1440, 0, checksum)
        + standard)
    put("metafile", "plain.wmf", standard)
    # type, size, bounds, frame (0.01 mm), signature, version, bytes, records, handles,
    # reserved, description, palette entries, device pixels, device millimetres
    header = struct.pack("<II4i4iIIIIHHIIIiiii", 1, 88, 0, 0, 9, 9, 0, 0, 2540, 1270, 0x464D4520,
                         0x10000, 88, 1, 1, 0, 0, 0, 0, 1024, 768, 320, 240)
    put("metafile", "frame.emf", header)


def registry_seeds():
    put("registry", "settings.reg", (
        'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva]\r\n\r\n'
        '[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva\\Settings]\r\n"Size"="8"\r\n"XY"="0"\r\n'
        '"BmpFileName"="/home/me/pictures/sea.jpg"\r\n"OutBmpFileName"="_mosvn.bmp"\r\n'
        '"ImageSource"="0"\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n'
        '"TileWallpaper"="1"\r\n"Wallpaperstyle"="0"\r\n').replace("\r\n", "\n").encode())
    put("registry", "escapes.reg", (
        'REGEDIT4\n; a comment\n[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva\\Settings]\n'
        '"BmpFileName"="C:\\\\pics\\\\\\"quoted\\".jpg"\n"DllFileName"=hex(1):61,09,62,00\n'
        '"Count"=dword:0000000a\n"Blob"=hex:01,02,\\\n  03\n').encode())
    put("registry", "japanese.reg", ('REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva\\Settings]\n'
                                     '"ImageFolderName"="/home/me/写真"\n"size"="20"\n').encode())


if __name__ == "__main__":
    shutil.rmtree(SEEDS, ignore_errors=True)
    bmp_seeds()
    png_seeds()
    jpeg_seeds()
    icon_seeds()
    metafile_seeds()
    registry_seeds()
