// Checks of what the visible page shows: a text at a place, in one colour.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/session.h"

namespace wren::test {

// The text at (row, col) of the visible page, every cell of it in the attribute.
inline void expectShown(const Session& s, int row, int col, const std::string& text,
                        std::uint8_t attr) {
  EXPECT_EQ(s.row(row, col, col + static_cast<int>(text.size()) - 1), text)
      << "row " << row << " col " << col;
  for (int i = 0; i < static_cast<int>(text.size()); ++i)
    EXPECT_EQ(s.attr(row, col + i), attr) << "row " << row << " col " << col + i;
}

}  // namespace wren::test
