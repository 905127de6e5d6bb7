#include "output/jq_lib.h"

#include "base/shared_library.h"

namespace quarn::output {
namespace {

base::Status bind(base::SharedLibrary& lib, JqApi& a) {
  lib.Resolve("jq_init", a.init);
  lib.Resolve("jq_set_error_cb", a.set_error_cb);
  lib.Resolve("jq_set_input_cb", a.set_input_cb);
  lib.Resolve("jq_set_debug_cb", a.set_debug_cb);
  lib.Resolve("jq_compile", a.compile);
  lib.Resolve("jq_start", a.start);
  lib.Resolve("jq_next", a.next);
  lib.Resolve("jq_halted", a.halted);
  lib.Resolve("jq_get_error_message", a.get_error_message);
  lib.Resolve("jq_get_exit_code", a.get_exit_code);
  lib.Resolve("jq_teardown", a.teardown);
  lib.Resolve("jv_parser_new", a.parser_new);
  lib.Resolve("jv_parser_set_buf", a.parser_set_buf);
  lib.Resolve("jv_parser_next", a.parser_next);
  lib.Resolve("jv_parser_free", a.parser_free);
  lib.Resolve("jv_get_kind", a.get_kind);
  lib.Resolve("jv_copy", a.copy);
  lib.Resolve("jv_free", a.free);
  lib.Resolve("jv_invalid", a.invalid);
  lib.Resolve("jv_invalid_has_msg", a.invalid_has_msg);
  lib.Resolve("jv_invalid_get_msg", a.invalid_get_msg);
  lib.Resolve("jv_number_value", a.number_value);
  lib.Resolve("jv_string_value", a.string_value);
  lib.Resolve("jv_string_length_bytes", a.string_length_bytes);
  lib.Resolve("jv_array_length", a.array_length);
  lib.Resolve("jv_array_get", a.array_get);
  lib.Resolve("jv_object_iter", a.object_iter);
  lib.Resolve("jv_object_iter_next", a.object_iter_next);
  lib.Resolve("jv_object_iter_valid", a.object_iter_valid);
  lib.Resolve("jv_object_iter_key", a.object_iter_key);
  lib.Resolve("jv_object_iter_value", a.object_iter_value);
  lib.Resolve("jv_dump_string", a.dump_string);
  return lib.Check();
}

}  // namespace

base::Result<const JqApi*> LoadJq() { return base::LoadOnce<JqApi>("libjq.so.1", "libjq", bind); }

}  // namespace quarn::output
