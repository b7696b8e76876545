// The message and choice commands: the hand-over to the windows, the waits, and the
// choice results that come back through the real choice window.
#include <memory>
#include <string>

#include "interpreter/game_parallel_common_event_slot.h"
#include "message_command_fixture.h"
#include "platform/dialogs.h"

namespace {

using test_support::NormalVariable;
using test_support::ScriptBuilder;

// Command codes, passed as the first word of a scripted command.
constexpr int32_t kMessage = 101;
constexpr int32_t kChoice = 102;
// The second word of a case is the branch state it answers to. Choice lines start at 2, so 2 is
// the first line and 3 the second.
constexpr int32_t kChoiceCase = 402;

class MessageCommandsTest : public test_support::MessageCommandTest {};

// While either text is pending, the command must leave no trace: the line stays at 0 and neither
// the wait nor the link to the window is set, so the same command is simply tried again on the
// next update.
TEST_F(MessageCommandsTest, MessageWaitsWhileAnotherIsPendingAndShowsABlankForEmptyText) {
  // An earlier message, or an earlier choice, is still on its way.
  for (bool message_pending : {true, false}) {
    SCOPED_TRACE(message_pending);
    Screen = Game_Screen();
    Screen.SceneState = 1;
    std::string& pending = message_pending ? Screen.PendingMessageText : Screen.PendingChoiceText;
    pending = "earlier";
    Game_EventInterpreter interpreter;
    // The counter behind the message is the probe: variable 0 stays 0 for as long as the script is
    // held at or by the message.
    Start(interpreter, ScriptBuilder().Add({kMessage}, 0, {""}).AddOne(0).Build());
    interpreter.Update();
    interpreter.Update();
    EXPECT_EQ(interpreter.CurrentLine, 0);
    EXPECT_EQ(Screen.LastMessageText, "");
    EXPECT_EQ(interpreter.MessageWait, 0);
    EXPECT_EQ(Screen.MessageInterpreter, nullptr);
    pending.clear();

    interpreter.Update();
    // The window is handed a single space, while system string 25 keeps the text as it was
    // written, empty.
    EXPECT_EQ(Screen.PendingMessageText, " ");
    EXPECT_EQ(VariableStore.GetSystemString(25), "");
    EXPECT_EQ(interpreter.MessageWait, 1);
    EXPECT_EQ(Screen.MessageInterpreter, &interpreter);
    EXPECT_EQ(Var(0), 0);
  }
}

// The "@7" line is taken off the text and leaves 7 in system variable 0. In the rest, \v[5]
// becomes 42, and the two system strings go around the result, giving "<n=42>".
TEST_F(MessageCommandsTest, MessageIsWrappedExpandedAndWaitsUntilThePlayerClosesIt) {
  SystemState.SystemStringA = "<";
  SystemState.SystemStringB = ">";
  VariableStore.NumberSets[0][5] = 42;
  // A close request left over from before must be gone after the first step, or it could shut the
  // new message.
  Screen.MessageCloseRequest = 1;
  Game_EventInterpreter interpreter;
  Start(interpreter, ScriptBuilder().Add({kMessage}, 0, {"@7\nn=\\v[5]"}).AddOne(0).Build());
  Step(interpreter);
  EXPECT_EQ(VariableStore.GetSystemString(25), "<n=42>");
  EXPECT_EQ(VariableStore.GetSystemVariable(0), 7);
  EXPECT_EQ(Screen.PendingMessageText, "<n=42>");
  EXPECT_EQ(Screen.MessageCloseRequest, 0);
  // A hundred frames without input: time alone must not end the wait.
  for (int i = 0; i < 100; ++i) {
    ClearInput();
    Step(interpreter);
  }
  EXPECT_EQ(Var(0), 0);
  ASSERT_TRUE(message_.isOpen);
  Input.ButtonsPressed[kButtonDecide] = 1;
  Step(interpreter);
  EXPECT_FALSE(message_.isOpen);
  // A step runs the script before the windows, so the script was still waiting in the step that
  // closed the message. The counter can only move in the next one.
  ClearInput();
  Step(interpreter);
  EXPECT_EQ(Var(0), 1);
}

TEST_F(MessageCommandsTest, MessageGoesToTheClipboardOnlyWhenBothSettingsAllowIt) {
  struct Case {
    int32_t main_text, use;
    bool copied;
  };
  // Both settings are globals, so they are put back at the end. The loop checks with EXPECT only,
  // which does not leave the test early, so a failed case still reaches the restore.
  const int32_t old_main = MainText_to_ClipBoard, old_use = ClipBoard_Use;
  for (const Case& c : {Case{1, 1, true}, Case{2, 3, true}, Case{0, 1, false}, Case{1, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.main_text << " " << c.use);
    Screen = Game_Screen();
    Screen.SceneState = 1;
    MainText_to_ClipBoard = c.main_text;
    ClipBoard_Use = c.use;
    // Set anew for each case, otherwise the text copied by the second case would still be there in
    // the third, where nothing may be copied.
    platform::SetClipboardText("before");
    Game_EventInterpreter interpreter;
    Start(interpreter, ScriptBuilder().Add({kMessage}, 0, {"\\c[1]red\\E text"}).Build());
    interpreter.Update();
    // The copy is made by the command itself, as no window frame has run, and it carries the text
    // without its control codes.
    EXPECT_EQ(platform::GetClipboardText(), c.copied ? "red text" : "before");
  }
  MainText_to_ClipBoard = old_main;
  ClipBoard_Use = old_use;
}

// A choice with a message: shown together, the choice answers once the message is
// revealed, and its close ends the wait and closes the message.
TEST_F(MessageCommandsTest, MessageWithChoiceBehindItWaitsForTheAnswer) {
  Game_EventInterpreter interpreter;
  Start(interpreter, ScriptBuilder()
                         .Add({kMessage}, 0, {"Where?"})
                         .Add({kChoice, 0x12}, 0, {"Town", "Forest"})
                         .Add({kChoiceCase, 2}, 0)
                         .AddOne(0, 1)
                         .Add({kChoiceCase, 3}, 0)
                         .AddOne(1, 1)
                         .BranchEnd()
                         .Build());
  // One update runs both commands: the message does not hold the script before the choice behind
  // it is handed over too, so the line is already 2.
  interpreter.Update();
  EXPECT_EQ(interpreter.CurrentLine, 2);
  EXPECT_EQ(Screen.ChoiceWithMessage, 1);
  EXPECT_EQ(Screen.PendingChoiceText, "Town\nForest\n");
  EXPECT_EQ(Screen.ChoiceTexts[1], "Forest");
  EXPECT_EQ(Screen.ChoiceCount, 2);
  // The second hex digit of the choice word says what cancel does. In 0x12 it is 1, which forbids
  // it, stored as -1.
  EXPECT_EQ(Screen.ChoiceCancelIndex, -1);
  // The slot is the indent of the choice command, here 0, and names the BranchState entry that
  // receives the answer.
  EXPECT_EQ(Screen.ChoiceResultSlot, 0);
  EXPECT_EQ(Screen.ChoiceInterpreter, &interpreter);
  ASSERT_NO_FATAL_FAILURE(StepUntilChoiceTakesInput(interpreter));
  EXPECT_TRUE(message_.isOpen);

  // Moves the cursor down from "Town" to "Forest". Deciding there gives 2 + 1 = 3, so only the
  // second case runs and variable 1 is counted up.
  Input.Dir4Repeat = 2;
  Step(interpreter);
  ClearInput();
  Input.ButtonsPressed[kButtonDecide] = 1;
  Step(interpreter);
  EXPECT_FALSE(choice_.isOpen);
  EXPECT_FALSE(message_.isOpen);
  EXPECT_EQ(interpreter.MessageWait, 0);
  ClearInput();
  Step(interpreter);
  EXPECT_EQ(Var(0), 0);
  EXPECT_EQ(Var(1), 1);
}

// Ten lines at most: strings past the tenth are no choices.
TEST_F(MessageCommandsTest, ChoiceTakesTenStringsAtMost) {
  std::vector<std::string> strings;
  for (int i = 0; i < 12; ++i) strings.push_back(std::to_string(i));
  Game_EventInterpreter interpreter;
  Start(interpreter, ScriptBuilder().Add({kChoice, 0x1A}, 0, strings).Build());
  interpreter.Update();
  EXPECT_EQ(Screen.PendingChoiceText, "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n");
  EXPECT_EQ(Screen.ChoiceTexts[9], "9");
}

// Every choice empty: no window, the cancel value at once, the script goes on.
TEST_F(MessageCommandsTest, ChoiceOfEmptyStringsTakesTheCancelBranchInTheSameFrame) {
  Game_EventInterpreter interpreter;
  // In 0x23 the cancel digit is 2, so the branch state becomes 2 and the first case is entered
  // although no line was ever shown.
  Start(interpreter, ScriptBuilder()
                         .Add({kChoice, 0x23}, 0, {"", "", ""})
                         .Add({kChoiceCase, 2}, 0)
                         .Add({121, NormalVariable(0), 1, 0, 0}, 1)
                         .BranchEnd()
                         .AddOne(1)
                         .Build());
  Screen.MessageCloseRequest = 1;
  interpreter.Update();
  EXPECT_EQ(Var(0), 1);
  EXPECT_EQ(Var(1), 1);
  EXPECT_EQ(interpreter.MessageWait, 0);
  EXPECT_EQ(Screen.ChoiceCloseRequest, 1);
  // The choice command drops the waiting message close request and raises one for the choice
  // window instead.
  EXPECT_EQ(Screen.MessageCloseRequest, 0);
  Frame();
  EXPECT_FALSE(choice_.isOpen);

  // Behind a message, the message shows and the script does not wait for it.
  Screen = Game_Screen();
  Screen.SceneState = 1;
  // With no strings at all, the choice does not attach itself to the message, and its cancel digit
  // 0 gives branch state 0, all within one update.
  Start(interpreter, ScriptBuilder().Add({kMessage}, 0, {"hi"}).Add({kChoice, 0x01}, 0, {}).AddOne(2).Build());
  interpreter.Update();
  EXPECT_EQ(Var(2), 1);
  EXPECT_EQ(Screen.PendingMessageText, "hi");
  EXPECT_EQ(Screen.ChoiceWithMessage, 0);
  EXPECT_EQ(interpreter.BranchState[0], 0);
}

// The player's answers, through the real window's close.
TEST_F(MessageCommandsTest, ChoiceResultsComeBackThroughTheWindow) {
  enum class Action { kDecide, kCancel, kLeft, kRight, kCloseRequest };
  struct Case {
    const char* name;
    int32_t word;
    Action action;
    int32_t branch_state;  // -1: still waiting
  };
  // Reading the words: the second hex digit is the cancel result (0 for branch 0, 1 for not
  // allowed, 4 for the third line), and the third digit adds left (1), right (2) or a close
  // request answering 102 (4). Without that last bit, a close request answers with the cursor's
  // line.
  const Case cases[] = {
      {"decide on line 1", 0x03, Action::kDecide, 3},
      {"cancel not allowed", 0x13, Action::kCancel, -1},
      {"cancel to branch 0", 0x03, Action::kCancel, 0},
      {"cancel to line 2", 0x43, Action::kCancel, 4},
      {"left allowed", 0x113, Action::kLeft, 100},
      {"left not allowed", 0x213, Action::kLeft, -1},
      {"right allowed", 0x213, Action::kRight, 101},
      {"close request to 102", 0x413, Action::kCloseRequest, 102},
      {"close request to the cursor", 0x013, Action::kCloseRequest, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen = Game_Screen();
    Screen.SceneState = 1;
    // The cursor starts on "b", index 1, so an answer taken from the cursor is 2 + 1 = 3.
    SystemState.ChoiceInitialIndex = 1;
    Game_EventInterpreter interpreter;
    interpreter.BranchState[1] = -1;
    Start(interpreter, ScriptBuilder().Add({kChoice, c.word}, 1, {"a", "b", "c"}).Build());
    // No answer produces -1, so a choice still waiting can be told from a cancel that gives 0. The
    // choice has indent 1, hence entry 1.
    interpreter.BranchState[1] = -1;
    ASSERT_NO_FATAL_FAILURE(StepUntilChoiceTakesInput(interpreter));
    ClearInput();
    // A second interpreter has to send the close request, because the first one is held by its own
    // choice.
    Game_EventInterpreter closer;
    switch (c.action) {
      case Action::kDecide: Input.ButtonsPressed[kButtonDecide] = 1; break;
      case Action::kCancel: Input.ButtonsPressed[kButtonCancel] = 1; break;
      case Action::kLeft: Input.DirectionPressed[kDirLeft] = 1; break;
      case Action::kRight: Input.DirectionPressed[kDirRight] = 1; break;
      case Action::kCloseRequest:
        Start(closer, ScriptBuilder().Add({104}).Build());
        closer.Update();
        break;
    }
    // Only the windows run here, so the result and the end of the wait must come from the window's
    // close, not from a script update.
    Frame();
    EXPECT_EQ(interpreter.BranchState[1], c.branch_state);
    EXPECT_EQ(interpreter.MessageWait, c.branch_state == -1 ? 1 : 0);
    EXPECT_EQ(choice_.isOpen, c.branch_state == -1 ? 1 : 0);
    // The window outlives this pass of the loop but the interpreter does not, so an unanswered
    // choice is closed while its interpreter still exists.
    if (choice_.isOpen) choice_.Close();
  }
}

TEST_F(MessageCommandsTest, CloseMessageCommandClosesAMessageWithoutAChoice) {
  Game_EventInterpreter shown;
  Start(shown, ScriptBuilder().Add({kMessage}, 0, {"bye"}).AddOne(0).Build());
  Step(shown);
  for (int i = 0; i < 5; ++i) Step(shown);
  ASSERT_TRUE(message_.isOpen);
  Game_EventInterpreter closer;
  Start(closer, ScriptBuilder().Add({105}).Build());
  closer.Update();
  EXPECT_EQ(Screen.MessageCloseRequest, 1);
  // The request is only a flag until the windows' frame acts on it. The script, updated earlier in
  // the same step, goes on one step later.
  Step(shown);
  EXPECT_FALSE(message_.isOpen);
  Step(shown);
  EXPECT_EQ(Var(0), 1);
}

// A parallel common event that waits on a message and a choice is stopped by a map
// refresh; when the player then answers, the windows close and write nowhere.
TEST_F(MessageCommandsTest, StoppedWaiterIsForgottenByTheWindows) {
  Game_CommonEvent parallel;
  parallel.Number = 1;
  parallel.StartByte = 0x20 | Game_CommonEvent::kStartParallelWhile;
  parallel.ConditionVariable = NormalVariable(9);
  // Variable 9 starts at 0, so the condition holds and the refresh below gives the slot its
  // interpreter.
  parallel.ConditionValue = 0;
  parallel.Commands = ScriptBuilder().Add({kMessage}, 0, {"wait"}).Add({kChoice, 0x02}, 0, {"x", "y"}).Build();
  CommonEventTable.push_back(parallel);
  Map.ParallelSlots.resize(1);
  Game_ParallelCommonEventSlot& slot = Map.ParallelSlots[0];
  slot.CommonEventNumber = 1;
  slot.Refresh();
  ASSERT_TRUE(slot.Interpreter);
  slot.Interpreter->StartList(Game_CommandListRef::CommonEvent(1), -1, 1);
  ASSERT_NO_FATAL_FAILURE(StepUntilChoiceTakesInput(*slot.Interpreter));

  // Breaks the condition, so the map refresh destroys the interpreter while both windows are still
  // open for it.
  VariableStore.NumberSets[0][9] = 1;
  Map.RefreshEvents();
  ASSERT_FALSE(slot.Interpreter);
  // Both links must be null before the player answers, since closing a window writes its result
  // through them.
  EXPECT_EQ(Screen.MessageInterpreter, nullptr);
  EXPECT_EQ(Screen.ChoiceInterpreter, nullptr);
  Input.ButtonsPressed[kButtonDecide] = 1;
  Frame();
  EXPECT_FALSE(choice_.isOpen);
  EXPECT_FALSE(message_.isOpen);
}

}  // namespace
