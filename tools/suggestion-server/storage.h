// Where the suggestion box server keeps its ideas and votes: SQLite (one file, WAL mode) or
// PostgreSQL, behind one small interface. Every statement is prepared once and given its
// values as parameters; no value is ever pasted into SQL text.
//
// A vote counts once per voter (the client's address) and idea; a repeated vote is taken
// and not counted. Scores stay within 32 bits. Storage errors throw std::runtime_error.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace suggestion_server {

struct Idea {
  int id = 0;
  std::string title;
  std::string description;
  int score = 0;
};

// An idea's place in the listing.
struct Ranked {
  int id = 0;
  int score = 0;
};

enum class VoteResult { Counted, AlreadyVoted, NoSuchIdea };

// The storage cannot be reached right now (the database is down or restarting); the
// request may be tried again later.
struct StorageUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Storage {
 public:
  virtual ~Storage() = default;
  // At most `limit` ideas, best score first, equal scores newest first (from an index: the
  // cost does not grow with the number of ideas).
  virtual std::vector<Ranked> Ranking(int limit) = 0;
  // The ideas with these ids (those that exist), in no particular order.
  virtual std::vector<Idea> Get(const std::vector<int>& ids) = 0;
  // Returns the new idea's id.
  virtual int Add(const std::string& title, const std::string& description) = 0;
  virtual VoteResult Vote(int id, const std::string& voter, int vote) = 0;
  // What changed since the last call, through this storage or another process on the same
  // database, in the order the changes were made: each idea added or voted on, with its score
  // then, and its title and description when it was added here (empty otherwise). Lost when
  // that cannot be told (the first call, a lost connection, another process's changes on
  // SQLite, ideas removed): then everything must be read again. Busy (nothing taken) when
  // telling would wait for another call and `wait` is false.
  enum class News { Told, Lost, Busy };
  virtual News Changes(std::vector<Idea>* changed, bool wait) = 0;
  // Tests and the load test: forget everything / add `count` generated ideas with scores
  // from -100 to 100.
  virtual void Clear() = 0;
  virtual void Fill(int count) = 0;
  virtual const char* Kind() const = 0;

  // How many times Clear or Fill ran here (what was read of the box is to be forgotten).
  uint64_t Clears() const { return clears_.load(); }
  // Ranking and Get together: at most `limit` whole ideas in listing order.
  std::vector<Idea> List(int limit = 1 << 30);

 protected:
  std::atomic<uint64_t> clears_{0};
};

// A file (created when missing). Throws when it cannot be opened.
std::unique_ptr<Storage> OpenSqlite(const std::string& path);
// A libpq connection string ("host=/tmp/pg dbname=suggestions"); `connections` of them are
// kept open for the server's threads, and one more listens for other processes' changes.
// Throws when it cannot connect. A connection lost later (the database restarted) is opened
// again, with its prepared statements, when it is next used; until that succeeds calls throw
// StorageUnavailable.
std::unique_ptr<Storage> OpenPostgres(const std::string& conninfo, int connections = 8);

}  // namespace suggestion_server
