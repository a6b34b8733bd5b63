// A short text formatted as printf does, for the lines the editor builds from numbers.
#pragma once

#include <cstdio>
#include <string>

namespace core {

// The text format gives with values, cut to 159 bytes.
template <class... Values>
std::string Printed(const char* format, Values... values) {
  char text[160];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

}  // namespace core
