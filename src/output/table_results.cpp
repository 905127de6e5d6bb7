#include "output/table_results.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "output/table.h"

namespace quarn::output {
namespace {

using nlohmann::json;

// About what `value` takes in memory: its slot, and the heap blocks behind strings, arrays
// and object members.
std::size_t heldSize(const json& value) {
  std::size_t size = sizeof(json);
  switch (value.type()) {
    case json::value_t::string:
      return size + sizeof(std::string) + value.get_ref<const std::string&>().size();
    case json::value_t::array:
      size += sizeof(json::array_t);
      for (const json& element : value) size += heldSize(element);
      return size;
    case json::value_t::object:
      size += sizeof(json::object_t);
      // A member is a tree node: its links, its key and its value.
      for (const auto& [key, member] : value.get_ref<const json::object_t&>()) {
        size += 4 * sizeof(void*) + sizeof(std::string) + key.size() + heldSize(member);
      }
      return size;
    case json::value_t::binary:  // an integer literal's digits
      return size + sizeof(json::binary_t) + value.get_binary().size();
    default:
      return size;
  }
}

class TableResults final : public ResultWriter {
 public:
  explicit TableResults(std::ostream& sink) : sink_(sink) {}

  base::Status Add(json result) override {
    held_ += heldSize(result);
    if (held_ > kMaxTableResultBytes) {
      results_ = {};
      return base::Fail("too many results for a table (over " + std::to_string(kMaxTableResultBytes >> 20) +
                        " MiB held): -o json, -o yaml and -o raw write each result as it comes");
    }
    results_.push_back(std::move(result));
    return {};
  }

  base::Status Finish() override { return renderTableResults(results_, sink_); }

 private:
  std::ostream& sink_;
  std::vector<json> results_;
  std::size_t held_ = 0;
};

}  // namespace

std::unique_ptr<ResultWriter> NewTableResultWriter(std::ostream& sink) { return std::make_unique<TableResults>(sink); }

}  // namespace quarn::output
