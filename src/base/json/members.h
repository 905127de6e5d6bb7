// Records as JSON objects through one table of members per record type, which writing and
// reading both go through, so that each key is spelled once.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/json/reader.h"
#include "base/json/writer.h"

namespace quarn::base {

/// When a member is written.
enum class JsonPresence {
  kAlways,
  /// Left out when empty: an empty text, list or map, a zero, an absent optional.
  kOmitEmpty,
  /// Written as null when empty.
  kNullWhenEmpty,
};

/// One member of a record of type T: its key, and how its value is written and read.
template <class T>
struct JsonMember {
  std::string_view key;
  JsonPresence presence = JsonPresence::kAlways;
  /// Writes the key and the value, or nothing where the member is left out.
  void (*write)(JsonWriter& w, const JsonMember& member, const T& record) = nullptr;
  /// Reads the member's value into the record.
  bool (*read)(JsonReader& r, T& record) = nullptr;
};

/// The members of a record type, in the order they are written.
template <class T>
using JsonMembers = std::span<const JsonMember<T>>;

/// Writes `record` as an object of `members`.
template <class T>
void WriteJsonRecord(JsonWriter& w, const T& record, JsonMembers<T> members) {
  w.BeginObject();
  for (const JsonMember<T>& m : members) m.write(w, m, record);
  w.EndObject();
}

/// Reads an object into `record`, each member's value by its key; unknown keys are skipped,
/// a later member of the same key reads over an earlier one, and null reads as absent (the
/// record keeps what it held).
template <class T>
bool ReadJsonRecord(JsonReader& r, T& record, JsonMembers<T> members) {
  return r.Object([&](std::string_view key) {
    for (const JsonMember<T>& m : members) {
      if (m.key == key) return m.read(r, record);
    }
    return r.Skip();
  });
}

/// The values a member may hold: a text, a bool, an int; with `Members`, a function returning
/// the members of a record type, such records; an optional, a list or a map by text of any of
/// these. Reading a list replaces it; reading a map adds to it.
template <auto Members = nullptr>
struct JsonCodec {
  static void Write(JsonWriter& w, const std::string& s) { w.String(s); }
  static void Write(JsonWriter& w, bool b) { w.Bool(b); }
  static void Write(JsonWriter& w, int n) { w.Int(n); }
  template <class R>
    requires(Members != nullptr)
  static void Write(JsonWriter& w, const R& record) {
    WriteJsonRecord(w, record, Members());
  }
  /// An absent value as null, which reads as absent.
  template <class V>
  static void Write(JsonWriter& w, const std::optional<V>& v) {
    v ? Write(w, *v) : w.Null();
  }
  template <class V>
  static void Write(JsonWriter& w, const std::vector<V>& list) {
    w.BeginArray();
    for (const V& item : list) Write(w, item);
    w.EndArray();
  }
  template <class V>
  static void Write(JsonWriter& w, const std::map<std::string, V>& map) {
    w.BeginObject();
    for (const auto& [key, value] : map) {  // ascending byte order
      w.Key(key);
      Write(w, value);
    }
    w.EndObject();
  }

  static bool Read(JsonReader& r, std::string& s) { return r.String(s); }
  static bool Read(JsonReader& r, bool& b) { return r.Bool(b); }
  static bool Read(JsonReader& r, int& n) { return r.Int(n); }
  template <class R>
    requires(Members != nullptr)
  static bool Read(JsonReader& r, R& record) {
    return ReadJsonRecord(r, record, Members());
  }
  template <class V>
  static bool Read(JsonReader& r, std::optional<V>& v) {
    return r.Null() || Read(r, v.emplace());
  }
  template <class V>
  static bool Read(JsonReader& r, std::vector<V>& list) {
    list.clear();
    return r.Array([&] { return Read(r, list.emplace_back()); });
  }
  template <class V>
  static bool Read(JsonReader& r, std::map<std::string, V>& map) {
    return r.Object([&](std::string_view key) { return Read(r, map[std::string(key)]); });
  }
};

/// Whether a value counts as empty for JsonPresence.
template <class V>
bool IsEmptyJsonMember(const V& v) {
  if constexpr (requires { v.empty(); }) {
    return v.empty();
  } else if constexpr (requires { v.has_value(); }) {
    return !v.has_value();
  } else if constexpr (std::is_same_v<V, int>) {
    return v == 0;
  } else {
    return false;
  }
}

template <auto>
struct JsonFieldCodec;

/// How the data member `Field` of a record is written and read, its value by JsonCodec<Members>.
template <class T, class V, V T::*Field>
struct JsonFieldCodec<Field> {
  using Record = T;

  template <auto Members>
  static void Write(JsonWriter& w, const JsonMember<T>& m, const T& record) {
    const V& value = record.*Field;
    if (m.presence != JsonPresence::kAlways && IsEmptyJsonMember(value)) {
      if (m.presence == JsonPresence::kNullWhenEmpty) {
        w.Key(m.key);
        w.Null();
      }
      return;
    }
    w.Key(m.key);
    JsonCodec<Members>::Write(w, value);
  }

  template <auto Members>
  static bool Read(JsonReader& r, T& record) {
    return JsonCodec<Members>::Read(r, record.*Field);
  }
};

/// The table entry of the data member `Field` under `key`; `Members` as for JsonCodec.
template <auto Field, auto Members = nullptr>
constexpr JsonMember<typename JsonFieldCodec<Field>::Record> JsonField(std::string_view key,
                                                                      JsonPresence presence = JsonPresence::kAlways) {
  using Codec = JsonFieldCodec<Field>;
  return {key, presence, &Codec::template Write<Members>, &Codec::template Read<Members>};
}

}  // namespace quarn::base
