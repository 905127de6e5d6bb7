#include "sample_data.h"

namespace sandbox {

using nlohmann::json;

json Alerts() {
  return json::parse(R"([
    {"fingerprint": "8c1f3e2a9d4b7f60", "startsAt": "2026-12-14T21:04:11Z", "endsAt": "0001-01-01T00:00:00Z",
     "generatorURL": "http://localhost:8080/alerts/edit?ruleId=41",
     "labels": {"alertname": "HighErrorRate", "service": "checkout", "severity": "critical"},
     "annotations": {"summary": "checkout: 5xx rate above 5% for 10m"},
     "status": {"state": "firing", "silencedBy": [], "inhibitedBy": []}},
    {"fingerprint": "17b0aa5e03c9d21f", "startsAt": "2026-12-15T01:47:30Z", "endsAt": "0001-01-01T00:00:00Z",
     "generatorURL": "http://localhost:8080/alerts/edit?ruleId=57",
     "labels": {"alertname": "DiskAlmostFull", "host": "db-2", "severity": "warning"},
     "annotations": {"summary": "db-2: /var at 91%"},
     "status": {"state": "firing", "silencedBy": [], "inhibitedBy": []}}
  ])");
}

json Dashboards() {
  json out = json::array();
  const char* titles[] = {"Checkout service", "Kubernetes nodes", "Postgres overview", "Edge latency",
                          "Payments API", "Queue depth"};
  const char* descriptions[] = {"Requests, errors and latency of checkout", "CPU, memory and pods per node",
                                "Connections, locks and replication lag", "p50/p99 latency at the edge",
                                "Payment attempts by provider", "Backlog of the order queues"};
  for (int i = 0; i < 6; ++i) {
    const std::string day = "2026-11-0" + std::to_string(i + 1);
    out.push_back({{"id", std::to_string(101 + i)},
                   {"title", titles[i]},
                   {"description", descriptions[i]},
                   {"tags", json::array({"prod"})},
                   {"locked", i % 2 == 1},
                   {"pinned", i == 0},
                   {"createdAt", day + "T09:30:00Z"},
                   {"createdBy", "ana@example.com"},
                   {"updatedAt", day + "T17:05:00Z"},
                   {"updatedBy", "li@example.com"}});
  }
  return out;
}

json Channels() {
  return json::parse(R"([
    {"id": 1, "name": "oncall-pager", "type": "incident", "orgId": "org-7f3a", "createdAt": "2026-10-02T08:00:00Z",
     "data": "{\"routing_key\":\"***\"}"},
    {"id": 2, "name": "#alerts-checkout", "type": "chat", "orgId": "org-7f3a", "createdAt": "2026-10-05T12:30:00Z",
     "data": "{\"channel\":\"#alerts-checkout\"}"},
    {"id": 3, "name": "sre-mail", "type": "email", "orgId": "org-7f3a", "createdAt": "2026-11-20T16:45:00Z",
     "data": "{\"to\":\"sre@example.com\"}"}
  ])");
}

json Rules() {
  return json::parse(R"([
    {"id": "41", "alert": "HighErrorRate", "alertType": "METRIC_BASED_ALERT", "createdAt": "2026-09-12T10:00:00Z",
     "createdBy": "ana@example.com", "description": "5xx rate above 5% for 10 minutes", "state": "firing"},
    {"id": "57", "alert": "DiskAlmostFull", "alertType": "METRIC_BASED_ALERT", "createdAt": "2026-10-01T07:15:00Z",
     "createdBy": "li@example.com", "description": "filesystem above 90%", "state": "firing"},
    {"id": "63", "alert": "SlowCheckoutTraces", "alertType": "TRACES_BASED_ALERT", "createdAt": "2026-11-30T18:20:00Z",
     "createdBy": "ana@example.com", "description": "p99 of checkout spans above 2s", "state": "inactive"}
  ])");
}

json Users() {
  return json::parse(R"([
    {"id": "u-01", "displayName": "Ana Souza", "email": "ana@example.com", "isRoot": true, "orgId": "org-7f3a",
     "createdAt": "2026-01-10T09:00:00Z"},
    {"id": "u-02", "displayName": "Li Wei", "email": "li@example.com", "isRoot": false, "orgId": "org-7f3a",
     "createdAt": "2026-03-22T14:10:00Z"},
    {"id": "u-03", "displayName": "Jörg Ødegård", "email": "jorg@example.com", "isRoot": false, "orgId": "org-7f3a",
     "createdAt": "2026-06-01T11:45:00Z"}
  ])");
}

json ServiceAccounts() {
  return json::parse(R"([
    {"id": "sa-01", "name": "ci-deployer", "email": "ci-deployer@sa.example.com", "status": "active",
     "orgId": "org-7f3a", "createdAt": "2026-05-05T05:05:05Z"},
    {"id": "sa-02", "name": "grafana-sync", "email": "grafana-sync@sa.example.com", "status": "disabled",
     "orgId": "org-7f3a", "createdAt": "2026-07-17T17:17:17Z"}
  ])");
}

json IngestionKeys() {
  json out = json::array();
  for (int i = 1; i <= 5; ++i) {
    const std::string day = "2026-12-0" + std::to_string(i);
    out.push_back({{"id", "ik-0" + std::to_string(i)},
                   {"name", "collector-" + std::to_string(i)},
                   {"value", "ik_" + std::string(12, static_cast<char>('a' + i))},
                   {"tags", json::array({"otel"})},
                   {"expires_at", "2027-12-31T00:00:00Z"},
                   {"created_at", day + "T00:00:00Z"},
                   {"updated_at", day + "T00:00:00Z"},
                   {"workspace_id", "ws-7f3a"}});
  }
  return out;
}

json Metrics() {
  return json::parse(R"([
    {"metricName": "http_server_duration", "description": "Duration of HTTP server requests", "type": "Histogram",
     "unit": "ms", "temporality": "Cumulative", "isMonotonic": false},
    {"metricName": "process_cpu_seconds_total", "description": "CPU time spent by the process", "type": "Sum",
     "unit": "s", "temporality": "Cumulative", "isMonotonic": true},
    {"metricName": "queue_depth", "description": "Messages waiting in a queue", "type": "Gauge", "unit": "1",
     "temporality": "Unspecified", "isMonotonic": false}
  ])");
}

json RuleTimeline(const std::string& rule_id) {
  json out = json::array();
  const char* states[] = {"firing", "inactive", "firing", "inactive", "firing"};
  for (int i = 0; i < 5; ++i) {
    out.push_back({{"ruleId", rule_id},
                   {"ruleName", "Rule " + rule_id},
                   {"state", states[i]},
                   {"stateChanged", true},
                   {"overallState", states[i]},
                   {"overallStateChanged", true},
                   {"unixMilli", 1765760400000 + i * 600000},
                   {"fingerprint", "8c1f3e2a9d4b7f6" + std::to_string(i)},
                   {"value", 5.5 + i},
                   {"labels", json::array()}});
  }
  return out;
}

}  // namespace sandbox
