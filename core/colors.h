// Color roles: fixed palette numbers named by their use on screen.
#pragma once

namespace core {

constexpr int BackgroundColor = 1;  // blue: all backgrounds; text of the highlighted cell
constexpr int FrameColor = 9;       // light blue: frame lines; rows 21 and 23 while picking
constexpr int HighlightColor = 14;  // yellow: values, the selected entry, typed digits
constexpr int LabelColor = 15;      // white: fixed labels and help texts
constexpr int ListColor = 3;        // cyan: entries of the list that are not selected
constexpr int GridColor = 7;        // light grey: grid cells; background of the highlighted cell
constexpr int FooterColor = 11;     // light cyan: the footer on row 25

}  // namespace core
