// Results of a --jq program written as they come, each rendered into the pieces of a PieceWriter.
#pragma once

#include <iosfwd>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "output/piece_writer.h"
#include "output/result_output.h"

namespace quarn::output {

/// A ResultWriter that hands each result to `render(result, out)`, which adds its text to
/// `out` and returns the status of rendering it.
template <class Render>
[[nodiscard]] std::unique_ptr<ResultWriter> NewPieceResultWriter(std::ostream& sink, Render render) {
  class Results final : public ResultWriter {
   public:
    Results(std::ostream& sink, Render render) : out_(sink), render_(std::move(render)) {}
    base::Status Add(nlohmann::json result) override {
      if (auto rendered = render_(result, out_); !rendered) return rendered;
      return out_.Written();
    }
    base::Status Finish() override { return out_.Finish(); }

   private:
    PieceWriter out_;
    Render render_;
  };
  return std::make_unique<Results>(sink, std::move(render));
}

}  // namespace quarn::output
