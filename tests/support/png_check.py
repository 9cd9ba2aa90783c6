#!/usr/bin/python3
"""Reads the PNG files the tests write with PIL, a reader other than the program's
own encoder, and checks them. Each line of the file named by the first argument is
one check, its fields separated by tabs:

    PATH  WIDTH  HEIGHT  GOLDEN-or--  [X,Y=RRGGBB ...]

The file must be a PNG of that size whose named pixels have those colours, and,
when a golden is named, equal to it pixel for pixel. Prints one line per problem
and exits with status 1 when there is any."""

import sys

from PIL import Image, ImageChops


def rgb(path):
    image = Image.open(path)
    if image.format != "PNG":
        raise ValueError("not a PNG file but " + str(image.format))
    image.load()
    return image.convert("RGB")


def check(fields, problems):
    path, width, height, golden = fields[0], int(fields[1]), int(fields[2]), fields[3]
    try:
        image = rgb(path)
    except Exception as e:  # any failure to read is the problem to report
        problems.append("%s: PIL can't read it: %s" % (path, e))
        return
    if image.size != (width, height):
        problems.append("%s: %dx%d pixels, expected %dx%d" % (path, image.size[0], image.size[1], width, height))
        return
    for spec in fields[4:]:
        where, colour = spec.split("=")
        x, y = (int(v) for v in where.split(","))
        r, g, b = image.getpixel((x, y))
        got, want = (r << 16) | (g << 8) | b, int(colour, 16)
        if got != want:
            problems.append("%s: pixel %d,%d is %06X, expected %06X" % (path, x, y, got, want))
    if golden == "-":
        return
    try:
        expected = rgb(golden)
    except Exception as e:
        problems.append("%s: its golden %s can't be read: %s" % (path, golden, e))
        return
    if expected.size != image.size:
        problems.append("%s: %dx%d pixels, its golden %s %dx%d" % (path, image.size[0], image.size[1], golden,
                                                                   expected.size[0], expected.size[1]))
        return
    difference = ImageChops.difference(image, expected)
    box = difference.getbbox()
    if box is None:
        return
    changed = sum(1 for p in difference.convert("L").getdata() if p)
    x, y = box[0], box[1]
    for yy in range(box[1], box[3]):
        row = [difference.getpixel((xx, yy)) for xx in range(box[0], box[2])]
        hit = [i for i, p in enumerate(row) if p != (0, 0, 0)]
        if hit:
            x, y = box[0] + hit[0], yy
            break
    problems.append("%s: %d pixels differ from its golden %s, the first at %d,%d (%06X, golden %06X)" %
                    (path, changed, golden, x, y, (lambda p: (p[0] << 16) | (p[1] << 8) | p[2])(image.getpixel((x, y))),
                     (lambda p: (p[0] << 16) | (p[1] << 8) | p[2])(expected.getpixel((x, y)))))


def main():
    problems = []
    with open(sys.argv[1]) as checks:
        for line in checks:
            fields = line.rstrip("\n").split("\t")
            if fields and fields[0]:
                check(fields, problems)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
