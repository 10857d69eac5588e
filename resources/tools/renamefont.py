#!/usr/bin/env python3
"""Copies a TrueType font, replacing one family name by another in every name record."""
import sys
from fontTools.ttLib import TTFont


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: renamefont.py SOURCE DESTINATION OLD-FAMILY NEW-FAMILY")
    source, destination, old, new = sys.argv[1:]
    font = TTFont(source)
    for record in font["name"].names:
        text = record.toUnicode()
        if old in text:
            record.string = text.replace(old, new.replace(" ", "") if record.nameID == 6 else new)
    font.save(destination)


if __name__ == "__main__":
    main()
