/*
 * Keeps ideas and votes in one SQLite file through a single connection shared by the calling
 * threads and guarded by a mutex. The statements are prepared once the tables exist and then
 * reused, each rebound before it runs. Adding and voting also note what they changed in a list,
 * which Changes hands over and empties, while SQLite's data_version shows whether another
 * connection has committed meanwhile. Failed steps surface as std::runtime_error.
 */
#include <sqlite3.h>

#include <mutex>

#include "storage.h"

namespace suggestion_server {

namespace {

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  // A copy would finalize the same handle twice.
  Statement(const Statement&) = delete;

  // Resets and binds the values in order.
  template <class... V> Statement& Bind(const V&... values) {
    // SQLite refuses new values on a statement still in progress, so the reset comes first. Bind()
    // without values thus also ends a read.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    // Parameters count from 1 and the fold runs left to right: Bind(vote, id) puts vote in the
    // first ? and id in the second.
    int i = 0;
    (BindOne(++i, values), ...);
    return *this;
  }
  // True while a row is there.
  bool Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
  }
  int Int(int col) { return sqlite3_column_int(stmt_, col); }
  std::string Text(int col) {
    const unsigned char* t = sqlite3_column_text(stmt_, col);
    // The byte count keeps text with embedded zero bytes whole; NULL becomes an empty string.
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(stmt_, col)))
             : std::string();
  }

 private:
  void BindOne(int i, int v) { sqlite3_bind_int(stmt_, i, v); }
  void BindOne(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string need not outlive the
    // call.
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

void Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string what = err ? err : "unknown error";
    sqlite3_free(err);
    throw std::runtime_error("SQLite: " + what);
  }
}

class SqliteStorage : public Storage {
 public:
  explicit SqliteStorage(const std::string& path) {
    // NOMUTEX turns off SQLite's own locking of the connection; mutex_ takes its place.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // A failed open usually still leaves a handle, which holds the message and must be closed;
      // closing null does nothing.
      std::string what = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw std::runtime_error("SQLite: cannot open " + path + ": " + what);
    }
    // Waits up to 5 seconds for a lock another process holds before failing.
    sqlite3_busy_timeout(db_, 5000);
    Exec(db_, "PRAGMA journal_mode=WAL");
    Exec(db_, "PRAGMA synchronous=NORMAL");
    Exec(db_,
         "CREATE TABLE IF NOT EXISTS ideas (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, "
         "description TEXT NOT NULL, score INTEGER NOT NULL DEFAULT 0);"
         "CREATE TABLE IF NOT EXISTS votes (idea_id INTEGER NOT NULL REFERENCES ideas(id) ON DELETE CASCADE, "
         "voter TEXT NOT NULL, vote INTEGER NOT NULL, PRIMARY KEY (idea_id, voter));"
         // The listing reads the best ideas from this index (added to older files on opening).
         "CREATE INDEX IF NOT EXISTS ideas_by_score ON ideas (score DESC, id DESC);");
    ranking_ = std::make_unique<Statement>(db_, "SELECT id, score FROM ideas ORDER BY score DESC, id DESC LIMIT ?");
    get_ = std::make_unique<Statement>(db_, "SELECT id, title, description, score FROM ideas WHERE id = ?");
    dataVersion_ = std::make_unique<Statement>(db_, "PRAGMA data_version");
    add_ = std::make_unique<Statement>(db_, "INSERT INTO ideas (title, description) VALUES (?, ?)");
    exists_ = std::make_unique<Statement>(db_, "SELECT 1 FROM ideas WHERE id = ?");
    // The primary key (idea_id, voter) makes a second vote a duplicate, which OR IGNORE skips
    // without an error.
    addVote_ = std::make_unique<Statement>(db_, "INSERT OR IGNORE INTO votes (idea_id, voter, vote) VALUES (?, ?, ?)");
    // The sum is made in 64 bits and then clamped: 2147483647 + 1 stays 2147483647. RETURNING
    // gives the stored score without a second query.
    score_ = std::make_unique<Statement>(
        db_, "UPDATE ideas SET score = MAX(-2147483648, MIN(2147483647, score + ?)) WHERE id = ? RETURNING score");
    // IMMEDIATE takes the write lock at the start, so a vote waits here and not halfway through.
    begin_ = std::make_unique<Statement>(db_, "BEGIN IMMEDIATE");
    commit_ = std::make_unique<Statement>(db_, "COMMIT");
    rollback_ = std::make_unique<Statement>(db_, "ROLLBACK");
  }
  ~SqliteStorage() override {
    // Statements must be finalized before the close, which SQLite refuses while some remain.
    ranking_.reset(), get_.reset(), dataVersion_.reset(), add_.reset(), exists_.reset(), addVote_.reset();
    score_.reset();
    begin_.reset(), commit_.reset(), rollback_.reset();
    sqlite3_close(db_);
  }

  std::vector<Ranked> Ranking(int limit) override {
    std::lock_guard lock(mutex_);
    std::vector<Ranked> out;
    ranking_->Bind(limit);
    while (ranking_->Step()) out.push_back({ranking_->Int(0), ranking_->Int(1)});
    ranking_->Bind();
    return out;
  }

  std::vector<Idea> Get(const std::vector<int>& ids) override {
    std::lock_guard lock(mutex_);
    std::vector<Idea> out;
    for (int id : ids)
      if (get_->Bind(id).Step()) out.push_back({get_->Int(0), get_->Text(1), get_->Text(2), get_->Int(3)});
    // The last statement may still stand on a row, which would hold its read of the database open.
    get_->Bind();
    return out;
  }

  int Add(const std::string& title, const std::string& description) override {
    std::lock_guard lock(mutex_);
    add_->Bind(title, description).Step();
    const int id = static_cast<int>(sqlite3_last_insert_rowid(db_));
    // 0 is the column's default score.
    mine_.push_back({id, title, description, 0});
    return id;
  }

  News Changes(std::vector<Idea>* changed, bool wait) override {
    std::unique_lock lock(mutex_, std::defer_lock);
    if (wait) lock.lock();
    else if (!lock.try_lock()) return News::Busy;
    // Own changes are handed over even when the answer is Lost.
    changed->swap(mine_);
    mine_.clear();
    // data_version moves when another connection (another process) commits, not for ours.
    dataVersion_->Bind().Step();
    const int version = dataVersion_->Int(0);
    dataVersion_->Bind();
    // The first call has nothing to compare with, so it is Lost; later, version 5 after 5 is Told
    // and 6 after 5 is Lost.
    const bool same = seen_ && version == lastDataVersion_;
    seen_ = true;
    lastDataVersion_ = version;
    return same ? News::Told : News::Lost;
  }

  VoteResult Vote(int id, const std::string& voter, int vote) override {
    std::lock_guard lock(mutex_);
    begin_->Bind().Step();
    try {
      VoteResult result = VoteResult::NoSuchIdea;
      if (exists_->Bind(id).Step()) {
        exists_->Bind();  // let go of the read
        addVote_->Bind(id, voter, vote).Step();
        // 1 when the vote row went in, 0 when it was ignored as a repeat.
        if (sqlite3_changes(db_) == 1) {
          if (score_->Bind(vote, id).Step()) mine_.push_back({id, "", "", score_->Int(0)});
          score_->Bind();
          result = VoteResult::Counted;
        } else {
          result = VoteResult::AlreadyVoted;
        }
      }
      exists_->Bind();
      commit_->Bind().Step();
      return result;
    } catch (...) {
      // Undoes the vote row together with the score, so neither stays without the other.
      rollback_->Bind().Step();
      throw;
    }
  }

  void Clear() override {
    std::lock_guard lock(mutex_);
    // Removing the sqlite_sequence row lets ids start from 1 again.
    Exec(db_, "DELETE FROM votes; DELETE FROM ideas; DELETE FROM sqlite_sequence WHERE name = 'ideas';");
    ++clears_;
  }
  void Fill(int count) override {
    std::lock_guard lock(mutex_);
    // The remainder lies in -200..200, so abs(...) - 100 lies in -100..100: -57 gives -43.
    Statement fill(db_,
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   "INSERT INTO ideas (title, description, score) SELECT 'Idea ' || i, "
                   "'Made by the load test to fill the box', abs(random() % 201) - 100 FROM n");
    fill.Bind(count).Step();
    // The new rows are not in mine_; this count is what tells of them.
    ++clears_;
  }
  const char* Kind() const override { return "sqlite"; }

 private:
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::vector<Idea> mine_;  // changed through this connection, for Changes()
  bool seen_ = false;
  int lastDataVersion_ = 0;
  std::unique_ptr<Statement> ranking_, get_, dataVersion_, add_, exists_, addVote_, score_, begin_, commit_, rollback_;
};

}  // namespace

std::unique_ptr<Storage> OpenSqlite(const std::string& path) { return std::make_unique<SqliteStorage>(path); }

}  // namespace suggestion_server
