#pragma once
// One screen position and runs of them.

#include <cstddef>
#include <cstdint>
#include <vector>

// Low nibble: foreground palette index; high nibble: background palette index.
using Attribute = uint8_t;

constexpr Attribute kInitialAttribute = 0x07;

inline Attribute ReverseAttribute(Attribute a) { return Attribute((a << 4) | (a >> 4)); }

// Packed so that a screen of cells costs 5 bytes a cell, as the remote protocol
// and the scroll-back buffer assume when they size their copies. So ch may
// sit at any address: read it by value (wchar_t(cell.ch)), never through a
// reference or pointer to it, which includes passing it to a function that
// takes const wchar_t& (GoogleTest's EXPECT_EQ does).
#pragma pack(push, 1)
struct Cell {
  wchar_t ch;
  Attribute attr;
};
#pragma pack(pop)
static_assert(sizeof(Cell) == 5, "cells are stored packed");

inline bool operator==(const Cell& a, const Cell& b) { return a.ch == b.ch && a.attr == b.attr; }
inline bool operator!=(const Cell& a, const Cell& b) { return !(a == b); }

// A run of pre-coloured cells. Data() always ends with a cell whose character
// is 0, so the run can be handed on wherever a terminated string is expected.
class CellString {
 public:
  CellString() { cells_.push_back(Cell{0, 0}); }
  CellString(const Cell* cells, int count) : CellString() { Append(cells, count); }

  int Length() const { return int(cells_.size()) - 1; }
  bool IsEmpty() const { return Length() == 0; }
  const Cell* Data() const { return cells_.data(); }
  const Cell& operator[](int i) const { return cells_[size_t(i)]; }
  Cell& operator[](int i) { return cells_[size_t(i)]; }

  void Clear() {
    cells_.clear();
    cells_.push_back(Cell{0, 0});
  }
  void Append(Cell c) { cells_.insert(cells_.end() - 1, c); }
  void Append(const Cell* cells, int count) {
    if (count > 0) cells_.insert(cells_.end() - 1, cells, cells + count);
  }
  void Append(const wchar_t* text, Attribute attr) {
    for (; text && *text; ++text) Append(Cell{*text, attr});
  }
  void Reserve(int n) { cells_.reserve(size_t(n) + 1); }

 private:
  std::vector<Cell> cells_;
};
