// The generated operation table against the facts the platform module promises about it.
#include "generated/telvio/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "catalog/schema_text.h"
#include "tools/gen/naming.h"

namespace telvio::generated {
namespace {

using quarn::operation::CommandSpec;
using quarn::operation::SchemaSpec;

std::string key(const quarn::operation::CommandSpec& s) { return s.group + " " + s.use; }

const quarn::operation::CommandSpec& row(const std::string& k) {
  for (const auto& s : Table()) {
    if (key(s) == k) return s;
  }
  ADD_FAILURE() << "no row " << k;
  static const quarn::operation::CommandSpec none;
  return none;
}

template <class F>
std::map<std::string, int> countBy(F f) {
  std::map<std::string, int> out;
  for (const auto& s : Table()) f(s, out);
  return out;
}

std::string joined(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += (out.empty() ? "" : ",") + s;
  return out;
}

TEST(TableTest, HasItsGroupsInOrder) {
  const std::map<std::string, int> want = {
      {"alerts", 1},
      {"authdomains", 5},
      {"authz", 1},
      {"channels", 7},
      {"cloudintegration", 13},
      {"dashboard", 24},
      {"downtimeschedules", 5},
      {"features", 1},
      {"fields", 2},
      {"gateway", 8},
      {"global", 1},
      {"health", 3},
      {"inframonitoring", 12},
      {"llmpricingrules", 5},
      {"logs", 3},
      {"metrics", 20},
      {"orgs", 2},
      {"preferences", 6},
      {"querier", 3},
      {"role", 5},
      {"routepolicies", 5},
      {"rules", 13},
      {"serviceaccount", 17},
      {"sessions", 7},
      {"spanmapper", 9},
      {"stats", 1},
      {"tracedetail", 3},
      {"users", 28},
      {"vortan", 3},
  };
  EXPECT_EQ(Table().size(), 213u);
  EXPECT_EQ(countBy([](const quarn::operation::CommandSpec& s, auto& m) { ++m[s.group]; }), want);
  EXPECT_TRUE(std::is_sorted(Table().begin(), Table().end(), [](const quarn::operation::CommandSpec& a, const quarn::operation::CommandSpec& b) {
    return std::tie(a.group, a.use) < std::tie(b.group, b.use);
  }));
  std::set<std::string> keys;
  for (const auto& s : Table()) keys.insert(key(s));
  EXPECT_EQ(keys.size(), Table().size());
}

TEST(TableTest, MethodsAndConstantFields) {
  const std::map<std::string, int> want = {{"GET", 90}, {"POST", 62}, {"PUT", 28}, {"DELETE", 27}, {"PATCH", 6}};
  EXPECT_EQ(countBy([](const quarn::operation::CommandSpec& s, auto& m) { ++m[s.method]; }), want);
  for (const auto& s : Table()) {
    SCOPED_TRACE(key(s));
    EXPECT_EQ(s.use, gen::KebabCase(s.operation_id));
    EXPECT_FALSE(s.short_.empty());
    EXPECT_EQ(s.default_hostname, "localhost:8080");
    EXPECT_TRUE(s.aliases.empty() && s.shortcuts.empty() && s.examples.empty());
    EXPECT_TRUE(s.notes.empty() && s.prerequisites.empty() && s.known_errors.empty());
    EXPECT_TRUE(s.long_.empty() && s.example.empty());
    EXPECT_FALSE(s.hidden || s.deprecated);
    EXPECT_FALSE(s.output.streaming.has_value());
  }
  EXPECT_EQ(row("logs handle-export-raw-data-post").short_, "Export raw data");
  EXPECT_EQ(row("logs handle-export-raw-data-post").operation_id, "HandleExportRawDataPOST");
  EXPECT_EQ(row("sessions create-session-by-saml-callback").short_, "Create session by saml callback");
  EXPECT_EQ(row("alerts get-alerts").short_, "Get alerts");
}

TEST(TableTest, ParameterCounts) {
  auto params = countBy([](const quarn::operation::CommandSpec& s, auto& m) {
    for (const auto& p : s.params) {
      ++m["all"];
      ++m["in:" + std::string(quarn::operation::ParamLocationName(p.in))];
      ++m["type:" + p.value_type];
      if (!p.format.empty()) ++m["format:" + p.format];
      if (p.required) ++m["required:" + std::string(quarn::operation::ParamLocationName(p.in))];
      if (!p.help.starts_with(p.name + " (")) ++m["described"];
      if (!p.enum_.empty() || !p.default_.empty()) ++m["enum or default"];
      if (p.deprecated) ++m["deprecated"];
    }
  });
  const std::map<std::string, int> want = {
      {"all", 231},           {"in:path", 124}, {"in:query", 107},      {"type:string", 189},
      {"type:int64", 38},     {"type:bool", 4}, {"format:int64", 17},   {"required:path", 124},
      {"required:query", 16}, {"described", 9}, {"enum or default", 1},
  };
  EXPECT_EQ(params, want);
  size_t most = 0;
  for (const auto& s : Table()) most = std::max(most, s.params.size());
  EXPECT_EQ(most, 13u);
}

TEST(TableTest, ParametersFollowTheDocumentsOrder) {
  const std::regex placeholder(R"(\{([^}]+)\})");
  int queryFirst = 0;
  for (const auto& s : Table()) {
    SCOPED_TRACE(key(s));
    std::vector<std::string> placeholders, pathParams;
    for (std::sregex_iterator it(s.path_tpl.begin(), s.path_tpl.end(), placeholder), end; it != end; ++it) {
      placeholders.push_back((*it)[1]);
    }
    bool seenPath = false, queryAfterPath = false;
    for (const auto& p : s.params) {
      EXPECT_EQ(p.flag, gen::KebabCase(p.name));
      if (p.in == quarn::operation::ParamLocation::kPath) {
        pathParams.push_back(p.name);
        seenPath = true;
      } else if (seenPath) {
        queryAfterPath = true;
      }
    }
    EXPECT_EQ(pathParams, placeholders);
    EXPECT_FALSE(queryAfterPath);
    if (!pathParams.empty() && pathParams.size() < s.params.size()) ++queryFirst;
  }
  EXPECT_EQ(queryFirst, 9);
}

TEST(TableTest, TheExportFormatIsTheOnlyEnumeratedParameter) {
  const auto& s = row("logs handle-export-raw-data-post");
  ASSERT_EQ(s.params.size(), 1u);
  const auto& p = s.params[0];
  EXPECT_EQ(p.name, "format");
  EXPECT_EQ(p.flag, "format");
  EXPECT_EQ(p.in, quarn::operation::ParamLocation::kQuery);
  EXPECT_EQ(p.value_type, "string");
  EXPECT_FALSE(p.required);
  EXPECT_EQ(p.default_, "csv");
  EXPECT_EQ(p.enum_, (std::vector<std::string>{"csv", "jsonl"}));
  EXPECT_EQ(p.help, "The output format for the export. (query, one of: csv|jsonl)");
  EXPECT_TRUE(s.request_body.has_value());
  EXPECT_EQ(s.output.response_media_type, "");

  const auto& saml = row("sessions create-session-by-saml-callback");
  ASSERT_EQ(saml.params.size(), 2u);
  EXPECT_EQ(saml.params[0].flag, "relay-state");
  EXPECT_EQ(saml.params[1].flag, "saml-response");
}

TEST(TableTest, RequestBodies) {
  auto bodies = countBy([](const quarn::operation::CommandSpec& s, auto& m) {
    if (!s.request_body) return;
    ++m["all"];
    ++m[s.method];
    ++m[s.request_body->media_type];
    if (s.request_body->required) ++m["required"];
    if (!s.request_body->template_.empty() || !s.request_body->merge_path.empty()) ++m["templated"];
    if (s.request_body->schema == nullptr) ++m["no schema"];
  });
  const std::map<std::string, int> want = {{"all", 92},
                                           {"POST", 61},
                                           {"PUT", 25},
                                           {"PATCH", 6},
                                           {"application/json", 91},
                                           {"application/x-www-form-urlencoded", 1}};
  EXPECT_EQ(bodies, want);
  const auto& saml = row("sessions create-session-by-saml-callback").request_body;
  ASSERT_TRUE(saml.has_value());
  EXPECT_EQ(saml->media_type, "application/x-www-form-urlencoded");
  const quarn::operation::SchemaSpec* form = saml->schema();
  EXPECT_EQ(form->type, "object");
  EXPECT_EQ(form->properties.size(), 2u);
  EXPECT_EQ(form->properties.at("RelayState").type, "string");
  EXPECT_EQ(form->properties.at("SAMLResponse").type, "string");
}

struct ShapeStats {
  int nodes = 0;
  int innerRequired = 0;
  int refs = 0;
  std::set<std::string> types;
};

void walk(const quarn::operation::SchemaSpec& s, bool root, ShapeStats& st) {
  ++st.nodes;
  st.types.insert(s.type);
  if (!s.ref.empty()) ++st.refs;
  if (!root && !s.required.empty()) ++st.innerRequired;
  for (const auto& [name, child] : s.properties) walk(child, false, st);
  if (s.items) walk(*s.items, false, st);
}

TEST(TableTest, BodyShapesAreExpandedTrees) {
  ShapeStats st;
  int rootsRequired = 0;
  std::vector<std::string> arrays;
  for (const auto& s : Table()) {
    if (!s.request_body) continue;
    const quarn::operation::SchemaSpec* shape = s.request_body->schema();
    ASSERT_NE(shape, nullptr) << key(s);
    EXPECT_EQ(shape, s.request_body->schema()) << "decoded once and kept";
    EXPECT_EQ(s.request_body->schema_text, quarn::catalog::EncodeSchema(*shape)) << "the published text is the decoded shape";
    if (shape->type == "array") {
      arrays.push_back(key(s));
    } else {
      EXPECT_EQ(shape->type, "object") << key(s);
    }
    if (!shape->required.empty()) ++rootsRequired;
    walk(*shape, true, st);
  }
  EXPECT_EQ(arrays, (std::vector<std::string>{"authz authz-check", "dashboard patch-dashboard-v2",
                                              "logs handle-promote-and-index-paths"}));
  EXPECT_EQ(rootsRequired, 65);
  EXPECT_EQ(st.innerRequired, 79);
  EXPECT_EQ(st.refs, 0);
  EXPECT_EQ(st.types, (std::set<std::string>{"", "array", "boolean", "integer", "number", "object", "string"}));
  EXPECT_GT(st.nodes, 2000);
}

TEST(TableTest, ResponseMediaTypes) {
  auto media = countBy([](const quarn::operation::CommandSpec& s, auto& m) { ++m[s.output.response_media_type]; });
  EXPECT_EQ(media, (std::map<std::string, int>{{"", 90}, {"application/json", 123}}));
}

// The 21 lists under a top-level "data" array, and those the envelope holds one level down
// ("data.dashboards"): one array of objects beside paging facts, in a "data" that is not
// itself one record.
TEST(TableTest, ListRowsAndTheirColumns) {
  const std::map<std::string, std::string> want = {
      {"alerts get-alerts", "data: endsAt,fingerprint,generatorURL,startsAt"},
      {"authdomains list-auth-domains", "data: name,id,createdAt,orgId,updatedAt"},
      {"authz authz-check", "data: authorized,relation"},
      {"channels list-channels", "data: name,type,id,createdAt,data,orgId"},
      {"cloudintegration list-account-services-metadata", "data.services: id,enabled,icon,title"},
      {"cloudintegration list-accounts", "data.accounts: id,cloud_account_id"},
      {"cloudintegration list-services-metadata", "data.services: id,enabled,icon,title"},
      {"dashboard list-dashboard-views", "data.views: name,id,createdAt,createdBy,description,sourcePage"},
      {"dashboard list-dashboards-for-user-v2", "data.dashboards: id,createdAt,createdBy,description,locked,pinned"},
      {"dashboard list-dashboards-v2", "data.dashboards: id,createdAt,createdBy,description,locked,pinned"},
      {"downtimeschedules list-downtime-schedules", "data: name,kind,id,createdAt,createdBy,description"},
      {"features get-features", "data: name,kind,defaultVariant,description,resolvedValue,stage"},
      {"gateway get-ingestion-keys", "data.keys: name,id,created_at,expires_at,updated_at,value"},
      {"gateway search-ingestion-keys", "data.keys: name,id,created_at,expires_at,updated_at,value"},
      {"inframonitoring get-checks", "data.missing: name,documentationLink"},
      {"inframonitoring list-clusters", "data.records: name,id,cpu,cpuLimit,cpuRequest,memory"},
      {"inframonitoring list-containers", "data.records: name,id,cpu,cpuLimit,cpuRequest,memory"},
      {"inframonitoring list-daemon-sets", "data.records: name,id,cpu,cpuLimit,cpuRequest,memory"},
      {"inframonitoring list-deployments", "data.records: name,id,cpu,cpuLimit,cpuRequest,memory"},
      {"inframonitoring list-hosts", "data.records: name,id,cpu,cpuLimit,cpuRequest,memory"},
      {"inframonitoring list-jobs", "data.records: name,id,cpu,cpuLimit,cpuRequest,memory"},
      {"inframonitoring list-namespaces", "data.records: name,id,cpu,cpuLimit,cpuRequest,memory"},
      {"inframonitoring list-nodes", "data.records: name,id,cpu,cpuLimit,cpuRequest,memory"},
      {"inframonitoring list-pods", "data.records: name,id,cpu,cpuLimit,cpuRequest,memory"},
      {"inframonitoring list-stateful-sets", "data.records: name,id,cpu,cpuLimit,cpuRequest,memory"},
      {"inframonitoring list-volumes", "data.records: name,id,cpu,cpuLimit,cpuRequest,memory"},
      {"llmpricingrules list-llm-pricing-rules", "data.items: id,modelName,cacheReadCostPerMillion,cacheWriteCostPerMillion,createdAt,inputCostPerMillion"},
      {"logs list-promoted-and-indexed-paths", "data: path,promote"},
      {"metrics get-metric-alerts", "data.rules: ruleId,ruleName"},
      {"metrics get-metric-attributes", "data.attributes: key,valueCount"},
      {"metrics get-metric-dashboards", "data.dashboards: dashboardId,dashboardName,widgetId,widgetName"},
      {"metrics get-metric-dashboards-v2", "data.dashboards: dashboardId,dashboardName,widgetId,widgetName"},
      {"metrics get-metric-reduction-rule-timeseries", "data.series: "},
      {"metrics get-metrics-stats", "data.metrics: type,description,lastReceived,metricName,samples,timeseries"},
      {"metrics inspect-metrics", "data.series: "},
      {"metrics list-metric-reduction-rules", "data.rules: name,id,aggregation,createdAt,description,enabled"},
      {"metrics list-metrics", "data.metrics: type,description,isMonotonic,metricName,temporality,unit"},
      {"preferences list-org-preferences", "data: name,description,valueType"},
      {"preferences list-user-preferences", "data: name,description,valueType"},
      {"role list-roles", "data: name,type,id,createdAt,description,orgId"},
      {"routepolicies get-all-route-policies", "data: name,kind,id,createdAt,createdBy,description"},
      {"rules get-rule-history-overall-status", "data: end,start,state"},
      {"rules get-rule-history-timeline", "data.items: fingerprint,overallState,overallStateChanged,relatedLogsLink,relatedTracesLink,ruleId"},
      {"rules get-rule-history-top-contributors", "data: count,fingerprint,relatedLogsLink,relatedTracesLink"},
      {"rules list-rules", "data: id,alert,alertType,createdAt,createdBy,description"},
      {"serviceaccount get-service-account-roles", "data: name,type,id,createdAt,description,orgId"},
      {"serviceaccount list-service-account-keys", "data: name,id,createdAt,expiresAt,lastObservedAt,serviceAccountId"},
      {"serviceaccount list-service-accounts", "data: name,id,createdAt,email,orgId,status"},
      {"sessions get-session-context", "data.orgs: name,id"},
      {"spanmapper list-span-mapper-groups", "data.groups: name,id,category,createdAt,description,enabled"},
      {"spanmapper list-span-mappers", "data.mappers: name,id,createdAt,enabled,groupId,priority"},
      {"spanmapper test-span-mappers", "data.results: spanName"},
      {"tracedetail get-trace-aggregations", "data.results: field,function"},
      {"tracedetail get-waterfall-v4", "data.spans: name,kind,durationNano,hasChildren,hasError,level"},
      {"users get-roles-by-user-id", "data: name,type,id,createdAt,description,orgId"},
      {"users get-users-by-role-id", "data: id,createdAt,displayName,email,isRoot,orgId"},
      {"users list-users", "data: id,createdAt,displayName,email,isRoot,orgId"},
      {"users list-users-deprecated", "data: id,createdAt,displayName,email,isRoot,orgId"},
      {"vortan get-hosts", "data.hosts: name,active,lastHeartbeat,profile,version"},
  };
  std::map<std::string, std::string> got;
  int top = 0;
  for (const auto& s : Table()) {
    if (!s.output.list_path.empty() || !s.output.default_columns.empty()) {
      EXPECT_EQ(s.output.response_media_type, "application/json") << key(s);
      got[key(s)] = s.output.list_path + ": " + joined(s.output.default_columns);
      if (s.output.list_path == "data") ++top;
    }
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(top, 21);
}

// Offset rows count items, page rows number pages, cursor rows take the token from beside
// their list and send it back where the operation has a parameter for it.
TEST(TableTest, PaginatedRows) {
  const std::map<std::string, std::string> want = {
      {"dashboard list-dashboards-for-user-v2", "offset,offset,,limit"},
      {"dashboard list-dashboards-v2", "offset,offset,,limit"},
      {"fields get-fields-keys", "cursor,,,limit"},
      {"fields get-fields-values", "cursor,,,limit"},
      {"gateway get-ingestion-keys", "page,page,,per_page"},
      {"gateway search-ingestion-keys", "page,page,,per_page"},
      {"llmpricingrules list-llm-pricing-rules", "offset,offset,,limit"},
      {"metrics list-metric-reduction-rules", "offset,offset,,limit"},
      {"metrics list-metrics", "cursor,,data.nextCursor,limit"},
      {"rules get-rule-history-filter-keys", "cursor,,,limit"},
      {"rules get-rule-history-filter-values", "cursor,,,limit"},
      {"rules get-rule-history-timeline", "cursor,cursor,data.nextCursor,limit"},
  };
  std::map<std::string, std::string> got;
  for (const auto& s : Table()) {
    if (const auto& p = s.output.pagination) {
      got[key(s)] = p->strategy + "," + p->token_param + "," + p->token_field + "," + p->limit_param;
    }
  }
  EXPECT_EQ(got, want);
}

TEST(TableTest, SecurityHints) {
  std::vector<std::string> absent, empty;
  std::map<std::string, int> scopes;
  for (const auto& s : Table()) {
    if (!s.security) {
      absent.push_back(key(s));
      continue;
    }
    EXPECT_FALSE(s.security->public_) << key(s);
    if (s.security->scopes.empty()) {
      empty.push_back(key(s));
    } else {
      ++scopes[joined(s.security->scopes)];
    }
  }
  EXPECT_EQ(absent,
            (std::vector<std::string>{
                "authz authz-check", "global get-global-config", "health healthz", "health livez", "health readyz",
                "serviceaccount get-my-service-account", "serviceaccount update-my-service-account",
                "sessions create-session-by-email-password", "sessions create-session-by-google-callback",
                "sessions create-session-by-oidc-callback", "sessions create-session-by-saml-callback",
                "sessions get-session-context", "sessions rotate-session", "users forgot-password",
                "users reset-password", "users verify-reset-password-token"}));
  EXPECT_EQ(empty, (std::vector<std::string>{"sessions delete-session", "users get-my-user",
                                             "users get-my-user-deprecated", "users update-my-user-v2"}));
  const std::map<std::string, int> want = {
      {"VIEWER", 70},
      {"ADMIN", 67},
      {"EDITOR", 30},
      {"public-dashboard:read", 4},
      {"serviceaccount:read", 3},
      {"role:create", 1},
      {"role:delete", 1},
      {"role:read", 1},
      {"role:list", 1},
      {"role:update", 1},
      {"serviceaccount:create", 1},
      {"serviceaccount:delete", 1},
      {"serviceaccount:list", 1},
      {"serviceaccount:update", 1},
      {"factor-api-key:list", 1},
      {"factor-api-key:update", 1},
      {"audit-logs:read,logs:read,meter-metrics:read,metrics:read,traces:read", 2},
      {"role:attach,serviceaccount:attach", 2},
      {"role:detach,serviceaccount:detach", 2},
      {"factor-api-key:create,serviceaccount:attach", 1},
      {"factor-api-key:delete,serviceaccount:detach", 1},
  };
  EXPECT_EQ(scopes, want);
  EXPECT_EQ(row("logs handle-export-raw-data-post").security->scopes, (std::vector<std::string>{"VIEWER"}));
}

// Search ranks by operation id, command name, path template, summary and flags; the examples
// promised for it hold only while the words below stay where they are.
std::string searchable(const quarn::operation::CommandSpec& s) {
  std::string t = s.group + " " + s.use + " " + s.short_ + " " + s.operation_id + " " + s.path_tpl;
  for (const auto& p : s.params) t += " " + p.name + " " + p.flag + " " + p.help;
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
  return t;
}

std::vector<std::string> rowsWhere(const std::function<bool(const quarn::operation::CommandSpec&)>& pred) {
  std::vector<std::string> out;
  for (const auto& s : Table()) {
    if (pred(s)) out.push_back(key(s));
  }
  return out;
}

TEST(TableTest, WordsThatSearchExamplesRelyOn) {
  auto lower = [](std::string t) {
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    return t;
  };
  EXPECT_EQ(rowsWhere([](const quarn::operation::CommandSpec& s) { return searchable(s).find("alerts") != std::string::npos; }),
            (std::vector<std::string>{"alerts get-alerts", "metrics get-metric-alerts"}));
  EXPECT_EQ(rowsWhere([&](const quarn::operation::CommandSpec& s) {
              return lower(s.operation_id).find("list") != std::string::npos &&
                     searchable(s).find("dashboards") != std::string::npos;
            }),
            (std::vector<std::string>{"dashboard list-dashboards-for-user-v2", "dashboard list-dashboards-v2"}));
  EXPECT_EQ(rowsWhere([&](const quarn::operation::CommandSpec& s) { return lower(s.operation_id).find("key") != std::string::npos; }),
            (std::vector<std::string>{
                "fields get-fields-keys", "gateway create-ingestion-key", "gateway create-ingestion-key-limit",
                "gateway delete-ingestion-key", "gateway delete-ingestion-key-limit", "gateway get-ingestion-keys",
                "gateway search-ingestion-keys", "gateway update-ingestion-key", "gateway update-ingestion-key-limit",
                "rules get-rule-history-filter-keys", "serviceaccount create-service-account-key",
                "serviceaccount list-service-account-keys", "serviceaccount revoke-service-account-key",
                "serviceaccount update-service-account-key"}));
  for (const auto& s : Table()) {
    EXPECT_TRUE(s.path_tpl.starts_with("/api/")) << key(s);
    EXPECT_EQ(lower(s.operation_id).find("api"), std::string::npos) << key(s);
  }
}

}  // namespace
}  // namespace telvio::generated
