#!/usr/bin/env python3
"""Copies a TrueType font, replacing one family name by another in every name record.

The copy keeps only the glyphs of European Latin text and common punctuation and symbols: the texts drawn in
these fonts are of that kind, and a small font registers faster (the whole file is read when registered);
other characters fall back to the system's fonts."""
import sys
from fontTools import subset
from fontTools.ttLib import TTFont

KEPT = "U+0020-017F,U+2000-206F,U+20A0-20BF,U+2100-2122"


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: renamefont.py SOURCE DESTINATION OLD-FAMILY NEW-FAMILY")
    source, destination, old, new = sys.argv[1:]
    font = TTFont(source)
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=subset.parse_unicodes(KEPT))
    subsetter.subset(font)
    for record in font["name"].names:
        text = record.toUnicode()
        if old in text:
            record.string = text.replace(old, new.replace(" ", "") if record.nameID == 6 else new)
    font.save(destination)


if __name__ == "__main__":
    main()
