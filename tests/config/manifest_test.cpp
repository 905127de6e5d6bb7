#include "config/manifest.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "support/result_assert.h"

namespace quarn::config {
namespace {

TEST(Manifest, ValidationMessages) {
  struct Case {
    const char* doc;
    const char* error;  // empty: loads
  };
  const Case cases[] = {
      {"", "cli.name is required"},
      {"cli: {name: x}\nauth: {default_type: ' OAuth '}", "auth.default_type oauth requires an auth.login block"},
      {"cli: {name: x}\nauth: {default_type: ' OAuth ', login: {type: oauth_device, start_path: /s, token_path: /t}}",
       ""},
      {"cli: {name: x}\nauth: {default_type: token}", "auth.default_type must be one of bearer, apikey, basic, or oauth"},
      {"cli: {name: x}\nauth: {login: {type: OAUTH_DEVICE, start_path: /s, token_path: /t}}", ""},
      {"cli: {name: x}\nauth: {login: {type: device, start_path: /s, token_path: /t}}",
       "auth.login.type must be \"oauth_device\""},
      {"cli: {name: x}\nauth: {login: {type: oauth_device, start_path: /start, token_path: token}}",
       "auth.login.start_path and auth.login.token_path must start with /"},
      {"cli: {name: x}\nauth: {login: {type: oauth_device, start_path: start}}",
       "auth.login.start_path and auth.login.token_path are required"},
      {"cli: {name: x}\nauth: {login: {type: oauth_device, start_path: /s, token_path: /t, refresh_path: r}}",
       "auth.login.refresh_path must start with /"},
      {"cli: {name: x}\nauth: {validate: {method: GET, path: /me}}", ""},
      {"cli: {name: x}\nauth: {validate: {path: /me, assert: {}}}", "auth.validate.assert requires field or non_empty"},
      {"cli: {name: x}\nauth: {validate: {path: /me, assert: {non_empty: true}}}", ""},
      {"cli: {name: x}\nupdate: {github: {owner: ' ', repo: r, asset: a}}",
       "update.github.owner, update.github.repo, and update.github.asset are required"},
      {"cli: {name: x}\nupdate: {}", ""},
      {"cli: {name: x, command_path: FLAT}", ""},
      {"cli: {name: x, command_path: tree}", "cli.command_path must be one of \"auto\", \"flat\", or \"namespaced\""},
      {"cli: {name: x}\nworkflow: {version: 3}", ""},
      {"cli: {name: x}\nworkflow: {version: 2, commands: [{use: a, steps: [{id: s, uses: op}]}]}",
       "workflow.version must be 1"},
      {"cli: {name: x}\nworkflow: {commands: [{use: list things, steps: [{id: s, uses: op}]}]}",
       "workflow.commands[0].use must be a single command name"},
      {"cli: {name: x}\nworkflow: {commands: [{use: a, steps: [{id: s, uses: op}]}, {use: ' a', steps: [{id: s, uses: op}]}]}",
       "workflow command \"a\" is declared more than once"},
      {"cli: {name: x}\nworkflow: {commands: [{use: a, inputs: [{name: ' '}], steps: [{id: s, uses: op}]}]}",
       "workflow command \"a\" input 0 name is required"},
      {"cli: {name: x}\nworkflow: {commands: [{use: a, inputs: [{name: n, type: String}], steps: [{id: s, uses: op}]}]}",
       "workflow command \"a\" input \"n\" type \"String\" is not supported"},
      {"cli: {name: x}\nworkflow: {commands: [{use: a, inputs: [{name: n}, {name: n}], steps: [{id: s, uses: op}]}]}",
       "workflow command \"a\" input name \"n\" is declared more than once"},
      {"cli: {name: x}\nworkflow: {commands: [{use: a, inputs: [{name: a_b}, {name: a.b}], steps: [{id: s, uses: op}]}]}",
       "workflow command \"a\" input flag \"a-b\" is declared more than once"},
      {"cli: {name: x}\nworkflow: {commands: [{use: a}]}", "workflow command \"a\" must have at least one step"},
      {"cli: {name: x}\nworkflow: {commands: [{use: a, steps: [{uses: op}]}]}",
       "workflow command \"a\" steps[0].id is required"},
      {"cli: {name: x}\nworkflow: {commands: [{use: a, steps: [{id: a.b, uses: op}]}]}",
       "workflow command \"a\" step id \"a.b\" must not contain dots"},
      {"cli: {name: x}\nworkflow: {commands: [{use: a, steps: [{id: s, uses: op}, {id: s, uses: op}]}]}",
       "workflow command \"a\" step \"s\" is declared more than once"},
      {"cli: {name: x}\nworkflow: {commands: [{use: a, steps: [{id: s}]}]}",
       "workflow command \"a\" step \"s\" uses is required"},
  };
  for (const Case& c : cases) {
    auto m = Load(c.doc);
    if (*c.error == '\0') {
      EXPECT_OK(m) << c.doc;
    } else {
      ASSERT_FALSE(m) << c.doc;
      EXPECT_EQ(m.error().Message(), c.error) << c.doc;
    }
  }
}

TEST(Manifest, NormalisesAndFillsDefaults) {
  auto m = Load(
      "cli: {name: telvio}\n"
      "auth: {default_type: ' OAuth ', api_key_header: ' X-Key ',"
      " login: {type: ' OAUTH_DEVICE ', start_path: ' /s ', token_path: /t}}\n"
      "workflow: {commands: [{use: ' run ', inputs: [{name: page_size}], steps: [{id: ' s ', uses: ' op '}]}]}\n");
  ASSERT_OK(m);
  EXPECT_EQ(m->cli.config_dir, "telvio");
  EXPECT_EQ(m->cli.config_dir_env, "TELVIO_CONFIG_DIR");
  EXPECT_EQ(m->cli.host_env, "TELVIO_HOST");
  EXPECT_EQ(m->cli.command_path, "auto");
  EXPECT_EQ(m->auth.default_type, "oauth");
  EXPECT_EQ(m->auth.api_key_header, "X-Key");
  EXPECT_EQ(m->auth.login->type, "oauth_device");
  EXPECT_EQ(m->auth.login->start_path, "/s");
  EXPECT_EQ(m->workflow.version, 1);
  const WorkflowCommand& c = m->workflow.commands.at(0);
  EXPECT_EQ(c.use, "run");
  EXPECT_EQ(c.inputs.at(0).flag, "page-size");
  EXPECT_EQ(c.inputs.at(0).type, "string");
  EXPECT_EQ(c.steps.at(0).id, "s");
  EXPECT_EQ(c.steps.at(0).uses, "op");
}

TEST(Manifest, NameIsKeptAsWrittenAndUpperCasedPlainly) {
  auto m = Load("cli: {name: 'my-cli', config_dir: ' mine '}");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->cli.host_env, "MY-CLI_HOST");
  EXPECT_EQ(m->cli.config_dir, " mine ");
}

TEST(Manifest, WorkflowWithoutCommandsHasVersionZero) {
  auto m = Load("cli: {name: x}\nworkflow: {version: 3}");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->workflow.version, 0);
}

TEST(Manifest, ReaderErrorsArePrefixed) {
  auto bad = Load("cli: [unclosed");
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().Message().starts_with("parse cli.yaml: ")) << bad.error().Message();
  auto shape = Load("cli: {name: [a, b]}");
  ASSERT_FALSE(shape);
  EXPECT_TRUE(shape.error().Message().starts_with("parse cli.yaml: ")) << shape.error().Message();
}

TEST(Manifest, MalformedShapesAreLoaderErrors) {
  struct Case {
    const char* doc;
    const char* error;
  };
  const Case cases[] = {
      {"cli: {name: x}\nworkflow: {commands: [x]}", "parse cli.yaml: line 2: cannot read \"x\" as mapping"},
      {"cli: {name: x}\nworkflow: {commands: [[a]]}", "parse cli.yaml: line 2: cannot read a list as mapping"},
      {"cli: {name: x}\nworkflow: {commands: [{use: a, inputs: [n], steps: [{id: s, uses: op}]}]}",
       "parse cli.yaml: line 2: cannot read \"n\" as mapping"},
      {"cli: {name: x}\nworkflow: {commands: [{use: a, steps: [s]}]}",
       "parse cli.yaml: line 2: cannot read \"s\" as mapping"},
      {"cli: {name: x}\nworkflow: {commands: [{use: a, steps: [{id: s, uses: op, params: {[k]: v}}]}]}",
       "parse cli.yaml: line 2: cannot read a list as string"},
      {"cli: {name: x}\nworkflow: {commands: [~]}", "workflow.commands[0].use must be a single command name"},
      {"cli: {name: x}\nworkflow: {commands: {a: b}}", "parse cli.yaml: line 2: cannot read a mapping as list"},
      {"cli: {name: x}\nauth: {validate: [a]}", "parse cli.yaml: line 2: cannot read a list as mapping"},
  };
  for (const Case& c : cases) {
    auto m = Load(c.doc);
    ASSERT_FALSE(m) << c.doc;
    EXPECT_EQ(m.error().Message(), c.error) << c.doc;
  }
}

// Every node of a complete manifest replaced in turn by a text, a list, a mapping and null:
// each document loads or fails with the loader's own message, never by a reader exception.
TEST(Manifest, EveryNodeReplacedByAnotherShapeIsHandled) {
  const char* complete =
      "cli: {name: x, short: s, config_dir: d, config_dir_env: E, host_env: H, command_path: auto}\n"
      "auth:\n  default_type: bearer\n  api_key_header: X\n"
      "  validate: {method: GET, path: /p, display: {username_field: u, fallback_field: f},"
      " assert: {field: a, non_empty: true}}\n"
      "  login: {type: oauth_device, start_path: /s, token_path: /t, refresh_path: /r}\n"
      "update: {github: {owner: o, repo: r, asset: a}}\nskill: {bundle: true}\n"
      "workflow:\n  version: 1\n  commands:\n"
      "    - {use: c, aliases: [x], short: s, long: l, example: e, hidden: false, deprecated: false,\n"
      "       inputs: [{name: n, flag: f, type: string, help: h, required: true, default: d, enum: [a],"
      " format: f, deprecated: false}],\n"
      "       steps: [{id: s, uses: op, params: {a: b}, set: {a: b}, set_str: {a: b}}],\n"
      "       output: {from: s, list_path: l, default_columns: [a], response_media_type: m}}\n";
  ASSERT_TRUE(Load(complete));

  // Paths to every node, as map keys and list indexes.
  using Path = std::vector<std::variant<std::string, size_t>>;
  std::vector<Path> paths;
  auto walk = [&](auto&& self, const YAML::Node& node, Path path) -> void {
    if (!path.empty()) paths.push_back(path);
    if (node.IsMap()) {
      for (const auto& kv : node) {
        Path next = path;
        next.emplace_back(kv.first.Scalar());
        self(self, kv.second, next);
      }
    } else if (node.IsSequence()) {
      for (size_t i = 0; i < node.size(); ++i) {
        Path next = path;
        next.emplace_back(i);
        self(self, node[i], next);
      }
    }
  };
  walk(walk, YAML::Load(complete), {});
  ASSERT_GT(paths.size(), 60u);

  const char* shapes[] = {"text", "[a, b]", "{k: v}", "~"};
  for (const Path& path : paths) {
    for (const char* shape : shapes) {
      YAML::Node root = YAML::Load(complete);
      YAML::Node cur = root;
      for (size_t i = 0; i + 1 < path.size(); ++i) {
        if (const auto* key = std::get_if<std::string>(&path[i])) cur.reset(cur[*key]);
        else cur.reset(cur[std::get<size_t>(path[i])]);
      }
      if (const auto* key = std::get_if<std::string>(&path.back())) cur[*key] = YAML::Load(shape);
      else cur[std::get<size_t>(path.back())] = YAML::Load(shape);
      const std::string doc = YAML::Dump(root);
      auto m = Load(doc);
      // A reader exception would surface with the reader's column; the loader's own shape
      // messages name only the line.
      if (!m) {
        EXPECT_EQ(m.error().Message().find(", column "), std::string::npos) << doc << "\n" << m.error().Message();
      }
    }
  }
}

TEST(Manifest, EmbeddedDocumentLoadsAsDescribed) {
  const char* doc =
      "cli:\n  name: telvio\n  short: \"Command-line tool for the Telvio observability platform\"\n\n"
      "skill:\n  bundle: true\n\n"
      "auth:\n  validate:\n    method: GET\n    path: /api/v2/users/me\n    display:\n"
      "      username_field: data.email\n      fallback_field: [data.displayName, data.id]\n";
  auto m = Load(doc);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->cli.short_, "Command-line tool for the Telvio observability platform");
  EXPECT_TRUE(m->skill.bundle);
  EXPECT_EQ(m->auth.validate->path, "/api/v2/users/me");
  EXPECT_EQ(m->auth.validate->display.username_field, "data.email");
  EXPECT_EQ(m->auth.validate->display.fallback_fields, (std::vector<std::string>{"data.displayName", "data.id"}));
  EXPECT_FALSE(m->auth.validate->assert_);
  EXPECT_FALSE(m->auth.login);
  EXPECT_FALSE(m->update.github);
  EXPECT_EQ(m->auth.default_type, "");
}

// One fallback path, or several tried in order.
TEST(Manifest, FallbackFieldIsOnePathOrAList) {
  struct Case {
    const char* display;
    std::vector<std::string> want;
    const char* error;  // nullptr when it loads
  };
  const Case cases[] = {
      {"{fallback_field: login}", {"login"}, nullptr},
      {"{fallback_field: [a.b, c]}", {"a.b", "c"}, nullptr},
      {"{}", {}, nullptr},
      {"{fallback_field: [[a]]}", {}, "parse cli.yaml: line 2: cannot read a list as string"},
      {"{fallback_field: {a: b}}", {}, "parse cli.yaml: line 2: cannot read a mapping as list"},
  };
  for (const Case& c : cases) {
    auto m = Load(std::string("cli: {name: x}\nauth: {validate: {path: /me, display: ") + c.display + "}}");
    if (c.error != nullptr) {
      ASSERT_FALSE(m) << c.display;
      EXPECT_EQ(m.error().Message(), c.error) << c.display;
      continue;
    }
    ASSERT_OK(m) << c.display;
    EXPECT_EQ(m->auth.validate->display.fallback_fields, c.want) << c.display;
  }
}

}  // namespace
}  // namespace quarn::config
