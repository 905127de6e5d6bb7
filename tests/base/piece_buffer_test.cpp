#include "base/piece_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarn::base {
namespace {

TEST(PieceBuffer, HandsFullPiecesToTheSink) {
  std::vector<std::size_t> pieces;
  const PieceBuffer::Sink sink = [&](std::string_view piece) { pieces.push_back(piece.size()); };
  PieceBuffer buffer(&sink);
  for (int i = 0; i < 100; ++i) {
    buffer.Text().append(1000, 'x');
    buffer.FlushIfFull();
  }
  buffer.Flush();
  buffer.Flush();  // nothing left: nothing handed over
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0], 66000u);
  EXPECT_EQ(pieces[1], 34000u);
  EXPECT_TRUE(buffer.Take().empty());
}

TEST(PieceBuffer, WithoutASinkKeepsTheTextWhole) {
  PieceBuffer buffer;
  buffer.Text().append(100000, 'y');
  buffer.FlushIfFull();
  buffer.Flush();
  EXPECT_EQ(buffer.Take().size(), 100000u);
}

}  // namespace
}  // namespace quarn::base
