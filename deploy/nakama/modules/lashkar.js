// Nakama runtime module for Lashkar: creates one leaderboard per league title at start (not
// authoritative, descending, operator "set"), and refuses league scores outside 0..maxScore, as
// lashkar-server does. The league table is the game's own content/leagues.json, copied next to
// this file (the server's runtime path).
var MAX_SCORE = 100000000;

function readLeagues(nk) {
  var text = nk.fileRead("leagues.json");
  var table = JSON.parse(text);
  if (!table.leagues || !table.leagues.length) throw new Error("leagues.json has no leagues");
  return table.leagues.map(function (l) {
    if (typeof l.title !== "string" || l.title.length === 0) throw new Error("a league has no title");
    return l.title;
  });
}

var leagueIds = {};

function beforeWriteRecord(ctx, logger, nk, data) {
  if (!leagueIds[data.leaderboardId]) return data;  // not ours: leave it to Nakama
  var score = Number(data.record.score || 0);
  var subscore = Number(data.record.subscore || 0);
  if (!(score >= 0 && score <= MAX_SCORE) || !(subscore >= 0 && subscore <= MAX_SCORE)) {
    throw new Error("Invalid score - must be between 0 and " + MAX_SCORE + ".");
  }
  return data;
}

function InitModule(ctx, logger, nk, initializer) {
  var ids = readLeagues(nk);
  ids.forEach(function (id) {
    // Creating an existing leaderboard again changes nothing, so every start may do it.
    nk.leaderboardCreate(id, false, "descending", "set", null, {});
    leagueIds[id] = true;
  });
  initializer.registerBeforeWriteLeaderboardRecord(beforeWriteRecord);
  logger.info("lashkar: %d league leaderboards ready", ids.length);
}

