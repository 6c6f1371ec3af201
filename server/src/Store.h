#pragma once
// The server's SQLite database (WAL, synchronous=FULL): a reply that says "written" is on disk,
// and a killed server loses nothing it acknowledged.
//
// Reads run on a small pool of read connections, each in one read transaction (a consistent view).
// Writes go to one writer thread that commits every write waiting at that moment in one SQLite
// transaction (group commit: one fsync for many clients); each request's batch runs inside its own
// savepoint, so a request that fails rolls back alone and the others still commit.
#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace server {

class Db;

// A cached prepared statement, reset when the handle goes.
class Stmt {
public:
  Stmt(sqlite3_stmt* s, Db* db) : s_(s), db_(db) {}
  ~Stmt();
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  Stmt& Bind(int i, std::int64_t v);
  Stmt& Bind(int i, std::string_view v);
  Stmt& Bind(int i, const char* v) { return Bind(i, std::string_view(v)); }
  Stmt& Bind(int i, const std::string& v) { return Bind(i, std::string_view(v)); }
  Stmt& BindNull(int i);
  // True while there is a row; throws on an error.
  bool Step();
  // Runs to the end (for writes).
  void Run();
  std::int64_t Int(int col) const { return sqlite3_column_int64(s_, col); }
  std::string Text(int col) const;
  bool IsNull(int col) const { return sqlite3_column_type(s_, col) == SQLITE_NULL; }

private:
  sqlite3_stmt* s_;
  Db* db_;
};

// One connection; statements are prepared once per connection.
class Db {
public:
  explicit Db(const std::filesystem::path& file);
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  Stmt Prepare(const char* sql);
  void Exec(const char* sql);
  // Rows changed by the last statement.
  int Changes() const { return sqlite3_changes(db_); }
  sqlite3* raw() { return db_; }
  [[noreturn]] void Fail(const char* what) const;

private:
  sqlite3* db_ = nullptr;
  std::unordered_map<const char*, sqlite3_stmt*> stmts_;
};

class Store {
public:
  static constexpr const char* kFileName = "lashkar-server.sqlite3";

  // Opens (creating the schema) the database in the directory; throws std::runtime_error.
  Store(const std::filesystem::path& dataDir, int readers);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // A random id made when the database was created: tokens carry it, so a token from another
  // database (a data dir deleted and made anew) is refused.
  const std::string& id() const { return id_; }

  // Runs fn(Db&) in a read transaction on a pooled connection; returns what fn returns.
  template <class F>
  auto Read(F&& fn) -> decltype(fn(std::declval<Db&>()));
  // Runs fn(Db&) in the writer's current transaction, inside a savepoint, and returns once the
  // transaction is committed. An exception of fn rolls back fn's writes alone and is rethrown here.
  void Write(std::function<void(Db&)> fn);

  // Counters for the log and benchmarks.
  std::uint64_t commits() const { return commits_; }

private:
  struct Job {
    std::function<void(Db&)> fn;
    std::exception_ptr error;
    std::promise<void> done;
  };
  Db* Borrow();
  void Return(Db* db);
  void WriterLoop();
  void CheckpointLoop();

  std::filesystem::path file_;
  std::string id_;
  std::vector<std::unique_ptr<Db>> readers_;
  std::vector<Db*> freeReaders_;
  std::mutex readMutex_;
  std::condition_variable readCv_;

  std::unique_ptr<Db> writer_;
  std::mutex writeMutex_;
  std::condition_variable writeCv_;
  std::deque<Job*> queue_;
  bool stopping_ = false;
  std::uint64_t commits_ = 0;
  bool dirty_ = false;  // written since the last checkpoint
  std::thread writerThread_;
  std::thread checkpointThread_;
  std::condition_variable checkpointCv_;
};

template <class F>
auto Store::Read(F&& fn) -> decltype(fn(std::declval<Db&>())) {
  Db* db = Borrow();
  struct Back {
    Store* s;
    Db* db;
    ~Back() {
      try {
        db->Prepare("COMMIT").Run();
      } catch (const std::exception&) {
        sqlite3_exec(db->raw(), "ROLLBACK", nullptr, nullptr, nullptr);
      }
      s->Return(db);
    }
  } back{this, db};
  db->Prepare("BEGIN").Run();
  return fn(*db);
}

}  // namespace server
