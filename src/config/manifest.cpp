#include "config/manifest.h"

#include <set>

#include <yaml-cpp/yaml.h>

#include "base/text.h"

namespace quarn::config {
namespace {

using base::Fail;
using base::Quote;
using base::TrimSpace;

// Decoding is lenient about unknown keys but strict about shapes, so a scalar where a
// block belongs is reported rather than silently dropped.
class Reader {
 public:
  std::string Str(const YAML::Node& n, const char* key) {
    YAML::Node v = n[key];
    if (!v || v.IsNull()) return "";
    if (!v.IsScalar()) return mismatch(v, "string"), "";
    return v.Scalar();
  }
  bool Bool(const YAML::Node& n, const char* key) {
    YAML::Node v = n[key];
    if (!v || v.IsNull()) return false;
    bool out = false;
    if (!v.IsScalar() || !YAML::convert<bool>::decode(v, out)) mismatch(v, "bool");
    return out;
  }
  int64_t Int(const YAML::Node& n, const char* key) {
    YAML::Node v = n[key];
    if (!v || v.IsNull()) return 0;
    int64_t out = 0;
    if (!v.IsScalar() || !YAML::convert<int64_t>::decode(v, out)) mismatch(v, "int");
    return out;
  }
  std::vector<std::string> Strings(const YAML::Node& n, const char* key) {
    std::vector<std::string> out;
    for (const YAML::Node& item : Seq(n, key)) {
      if (!item.IsScalar()) mismatch(item, "string");
      else out.push_back(item.Scalar());
    }
    return out;
  }
  /// One text or a list of texts.
  std::vector<std::string> OneOrMore(const YAML::Node& n, const char* key) {
    YAML::Node v = n[key];
    if (v && v.IsScalar()) return {v.Scalar()};
    return Strings(n, key);
  }
  std::vector<std::pair<std::string, std::string>> StringMap(const YAML::Node& n, const char* key) {
    std::vector<std::pair<std::string, std::string>> out;
    YAML::Node v = Block(n, key);
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!it->first.IsScalar()) mismatch(it->first, "string");
      else if (!it->second.IsScalar() && !it->second.IsNull()) mismatch(it->second, "string");
      else out.emplace_back(it->first.Scalar(), it->second.IsNull() ? "" : it->second.Scalar());
    }
    return out;
  }
  std::vector<YAML::Node> Seq(const YAML::Node& n, const char* key) {
    YAML::Node v = n[key];
    if (!v || v.IsNull()) return {};
    if (!v.IsSequence()) return mismatch(v, "list"), std::vector<YAML::Node>{};
    return {v.begin(), v.end()};
  }
  /// The items of the list under key, each a mapping (a null item reads as an empty one):
  /// looking a key up in a scalar item would make yaml-cpp throw.
  std::vector<YAML::Node> Records(const YAML::Node& n, const char* key) {
    std::vector<YAML::Node> out;
    for (const YAML::Node& item : Seq(n, key)) {
      if (item.IsNull()) out.emplace_back(YAML::NodeType::Map);
      else if (!item.IsMap()) mismatch(item, "mapping");
      else out.push_back(item);
    }
    return out;
  }
  /// The mapping under key; an empty node when absent or null.
  YAML::Node Block(const YAML::Node& n, const char* key) {
    YAML::Node v = n[key];
    if (!v || v.IsNull()) return YAML::Node(YAML::NodeType::Map);
    if (!v.IsMap()) return mismatch(v, "mapping"), YAML::Node(YAML::NodeType::Map);
    return v;
  }
  bool Present(const YAML::Node& n, const char* key) { return n[key] && !n[key].IsNull(); }
  const std::string& error() const { return error_; }

 private:
  void mismatch(const YAML::Node& v, const char* want) {
    if (!error_.empty()) return;
    error_ = "line " + std::to_string(v.Mark().line + 1) + ": cannot read " +
             (v.IsScalar() ? Quote(v.Scalar()) : std::string(v.IsSequence() ? "a list" : "a mapping")) +
             " as " + want;
  }
  std::string error_;
};

Manifest decode(const YAML::Node& root, Reader& r) {
  Manifest m;
  YAML::Node cli = r.Block(root, "cli");
  m.cli = {r.Str(cli, "name"),     r.Str(cli, "short"),    r.Str(cli, "config_dir"),
           r.Str(cli, "config_dir_env"), r.Str(cli, "host_env"), r.Str(cli, "command_path")};

  YAML::Node auth = r.Block(root, "auth");
  m.auth.default_type = r.Str(auth, "default_type");
  m.auth.api_key_header = r.Str(auth, "api_key_header");
  if (r.Present(auth, "validate")) {
    YAML::Node v = r.Block(auth, "validate");
    AuthValidate validate{r.Str(v, "method"), r.Str(v, "path"), {}, std::nullopt};
    YAML::Node display = r.Block(v, "display");
    validate.display = {r.Str(display, "username_field"), r.OneOrMore(display, "fallback_field")};
    if (r.Present(v, "assert")) {
      YAML::Node a = r.Block(v, "assert");
      validate.assert_ = AuthValidateAssert{r.Str(a, "field"), r.Bool(a, "non_empty")};
    }
    m.auth.validate = std::move(validate);
  }
  if (r.Present(auth, "login")) {
    YAML::Node l = r.Block(auth, "login");
    m.auth.login = AuthLogin{r.Str(l, "type"), r.Str(l, "start_path"), r.Str(l, "token_path"),
                             r.Str(l, "refresh_path")};
  }

  YAML::Node update = r.Block(root, "update");
  if (r.Present(update, "github")) {
    YAML::Node g = r.Block(update, "github");
    m.update.github = GitHubUpdate{r.Str(g, "owner"), r.Str(g, "repo"), r.Str(g, "asset")};
  }

  m.skill.bundle = r.Bool(r.Block(root, "skill"), "bundle");

  YAML::Node wf = r.Block(root, "workflow");
  m.workflow.version = r.Int(wf, "version");
  for (const YAML::Node& c : r.Records(wf, "commands")) {
    WorkflowCommand cmd{r.Str(c, "use"), r.Strings(c, "aliases"), r.Str(c, "short"),
                        r.Str(c, "long"), r.Str(c, "example"), r.Bool(c, "hidden"),
                        r.Bool(c, "deprecated"), {}, {}, {}};
    for (const YAML::Node& in : r.Records(c, "inputs")) {
      cmd.inputs.push_back({r.Str(in, "name"), r.Str(in, "flag"), r.Str(in, "type"), r.Str(in, "help"),
                            r.Bool(in, "required"), r.Str(in, "default"), r.Strings(in, "enum"),
                            r.Str(in, "format"), r.Bool(in, "deprecated")});
    }
    for (const YAML::Node& s : r.Records(c, "steps")) {
      cmd.steps.push_back({r.Str(s, "id"), r.Str(s, "uses"), r.StringMap(s, "params"),
                           r.StringMap(s, "set"), r.StringMap(s, "set_str")});
    }
    YAML::Node out = r.Block(c, "output");
    cmd.output = {r.Str(out, "from"), r.Str(out, "list_path"), r.Strings(out, "default_columns"),
                  r.Str(out, "response_media_type")};
    m.workflow.commands.push_back(std::move(cmd));
  }
  return m;
}

bool isSingleWord(const std::string& s) {
  return !s.empty() && s.find_first_of(" \t\n\r\v\f") == std::string::npos;
}

base::Status normalizeWorkflow(WorkflowInfo& wf) {
  if (wf.commands.empty()) {
    wf.version = 0;
    return {};
  }
  if (wf.version == 0) wf.version = 1;
  if (wf.version != 1) return Fail("workflow.version must be 1");
  static const std::set<std::string> kTypes = {"string",   "bool",   "int64",    "float64",
                                               "[]string", "[]bool", "[]int64", "[]float64"};
  std::set<std::string> uses;
  for (size_t i = 0; i < wf.commands.size(); ++i) {
    WorkflowCommand& c = wf.commands[i];
    c.use = std::string(TrimSpace(c.use));
    if (!isSingleWord(c.use)) {
      return Fail("workflow.commands[" + std::to_string(i) + "].use must be a single command name");
    }
    if (!uses.insert(c.use).second) return Fail("workflow command " + Quote(c.use) + " is declared more than once");
    const std::string cq = Quote(c.use);
    std::set<std::string> names, flags;
    for (size_t j = 0; j < c.inputs.size(); ++j) {
      WorkflowInput& in = c.inputs[j];
      in.name = std::string(TrimSpace(in.name));
      in.flag = std::string(TrimSpace(in.flag));
      in.type = std::string(TrimSpace(in.type));
      if (in.name.empty()) return Fail("workflow command " + cq + " input " + std::to_string(j) + " name is required");
      if (in.flag.empty()) in.flag = WorkflowInputFlag(in.name);
      if (in.type.empty()) in.type = "string";
      if (!kTypes.contains(in.type)) {
        return Fail("workflow command " + cq + " input " + Quote(in.name) + " type " + Quote(in.type) +
                    " is not supported");
      }
      if (!names.insert(in.name).second) {
        return Fail("workflow command " + cq + " input name " + Quote(in.name) + " is declared more than once");
      }
      if (!flags.insert(in.flag).second) {
        return Fail("workflow command " + cq + " input flag " + Quote(in.flag) + " is declared more than once");
      }
    }
    if (c.steps.empty()) return Fail("workflow command " + cq + " must have at least one step");
    std::set<std::string> ids;
    for (size_t k = 0; k < c.steps.size(); ++k) {
      WorkflowStep& s = c.steps[k];
      s.id = std::string(TrimSpace(s.id));
      s.uses = std::string(TrimSpace(s.uses));
      if (s.id.empty()) return Fail("workflow command " + cq + " steps[" + std::to_string(k) + "].id is required");
      if (s.id.find('.') != std::string::npos) {
        return Fail("workflow command " + cq + " step id " + Quote(s.id) + " must not contain dots");
      }
      if (!ids.insert(s.id).second) {
        return Fail("workflow command " + cq + " step " + Quote(s.id) + " is declared more than once");
      }
      if (s.uses.empty()) return Fail("workflow command " + cq + " step " + Quote(s.id) + " uses is required");
    }
  }
  return {};
}

base::Status validate(Manifest& m) {
  if (m.cli.name.empty()) return Fail("cli.name is required");
  QUARN_TRY(normalizeWorkflow(m.workflow));
  if (m.update.github) {
    GitHubUpdate& g = *m.update.github;
    g.owner = std::string(TrimSpace(g.owner));
    g.repo = std::string(TrimSpace(g.repo));
    g.asset = std::string(TrimSpace(g.asset));
    if (g.owner.empty() || g.repo.empty() || g.asset.empty()) {
      return Fail("update.github.owner, update.github.repo, and update.github.asset are required");
    }
  }
  AuthInfo& auth = m.auth;
  auth.default_type = base::ToLower(TrimSpace(auth.default_type));
  auth.api_key_header = std::string(TrimSpace(auth.api_key_header));
  const std::string& t = auth.default_type;
  if (!t.empty() && t != "bearer" && t != "apikey" && t != "basic" && t != "oauth") {
    return Fail("auth.default_type must be one of bearer, apikey, basic, or oauth");
  }
  if (auth.validate && auth.validate->assert_) {
    AuthValidateAssert& a = *auth.validate->assert_;
    a.field = std::string(TrimSpace(a.field));
    if (a.field.empty() && !a.non_empty) return Fail("auth.validate.assert requires field or non_empty");
  }
  if (auth.login) {
    AuthLogin& l = *auth.login;
    l.type = base::ToLower(TrimSpace(l.type));
    l.start_path = std::string(TrimSpace(l.start_path));
    l.token_path = std::string(TrimSpace(l.token_path));
    l.refresh_path = std::string(TrimSpace(l.refresh_path));
    if (l.type != "oauth_device") return Fail("auth.login.type must be " + Quote("oauth_device"));
    if (l.start_path.empty() || l.token_path.empty()) {
      return Fail("auth.login.start_path and auth.login.token_path are required");
    }
    if (!l.start_path.starts_with('/') || !l.token_path.starts_with('/')) {
      return Fail("auth.login.start_path and auth.login.token_path must start with /");
    }
    if (!l.refresh_path.empty() && !l.refresh_path.starts_with('/')) {
      return Fail("auth.login.refresh_path must start with /");
    }
  } else if (t == "oauth") {
    return Fail("auth.default_type oauth requires an auth.login block");
  }
  CLIInfo& cli = m.cli;
  cli.command_path = base::ToLower(TrimSpace(cli.command_path));
  if (cli.command_path.empty()) cli.command_path = "auto";
  if (cli.command_path != "auto" && cli.command_path != "flat" && cli.command_path != "namespaced") {
    return Fail("cli.command_path must be one of " + Quote("auto") + ", " + Quote("flat") + ", or " +
                Quote("namespaced"));
  }
  if (cli.config_dir.empty()) cli.config_dir = cli.name;
  if (cli.config_dir_env.empty()) cli.config_dir_env = base::ToUpper(cli.name) + "_CONFIG_DIR";
  if (cli.host_env.empty()) cli.host_env = base::ToUpper(cli.name) + "_HOST";
  return {};
}

// The reader's complaint with its place, without the library's own prefix.
base::Error readerError(const YAML::Exception& e) {
  std::string where = e.mark.is_null() ? std::string()
                                       : "line " + std::to_string(e.mark.line + 1) + ", column " +
                                             std::to_string(e.mark.column + 1) + ": ";
  return base::Error::Prefix("parse cli.yaml", base::Error::New(where + e.msg));
}

}  // namespace

base::Result<Manifest> Load(std::string_view document) {
  YAML::Node root;
  try {
    root = YAML::Load(std::string(document));
  } catch (const YAML::Exception& e) {
    return Fail(readerError(e));
  }
  if (root && !root.IsNull() && !root.IsMap()) {
    return Fail(base::Error::Prefix("parse cli.yaml", base::Error::New("document is not a mapping")));
  }
  Reader reader;
  Manifest m;
  try {
    if (root && root.IsMap()) m = decode(root, reader);
  } catch (const YAML::Exception& e) {
    // The reader checks every shape it walks; this keeps a shape it missed an error too.
    return Fail(readerError(e));
  }
  if (!reader.error().empty()) {
    return Fail(base::Error::Prefix("parse cli.yaml", base::Error::New(reader.error())));
  }
  QUARN_TRY(validate(m));
  return m;
}

std::string WorkflowInputFlag(std::string_view name) {
  std::string flag(name);
  for (char& c : flag) {
    if (c == '_' || c == '.') c = '-';
  }
  return flag;
}

}  // namespace quarn::config
