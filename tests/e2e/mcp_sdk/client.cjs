// Connects to an MCP server over stdio with the protocol's reference TypeScript SDK, lists its
// tools (every page) and calls one; prints what it saw as one JSON line.
// Usage: node client.cjs <sdk-dir> <tool> <arguments-json> <command> [args...]
'use strict';
const path = require('node:path');
const { createRequire } = require('node:module');

const [sdkDir, tool, toolArguments, command, ...args] = process.argv.slice(2);
// The SDK lives in a cache directory, not beside this script.
const sdk = createRequire(path.join(sdkDir, 'package.json'));
const { Client } = sdk('@modelcontextprotocol/sdk/client/index.js');
const { StdioClientTransport } = sdk('@modelcontextprotocol/sdk/client/stdio.js');

async function main() {
  const transport = new StdioClientTransport({ command, args, env: process.env, stderr: 'inherit' });
  const client = new Client({ name: 'telvio-interop', version: '1.0.0' });
  await client.connect(transport);
  const tools = [];
  let cursor;
  do {
    const page = await client.listTools(cursor === undefined ? {} : { cursor });
    tools.push(...page.tools.map((t) => t.name));
    cursor = page.nextCursor;
  } while (cursor !== undefined);
  const result = await client.callTool({ name: tool, arguments: JSON.parse(toolArguments) });
  process.stdout.write(JSON.stringify({ server: client.getServerVersion(), tools, result }) + '\n');
  await client.close();
}

main().catch((e) => {
  process.stderr.write(`interop client: ${e.stack || e}\n`);
  process.exit(1);
});
