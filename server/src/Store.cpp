/*
 * Keeps the server's data in SQLite, with many connections for reading and one for writing. A read
 * borrows a connection from the pool and gives it back when done. A write queues a Job and sleeps
 * until the writer thread has committed or failed the batch holding it, then wakes the caller with
 * the outcome. That thread also marks the database dirty, which wakes the checkpoint thread to
 * move the log into the main file. writeMutex_ guards the queue and the flags both threads wait
 * on; closing drains the queue before the threads are joined.
 */
#include "server/src/Store.h"

#include <chrono>
#include <stdexcept>

#include "server/src/Crypto.h"

namespace server {

namespace {
// Runs at each start, and IF NOT EXISTS skips what is there: editing a column here does not change
// an existing database.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS meta (name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS users (
  id TEXT PRIMARY KEY,
  username TEXT NOT NULL UNIQUE,
  display_name TEXT NOT NULL DEFAULT '',
  avatar_url TEXT NOT NULL DEFAULT '',
  lang_tag TEXT NOT NULL DEFAULT '',
  location TEXT NOT NULL DEFAULT '',
  timezone TEXT NOT NULL DEFAULT '',
  create_time INTEGER NOT NULL,
  update_time INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS devices (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id));
CREATE INDEX IF NOT EXISTS devices_user ON devices(user_id);
CREATE TABLE IF NOT EXISTS storage (
  collection TEXT NOT NULL,
  user_id TEXT NOT NULL,
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  version TEXT NOT NULL,
  read INTEGER NOT NULL,
  write INTEGER NOT NULL,
  create_time INTEGER NOT NULL,
  update_time INTEGER NOT NULL,
  PRIMARY KEY (collection, user_id, key));
CREATE INDEX IF NOT EXISTS storage_by_read ON storage(collection, user_id, read, key);
CREATE TABLE IF NOT EXISTS records (
  leaderboard_id TEXT NOT NULL,
  owner_id TEXT NOT NULL,
  username TEXT NOT NULL,
  score INTEGER NOT NULL,
  subscore INTEGER NOT NULL,
  num_score INTEGER NOT NULL,
  metadata TEXT NOT NULL,
  create_time INTEGER NOT NULL,
  update_time INTEGER NOT NULL,
  PRIMARY KEY (leaderboard_id, owner_id));
CREATE INDEX IF NOT EXISTS records_rank ON records(leaderboard_id, score, subscore, owner_id);
CREATE TABLE IF NOT EXISTS gc_users (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  game_id INTEGER NOT NULL,
  device_id TEXT NOT NULL,
  username TEXT NOT NULL,
  create_time INTEGER NOT NULL,
  update_time INTEGER NOT NULL,
  UNIQUE (game_id, device_id));
CREATE TABLE IF NOT EXISTS gc_scores (
  user_id INTEGER PRIMARY KEY REFERENCES gc_users(id),
  game_id INTEGER NOT NULL,
  score_1 INTEGER NOT NULL DEFAULT 0,
  score_2 INTEGER NOT NULL DEFAULT 0,
  score_3 INTEGER NOT NULL DEFAULT 0,
  score_4 INTEGER NOT NULL DEFAULT 0,
  score_5 INTEGER NOT NULL DEFAULT 0,
  update_time INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS gc_rank_1 ON gc_scores(game_id, score_1, user_id);
CREATE INDEX IF NOT EXISTS gc_rank_2 ON gc_scores(game_id, score_2, user_id);
CREATE INDEX IF NOT EXISTS gc_rank_3 ON gc_scores(game_id, score_3, user_id);
CREATE INDEX IF NOT EXISTS gc_rank_4 ON gc_scores(game_id, score_4, user_id);
CREATE INDEX IF NOT EXISTS gc_rank_5 ON gc_scores(game_id, score_5, user_id);
)SQL";
}  // namespace

// ---- Stmt ----
Stmt::~Stmt() {
  // Resetting ends a read left halfway, and clearing stops the next user of the cached statement
  // from inheriting old values; an unbound parameter is NULL.
  sqlite3_reset(s_);
  sqlite3_clear_bindings(s_);
}
Stmt& Stmt::Bind(int i, std::int64_t v) {
  if (sqlite3_bind_int64(s_, i, v) != SQLITE_OK) db_->Fail("bind");
  return *this;
}
Stmt& Stmt::Bind(int i, std::string_view v) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so v may be a temporary. Parameters count from 1,
  // columns from 0.
  if (sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) != SQLITE_OK) db_->Fail("bind");
  return *this;
}
Stmt& Stmt::BindNull(int i) {
  if (sqlite3_bind_null(s_, i) != SQLITE_OK) db_->Fail("bind");
  return *this;
}
bool Stmt::Step() {
  int rc = sqlite3_step(s_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  db_->Fail("step");
}
void Stmt::Run() {
  while (Step()) {
  }
}
std::string Stmt::Text(int col) const {
  // The text must be fetched before its byte count, since fetching may convert the value. NULL
  // comes back as an empty string; IsNull tells them apart.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
  return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s_, col))) : std::string();
}

// ---- Db ----
Db::Db(const std::filesystem::path& file) {
  // NOMUTEX turns off SQLite's own locking of the connection, so only one thread at a time may use
  // a Db.
  int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    // A failed open can still leave a handle, which owns the message: copy the text first, then
    // close.
    std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot open " + file.string() + ": " + msg);
  }
  // Another process (a second server on the same dir, a backup) waits rather than failing at once.
  sqlite3_busy_timeout(db_, 5000);
  Exec("PRAGMA journal_mode=WAL");
  // This and foreign_keys are settings of the connection, not the file, so each Db needs them.
  // With foreign_keys on, a user's row must exist before a device row that refers to it.
  Exec("PRAGMA synchronous=FULL");
  Exec("PRAGMA foreign_keys=ON");
}
Db::~Db() {
  // SQLite refuses to close a connection that still has unfinalized statements.
  for (auto& [sql, s] : stmts_) sqlite3_finalize(s);
  sqlite3_close(db_);
}
Stmt Db::Prepare(const char* sql) {
  // The key is the pointer, not the text: pass string literals, never a buffer that is freed or
  // reused. Two live handles for one sql would share a single statement and its position.
  auto it = stmts_.find(sql);
  if (it == stmts_.end()) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) Fail("prepare");
    it = stmts_.emplace(sql, s).first;
  }
  return Stmt(it->second, this);
}
void Db::Exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errmsg(db_);
    sqlite3_free(err);
    throw std::runtime_error(std::string("database: ") + msg);
  }
}
void Db::Fail(const char* what) const {
  throw std::runtime_error(std::string("database ") + what + ": " + sqlite3_errmsg(db_));
}

// ---- Store ----
Store::Store(const std::filesystem::path& dataDir, int readers) : file_(dataDir / kFileName) {
  writer_ = std::make_unique<Db>(file_);
  // Checkpoints run on their own thread so no client's commit pays for one.
  writer_->Exec("PRAGMA wal_autocheckpoint=0");
  // Taking the write lock first makes two servers starting on one directory go in turn, so the
  // second finds the first one's store_id instead of making another.
  writer_->Exec("BEGIN IMMEDIATE");
  writer_->Exec(kSchema);
  {
    auto s = writer_->Prepare("SELECT value FROM meta WHERE name='store_id'");
    if (s.Step()) id_ = s.Text(0);
  }
  if (id_.empty()) {
    id_ = NewUuid();
    writer_->Prepare("INSERT INTO meta(name, value) VALUES('store_id', ?)").Bind(1, id_).Run();
  }
  writer_->Exec("COMMIT");
  // At least one reader even for 0, or Borrow would wait forever.
  for (int i = 0; i < std::max(1, readers); ++i) {
    readers_.push_back(std::make_unique<Db>(file_));
    freeReaders_.push_back(readers_.back().get());
  }
  // Started last, when all they use is ready; from here writer_ belongs to the writer thread until
  // it is joined.
  writerThread_ = std::thread([this] { WriterLoop(); });
  checkpointThread_ = std::thread([this] { CheckpointLoop(); });
}

Store::~Store() {
  {
    std::lock_guard lock(writeMutex_);
    stopping_ = true;
  }
  writeCv_.notify_all();
  checkpointCv_.notify_all();
  writerThread_.join();
  checkpointThread_.join();
  sqlite3_wal_checkpoint_v2(writer_->raw(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

Db* Store::Borrow() {
  // Don't start a Read inside another: it holds one connection while waiting for a second, and
  // with a pool of one that never ends.
  std::unique_lock lock(readMutex_);
  readCv_.wait(lock, [&] { return !freeReaders_.empty(); });
  Db* db = freeReaders_.back();
  freeReaders_.pop_back();
  return db;
}
void Store::Return(Db* db) {
  {
    std::lock_guard lock(readMutex_);
    freeReaders_.push_back(db);
  }
  readCv_.notify_one();
}

void Store::Write(std::function<void(Db&)> fn) {
  // The job lives on this stack and the queue holds only its address, so nothing may leave this
  // function between the push and the wait. fn itself must not call Write: the writer thread would
  // wait for itself.
  Job job;
  job.fn = std::move(fn);
  auto done = job.done.get_future();
  {
    std::lock_guard lock(writeMutex_);
    if (stopping_) throw std::runtime_error("the store is closing");
    queue_.push_back(&job);
  }
  writeCv_.notify_one();
  done.wait();
  if (job.error) std::rethrow_exception(job.error);
}

void Store::WriterLoop() {
  Db& db = *writer_;
  for (;;) {
    std::deque<Job*> batch;
    {
      std::unique_lock lock(writeMutex_);
      writeCv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      // Reached with an empty queue only when stopping, so writes already accepted are still
      // committed.
      if (queue_.empty()) return;
      // Three writes waiting here share one COMMIT; those arriving meanwhile form the next batch.
      batch.swap(queue_);
    }
    std::exception_ptr commitError;
    try {
      // Prepared once: the writer is the one thread every write passes, so its overhead counts.
      db.Prepare("BEGIN IMMEDIATE").Run();
      for (Job* job : batch) {
        db.Prepare("SAVEPOINT job").Run();
        try {
          job->fn(db);
          db.Prepare("RELEASE job").Run();
        } catch (...) {
          job->error = std::current_exception();
          db.Prepare("ROLLBACK TO job").Run();
          // ROLLBACK TO undoes the work but keeps the savepoint open; RELEASE removes it before
          // the next job.
          db.Prepare("RELEASE job").Run();
        }
      }
      db.Prepare("COMMIT").Run();
    } catch (...) {
      commitError = std::current_exception();
      sqlite3_exec(db.raw(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    {
      std::lock_guard lock(writeMutex_);
      ++commits_;
      dirty_ = true;
    }
    checkpointCv_.notify_one();
    for (Job* job : batch) {
      // A failed transaction fails the whole batch, including jobs whose fn succeeded. Set the
      // error before set_value, which lets the caller go and the job with it.
      if (commitError) job->error = commitError;
      job->done.set_value();
    }
  }
}

void Store::CheckpointLoop() {
  Db db(file_);
  std::unique_lock lock(writeMutex_);
  while (!stopping_) {
    checkpointCv_.wait(lock, [&] { return stopping_ || dirty_; });
    if (stopping_) break;
    // Cleared before the checkpoint, so a commit landing while it runs sets the flag again and
    // gets its own round.
    dirty_ = false;
    lock.unlock();
    // Passive: copies what no reader still needs and never blocks the writer.
    sqlite3_wal_checkpoint_v2(db.raw(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    lock.lock();
    // At most five checkpoints a second under load; a stop does not wait for the pause.
    checkpointCv_.wait_for(lock, std::chrono::milliseconds(200), [&] { return stopping_; });
  }
}

}  // namespace server
