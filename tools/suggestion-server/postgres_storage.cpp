/*
 * Keeps ideas and votes in PostgreSQL through a fixed pool of connections, so several server
 * threads can work at once. The constructor opens the connections, creates the tables and prepares
 * the same named statements on each connection. A call then leases one connection, sends values to
 * a statement through Run, and reads a checked Result. Lease blocks while the pool is empty and
 * returns the connection on leaving scope, and failed statements surface as exceptions.
 */
#include <libpq-fe.h>

#include <condition_variable>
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
  // The source is left null so that only one of the two objects clears the result; PQclear accepts
  // null.
  Result(Result&& o) noexcept : r_(std::exchange(o.r_, nullptr)) {}
  Result(const Result&) = delete;
  PGresult* get() const { return r_; }
  int rows() const { return PQntuples(r_); }
  std::string Text(int row, int col) const { return std::string(PQgetvalue(r_, row, col), PQgetlength(r_, row, col)); }
  int Int(int row, int col) const { return std::stoi(Text(row, col)); }
  // PQcmdTuples gives an empty string for commands that have no row count, which is read here as
  // 0.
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
// Values travel as text, hence the integer casts. The score is summed as bigint so the clamp sees
// the true total: 2147483647 + 1 becomes 2147483648 and is cut back to 2147483647. Note that
// "score" takes the vote first and the id second, the reverse of "add_vote".
constexpr Prepared kStatements[] = {
    {"list", "SELECT id, title, description, score FROM ideas ORDER BY id"},
    {"add", "INSERT INTO ideas (title, description) VALUES ($1, $2) RETURNING id"},
    {"exists", "SELECT 1 FROM ideas WHERE id = $1::integer"},
    {"add_vote",
     "INSERT INTO votes (idea_id, voter, vote) VALUES ($1::integer, $2, $3::integer) ON CONFLICT DO NOTHING"},
    {"score",
     "UPDATE ideas SET score = GREATEST(-2147483648, LEAST(2147483647, score::bigint + $1::integer))::integer "
     "WHERE id = $2::integer"},
    {"begin", "BEGIN"},
    {"commit", "COMMIT"},
    {"rollback", "ROLLBACK"},
    {"clear", "TRUNCATE votes, ideas RESTART IDENTITY"},
};

class PostgresStorage : public Storage {
 public:
  PostgresStorage(const std::string& conninfo, int connections) {
    for (int i = 0; i < std::max(1, connections); ++i) {
      PGconn* c = PQconnectdb(conninfo.c_str());
      if (PQstatus(c) != CONNECTION_OK) {
        std::string what = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("PostgreSQL: cannot connect: " + what);
      }
      free_.push_back(c);
      all_.push_back(c);
    }
    // The tables must exist before the loop below, because the server resolves table names when it
    // prepares a statement. One connection can create them for all.
    PGconn* c = all_.front();
    Check(PQexec(c,
                 "SET client_min_messages = warning;"
                 "CREATE TABLE IF NOT EXISTS ideas (id SERIAL PRIMARY KEY, title TEXT NOT NULL, "
                 "description TEXT NOT NULL, score INTEGER NOT NULL DEFAULT 0);"
                 "CREATE TABLE IF NOT EXISTS votes (idea_id INTEGER NOT NULL REFERENCES ideas(id) ON DELETE CASCADE, "
                 "voter TEXT NOT NULL, vote INTEGER NOT NULL, PRIMARY KEY (idea_id, voter));"),
          c);
    // Prepared statements belong to a single session, so each connection needs its own set.
    for (PGconn* conn : all_)
      for (const Prepared& p : kStatements) Check(PQprepare(conn, p.name, p.sql, 0, nullptr), conn);
  }
  ~PostgresStorage() override {
    for (PGconn* c : all_) PQfinish(c);
  }

  std::vector<Idea> List() override {
    Lease lease(*this);
    Result r = Run(lease.c, "list", {});
    std::vector<Idea> out;
    out.reserve(static_cast<size_t>(r.rows()));
    for (int i = 0; i < r.rows(); ++i) out.push_back({r.Int(i, 0), r.Text(i, 1), r.Text(i, 2), r.Int(i, 3)});
    return out;
  }

  int Add(const std::string& title, const std::string& description) override {
    Lease lease(*this);
    Result r = Run(lease.c, "add", {title, description});
    return r.Int(0, 0);
  }

  // The vote row and the score change share one transaction, so neither is stored without the
  // other. If one voter votes twice at the same time, the primary key makes the second insert wait
  // for the first and then affect 0 rows, giving AlreadyVoted.
  VoteResult Vote(int id, const std::string& voter, int vote) override {
    Lease lease(*this);
    const std::string ids = std::to_string(id), votes = std::to_string(vote);
    Run(lease.c, "begin", {});
    try {
      VoteResult result = VoteResult::NoSuchIdea;
      if (Run(lease.c, "exists", {ids}).rows() == 1) {
        if (Run(lease.c, "add_vote", {ids, voter, votes}).Affected() == 1) {
          Run(lease.c, "score", {votes, ids});
          result = VoteResult::Counted;
        } else {
          result = VoteResult::AlreadyVoted;
        }
      }
      Run(lease.c, "commit", {});
      return result;
    } catch (...) {
      // Sent directly rather than through Run, so a failing rollback can't throw and replace the
      // error being passed on.
      PQclear(PQexecPrepared(lease.c, "rollback", 0, nullptr, nullptr, nullptr, 0));
      throw;
    }
  }

  void Clear() override {
    Lease lease(*this);
    Run(lease.c, "clear", {});
  }
  const char* Kind() const override { return "postgres"; }

 private:
  // A connection taken from the pool for one call.
  struct Lease {
    explicit Lease(PostgresStorage& s) : s(s) {
      std::unique_lock lock(s.mutex_);
      // The predicate is tested under the lock, so back() is never called on an empty vector, even
      // after a spurious wakeup.
      s.available_.wait(lock, [&] { return !s.free_.empty(); });
      c = s.free_.back();
      s.free_.pop_back();
    }
    ~Lease() {
      if (PQstatus(c) == CONNECTION_BAD) PQreset(c);
      {
        std::lock_guard lock(s.mutex_);
        s.free_.push_back(c);
      }
      s.available_.notify_one();
    }
    PostgresStorage& s;
    PGconn* c = nullptr;
  };

  // Takes ownership of r before looking at its status, so the result is cleared on the throwing
  // path too. Commands without rows report COMMAND_OK, queries and RETURNING report TUPLES_OK.
  static Result Check(PGresult* r, PGconn* c) {
    Result out(r);
    ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
      throw std::runtime_error(std::string("PostgreSQL: ") + PQerrorMessage(c));
    return out;
  }

  // The pointers in v refer to the strings in values, which outlive the synchronous call. The null
  // formats argument marks every parameter as text.
  static Result Run(PGconn* c, const char* statement, const std::vector<std::string>& values) {
    std::vector<const char*> v;
    std::vector<int> lengths;
    for (const std::string& s : values) {
      v.push_back(s.c_str());
      lengths.push_back(static_cast<int>(s.size()));
    }
    return Check(PQexecPrepared(c, statement, static_cast<int>(v.size()), v.data(), lengths.data(), nullptr, 0), c);
  }

  std::mutex mutex_;
  std::condition_variable available_;
  // all_ holds every connection for closing and isn't changed after construction; free_ holds
  // those not leased and is guarded by mutex_ once calls begin.
  std::vector<PGconn*> free_, all_;
};

}  // namespace

std::unique_ptr<Storage> OpenPostgres(const std::string& conninfo, int connections) {
  return std::make_unique<PostgresStorage>(conninfo, connections);
}

}  // namespace suggestion_server
