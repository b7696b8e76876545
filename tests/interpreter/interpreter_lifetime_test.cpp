// Copies, moves and destruction of interpreters, and the text input they own.
#include "interpreter_fixture.h"
#include "platform/input.h"
#include "platform/system.h"

namespace {

using test_support::ScriptBuilder;

// Checks what becomes of a text input and of child interpreters when their owner is copied, moved,
// reset or destroyed. OpenInput and AddChildren build those states by hand, without running a
// command. The tests then read the platform handle, the string variables and the pointers that the
// global Screen holds to interpreters. Inputs live in the platform layer, so the harness is reset
// and started after the base set-up and reset before the base tear-down.
class InterpreterLifetimeTest : public test_support::InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    platform::testing::ResetHarness();
    ASSERT_EQ(platform::Start(), 0);
  }
  void TearDown() override {
    platform::testing::ResetHarness();
    InterpreterTest::TearDown();
  }
  // Opens a text input on `interpreter` for string variable 0, holding "P".
  static int OpenInput(Game_EventInterpreter& interpreter) {
    const int handle = platform::MakeKeyInput(40, true);
    platform::SetActiveKeyInput(handle);
    interpreter.TextInput.handle = handle;
    // String variables are numbered from 3'000'000, so this is Strings[0].
    interpreter.TextInputVariable = 3'000'000;
    interpreter.TextInputText = "P";
    // A nonzero mark: a confirmed input leaves it at 7, a cancelled one sets it to 0.
    interpreter.TextInputOption = 7;
    Screen.StringInputActive = 1;
    SystemState.StringInputState = 1;
    return handle;
  }
  // The table may be shorter than the index asked for, as a fresh store need not hold the variable
  // yet.
  static std::string StringVariable(size_t n) {
    return n < VariableStore.Strings.size() ? VariableStore.Strings[n] : std::string();
  }
  // A caller with two called children, each running its own list.
  static void AddChildren(Game_EventInterpreter& caller) {
    for (int32_t line : {3, 5}) {
      Game_EventInterpreter& child = caller.Children.Append();
      child.Parent = &caller;
      child.OwnCommands = ScriptBuilder().Probe(0).Build();
      child.StartList(Game_CommandListRef::Own(), 1, 2);
      child.CurrentLine = line;
    }
  }
};

TEST_F(InterpreterLifetimeTest, TypedTextIsEscapedAndAppendedToTheHeldText) {
  Game_EventInterpreter interpreter;
  Start(interpreter, ScriptBuilder().Probe(0).Build());
  const int handle = OpenInput(interpreter);
  // The literal is split because \x01b would be read as one hex escape. The backslash comes out as
  // the bytes 01 02 01 and the typed 01 is dropped, so "P" plus this text gives P, a, 01 02 01, b.
  platform::SetKeyInputString(handle, "a\\\x01" "b");
  interpreter.Update();
  EXPECT_EQ(Var(0), 0);  // waits while the input runs
  platform::testing::InjectKey(platform::kKeyEnter, true);
  platform::ProcessMessages();
  interpreter.Update();
  EXPECT_EQ(StringVariable(0), "Pa\x01\x02\x01" "b");
  EXPECT_EQ(SystemState.StringInputState, 0);
  EXPECT_EQ(Screen.StringInputActive, 0);
  EXPECT_EQ(interpreter.TextInput.handle, 0);
  EXPECT_EQ(platform::CheckKeyInput(handle), -1);
  EXPECT_EQ(interpreter.TextInputOption, 7);
  EXPECT_EQ(Var(0), 1);  // and the script goes on in the same frame

  // Typed through the keyboard; cancelled, the held text stands.
  for (bool cancel : {false, true}) {
    // The confirmed turn runs first and leaves "Px..." in the variable. Finding "P" after the
    // cancelled turn therefore shows that cancelling writes the held text back.
    Start(interpreter, ScriptBuilder().Probe(1).Build());
    const int typed = OpenInput(interpreter);
    platform::testing::InjectText("x\\y");
    platform::testing::InjectKey(cancel ? platform::kKeyEscape : platform::kKeyEnter, true);
    platform::ProcessMessages();
    interpreter.Update();
    EXPECT_EQ(StringVariable(0), cancel ? "P" : "Px\x01\x02\x01y");
    EXPECT_EQ(SystemState.StringInputState, cancel ? -1 : 0);
    EXPECT_EQ(interpreter.TextInputOption, cancel ? 0 : 7);
    EXPECT_EQ(platform::CheckKeyInput(typed), -1);
    platform::testing::InjectKey(cancel ? platform::kKeyEscape : platform::kKeyEnter, false);
  }
}

TEST_F(InterpreterLifetimeTest, OnlyTheOwnerHoldsAndEndsATextInput) {
  auto interpreter = std::make_unique<Game_EventInterpreter>();
  const int handle = OpenInput(*interpreter);
  {
    // The copy gets no handle, so its destruction at the end of this block must leave the input
    // running.
    Game_EventInterpreter copy(*interpreter);
    EXPECT_EQ(copy.TextInput.handle, 0);
  }
  EXPECT_EQ(platform::CheckKeyInput(handle), 0);
  EXPECT_EQ(Screen.StringInputActive, 1);

  Game_EventInterpreter moved(std::move(*interpreter));
  EXPECT_EQ(moved.TextInput.handle, handle);
  EXPECT_EQ(interpreter->TextInput.handle, 0);
  // Destroys the emptied source; the input now belongs to `moved` and must survive.
  interpreter.reset();
  EXPECT_EQ(platform::CheckKeyInput(handle), 0);

  // Destroyed while open: as if cancelled.
  { Game_EventInterpreter gone(std::move(moved)); }
  EXPECT_EQ(platform::CheckKeyInput(handle), -1);
  EXPECT_EQ(Screen.StringInputActive, 0);
  EXPECT_EQ(SystemState.StringInputState, -1);
  EXPECT_EQ(StringVariable(0), "P");

  // A reset deletes it and stores nothing.
  VariableStore.Strings.clear();
  Game_EventInterpreter reset;
  const int second = OpenInput(reset);
  reset.Reset(1);
  EXPECT_EQ(platform::CheckKeyInput(second), -1);
  EXPECT_EQ(reset.TextInput.handle, 0);
  EXPECT_EQ(Screen.StringInputActive, 0);
  EXPECT_EQ(StringVariable(0), "");
}

TEST_F(InterpreterLifetimeTest, CopiesAreDeepAndTheirChildrenNameTheCopy) {
  Game_EventInterpreter caller;
  Start(caller, ScriptBuilder().Probe(0).Build());
  AddChildren(caller);
  Game_EventInterpreter copy(caller);
  ASSERT_EQ(copy.Children.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NE(&copy.Children[i], &caller.Children[i]);
    EXPECT_EQ(copy.Children[i].Parent, &copy);
    EXPECT_EQ(caller.Children[i].Parent, &caller);
    EXPECT_EQ(copy.Children[i].CurrentLine, caller.Children[i].CurrentLine);
  }
  Game_EventInterpreter assigned;
  assigned = copy;
  EXPECT_EQ(assigned.Children[1].Parent, &assigned);
  // The copy runs its own list: the original's stays where it was.
  copy.Children.clear();
  // A child still running would hold the copy, and the children probe variable 0 too; with them
  // gone, the 1 can only come from the copy's own list.
  copy.Update();
  EXPECT_EQ(Var(0), 1);
  EXPECT_EQ(caller.CurrentLine, 0);
}

TEST_F(InterpreterLifetimeTest, MovesRepointAndDestructionClearsTheReferences) {
  std::vector<Game_EventInterpreter> interpreters(1);
  Game_EventInterpreter* first = &interpreters[0];
  AddChildren(*first);
  Screen.RunningInterpreter = first;
  Screen.MessageInterpreter = first;
  Screen.ChoiceInterpreter = &first->Children[1];
  Game_EventInterpreter* child = &first->Children[1];
  // Growing past the capacity reallocates. A vector moves its elements here only if the move
  // constructor cannot throw; otherwise it copies them, and the children would get new addresses.
  interpreters.resize(40);  // moves the first interpreter
  Game_EventInterpreter* now = &interpreters[0];
  ASSERT_NE(now, first);
  EXPECT_EQ(Screen.RunningInterpreter, now);
  EXPECT_EQ(Screen.MessageInterpreter, now);
  EXPECT_EQ(Screen.ChoiceInterpreter, child);  // children never move
  EXPECT_EQ(&now->Children[1], child);
  EXPECT_EQ(child->Parent, now);

  Game_EventInterpreter other;
  other = std::move(interpreters[0]);
  EXPECT_EQ(Screen.RunningInterpreter, &other);
  EXPECT_EQ(child->Parent, &other);

  // The running interpreter is now a child about to be destroyed, so its pointer must become null,
  // while the message pointer to the surviving `other` stays.
  Screen.RunningInterpreter = child;
  RunningMapEventId = -1;
  RunningCommonEventId = 6;
  RunningLineNumber = 2;
  other.ClearRunState();  // destroys the children
  EXPECT_EQ(Screen.RunningInterpreter, nullptr);
  EXPECT_EQ(Screen.ChoiceInterpreter, nullptr);
  EXPECT_EQ(Screen.MessageInterpreter, &other);
  LanguageIndex = 0;
  EXPECT_EQ(FormatEventLocation(), "処理地点:【コモンEv 6 行 2 】");
  LanguageIndex = 1;
  // Destroys the moved-from interpreter, which must not clear a pointer that now names `other`.
  interpreters.clear();
  EXPECT_EQ(Screen.MessageInterpreter, &other);
}

}  // namespace
