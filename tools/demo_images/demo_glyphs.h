// A blocky 5 x 7 bitmap alphabet for the pictures' lettering.
#pragma once

#include <string>

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// True where the cell (column, row) of the character's glyph is lit; unknown characters are
// blank.
bool glyphCell(char c, int column, int row);

// Width in cells of a line of text with one blank column between letters.
int textCells(const std::string& text);
