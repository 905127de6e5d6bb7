#include "tools/gen/openapi_reader.h"

#include <gtest/gtest.h>

#include "support/result_assert.h"

namespace telvio::gen {
namespace {

using quarn::operation::CommandSpec;

// A small document exercising each rule of the reader once.
constexpr const char* kDoc = R"yaml(
openapi: 3.1.0
servers:
  - url: https://api.example.test:9443/
security:
  - key: [DOC]
paths:
  /v1/things/{thingId}/parts/{partId}:
    parameters:
      - name: thingId
        in: path
        required: true
        schema: {type: string}
      - $ref: '#/components/parameters/Verbose'
    get:
      tags: [things]
      summary: Get part
      operationId: GetPartByID
      parameters:
        - name: partId
          in: path
          required: true
          schema: {type: string}
        - name: verbose
          in: query
          description: Say more.
          schema: {type: boolean}
      responses:
        '404': {description: missing}
        '201':
          description: later
        '200':
          description: ok
          content:
            application/json:
              schema:
                type: object
                properties:
                  data:
                    type: array
                    items: {$ref: '#/components/schemas/Part'}
      security: []
  /v1/other:
    get:
      tags: [things]
      operationId: GetOther
  /v1/things:
    post:
      tags: [things]
      operationId: CreateThing
      requestBody:
        required: true
        content:
          text/plain: {schema: {type: string}}
          application/json:
            schema: {$ref: '#/components/schemas/NewThing'}
      responses:
        '204': {description: done}
      security:
        - key: [EDITOR, things:write]
        - token: [EDITOR]
      x-pagination: {strategy: offset, tokenParam: offset, limitParam: limit}
    get:
      tags: [stuff]
      operationId: ListThings
      parameters:
        - name: tags
          in: query
          schema: {type: array, items: {type: integer}}
        - name: ratio
          in: query
          schema: {type: number, format: double}
      responses:
        '200':
          description: ok
          content:
            application/vnd.example+json:
              schema: {type: object, properties: {data: {type: object}}}
      security:
        - key: []
components:
  parameters:
    Verbose:
      name: verbose
      in: query
      schema: {type: string}
  schemas:
    Part:
      type: object
      properties:
        zeta: {type: string}
        id: {type: string}
        name: {type: string}
        count: {type: integer}
        labels: {type: object, additionalProperties: {type: string}}
        owner: {type: object, properties: {email: {type: string}}}
        tags: {type: array, items: {type: string}}
    Named:
      type: object
      properties:
        name: {type: string}
      required: [name]
    NewThing:
      allOf:
        - $ref: '#/components/schemas/Named'
        - type: object
          properties:
            size: {type: [integer, 'null']}
            part: {$ref: '#/components/schemas/Part'}
            anything: {description: any value}
          required: [size, name]
)yaml";

const quarn::operation::CommandSpec* find(const ApiDocument& doc, const std::string& use) {
  for (const auto& op : doc.operations) {
    if (op.spec.use == use) return &op.spec;
  }
  return nullptr;
}

class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto r = ReadOpenAPI(YAML::Load(kDoc));
    ASSERT_OK(r);
    doc_ = std::move(*r);
  }
  ApiDocument doc_;
};

TEST_F(ReaderTest, SortsByGroupThenUseAndNamesInKebabCase) {
  ASSERT_EQ(doc_.operations.size(), 4u);
  EXPECT_EQ(doc_.operations[0].spec.group, "stuff");
  EXPECT_EQ(doc_.operations[1].spec.use, "create-thing");
  EXPECT_EQ(doc_.operations[2].spec.use, "get-other");
  EXPECT_EQ(doc_.operations[3].spec.use, "get-part-by-id");
  EXPECT_EQ(doc_.operations[3].spec.operation_id, "GetPartByID");
  EXPECT_EQ(doc_.operations[3].spec.method, "GET");
  EXPECT_EQ(doc_.operations[3].spec.short_, "Get part");
}

TEST_F(ReaderTest, DefaultHostnameDropsSchemeAndTrailingSlash) {
  EXPECT_EQ(doc_.default_hostname, "api.example.test:9443");
  for (const auto& op : doc_.operations) EXPECT_EQ(op.spec.default_hostname, "api.example.test:9443");
}

TEST_F(ReaderTest, PathLevelParametersComeFirstAndOperationOnesReplaceThem) {
  const auto* s = find(doc_, "get-part-by-id");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->params.size(), 3u);
  EXPECT_EQ(s->params[0].name, "thingId");
  EXPECT_EQ(s->params[0].help, "thingId (path, required)");
  EXPECT_EQ(s->params[1].name, "verbose");
  EXPECT_EQ(s->params[1].value_type, "bool");
  EXPECT_EQ(s->params[1].help, "Say more. (query)");
  EXPECT_EQ(s->params[2].name, "partId");
  EXPECT_EQ(s->params[2].flag, "part-id");
}

TEST_F(ReaderTest, MapsValueTypesAndFormats) {
  const auto* s = find(doc_, "list-things");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->params.size(), 2u);
  EXPECT_EQ(s->params[0].value_type, "[]int64");
  EXPECT_EQ(s->params[1].value_type, "float64");
  EXPECT_EQ(s->params[1].format, "double");
  EXPECT_EQ(s->params[1].help, "ratio (query, double)");
}

TEST_F(ReaderTest, LowestSuccessResponseDecidesOutput) {
  const auto* s = find(doc_, "get-part-by-id");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->output.response_media_type, "application/json");
  EXPECT_EQ(s->output.list_path, "data");
  // Scalar top-level fields only: maps, arrays and nested objects are left out.
  EXPECT_EQ(s->output.default_columns, (std::vector<std::string>{"name", "id", "count", "zeta"}));
}

TEST_F(ReaderTest, DataThatIsNotAListOfObjectsIsNoList) {
  const auto* s = find(doc_, "list-things");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->output.response_media_type, "application/vnd.example+json");
  EXPECT_EQ(s->output.list_path, "");
  EXPECT_TRUE(s->output.default_columns.empty());
  const auto* created = find(doc_, "create-thing");
  EXPECT_EQ(created->output.response_media_type, "");
}

TEST_F(ReaderTest, SecurityRequirementsBecomeHints) {
  // Explicitly empty list: no requirement, so no hint.
  EXPECT_FALSE(find(doc_, "get-part-by-id")->security.has_value());
  // Scopes of all alternatives, in order, without repeats.
  const auto& scoped = find(doc_, "create-thing")->security;
  ASSERT_TRUE(scoped.has_value());
  EXPECT_FALSE(scoped->public_);
  EXPECT_EQ(scoped->scopes, (std::vector<std::string>{"EDITOR", "things:write"}));
  // Without a list of its own the operation takes the document's.
  const auto& inherited = find(doc_, "get-other")->security;
  ASSERT_TRUE(inherited.has_value());
  EXPECT_EQ(inherited->scopes, (std::vector<std::string>{"DOC"}));
  // A requirement without scopes is a hint without scopes.
  const auto& empty = find(doc_, "list-things")->security;
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->scopes.empty());
}

TEST_F(ReaderTest, BodyPrefersJSONAndExpandsItsSchema) {
  const Operation* op = nullptr;
  for (const auto& o : doc_.operations) {
    if (o.spec.use == "create-thing") op = &o;
  }
  ASSERT_NE(op, nullptr);
  ASSERT_TRUE(op->spec.request_body.has_value());
  EXPECT_TRUE(op->spec.request_body->required);
  EXPECT_EQ(op->spec.request_body->media_type, "application/json");
  ASSERT_TRUE(op->body_schema.has_value());
  const auto& s = *op->body_schema;
  EXPECT_EQ(s.ref, "");
  EXPECT_EQ(s.type, "object");
  EXPECT_EQ(s.required, (std::vector<std::string>{"name", "size"}));
  ASSERT_EQ(s.properties.size(), 4u);
  EXPECT_EQ(s.properties.at("size").type, "integer");
  EXPECT_EQ(s.properties.at("anything").type, "");
  EXPECT_EQ(s.properties.at("part").properties.at("owner").properties.at("email").type, "string");
  ASSERT_TRUE(s.properties.at("part").properties.at("tags").items);
  EXPECT_EQ(s.properties.at("part").properties.at("tags").items->type, "string");
}

TEST_F(ReaderTest, PaginationComesFromTheExtension) {
  const auto& pg = find(doc_, "create-thing")->output.pagination;
  ASSERT_TRUE(pg.has_value());
  EXPECT_EQ(pg->strategy, "offset");
  EXPECT_EQ(pg->token_param, "offset");
  EXPECT_EQ(pg->token_field, "");
  EXPECT_EQ(pg->limit_param, "limit");
  EXPECT_FALSE(find(doc_, "list-things")->output.pagination.has_value());
}

// Lists and paging members the document leaves to the response schema, and the extensions
// that decide where the schema cannot.
constexpr const char* kListsDoc = R"yaml(
paths:
  /timeline:
    get:
      tags: [t]
      operationId: ListTimeline
      parameters:
        - {name: cursor, in: query, schema: {type: string}}
        - {name: limit, in: query, schema: {type: integer}}
      responses:
        '200': {$ref: '#/components/responses/Timeline'}
      x-pagination: {strategy: cursor, limitParam: limit}
  /metrics:
    get:
      tags: [t]
      operationId: ListMetrics
      parameters:
        - {name: limit, in: query, schema: {type: integer}}
      responses:
        '200': {$ref: '#/components/responses/Timeline'}
      x-pagination: {strategy: cursor, limitParam: limit}
  /keys:
    get:
      tags: [t]
      operationId: ListKeys
      parameters:
        - {name: cursor, in: query, schema: {type: string}}
      responses:
        '200':
          description: ok
          content:
            application/json:
              schema:
                type: object
                properties:
                  data:
                    type: object
                    properties:
                      keys: {type: array, items: {$ref: '#/components/schemas/Row'}}
                      owners: {type: array, items: {$ref: '#/components/schemas/Row'}}
                      nextCursor: {type: string}
      x-list-path: data.owners
      x-pagination: {strategy: cursor, tokenParam: after, tokenField: meta.next, listPath: data.keys}
  /role:
    get:
      tags: [t]
      operationId: GetRole
      responses:
        '200':
          description: ok
          content:
            application/json:
              schema:
                type: object
                properties:
                  data:
                    type: object
                    properties:
                      id: {type: string}
                      permissions: {type: array, items: {$ref: '#/components/schemas/Row'}}
      x-list-path: data.permissions
  /plain:
    get:
      tags: [t]
      operationId: GetPlain
      responses:
        '200': {$ref: '#/components/responses/Timeline'}
      x-list-path: ''
components:
  schemas:
    Row:
      type: object
      properties:
        name: {type: string}
        id: {type: string}
  responses:
    Timeline:
      description: ok
      content:
        application/json:
          schema:
            type: object
            properties:
              status: {type: string}
              data:
                type: object
                properties:
                  items: {type: array, items: {$ref: '#/components/schemas/Row'}}
                  total: {type: integer}
                  nextCursor: {type: string}
)yaml";

TEST(ReaderListsTest, ListPathsAndPagingMembersFollowTheSchemaUnlessTheDocumentSaysOtherwise) {
  auto doc = ReadOpenAPI(YAML::Load(kListsDoc));
  ASSERT_OK(doc);
  struct Case {
    const char* use;
    const char* list_path;
    const char* columns;
    const char* paging;  // strategy, token param, token field, limit param; "" without a hint
  };
  const Case cases[] = {
      {"list-timeline", "data.items", "name,id", "cursor,cursor,data.nextCursor,limit"},
      // No parameter takes the cursor back: the token is known, the way to send it is not.
      {"list-metrics", "data.items", "name,id", "cursor,,data.nextCursor,limit"},
      {"list-keys", "data.keys", "name,id", "cursor,after,meta.next,"},
      {"get-role", "data.permissions", "name,id", ""},
      {"get-plain", "", "", ""},
  };
  for (const Case& c : cases) {
    const CommandSpec* s = find(*doc, c.use);
    ASSERT_NE(s, nullptr) << c.use;
    EXPECT_EQ(s->output.list_path, c.list_path) << c.use;
    std::string columns;
    for (const auto& col : s->output.default_columns) columns += (columns.empty() ? "" : ",") + col;
    EXPECT_EQ(columns, c.columns) << c.use;
    std::string paging;
    if (const auto& p = s->output.pagination) {
      paging = p->strategy + "," + p->token_param + "," + p->token_field + "," + p->limit_param;
    }
    EXPECT_EQ(paging, c.paging) << c.use;
  }
}

// Each parameter keeps the location the document names (a cookie one is sent in the query string).
TEST(ReaderLocationsTest, EachParameterGetsItsPlace) {
  auto r = ReadOpenAPI(YAML::Load(R"(paths: {'/a/{id}': {get: {operationId: A, tags: [x], parameters: [
      {name: id, in: path, required: true}, {name: X-Trace, in: header}, {name: q, in: query},
      {name: session, in: cookie}]}}})"));
  ASSERT_OK(r);
  ASSERT_EQ(r->operations.size(), 1u);
  const auto& params = r->operations[0].spec.params;
  ASSERT_EQ(params.size(), 4u);
  using quarn::operation::ParamLocation;
  EXPECT_EQ(params[0].in, ParamLocation::kPath);
  EXPECT_EQ(params[1].in, ParamLocation::kHeader);
  EXPECT_EQ(params[1].help, "X-Trace (header)");
  EXPECT_EQ(params[2].in, ParamLocation::kQuery);
  EXPECT_EQ(params[3].in, ParamLocation::kCookie);
  EXPECT_EQ(params[3].help, "session (cookie)");
}

TEST(ReaderErrorsTest, RejectsBrokenDocuments) {
  struct Case {
    const char* name;
    const char* doc;
    const char* want;
  };
  const Case cases[] = {
      {"no operation id", R"(paths: {/a: {get: {tags: [x], responses: {}}}})", "operation without an operationId"},
      {"no tag", R"(paths: {/a: {get: {operationId: A, responses: {}}}})", "A: operation without a tag"},
      {"duplicate command",
       R"(paths: {/a: {get: {operationId: GetA, tags: [x]}}, /b: {get: {operationId: getA, tags: [x]}}})",
       "both make the command x get-a"},
      {"self reference",
       R"(paths: {/a: {post: {operationId: A, tags: [x], requestBody: {content: {application/json: {schema:
             {$ref: '#/components/schemas/Node'}}}}}}}
components: {schemas: {Node: {type: object, properties: {next: {$ref: '#/components/schemas/Node'}}}}})",
       "refers to itself"},
      {"unknown reference",
       R"(paths: {/a: {post: {operationId: A, tags: [x], requestBody: {content: {application/json: {schema:
             {$ref: '#/components/schemas/Missing'}}}}}}})",
       "does not resolve"},
      {"list path that names no list",
       R"(paths: {/a: {get: {operationId: A, tags: [x], x-list-path: data.nope, responses: {'200': {content:
             {application/json: {schema: {type: object, properties: {data: {type: object}}}}}}}}}})",
       "A: responses: data.nope is not an array of objects in the response"},
      {"remote reference",
       R"(paths: {/a: {post: {operationId: A, tags: [x], requestBody: {content: {application/json: {schema:
             {$ref: 'other.yml#/X'}}}}}}})",
       "is not local"},
  };
  for (const auto& c : cases) {
    auto r = ReadOpenAPI(YAML::Load(c.doc));
    ASSERT_FALSE(r) << c.name;
    EXPECT_NE(r.error().Message().find(c.want), std::string::npos) << c.name << ": " << r.error().Message();
  }
}

}  // namespace
}  // namespace telvio::gen
