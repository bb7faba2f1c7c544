#!/usr/bin/env python3
"""Makes the console's font: the glyphs of the characters listed (one
hexadecimal code point a line) from a TrueType font, without hinting or
layout tables, as WOFF2.

    subset_font.py FONT.ttf CHARACTERS.txt OUT.woff2
"""
import sys

from fontTools import subset


def main(font_file, characters_file, out_file):
    with open(characters_file, encoding="ascii") as f:
        characters = [int(line, 16) for line in f if line.strip()]
    options = subset.Options()
    options.flavor = "woff2"
    options.hinting = False          # the browser rasterises without it
    options.layout_features = []     # one glyph per cell: no ligatures or kerning
    options.name_IDs = [1, 2]        # the family and style names only
    options.glyph_names = False
    options.notdef_outline = True
    options.desubroutinize = True
    options.drop_tables += ["FFTM"]  # the maker's timestamps
    font = subset.load_font(font_file, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=characters)
    subsetter.subset(font)
    subset.save_font(font, out_file, options)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
