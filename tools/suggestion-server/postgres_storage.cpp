/*
 * Keeps the ideas and votes in PostgreSQL and tells its caller which scores have changed, also
 * when another server process changed them. A call borrows a pooled connection through Lease and
 * runs prepared statements on it with Run; Check turns failed results into exceptions. Triggers in
 * the database send changed scores as notifications, which a separate thread collects over its own
 * connection and Changes hands out. After a gap in them Changes answers Lost, and the caller must
 * read the ranking again.
 */
#include <libpq-fe.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <thread>
#include <mutex>
#include <utility>
#include <vector>

#include "storage.h"

namespace suggestion_server {

namespace {

// One query result, cleared when it goes.
class Result {
 public:
  explicit Result(PGresult* r) : r_(r) {}
  ~Result() { PQclear(r_); }
  Result(Result&& o) noexcept : r_(std::exchange(o.r_, nullptr)) {}
  Result(const Result&) = delete;
  PGresult* get() const { return r_; }
  int rows() const { return PQntuples(r_); }
  std::string Text(int row, int col) const { return std::string(PQgetvalue(r_, row, col), PQgetlength(r_, row, col)); }
  int Int(int row, int col) const { return std::stoi(Text(row, col)); }
  int Affected() const {
    const char* n = PQcmdTuples(r_);
    return n && *n ? std::stoi(n) : 0;
  }

 private:
  PGresult* r_;
};

struct Prepared {
  const char* name;
  const char* sql;
};
// Prepared statements belong to one connection, so each connection prepares them all. The sum in
// "score" is done in bigint and then cut to the integer range: 2147483647 plus 1 stays 2147483647
// instead of failing. "fill" draws 0 to 200 and takes off 100, giving scores from -100 to 100.
constexpr Prepared kStatements[] = {
    {"ranking", "SELECT id, score FROM ideas ORDER BY score DESC, id DESC LIMIT $1::integer"},
    {"get", "SELECT id, title, description, score FROM ideas WHERE id = ANY($1::integer[])"},
    {"add", "INSERT INTO ideas (title, description) VALUES ($1, $2) RETURNING id"},
    {"exists", "SELECT 1 FROM ideas WHERE id = $1::integer"},
    {"add_vote",
     "INSERT INTO votes (idea_id, voter, vote) VALUES ($1::integer, $2, $3::integer) ON CONFLICT DO NOTHING"},
    {"score",
     "UPDATE ideas SET score = GREATEST(-2147483648, LEAST(2147483647, score::bigint + $1::integer))::integer "
     "WHERE id = $2::integer RETURNING score"},
    {"begin", "BEGIN"},
    {"commit", "COMMIT"},
    {"rollback", "ROLLBACK"},
    {"clear", "TRUNCATE votes, ideas RESTART IDENTITY"},
    {"fill",
     "INSERT INTO ideas (title, description, score) SELECT 'Idea ' || i, 'Made by the load test to fill the box', "
     "floor(random() * 201)::integer - 100 FROM generate_series(1, $1::integer) AS i"},
};

// The tables, the listing's index, and triggers that tell every listening server process
// each idea's new score ("id score") and when ideas go (""). Run under a lock, so that
// processes starting together take turns.
constexpr const char* kSchema =
    "SET client_min_messages = warning;"
    "BEGIN;"
    "SELECT pg_advisory_xact_lock(7206119);"
    "CREATE TABLE IF NOT EXISTS ideas (id SERIAL PRIMARY KEY, title TEXT NOT NULL, "
    "description TEXT NOT NULL, score INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS votes (idea_id INTEGER NOT NULL REFERENCES ideas(id) ON DELETE CASCADE, "
    "voter TEXT NOT NULL, vote INTEGER NOT NULL, PRIMARY KEY (idea_id, voter));"
    "CREATE INDEX IF NOT EXISTS ideas_by_score ON ideas (score DESC, id DESC);"
    "CREATE OR REPLACE FUNCTION ideas_changed() RETURNS trigger LANGUAGE plpgsql AS "
    "$$ BEGIN PERFORM pg_notify('ideas_changed', NEW.id || ' ' || NEW.score); RETURN NULL; END $$;"
    "CREATE OR REPLACE TRIGGER ideas_changed AFTER INSERT OR UPDATE ON ideas "
    "FOR EACH ROW EXECUTE FUNCTION ideas_changed();"
    "CREATE OR REPLACE FUNCTION ideas_emptied() RETURNS trigger LANGUAGE plpgsql AS "
    "$$ BEGIN PERFORM pg_notify('ideas_changed', ''); RETURN NULL; END $$;"
    "CREATE OR REPLACE TRIGGER ideas_emptied AFTER DELETE OR TRUNCATE ON ideas "
    "FOR EACH STATEMENT EXECUTE FUNCTION ideas_emptied();"
    "COMMIT;";

using Clock = std::chrono::steady_clock;

// mutex_ guards free_, while changesMutex_ guards changes_, lost_ and listening_. Neither is held
// while a query runs, so a slow query does not stop others from taking a connection or asking for
// changes.
class PostgresStorage : public Storage {
 public:
  PostgresStorage(const std::string& conninfo, int connections) : conninfo_(conninfo) {
    // At least one connection, since Lease would wait forever on an empty pool.
    for (int i = 0; i < std::max(1, connections); ++i) {
      PGconn* c = Connect();
      free_.push_back(c);
      all_.push_back(c);
    }
    // The tables must exist before Prepare, as PostgreSQL looks up a statement's tables when it is
    // prepared.
    Check(PQexec(all_.front(), kSchema), all_.front());
    for (PGconn* conn : all_) Prepare(conn);
    listener_ = Connect();
    Check(PQexec(listener_, "LISTEN ideas_changed"), listener_);
    // LISTEN is in force by now, but what happened earlier went unheard, so the first Changes must
    // answer Lost.
    Lose(true);
    listenThread_ = std::thread([this] { Listen(); });
  }
  ~PostgresStorage() override {
    stop_ = true;
    // The thread uses listener_, so it has to end before that connection is closed; its poll
    // returns after at most 100 ms to look at stop_.
    listenThread_.join();
    PQfinish(listener_);
    for (PGconn* c : all_) PQfinish(c);
  }

  std::vector<Ranked> Ranking(int limit) override {
    Lease lease(*this);
    Result r = Run(lease.c, "ranking", {std::to_string(limit)});
    std::vector<Ranked> out;
    out.reserve(static_cast<size_t>(r.rows()));
    for (int i = 0; i < r.rows(); ++i) out.push_back({r.Int(i, 0), r.Int(i, 1)});
    return out;
  }

  std::vector<Idea> Get(const std::vector<int>& ids) override {
    // With no ids, the closing brace below would overwrite the opening one. Otherwise ids 3 and 7
    // build "{3,7," and the last comma becomes the brace: "{3,7}". Rows come back in no set order,
    // and unknown ids are simply absent.
    if (ids.empty()) return {};
    std::string array = "{";
    for (int id : ids) array += std::to_string(id) + ",";
    array.back() = '}';
    Lease lease(*this);
    Result r = Run(lease.c, "get", {array});
    std::vector<Idea> out;
    out.reserve(static_cast<size_t>(r.rows()));
    for (int i = 0; i < r.rows(); ++i) out.push_back({r.Int(i, 0), r.Text(i, 1), r.Text(i, 2), r.Int(i, 3)});
    return out;
  }

  int Add(const std::string& title, const std::string& description) override {
    Lease lease(*this);
    Result r = Run(lease.c, "add", {title, description});
    // No transaction is open, so the insert is committed already. Title and description go along
    // so that the listing can show the idea without reading it back.
    Mine({r.Int(0, 0), title, description, 0});
    return r.Int(0, 0);
  }

  VoteResult Vote(int id, const std::string& voter, int vote) override {
    Lease lease(*this);
    const std::string ids = std::to_string(id), votes = std::to_string(vote);
    Run(lease.c, "begin", {});
    try {
      VoteResult result = VoteResult::NoSuchIdea;
      int score = 0;
      // Looked up first because a vote for a missing idea would break the foreign key and end as
      // an error instead of NoSuchIdea.
      if (Run(lease.c, "exists", {ids}).rows() == 1) {
        // The primary key of idea and voter decides: a second vote by the same voter inserts
        // nothing, affects 0 rows and leaves the score alone.
        if (Run(lease.c, "add_vote", {ids, voter, votes}).Affected() == 1) {
          score = Run(lease.c, "score", {votes, ids}).Int(0, 0);
          result = VoteResult::Counted;
        } else {
          result = VoteResult::AlreadyVoted;
        }
      }
      Run(lease.c, "commit", {});
      // Told after the commit, so a vote that was rolled back is not announced.
      if (result == VoteResult::Counted) Mine({id, "", "", score});
      return result;
    } catch (...) {
      // The connection goes back to the pool and must not carry an open transaction into the next
      // call. When it is lost there is nobody to send to, and the server drops the transaction
      // itself.
      if (PQstatus(lease.c) == CONNECTION_OK) PQclear(PQexecPrepared(lease.c, "rollback", 0, nullptr, nullptr, nullptr, 0));
      throw;
    }
  }

  News Changes(std::vector<Idea>* changed, bool) override {
    changed->clear();
    std::lock_guard lock(changesMutex_);
    if (!listening_ || lost_) {
      changes_.clear();
      // While notifications are down this stays true and each call answers Lost. Once they are
      // back, one Lost is enough: the caller reads everything, and the next call is Told unless
      // something was lost again.
      lost_ = !listening_;
      return News::Lost;
    }
    changed->swap(changes_);
    return News::Told;
  }

  void Clear() override {
    Lease lease(*this);
    Run(lease.c, "clear", {});
    // The ids start at 1 again, so a text cached under an old id may now belong to another idea;
    // Server::Listing drops its texts when the count has moved.
    ++clears_;
  }
  void Fill(int count) override {
    Lease lease(*this);
    // One notification for the lot, not one per idea.
    Check(PQexec(lease.c, "BEGIN; ALTER TABLE ideas DISABLE TRIGGER ideas_changed"), lease.c);
    try {
      Run(lease.c, "fill", {std::to_string(count)});
      // The bare NOTIFY has an empty payload, which Listen takes as lost_, so the ranking is read
      // whole.
      Check(PQexec(lease.c, "ALTER TABLE ideas ENABLE TRIGGER ideas_changed; NOTIFY ideas_changed; COMMIT"), lease.c);
    } catch (...) {
      PQclear(PQexec(lease.c, "ROLLBACK"));
      throw;
    }
    // VACUUM cannot run inside a transaction, so it waits until after the COMMIT.
    Check(PQexec(lease.c, "VACUUM ANALYZE ideas"), lease.c);
    ++clears_;
  }
  const char* Kind() const override { return "postgres"; }

 private:

  PGconn* Connect() {
    PGconn* c = PQconnectdb(conninfo_.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
      // Copied first, because PQfinish frees the message.
      std::string what = PQerrorMessage(c);
      PQfinish(c);
      throw std::runtime_error("PostgreSQL: cannot connect: " + what);
    }
    return c;
  }
  static void Prepare(PGconn* c) {
    for (const Prepared& p : kStatements) Check(PQprepare(c, p.name, p.sql, 0, nullptr), c);
  }

  // Whether the server has closed the connection while it sat in the pool (a restart):
  // what it sent since is read, which tells libpq.
  static bool Lost(PGconn* c) {
    if (PQstatus(c) != CONNECTION_OK) return true;
    pollfd p{PQsocket(c), POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (!PQconsumeInput(c) || PQstatus(c) != CONNECTION_OK)) return true;
    while (PGnotify* n = PQnotifies(c)) PQfreemem(n);
    return false;
  }

  // A connection taken from the pool for one call, opened again first when it was lost.
  struct Lease {
    explicit Lease(PostgresStorage& s) : s(s) {
      std::unique_lock lock(s.mutex_);
      s.available_.wait(lock, [&] { return !s.free_.empty(); });
      c = s.free_.back();
      s.free_.pop_back();
      // Released before the reset below, which can take seconds and would keep others from taking
      // or returning connections.
      lock.unlock();
      if (!Lost(c)) return;
      // PQreset keeps the same PGconn, so the pointer in all_ stays right, but the new session
      // knows no prepared statements.
      PQreset(c);
      if (PQstatus(c) == CONNECTION_OK) {
        try {
          Prepare(c);
          return;
        } catch (const std::exception&) {
        }
      }
      // The destructor does not run for an object whose constructor throws, so the connection is
      // handed back here; otherwise the pool would shrink with each failure.
      Give();
      throw StorageUnavailable("PostgreSQL: the database cannot be reached");
    }
    ~Lease() {
      if (c) Give();
    }
    void Give() {
      {
        std::lock_guard lock(s.mutex_);
        s.free_.push_back(c);
      }
      c = nullptr;
      s.available_.notify_one();
    }
    PostgresStorage& s;
    PGconn* c = nullptr;
  };

  // Each change arrives as a notification "id score" ("" when ideas went). While this
  // connection is down changes cannot be told.
  void Listen() {
    auto lastAttempt = Clock::now();
    while (!stop_) {
      if (PQstatus(listener_) != CONNECTION_OK) {
        Lose(false);
        if (Clock::now() - lastAttempt < std::chrono::milliseconds(200)) {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          continue;
        }
        lastAttempt = Clock::now();
        PQreset(listener_);
        if (PQstatus(listener_) != CONNECTION_OK) continue;
        PGresult* r = PQexec(listener_, "LISTEN ideas_changed");
        bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        // LISTEN belongs to the session and had to be repeated. Whatever was sent in between is
        // gone, so this sets lost_ as well.
        if (ok) Lose(true);
        continue;
      }
      pollfd p{PQsocket(listener_), POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      if (!PQconsumeInput(listener_)) continue;  // the status says whether it was lost
      std::lock_guard lock(changesMutex_);
      while (PGnotify* n = PQnotifies(listener_)) {
        Idea r;
        // "12 -3" reads as id 12 with score -3 and leaves the title empty; the empty payload
        // yields no numbers and counts as lost.
        if (std::sscanf(n->extra, "%d %d", &r.id, &r.score) == 2) changes_.push_back(std::move(r));
        else lost_ = true;
        PQfreemem(n);
      }
      if (changes_.size() > 100000) lost_ = true;  // nobody asked for a long time
    }
  }
  // A change made here is told at once. Its notification comes a moment later, in the order
  // of the commits, which settles two votes here on one idea told the other way round.
  void Mine(Idea change) {
    std::lock_guard lock(changesMutex_);
    changes_.push_back(std::move(change));
  }
  // What was told so far is not the whole story; `listening` says whether it is told again.
  void Lose(bool listening) {
    std::lock_guard lock(changesMutex_);
    lost_ = true;
    listening_ = listening;
  }

  static Result Check(PGresult* r, PGconn* c) {
    // Owns the result from here, so it is freed when this throws too. A broken connection becomes
    // StorageUnavailable, which Server::Handle answers with 503; other failures end as 500.
    Result out(r);
    ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
      std::string what = std::string("PostgreSQL: ") + PQerrorMessage(c);
      if (PQstatus(c) != CONNECTION_OK) throw StorageUnavailable(what);
      throw std::runtime_error(what);
    }
    return out;
  }

  static Result Run(PGconn* c, const char* statement, const std::vector<std::string>& values) {
    std::vector<const char*> v;
    std::vector<int> lengths;
    for (const std::string& s : values) {
      v.push_back(s.c_str());
      lengths.push_back(static_cast<int>(s.size()));
    }
    return Check(PQexecPrepared(c, statement, static_cast<int>(v.size()), v.data(), lengths.data(), nullptr, 0), c);
  }

  std::string conninfo_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<PGconn*> free_;
  std::vector<PGconn*> all_;
  PGconn* listener_ = nullptr;
  std::thread listenThread_;
  std::atomic<bool> stop_{false};
  std::mutex changesMutex_;
  std::vector<Idea> changes_;
  bool lost_ = true, listening_ = false;
};

}  // namespace

std::unique_ptr<Storage> OpenPostgres(const std::string& conninfo, int connections) {
  // A database host that is down must not hold a request for minutes while a connection
  // is opened again (unless the environment says otherwise).
  setenv("PGCONNECT_TIMEOUT", "5", 0);
  return std::make_unique<PostgresStorage>(conninfo, connections);
}

}  // namespace suggestion_server
