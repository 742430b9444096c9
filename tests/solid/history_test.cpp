/*
 * Tests a command history that keeps a list of entries plus one value stack per type, for
 * booleans, integers, vectors, doubles and strings. Values can be pushed only between open and
 * close, and reading, marking, undo and redo only while no command is open. An entry notes where
 * its values start on each stack. Undo and redo just move the current position, where -1 means no
 * entry; stored values are cut back when the next open overwrites undone entries.
 */
#include "qvtoolkit/solid/history.h"

#include "tests/support/captured_output.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The message follows the header after a newline within the same string, as one reported error is
// captured as one entry.
std::string historyError(const std::string& function, int code, const std::string& message)
{
    return "qv_History::" + function + " -- ErrorCode " + std::to_string(code) + "\n" + message;
}

// The blank entry that GetCom returns when it refuses. Callers can recognise it by the command id
// -1.
void expectFresh(const qv_HistoryCommand& c)
{
    EXPECT_EQ(c.commandID, -1);
    EXPECT_EQ(c.boolStart + c.intStart + c.vecStart + c.doubleStart + c.strStart, 0);
    EXPECT_EQ(c.mark, 0);
}

// Records `count` commands with ids 100, 101, ..., each pushing one integer (its id).
void record(qv_History& history, int count)
{
    // A failed assertion in here leaves only this helper, not the test that called it. Since the
    // integer equals the command id, a value on the stack shows which command pushed it.
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(history.open(100 + i));
        history.PushInt(100 + i);
        ASSERT_TRUE(history.close());
    }
}

}  // namespace

TEST(SolidHistory, RecordsCommandsAndReadsTheirValuesBack)
{
    qv_History history;
    // Nothing is recorded yet, so the position is -1, and closing without an open command is
    // refused.
    EXPECT_EQ(history.GetComIndex(), -1);
    EXPECT_FALSE(history.isOpen());
    EXPECT_FALSE(history.close());

    ASSERT_TRUE(history.open(10));
    // Command 10 stays open and the pushes below go to it; id 5 is never recorded.
    EXPECT_FALSE(history.open(5));  // refused, nothing changes
    history.PushBool(1);
    history.PushBool(2);  // only the value 1 is true
    history.PushBool(0);
    history.PushInt(-4);
    history.PushVec(qv_Vector(1, 2, 3));
    history.PushDouble(0.5);
    history.PushStr("first");
    ASSERT_TRUE(history.close());
    ASSERT_TRUE(history.open(11));
    history.PushInt(6);
    history.PushStr("second");
    ASSERT_TRUE(history.close());

    EXPECT_EQ(history.GetComIndex(), 1);
    EXPECT_EQ(history.getComSize(), 2);
    const qv_HistoryCommand second = history.GetCom();
    EXPECT_EQ(second.commandID, 11);
    // The first command pushed three booleans and one value of every other type, so the second one
    // starts at 3 and at 1, 1, 1, 1.
    EXPECT_EQ(second.boolStart, 3);
    EXPECT_EQ(second.intStart, 1);
    EXPECT_EQ(second.vecStart, 1);
    EXPECT_EQ(second.doubleStart, 1);
    EXPECT_EQ(second.strStart, 1);
    EXPECT_EQ(history.GetCom(0).commandID, 10);
    EXPECT_EQ(history.GetCom(0).intStart, 0);

    EXPECT_TRUE(history.GetBool(0));
    EXPECT_FALSE(history.GetBool(1));
    EXPECT_FALSE(history.GetBool(2));
    EXPECT_EQ(history.GetInt(0), -4);
    // The getters count from the bottom of the whole stack, not from the start of a command. Index
    // 1 is the first integer of command 11, whose intStart is 1.
    EXPECT_EQ(history.GetInt(1), 6);
    EXPECT_EQ(history.GetVec(0), qv_Vector(1, 2, 3));
    EXPECT_EQ(history.GetDouble(0), 0.5);
    EXPECT_EQ(history.GetStr(1), "second");

    history.clear();
    EXPECT_EQ(history.GetComIndex(), -1);
    EXPECT_EQ(history.getComSize(), 0);
    EXPECT_EQ(history.getIntSize() + history.getStrSize() + history.getBoolSize(), 0);
    EXPECT_TRUE(history.open(1));
    // Clearing also abandons a command that is still open.
    history.clear();
    EXPECT_FALSE(history.isOpen());
}

TEST(SolidHistory, UndoAndRedoMoveOnlyTheCurrentPosition)
{
    qv_History history;
    record(history, 2);
    // The position goes from 1 to 0 to -1; a third undo has nowhere to go and returns false.
    EXPECT_TRUE(history.Undo());
    EXPECT_TRUE(history.Undo());
    EXPECT_EQ(history.GetComIndex(), -1);
    EXPECT_FALSE(history.Undo());
    // A count that is too large stops at the last entry and still succeeds. A further redo from
    // there fails.
    EXPECT_TRUE(history.Redo(10));
    EXPECT_EQ(history.GetComIndex(), 1);
    EXPECT_FALSE(history.Redo());
    EXPECT_EQ(history.getIntSize(), 2);  // nothing was removed

    // The position is at the end again, so this command is appended as entry 2 and overwrites
    // nothing.
    record(history, 1);
    EXPECT_EQ(history.GetComIndex(), 2);
    EXPECT_TRUE(history.Undo(5));
    EXPECT_EQ(history.GetComIndex(), -1);
    EXPECT_TRUE(history.Redo());
    EXPECT_TRUE(history.Redo(1));
    EXPECT_EQ(history.GetComIndex(), 1);
    EXPECT_TRUE(history.Undo(-3));  // a negative count moves nowhere
    EXPECT_TRUE(history.Redo(-3));
    EXPECT_EQ(history.GetComIndex(), 1);
    // Added to the current index 1, this count does not fit in 32 bits. The position must still
    // stop at the last entry, and on the way back at -1.
    EXPECT_TRUE(history.Redo(2147483647));
    EXPECT_EQ(history.GetComIndex(), 2);
    EXPECT_TRUE(history.Undo(2147483647));
    EXPECT_EQ(history.GetComIndex(), -1);

    // Marks belong to the current entry.
    history.SetMark(true);  // no current entry: nothing
    EXPECT_FALSE(history.GetMarkStatus());
    // From -1 to entry 1, so that is the entry that gets the mark.
    history.Redo(2);
    history.SetMark(true);
    EXPECT_TRUE(history.GetMarkStatus());
    EXPECT_EQ(history.GetCom(1).mark, 1);
    // The mark stays with entry 1: it is not seen from entry 0 and is there again after the redo.
    history.Undo();
    EXPECT_FALSE(history.GetMarkStatus());
    history.Redo();
    history.SetMark(false);
    EXPECT_FALSE(history.GetMarkStatus());
}

TEST(SolidHistory, OpeningAfterUndoRewritesTheUndoneCommands)
{
    qv_History history;
    record(history, 2);
    // Entry 2 is the only one with a string and a boolean, so both stacks must be empty once it
    // has been discarded.
    ASSERT_TRUE(history.open(102));
    history.PushStr("gone");
    history.PushBool(1);
    history.close();
    history.Undo();
    history.SetMark(true);  // on entry 1
    history.Undo();
    EXPECT_EQ(history.GetComIndex(), 0);

    // Entry 1 is reused for command 7: the stacks go back to where entry 1 began.
    ASSERT_TRUE(history.open(7));
    history.PushInt(9);
    ASSERT_TRUE(history.close());
    // Entry 0 and the new entry 1. The undone entry 2 is gone as well, so there is nothing left to
    // redo.
    EXPECT_EQ(history.getComSize(), 2);
    EXPECT_EQ(history.GetComIndex(), 1);
    EXPECT_EQ(history.GetCom().commandID, 7);
    EXPECT_EQ(history.GetCom().intStart, 1);
    EXPECT_FALSE(history.GetMarkStatus());  // the mark was the undone command's
    // Entry 0 keeps 100 at index 0, and 9 takes the place of 101 at index 1.
    EXPECT_EQ(history.getIntSize(), 2);
    EXPECT_EQ(history.GetInt(1), 9);
    EXPECT_EQ(history.getStrSize(), 0);
    EXPECT_EQ(history.getBoolSize(), 0);
    EXPECT_FALSE(history.Redo());

    // With everything undone, the new command becomes entry 0 and the stacks are cut back to
    // nothing. It pushes no value, so the integer stack stays empty.
    history.Undo(2);
    ASSERT_TRUE(history.open(8));
    history.close();
    EXPECT_EQ(history.getComSize(), 1);
    EXPECT_EQ(history.getIntSize(), 0);
    EXPECT_EQ(history.GetCom().commandID, 8);
}

TEST(SolidHistory, RefusedCallsReportAndReturnTheirDefaults)
{
    // The call checks its own return value inside the lambda, while the loops below compare the
    // reported text.
    struct Case {
        std::function<void(qv_History&)> call;
        std::string error;
    };
    // The codes tell apart both the reason and the overload. GetCom without an index uses 1 and 2,
    // and with an index 3 and 4; Undo and Redo use 1 without a count and 2 with one.
    const std::string open = "Command Open Error.";
    const std::string overflow = "Stack OverFlow Error.";
    // With command 0 closed and command 1 open.
    const std::vector<Case> whileOpen = {
        {[](qv_History& h) { EXPECT_EQ(h.GetComIndex(), -1); }, historyError("GetComIndex", 1, open)},
        {[](qv_History& h) { expectFresh(h.GetCom()); }, historyError("GetCom", 1, open)},
        {[](qv_History& h) { expectFresh(h.GetCom(0)); }, historyError("GetCom", 3, open)},
        {[](qv_History& h) { EXPECT_TRUE(h.GetBool(0)); }, historyError("GetBool", 1, open)},
        {[](qv_History& h) { EXPECT_EQ(h.GetInt(0), -1); }, historyError("GetInt", 1, open)},
        {[](qv_History& h) { EXPECT_EQ(h.GetVec(0), qv_Vector()); }, historyError("GetVec", 1, open)},
        {[](qv_History& h) { EXPECT_EQ(h.GetDouble(0), 0.0); }, historyError("GetDouble", 1, open)},
        {[](qv_History& h) { EXPECT_EQ(h.GetStr(0), ""); }, historyError("GetStr", 1, open)},
        {[](qv_History& h) { h.SetMark(true); }, historyError("SetMark", 1, open)},
        {[](qv_History& h) { EXPECT_FALSE(h.GetMarkStatus()); }, historyError("GetMarkStatus", 1, open)},
        {[](qv_History& h) { EXPECT_FALSE(h.Undo()); }, historyError("Undo", 1, open)},
        {[](qv_History& h) { EXPECT_FALSE(h.Undo(1)); }, historyError("Undo", 2, open)},
        {[](qv_History& h) { EXPECT_FALSE(h.Redo()); }, historyError("Redo", 1, open)},
        {[](qv_History& h) { EXPECT_FALSE(h.Redo(1)); }, historyError("Redo", 2, open)},
    };
    for (const Case& c : whileOpen) {
        SCOPED_TRACE(c.error);
        qv_History history;
        // Command 0 gets one value of each type, so index 0 exists and the open command is the
        // only reason to refuse. The values also differ from the defaults: GetBool would give
        // false here, but true when refused.
        history.open(1);
        history.PushBool(0);
        history.PushInt(3);
        history.PushVec(qv_Vector(1, 1, 1));
        history.PushDouble(2);
        history.PushStr("x");
        history.close();
        history.open(2);
        CapturedOutput out;
        c.call(history);
        EXPECT_EQ(out.takeErrors(), Lines{c.error});
        // Closing makes the position readable again. It is at entry 1 and unmarked, so the refused
        // SetMark, Undo and Redo calls changed nothing.
        history.close();
        EXPECT_EQ(history.GetComIndex(), 1);
        EXPECT_FALSE(history.GetMarkStatus());
    }

    // With commands 0..2 closed, holding one integer each.
    const std::vector<Case> closed = {
        {[](qv_History& h) { h.PushBool(1); }, historyError("PushBool", 1, open)},
        {[](qv_History& h) { h.PushInt(1); }, historyError("PushInt", 1, open)},
        {[](qv_History& h) { h.PushVec(qv_Vector()); }, historyError("PushVec", 1, open)},
        {[](qv_History& h) { h.PushDouble(1); }, historyError("PushDouble", 1, open)},
        {[](qv_History& h) { h.PushStr("y"); }, historyError("PushStr", 1, open)},
        {[](qv_History& h) { expectFresh(h.GetCom(3)); }, historyError("GetCom", 4, overflow)},
        {[](qv_History& h) { expectFresh(h.GetCom(-1)); }, historyError("GetCom", 4, overflow)},
        {[](qv_History& h) { EXPECT_TRUE(h.GetBool(0)); }, historyError("GetBool", 2, overflow)},
        {[](qv_History& h) { EXPECT_EQ(h.GetInt(3), -1); }, historyError("GetInt", 2, overflow)},
        {[](qv_History& h) { EXPECT_EQ(h.GetInt(-1), -1); }, historyError("GetInt", 2, overflow)},
        {[](qv_History& h) { EXPECT_EQ(h.GetVec(0), qv_Vector()); }, historyError("GetVec", 2, overflow)},
        {[](qv_History& h) { EXPECT_EQ(h.GetDouble(0), 0.0); }, historyError("GetDouble", 2, overflow)},
        {[](qv_History& h) { EXPECT_EQ(h.GetStr(0), ""); }, historyError("GetStr", 2, overflow)},
        {[](qv_History& h) {
             // All three commands are undone, so there is no current entry to return, even though
             // the entries are still stored.
             h.Undo(3);
             expectFresh(h.GetCom());
         },
         historyError("GetCom", 2, "Stack Empty Error.")},
        {[](qv_History& h) {
             // Entry 0 still exists but lies beyond the current position -1, so asking for it by
             // index is out of range.
             h.Undo(3);
             expectFresh(h.GetCom(0));
         },
         historyError("GetCom", 4, overflow)},
    };
    for (const Case& c : closed) {
        SCOPED_TRACE(c.error);
        qv_History history;
        // Only integers are recorded, at indices 0 to 2. That makes index 3 the first one too far,
        // and even index 0 out of range on the other stacks.
        record(history, 3);
        CapturedOutput out;
        c.call(history);
        EXPECT_EQ(out.takeErrors(), Lines{c.error});
        // The refused pushes must leave no trace: three integers as before, and nothing on the
        // other four stacks.
        EXPECT_EQ(history.getIntSize(), 3);
        EXPECT_EQ(history.getBoolSize() + history.getVecSize() + history.getDoubleSize() + history.getStrSize(), 0);
    }
}

TEST(SolidHistory, PrintListsEachCommandWithItsValues)
{
    qv_History history;
    // Two values of a type show the separator in the lists, one value shows a list without it, and
    // the second command leaves four types empty.
    history.open(4);
    history.PushBool(1);
    history.PushBool(0);
    history.PushInt(7);
    history.PushInt(-2);
    history.PushVec(qv_Vector(1, 0.5, -3));
    history.PushVec(qv_Vector(0, 0, 0));
    history.PushDouble(0.25);
    history.PushStr("a");
    history.PushStr("b c");
    history.close();
    history.open(5);
    history.PushInt(3);
    history.close();
    history.Undo();  // undone commands are still listed

    CapturedOutput out;
    history.Print();
    // The integer stack holds 7, -2, 3 and the second command starts at index 2, so the lists are
    // (7, -2) and (3). Doubles print with six decimals, vectors in short form, and only the Vec
    // line ends in a semicolon. The sizes and entries include the undone command.
    EXPECT_EQ(out.takeErrors(), (Lines{"ComSize = 2", "boolSize = 2", "intSize = 3", "vecSize = 2",
                                       "Com[0] (4) = ", "\tBool = (t, f)", "\tInt = (7, -2)",
                                       "\tVec = ((1, 0.5, -3), (0, 0, 0));", "\tdouble = (0.250000)",
                                       "\tString = (a, b c)",
                                       "Com[1] (5) = ", "\tBool = ()", "\tInt = (3)", "\tVec = ();",
                                       "\tdouble = ()", "\tString = ()"}));
}
