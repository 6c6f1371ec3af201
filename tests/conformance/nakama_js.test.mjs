// The official JavaScript client against a freshly started lashkar-server: every operation the game
// calls, and the error answers a client has to understand. Run by run_conformance.sh.
import { test } from "node:test";
import assert from "node:assert/strict";
import { Client, Session } from "@heroiclabs/nakama-js";

const port = process.env.LASHKAR_TEST_PORT;
assert.ok(port, "LASHKAR_TEST_PORT is not set");
const client = new Client("defaultkey", "127.0.0.1", port, false, 10000, false);
const wrongKey = new Client("notthekey", "127.0.0.1", port, false, 10000, false);
const run = Date.now().toString(36);
let n = 0;
const device = () => `conformance-${run}-${++n}`;

// nakama-js throws the fetch Response of a failed call.
async function failure(promise) {
  try {
    await promise;
  } catch (e) {
    assert.equal(typeof e.status, "number", `not an HTTP failure: ${e}`);
    return { status: e.status, body: await e.json(), auth: e.headers.get("www-authenticate") };
  }
  assert.fail("the call succeeded");
}

async function raw(path, init = {}) {
  const res = await fetch(`http://127.0.0.1:${port}${path}`, init);
  return { status: res.status, body: await res.json() };
}

test("device sign-in creates once and then finds the account", async () => {
  const id = device();
  const first = await client.authenticateDevice(id, true);
  assert.equal(first.created, true);
  assert.match(first.user_id, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  assert.match(first.username, /^[A-Za-z]{10}$/);
  assert.ok(first.expires_at > Date.now() / 1000);
  const again = await client.authenticateDevice(id, true);
  assert.equal(again.created, false);
  assert.equal(again.user_id, first.user_id);
});

test("device sign-in errors", async () => {
  const cases = [
    [() => client.authenticateDevice(device(), false), 404, 5, "User account not found."],
    [() => client.authenticateDevice("short", true), 400, 3, "Device ID invalid, must be 10-128 bytes."],
    [() => client.authenticateDevice("x".repeat(129), true), 400, 3, "Device ID invalid, must be 10-128 bytes."],
    [() => wrongKey.authenticateDevice(device(), true), 401, 16, "Server key invalid"],
  ];
  for (const [call, status, code, message] of cases) {
    const f = await failure(call());
    assert.deepEqual([f.status, f.body], [status, { code, message }]);
  }
  const noKey = await raw("/v2/account/authenticate/device?create=true", { method: "POST", body: JSON.stringify({ id: device() }) });
  assert.deepEqual(noKey, { status: 401, body: { code: 16, message: "Server key required" } });
  const noId = await raw("/v2/account/authenticate/device?create=true", {
    method: "POST", body: "{}", headers: { Authorization: "Basic " + btoa("defaultkey:") } });
  assert.deepEqual(noId, { status: 400, body: { code: 3, message: "Device ID is required." } });
});

test("a chosen user name at sign-in, taken once", async () => {
  const name = `name_${run}`;
  const s = await client.authenticateDevice(device(), true, name);
  assert.equal(s.username, name);
  const f = await failure(client.authenticateDevice(device(), true, name));
  assert.deepEqual([f.status, f.body], [409, { code: 6, message: "Username is already in use." }]);
});

test("bearer calls refuse missing and bad tokens", async () => {
  const s = await client.authenticateDevice(device(), true);
  const missing = await raw("/v2/account");
  assert.deepEqual(missing, { status: 401, body: { code: 16, message: "Auth token required" } });
  for (const header of ["Bearer garbage", "bearer " + s.token, "Bearer " + s.token.slice(0, -2) + "xx"]) {
    const r = await raw("/v2/account", { headers: { Authorization: header } });
    assert.deepEqual(r, { status: 401, body: { code: 16, message: "Auth token invalid" } }, header.slice(0, 12));
  }
  // A token signed by another server (another signing key) is as good as garbage.
  const [h, p] = s.token.split(".");
  const forged = Session.restore(`${h}.${p}.${"A".repeat(43)}`, s.refresh_token);
  const f = await failure(client.getAccount(forged));
  assert.equal(f.status, 401);
  assert.equal(f.auth, "Auth token invalid");
});

test("session refresh gives a token with the current user name", async () => {
  const s = await client.authenticateDevice(device(), true);
  const name = `renamed_${run}`;
  assert.equal(await client.updateAccount(s, { username: name }), true);
  const fresh = await client.sessionRefresh(s);
  assert.equal(fresh.username, name);
  assert.equal(fresh.user_id, s.user_id);
  const account = await client.getAccount(fresh);
  assert.equal(account.user.username, name);
});

test("account get and update", async () => {
  const id = device();
  const s = await client.authenticateDevice(id, true);
  const account = await client.getAccount(s);
  assert.equal(account.user.id, s.user_id);
  assert.equal(account.wallet, "{}");
  assert.deepEqual(account.devices, [{ id }]);
  assert.match(account.user.create_time, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);
  const spaced = `نام بازیکن ${run}`;
  assert.equal(await client.updateAccount(s, { username: spaced }), true);
  assert.equal((await client.getAccount(s)).user.username, spaced);

  const other = await client.authenticateDevice(device(), true);
  const cases = [
    [{ username: spaced }, "Username is already in use."],
    [{ username: "" }, "Username invalid, must be 1-128 bytes."],
    [{ username: "x".repeat(129) }, "Username invalid, must be 1-128 bytes."],
    [{}, "No fields to update."],
  ];
  for (const [request, message] of cases) {
    const f = await failure(client.updateAccount(other, request));
    assert.deepEqual([f.status, f.body], [400, { code: 3, message }], JSON.stringify(request));
  }
  // Uniqueness is case-sensitive.
  assert.equal(await client.updateAccount(other, { username: spaced.toUpperCase() + "A" }), true);
});

test("storage write, list and read with the documented visibility", async () => {
  const owner = await client.authenticateDevice(device(), true);
  const stranger = await client.authenticateDevice(device(), true);
  const acks = await client.writeStorageObjects(owner, [
    { collection: "Tank", key: "Main", value: { value: { coins: 5 } }, permission_read: 1, permission_write: 1 },
    { collection: "Tank", key: "Merge_01", value: { value: { army: [1, 2] } }, permission_read: 2, permission_write: 1 },
    { collection: "Tank", key: "Hidden", value: { value: 0 }, permission_read: 0, permission_write: 1 },
    { collection: "Tank", key: "Profile", value: { value: { cup: 7 } }, permission_read: 2, permission_write: 1 },
  ]);
  assert.deepEqual(acks.acks.map((a) => a.key), ["Main", "Merge_01", "Hidden", "Profile"]);
  for (const a of acks.acks) {
    assert.equal(a.user_id, owner.user_id);
    assert.match(a.version, /^[0-9a-f]{32}$/);
  }

  const mine = await client.listStorageObjects(owner, "Tank", owner.user_id, 100);
  assert.deepEqual(mine.objects.map((o) => o.key), ["Main", "Merge_01", "Profile"]);
  assert.deepEqual(mine.objects[0].value, { value: { coins: 5 } });
  assert.equal(mine.cursor, undefined);

  const theirs = await client.listStorageObjects(stranger, "Tank", owner.user_id, 10);
  assert.deepEqual(theirs.objects.map((o) => o.key), ["Merge_01", "Profile"]);

  const page1 = await client.listStorageObjects(owner, "Tank", owner.user_id, 2);
  assert.equal(page1.objects.length, 2);
  assert.ok(page1.cursor);
  const page2 = await client.listStorageObjects(owner, "Tank", owner.user_id, 2, page1.cursor);
  assert.deepEqual(page2.objects.map((o) => o.key), ["Profile"]);

  const read = await client.readStorageObjects(stranger, {
    object_ids: ["Main", "Profile", "Hidden"].map((key) => ({ collection: "Tank", key, user_id: owner.user_id })),
  });
  assert.deepEqual(read.objects.map((o) => o.key), ["Profile"]);
  assert.deepEqual(read.objects[0].value, { value: { cup: 7 } });

  const empty = await client.listStorageObjects(owner, "Nothing", owner.user_id, 10);
  assert.deepEqual(empty.objects, []);
});

test("storage version checks and whole-batch rejection", async () => {
  const s = await client.authenticateDevice(device(), true);
  const [ack] = (await client.writeStorageObjects(s, [{ collection: "Tank", key: "Main", value: { a: 1 } }])).acks;
  const rejected = "Storage write rejected - version check failed.";
  let f = await failure(client.writeStorageObjects(s, [{ collection: "Tank", key: "Main", value: { a: 2 }, version: "*" }]));
  assert.deepEqual([f.status, f.body], [400, { code: 3, message: rejected }]);
  f = await failure(client.writeStorageObjects(s, [{ collection: "Tank", key: "Main", value: { a: 2 }, version: "0".repeat(32) }]));
  assert.deepEqual(f.body.message, rejected);
  await client.writeStorageObjects(s, [{ collection: "Tank", key: "Main", value: { a: 3 }, version: ack.version }]);

  f = await failure(client.writeStorageObjects(s, [
    { collection: "Tank", key: "Fresh", value: { ok: true } },
    { collection: "Tank", key: "Bad", value: { x: 1 }, permission_read: 3 },
  ]));
  assert.deepEqual(f.body, { code: 3, message: "Invalid Read permission supplied. It must be either 0, 1 or 2." });
  const after = await client.listStorageObjects(s, "Tank", s.user_id, 100);
  assert.deepEqual(after.objects.map((o) => o.key), ["Main"]);
  assert.deepEqual(after.objects[0].value, { a: 3 });
});

test("storage request errors", async () => {
  const s = await client.authenticateDevice(device(), true);
  const auth = { Authorization: "Bearer " + s.token };
  const put = (objects) => raw("/v2/storage", { method: "PUT", headers: auth, body: JSON.stringify({ objects }) });
  const cases = [
    [[{ collection: "Tank", key: "K", value: "\"text\"" }], "Value must be a JSON object."],
    [[{ collection: "Tank", key: "K", value: "not json" }], "Value must be a JSON object."],
    [[{ collection: "Tank", key: "K", value: "{}", permission_write: 2 }], "Invalid Write permission supplied. It must be either 0 or 1."],
    [[{ collection: "", key: "K", value: "{}" }], "Invalid collection or key value supplied. They must be set."],
    [[{ collection: "Tank", value: "{}" }], "Invalid collection or key value supplied. They must be set."],
  ];
  for (const [objects, message] of cases)
    assert.deepEqual(await put(objects), { status: 400, body: { code: 3, message } }, JSON.stringify(objects));
  assert.deepEqual(await put([]), { status: 200, body: {} });

  for (const limit of [0, 101]) {
    const f = await failure(client.listStorageObjects(s, "Tank", s.user_id, limit));
    assert.deepEqual(f.body, { code: 3, message: "Invalid limit - limit must be between 1 and 100." });
  }
  const f = await failure(client.listStorageObjects(s, "Tank", "not-a-uuid", 10));
  assert.deepEqual(f.body, { code: 3, message: "Invalid user ID - make sure user ID is a valid UUID." });
  const pathForm = await raw(`/v2/storage/Tank/${s.user_id}?limit=10`, { headers: auth });
  assert.equal(pathForm.status, 200);
});

test("leaderboard writes with operator set and the records around the owner", async () => {
  const board = "Gold";
  const players = [];
  for (let i = 0; i < 20; ++i) players.push(await client.authenticateDevice(device(), true));
  for (let i = 0; i < players.length; ++i)
    await client.writeLeaderboardRecord(players[i], board, { score: String(1000 + i * 10), subscore: "0" });
  const me = players[10];
  const written = await client.writeLeaderboardRecord(me, board, { score: "1101", subscore: "0" });
  assert.equal(written.leaderboard_id, board);
  assert.equal(written.owner_id, me.user_id);
  assert.equal(written.username, me.username);
  assert.equal(written.score, 1101);
  assert.equal(written.num_score, 2);
  assert.equal(written.max_num_score, 1000000);

  const around = await client.listLeaderboardRecordsAroundOwner(me, board, me.user_id, 10);
  const ranks = around.records.map((r) => r.rank);
  const idx = around.records.findIndex((r) => r.owner_id === me.user_id);
  assert.equal(around.records.length, 10);
  assert.equal(idx, 4);
  for (let i = 1; i < ranks.length; ++i) assert.equal(ranks[i], ranks[i - 1] + 1);
  for (let i = 1; i < around.records.length; ++i) assert.ok(around.records[i - 1].score >= around.records[i].score);

  // Set replaces downwards; the same score again changes nothing.
  const down = await client.writeLeaderboardRecord(me, board, { score: "5", subscore: "0" });
  assert.equal(down.score, 5);
  const same = await client.writeLeaderboardRecord(me, board, { score: "5", subscore: "0" });
  assert.equal(same.num_score, down.num_score);
  assert.equal(same.update_time, down.update_time);
});

test("leaderboard errors", async () => {
  const s = await client.authenticateDevice(device(), true);
  let f = await failure(client.writeLeaderboardRecord(s, "gold", { score: "1" }));
  assert.deepEqual([f.status, f.body], [404, { code: 5, message: "Leaderboard not found." }]);
  f = await failure(client.listLeaderboardRecordsAroundOwner(s, "NoSuchBoard", s.user_id, 10));
  assert.deepEqual([f.status, f.body], [404, { code: 5, message: "Leaderboard not found." }]);
  f = await failure(client.listLeaderboardRecordsAroundOwner(s, "Gold", "nobody", 10));
  assert.deepEqual([f.status, f.body], [400, { code: 3, message: "Invalid owner ID provided." }]);
  f = await failure(client.listLeaderboardRecordsAroundOwner(s, "Gold", s.user_id, 101));
  assert.deepEqual(f.body, { code: 3, message: "Invalid limit - limit must be between 1 and 100." });
  // Our server refuses a negative score with a clear message (Nakama answers 500).
  f = await failure(client.writeLeaderboardRecord(s, "Gold", { score: "-1" }));
  assert.equal(f.status, 400);
  const none = await client.listLeaderboardRecordsAroundOwner(s, "Silver", s.user_id, 10);
  assert.deepEqual(none.records, []);
});

test("unknown routes and gzip", async () => {
  assert.deepEqual(await raw("/v2/nothing/here"), { status: 404, body: { code: 5, message: "Not Found" } });
  const s = await client.authenticateDevice(device(), true);
  const res = await fetch(`http://127.0.0.1:${port}/v2/account`, {
    headers: { Authorization: "Bearer " + s.token, "Accept-Encoding": "gzip" } });
  assert.equal(res.headers.get("content-encoding"), "gzip");
  assert.equal((await res.json()).user.id, s.user_id);
});
