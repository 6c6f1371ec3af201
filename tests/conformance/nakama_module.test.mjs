// The Nakama runtime module, run against a stand-in of Nakama's runtime: it creates the league
// boards of the game's own league table and refuses the scores lashkar-server refuses.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";

const root = process.argv.find((a) => a.startsWith("--root="))?.slice(7) ?? process.env.LASHKAR_SOURCE_DIR;
const source = readFileSync(`${root}/deploy/nakama/modules/lashkar.js`, "utf8");
const leagues = readFileSync(`${root}/content/leagues.json`, "utf8");

function load(files = { "leagues.json": leagues }) {
  const mod = new Function(`${source}; return { InitModule };`)();
  const created = [];
  let hook = null;
  const nk = { fileRead: (name) => files[name], leaderboardCreate: (...args) => created.push(args) };
  mod.InitModule({}, { info() {} }, nk, { registerBeforeWriteLeaderboardRecord: (h) => (hook = h) });
  return { created, hook };
}

test("one leaderboard per league title: not authoritative, descending, operator set", () => {
  const { created } = load();
  const titles = JSON.parse(leagues).leagues.map((l) => l.title);
  assert.deepEqual(created.map((c) => c[0]), titles);
  for (const c of created) assert.deepEqual(c.slice(1), [false, "descending", "set", null, {}]);
});

test("league scores outside 0..100000000 are refused, others pass", () => {
  const { hook } = load();
  const write = (leaderboardId, score, subscore = "0") => hook({}, {}, {}, { leaderboardId, record: { score, subscore } });
  for (const bad of ["-1", "100000001", "abc"]) assert.throws(() => write("Gold", bad), /Invalid score/, bad);
  assert.throws(() => write("Gold", "5", "-2"), /Invalid score/);
  assert.equal(write("Gold", "120").record.score, "120");
  assert.equal(write("SomeOtherBoard", "-1").record.score, "-1");
});

test("a league table without leagues stops the module at start", () => {
  assert.throws(() => load({ "leagues.json": '{"leagues": []}' }), /no leagues/);
});
