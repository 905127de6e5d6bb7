// Text handed to a sink in pieces of about 64 KiB as it is produced: a large output costs a few
// dozen writes and is never held whole.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace quarn::base {

class PieceBuffer {
 public:
  using Sink = std::function<void(std::string_view)>;

  /// Without a sink the text is kept whole, for Take.
  explicit PieceBuffer(const Sink* sink = nullptr) : sink_(sink) {}

  /// The text not handed over yet, to append to.
  [[nodiscard]] std::string& Text() { return text_; }
  /// With a sink, hands the text over once it fills a piece.
  void FlushIfFull() {
    if (sink_ != nullptr && text_.size() >= kPieceSize) Flush();
  }
  /// With a sink, hands over what is left, if anything.
  void Flush() {
    if (sink_ == nullptr || text_.empty()) return;
    (*sink_)(text_);
    text_.clear();
  }
  void SetSink(const Sink* sink) { sink_ = sink; }
  /// The text not handed over.
  [[nodiscard]] std::string Take() { return std::move(text_); }

 private:
  static constexpr std::size_t kPieceSize = std::size_t{1} << 16;

  const Sink* sink_;
  std::string text_;
};

}  // namespace quarn::base
