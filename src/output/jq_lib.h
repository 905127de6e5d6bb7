// libjq opened on first use through dlopen, behind a table of the entry points we call.
#pragma once

// The headers supply types only: nothing links against libjq, so only a command given a
// jq program loads it (and the regular-expression library it needs).
#include <jq.h>
#include <jv.h>

#include "base/error.h"

namespace quarn::output {

/// The libjq entry points we call, resolved with dlsym. Each jv function consumes its jv
/// arguments as the library documents (jv_copy, jv_get_kind, jv_number_value,
/// jv_string_value and the object iterators do not).
struct JqApi {
  decltype(&jq_init) init = nullptr;
  decltype(&jq_set_error_cb) set_error_cb = nullptr;
  decltype(&jq_set_input_cb) set_input_cb = nullptr;
  decltype(&jq_set_debug_cb) set_debug_cb = nullptr;
  decltype(&jq_compile) compile = nullptr;
  decltype(&jq_start) start = nullptr;
  decltype(&jq_next) next = nullptr;
  decltype(&jq_halted) halted = nullptr;
  decltype(&jq_get_error_message) get_error_message = nullptr;
  decltype(&jq_get_exit_code) get_exit_code = nullptr;
  decltype(&jq_teardown) teardown = nullptr;
  decltype(&jv_parser_new) parser_new = nullptr;
  decltype(&jv_parser_set_buf) parser_set_buf = nullptr;
  decltype(&jv_parser_next) parser_next = nullptr;
  decltype(&jv_parser_free) parser_free = nullptr;
  decltype(&jv_get_kind) get_kind = nullptr;
  decltype(&jv_copy) copy = nullptr;
  decltype(&jv_free) free = nullptr;
  decltype(&jv_invalid) invalid = nullptr;
  decltype(&jv_invalid_has_msg) invalid_has_msg = nullptr;
  decltype(&jv_invalid_get_msg) invalid_get_msg = nullptr;
  decltype(&jv_number_value) number_value = nullptr;
  decltype(&jv_string_value) string_value = nullptr;
  decltype(&jv_string_length_bytes) string_length_bytes = nullptr;
  decltype(&jv_array_length) array_length = nullptr;
  decltype(&jv_array_get) array_get = nullptr;
  decltype(&jv_object_iter) object_iter = nullptr;
  decltype(&jv_object_iter_next) object_iter_next = nullptr;
  decltype(&jv_object_iter_valid) object_iter_valid = nullptr;
  decltype(&jv_object_iter_key) object_iter_key = nullptr;
  decltype(&jv_object_iter_value) object_iter_value = nullptr;
  decltype(&jv_dump_string) dump_string = nullptr;
};

/// Loads libjq.so.1, once per process. Later calls return the same table, or the same
/// "load libjq: ..." error.
[[nodiscard]] base::Result<const JqApi*> LoadJq();

}  // namespace quarn::output
