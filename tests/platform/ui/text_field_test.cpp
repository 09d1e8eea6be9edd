// Text fields as a player uses them: typing into several fields in turn, characters from
// every plane, the keyboard's editing keys, the clipboard, the pointer and an input
// method's composition.
#include "platform/ui/clipboard.h"
#include "ui_fixture.h"

using namespace ry;
using namespace ry::test;

namespace {

// Scripted input with an input method composing on top.
class ComposingBackend : public InputBackend {
 public:
  explicit ComposingBackend(ScriptedInputBackend& script) : script_(script) {}
  void Compose(std::string text, int caret) { pending_ = {std::move(text), caret}; }
  void Sample(InputState& next) override {
    script_.Sample(next);
    if (pending_) std::tie(next.composition, next.compositionCaret) = *pending_;
    pending_.reset();
  }

 private:
  ScriptedInputBackend& script_;
  std::optional<std::pair<std::string, int>> pending_;
};

struct TextFieldTest : UiTest {
  void SetUp() override {
    UiTest::SetUp();
    search = ui::CreateInputField(canvas, "Search Field", "Search", {0, 300}, {800, 90});
    title = ui::CreateInputField(canvas, "Title Field", "Title", {0, 0}, {800, 90});
    description = ui::CreateInputField(canvas, "Description Field", "Description", {0, -300}, {800, 90});
  }
  void Type(const std::string& text) {
    script.Add(Now(), ScriptEvent::Text(text));
    Frame();
  }
  // Presses and releases a key, with modifiers held around it.
  void Press(const char* key, std::initializer_list<const char*> held = {}) {
    for (const char* m : held) script.Add(Now(), ScriptEvent::Key(m, true));
    script.Add(Now(), ScriptEvent::Key(key, true));
    Frame();
    script.Add(Now(), ScriptEvent::Key(key, false));
    for (const char* m : held) script.Add(Now(), ScriptEvent::Key(m, false));
    Frame();
  }
  // Where the caret stands before byte `i` of the field's text, in screen pixels.
  float CaretX(InputField* f, size_t i) {
    UiRect r = RectOf(f);
    float px = f->fontSize;  // one reference pixel per pixel here
    return r.x + UiStyle::Current().fieldPadding + TextOffsets(ui->fonts().Pick(px, false), px, f->text())[i];
  }

  InputField *search = nullptr, *title = nullptr, *description = nullptr;
};

TEST_F(TextFieldTest, EachFieldKeepsItsOwnTextCaretAndSelection) {
  std::vector<std::string> titleChanges;
  title->onValueChanged.AddListener([&](const std::string& t) { titleChanges.push_back(t); });
  ClickAt(CenterOf(search));
  Type("saw");
  ClickAt(CenterOf(title));
  Type("AAA");
  ClickAt(CenterOf(description));
  Type("BBB");
  EXPECT_EQ(search->text(), "saw");
  EXPECT_EQ(title->text(), "AAA");
  EXPECT_EQ(description->text(), "BBB");
  EXPECT_EQ(titleChanges, std::vector<std::string>{"AAA"});

  // A selection made in the title stays when the description is edited.
  ClickAt(CenterOf(title));
  Press("Left", {"Left Shift"});
  Press("Left", {"Left Shift"});
  EXPECT_EQ(title->edit().selectedText(), "AA");
  Press("Tab");  // on to the description, all of it selected
  EXPECT_EQ(ui->focusedField(), description);
  EXPECT_EQ(description->edit().selectedText(), "BBB");
  Type("C");
  EXPECT_EQ(description->text(), "C");
  EXPECT_EQ(title->text(), "AAA");
  EXPECT_EQ(title->edit().selectedText(), "AA");
  EXPECT_EQ(search->text(), "saw");
}

TEST_F(TextFieldTest, EveryCharacterArrivesAsTypedAndTheFontsLackShowAsABox) {
  const std::string typed = "🎉 😀 𝄞 漢字 e\u0301 ❤️ 👨\u200D👩\u200D👧";
  ClickAt(CenterOf(title));
  for (size_t i = 0; i < typed.size();) {  // one character a frame, as a player types
    size_t next = utf8::NextCharacter(typed, i);
    Type(typed.substr(i, next - i));
    i = next;
  }
  EXPECT_EQ(title->text(), typed);

  // On screen: what the font has is a glyph, anything else the placeholder box, one
  // character wide, never nothing.
  ASSERT_TRUE(ui->imguiReady());
  ImFont* font = ui->fonts().Pick(title->fontSize, false);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->FallbackChar, 0xFFFD);
  const float box = TextOffsets(font, 40, "\uFFFD").back();
  EXPECT_GT(box, 10);
  // One box a character, however many code points make it.
  for (const char* missing : {"🎉", "𝄞", "漢", "👍🏽", "👨\u200D👩\u200D👧", "🇫🇷"}) {
    EXPECT_FLOAT_EQ(TextOffsets(font, 40, missing).back(), box) << missing;
    EXPECT_EQ(DisplayText(font, 40, missing, nullptr), "\uFFFD") << missing;
  }
  EXPECT_NE(TextOffsets(font, 40, "é").back(), box);
  const float e = TextOffsets(font, 40, "e").back();
  EXPECT_FLOAT_EQ(TextOffsets(font, 40, "e\u0301").back(), e);  // the mark sits on the letter
  EXPECT_EQ(DisplayText(font, 40, "❤️", nullptr), "❤");         // a glyph; its selector is invisible
}

TEST_F(TextFieldTest, EditingKeysAndTheClipboard) {
  ClickAt(CenterOf(title));
  Type("Hello wörld😀");
  Press("Backspace");  // the emoji, all four bytes
  EXPECT_EQ(title->text(), "Hello wörld");
  Press("Left");
  Press("Left");
  Press("Left");
  Press("Backspace");  // ö, both bytes
  EXPECT_EQ(title->text(), "Hello wrld");
  Type("o");
  Press("Delete");
  EXPECT_EQ(title->text(), "Hello wold");
  Press("Home");
  Press("Right", {"Left Shift"});
  Press("Right", {"Left Shift"});
  Press("C", {"Left Ctrl"});
  EXPECT_EQ(Clipboard::System().Text(), "He");  // headless: the in-memory clipboard
  Press("End");
  Press("V", {"Left Ctrl"});
  EXPECT_EQ(title->text(), "Hello woldHe");
  Press("Left", {"Left Ctrl", "Left Shift"});  // the word before the caret
  Press("X", {"Left Ctrl"});
  EXPECT_EQ(title->text(), "Hello ");
  EXPECT_EQ(Clipboard::System().Text(), "woldHe");

  // Another clipboard (the system's in a window) plugs in behind the same keys; what is
  // pasted comes in on one line, within the limit.
  MemoryClipboard other;
  other.SetText("two\nlines and more");
  ui->SetClipboard(&other);
  title->characterLimit = 12;
  Press("A", {"Right Ctrl"});
  Press("V", {"Right Ctrl"});
  EXPECT_EQ(title->text(), "two lines an");
  ui->SetClipboard(nullptr);
}

TEST_F(TextFieldTest, KeysPressedAndLetGoWithinOneFrameAllCount) {
  // A slow frame (a heavy scene) or a scripted key combination: every press counts, and
  // a modifier applies to the keys pressed while it was down.
  ClickAt(CenterOf(title));
  Type("abcdef");
  for (const char* k : {"Backspace", "Backspace"}) {
    script.Add(Now(), ScriptEvent::Key(k, true));
    script.Add(Now(), ScriptEvent::Key(k, false));
  }
  Frame();
  EXPECT_EQ(title->text(), "abcd");
  script.Add(Now(), ScriptEvent::Key("Left Shift", true));
  script.Add(Now(), ScriptEvent::Key("Left", true));
  script.Add(Now(), ScriptEvent::Key("Left", false));
  script.Add(Now(), ScriptEvent::Key("Left Shift", false));
  Frame();
  EXPECT_EQ(title->edit().selectedText(), "d");
}

TEST_F(TextFieldTest, AHeldKeyRepeatsAfterAPause) {
  ClickAt(CenterOf(title));
  Type(std::string(40, 'x'));
  script.Add(Now(), ScriptEvent::Key("Backspace", true));
  Frame();
  EXPECT_EQ(title->text().size(), 39u);
  Frames(20);  // a third of a second: still the one
  EXPECT_EQ(title->text().size(), 39u);
  Frames(40);  // a second in all: repeating every 0.04 s
  EXPECT_NEAR(static_cast<double>(title->text().size()), 39 - (1 + 0.55 / 0.04), 2);
  script.Add(Now(), ScriptEvent::Key("Backspace", false));
  Frames(10);
  EXPECT_NEAR(static_cast<double>(title->text().size()), 39 - (1 + 0.55 / 0.04), 2);
}

TEST_F(TextFieldTest, ThePointerPlacesTheCaretAndSelects) {
  title->SetText("alpha beta gamma");
  const float y = CenterOf(title).y;
  ClickAt(CenterOf(description));  // editing loads the fonts that CaretX measures with
  ClickAt({CaretX(title, 6) + 2, y});  // just right of the boundary before "beta"
  EXPECT_EQ(title->edit().caret(), 6u);
  ClickAt({RectOf(title).right() - 5, y});  // past the text: its end
  EXPECT_EQ(title->edit().caret(), title->text().size());

  // A drag from "beta" to the end of "gamma" selects that.
  Mouse(Action::Down, CaretX(title, 6), y);
  Frame();
  Mouse(Action::Move, CaretX(title, 13), y);
  Frame();
  Mouse(Action::Move, CaretX(title, 16) + 30, y);
  Frame();
  Mouse(Action::Up, CaretX(title, 16) + 30, y);
  Frame();
  EXPECT_EQ(title->edit().selectedText(), "beta gamma");

  // Shift and a press extend it; a double press takes a word.
  script.Add(Now(), ScriptEvent::Key("Left Shift", true));
  ClickAt({CaretX(title, 2), y});
  script.Add(Now(), ScriptEvent::Key("Left Shift", false));
  EXPECT_EQ(title->edit().selectedText(), "pha ");  // from where the drag began
  Frames(60);  // long enough that the next press is not a double press with that one
  Vec2 inBeta{CaretX(title, 8), y};
  ClickAt(inBeta);
  ClickAt(inBeta);
  EXPECT_EQ(title->edit().selectedText(), "beta");
}

TEST_F(TextFieldTest, AnInputMethodComposesAtTheCaretUntilItCommits) {
  ComposingBackend ime(script);
  title->SetText("ab");
  ClickAt(CenterOf(title));
  script.Add(Now(), ScriptEvent::Key("Left", true));
  Frame(&ime);
  script.Add(Now(), ScriptEvent::Key("Left", false));
  ime.Compose("かんじ", 1);
  Frame(&ime);
  EXPECT_EQ(title->composition(), "かんじ");
  EXPECT_EQ(title->text(), "ab");  // not part of the text yet
  // Keys while composing belong to the input method.
  script.Add(Now(), ScriptEvent::Key("Backspace", true));
  Frame(&ime);
  script.Add(Now(), ScriptEvent::Key("Backspace", false));
  Frame(&ime);
  EXPECT_EQ(title->text(), "ab");
  EXPECT_EQ(title->composition(), "かんじ");

  ime.Compose("", 0);
  script.Add(Now(), ScriptEvent::Text("漢字"));
  Frame(&ime);
  EXPECT_EQ(title->composition(), "");
  EXPECT_EQ(title->text(), "a漢字b");
  // Focus goes elsewhere mid-composition: it follows neither field; the next one does.
  ime.Compose("か", 1);
  Frame(&ime);
  EXPECT_EQ(title->composition(), "か");
  const Vec2 at = CenterOf(description);
  Mouse(Action::Down, at.x, at.y);
  Frame(&ime);
  Mouse(Action::Up, at.x, at.y);
  Frame(&ime);
  EXPECT_EQ(ui->focusedField(), description);
  EXPECT_EQ(title->composition(), "");
  EXPECT_EQ(description->composition(), "");
  EXPECT_EQ(title->text(), "a漢字b");
  ime.Compose("し", 1);
  Frame(&ime);
  EXPECT_EQ(description->composition(), "し");
}

}  // namespace
