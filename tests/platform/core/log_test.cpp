// The log cuts long lines: whatever text reaches it, a line stays short.
#include <gtest/gtest.h>

#include "platform/core/log.h"

using namespace ry;

TEST(Log, LongLinesAreCutAtACharacterAndSayHowMuchWasLeftOut) {
  LogCapture log;
  // The level concerns the console alone: LogCapture still receives the warnings, as the checks
  // below need.
  Log::SetConsoleLevel(LogLevel::Error);  // keep the test's own output short
  Log::Warning("no UI element named \"" + std::string(20 * 1024 * 1024, 'n') + "\"");
  std::string euros;
  for (int i = 0; i < 1000; ++i) euros += "€";  // three bytes each: a cut must not split one
  Log::Warning(euros);
  Log::Info("short lines are whole");
  // The level is shared by the whole process, so it is put back for the tests that follow.
  Log::SetConsoleLevel(LogLevel::Info);

  const std::string& text = log.Text();
  // Three lines were logged; each may take the limit plus up to 100 bytes for the note about the
  // cut.
  EXPECT_LT(text.size(), 3 * (Log::kMaxLineBytes + 100));
  // 22 bytes of message around the 20 MiB of n's. Those are single bytes, so the cut falls exactly
  // at the limit and the remainder is a plain subtraction.
  const size_t whole = std::string("no UI element named \"\"").size() + 20 * 1024 * 1024;
  EXPECT_NE(text.find("nnnn... [" + std::to_string(whole - Log::kMaxLineBytes) + " more bytes cut]"), std::string::npos)
      << text.substr(0, 100);
  const std::string cut = Log::Cut(euros);
  EXPECT_EQ(cut.substr(0, cut.find("...")).size() % 3, 0u) << "whole characters only";
  EXPECT_NE(text.find("short lines are whole\n"), std::string::npos);
}

TEST(Log, WhatIsNotTextReachesTheTerminalWrittenOut) {
  // Well-formed UTF-8, tabs and newlines pass unchanged. Control bytes and malformed sequences are
  // written out byte by byte; the NUL case gives its length, 12, because a plain C string would
  // end at the NUL.
  const struct {
    std::string in, out;
  } kCases[] = {
      {"plain, caf\xc3\xa9, \xe4\xb8\xad, \xf0\x9f\x8e\x89", "plain, caf\xc3\xa9, \xe4\xb8\xad, \xf0\x9f\x8e\x89"},
      {"tab\tand\nnewline", "tab\tand\nnewline"},
      {"a stray \xff byte", "a stray \\xff byte"},
      {"cut short \xe2\x82", "cut short \\xe2\\x82"},
      {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
      {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
      {"past the last \xf4\x90\x80\x80", "past the last \\xf4\\x90\\x80\\x80"},
      {"clear the screen \x1b[2J", "clear the screen \\x1b[2J"},
      {std::string("a NUL \0 byte", 12), "a NUL \\x00 byte"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Log::Printable(c.in), c.out);
  LogCapture log;
  Log::SetConsoleLevel(LogLevel::Error);
  // Here the text goes through the log itself, which must do the same escaping without being
  // asked.
  Log::Warning("from a file: \xff\x1b]0;title\x07");
  Log::SetConsoleLevel(LogLevel::Info);
  EXPECT_EQ(log.Text(), "from a file: \\xff\\x1b]0;title\\x07\n");
}
