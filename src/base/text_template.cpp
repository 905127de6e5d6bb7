#include "base/text_template.h"

#include <cctype>
#include <optional>

namespace quarn::base {
namespace {

// Hands each stretch of literal text and the blank-trimmed inside of each `{{...}}` to the
// callbacks, in order. Returns the offset of a "{{" that is never closed (the text from
// there on is not handed over), npos when every action closes.
template <class OnText, class OnAction>
size_t scan(std::string_view tpl, OnText on_text, OnAction on_action) {
  size_t pos = 0;
  while (pos < tpl.size()) {
    const size_t open = tpl.find("{{", pos);
    if (open == std::string_view::npos) {
      on_text(tpl.substr(pos));
      break;
    }
    const size_t close = tpl.find("}}", open + 2);
    if (close == std::string_view::npos) {
      on_text(tpl.substr(pos, open - pos));
      return open;
    }
    on_text(tpl.substr(pos, open - pos));
    std::string_view action = tpl.substr(open + 2, close - open - 2);
    while (!action.empty() && action.front() == ' ') action.remove_prefix(1);
    while (!action.empty() && action.back() == ' ') action.remove_suffix(1);
    on_action(action);
    pos = close + 2;
  }
  return std::string_view::npos;
}

bool isFieldName(std::string_view name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front())) != 0) return false;
  for (char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '_') return false;
  }
  return true;
}

}  // namespace

std::string RenderTemplate(std::string_view tpl, const TemplateFields& fields) {
  std::string out;
  const size_t unclosed = scan(
      tpl, [&](std::string_view text) { out += text; },
      [&](std::string_view action) {
        if (!action.starts_with('.')) return;
        if (auto it = fields.find(action.substr(1)); it != fields.end()) out += it->second;
      });
  if (unclosed != std::string_view::npos) out += tpl.substr(unclosed);
  return out;
}

Result<FieldTemplate> FieldTemplate::Parse(std::string_view tpl) {
  FieldTemplate t;
  std::optional<Error> bad;
  const size_t unclosed = scan(
      tpl,
      [&](std::string_view text) {
        t.pieces_.push_back({std::string(text), false});
      },
      [&](std::string_view action) {
        if (action.starts_with('.') && isFieldName(action.substr(1))) {
          t.pieces_.push_back({std::string(action.substr(1)), true});
        } else if (!bad) {
          bad = Error::New("{{" + std::string(action) + "}} is not a field reference");
        }
      });
  if (bad) return Fail(*bad);
  if (unclosed != std::string_view::npos) {
    return Fail("\"{{\" at byte " + std::to_string(unclosed) + " is never closed");
  }
  return t;
}

Result<std::string> FieldTemplate::Render(const TemplateFields& fields) const {
  std::string out;
  for (const Piece& p : pieces_) {
    if (!p.field) {
      out += p.text;
      continue;
    }
    auto it = fields.find(p.text);
    if (it == fields.end()) return Fail("unknown field {{." + p.text + "}}");
    out += it->second;
  }
  return out;
}

}  // namespace quarn::base
