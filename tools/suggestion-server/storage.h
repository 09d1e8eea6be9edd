// Where the suggestion box server keeps its ideas and votes: SQLite (one file, WAL mode) or
// PostgreSQL, behind one small interface. Every statement is prepared once and given its
// values as parameters; no value is ever pasted into SQL text.
//
// A vote counts once per voter (the client's address) and idea; a repeated vote is taken
// and not counted. Scores stay within 32 bits. Storage errors throw std::runtime_error.
#pragma once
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

enum class VoteResult { Counted, AlreadyVoted, NoSuchIdea };

class Storage {
 public:
  virtual ~Storage() = default;
  // Every idea, oldest first.
  virtual std::vector<Idea> List() = 0;
  // Returns the new idea's id.
  virtual int Add(const std::string& title, const std::string& description) = 0;
  virtual VoteResult Vote(int id, const std::string& voter, int vote) = 0;
  // Tests and the load test: forget everything.
  virtual void Clear() = 0;
  virtual const char* Kind() const = 0;
};

// A file (created when missing). Throws when it cannot be opened.
std::unique_ptr<Storage> OpenSqlite(const std::string& path);
// A libpq connection string ("host=/tmp/pg dbname=suggestions"); `connections` of them are
// kept open for the server's threads. Throws when it cannot connect.
std::unique_ptr<Storage> OpenPostgres(const std::string& conninfo, int connections = 4);

}  // namespace suggestion_server
