/*
 * Records commands with their values for undo and redo. Each command notes where its values begin
 * in five shared stacks, one per value type, and current is the index of the last command in
 * force, or -1 for none. Recording runs from open, through the pushes, to close; pushes outside
 * that span are refused, as are undo, redo and the Get methods inside it. Undo and redo only move
 * current, so undone values stay until the next open cuts them off.
 */
#include "qvtoolkit/solid/history.h"

#include "qvtoolkit/base/output.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

const char* const kOpenError = "Command Open Error.";
const char* const kOverflowError = "Stack OverFlow Error.";

std::int32_t sizeOf(std::size_t size) { return static_cast<std::int32_t>(size); }

// Cuts a stack back to a recorded size (never grows it).
template <class V>
void cutBack(std::vector<V>& stack, std::int32_t size)
{
    // The sign is tested before the cast, since a negative size would turn into a huge unsigned
    // one. Cutting a stack of 5 to size 3 keeps elements 0 to 2.
    if (size >= 0 && static_cast<std::size_t>(size) < stack.size()) stack.resize(static_cast<std::size_t>(size));
}

// Element i of the stack, or the fallback with an overflow report.
template <class V>
V valueAt(const std::vector<V>& stack, std::int32_t i, const char* function, const V& fallback)
{
    // The index counts from the bottom of the whole stack, not from a command's start, so callers
    // add the start field themselves.
    if (i < 0 || static_cast<std::size_t>(i) >= stack.size()) {
        reportError("qv_History", function, 2, kOverflowError);
        return fallback;
    }
    return stack[static_cast<std::size_t>(i)];
}

// "<head>" followed by the values [begin, end) of the stack, each written by `write`,
// separated by ", ".
template <class V, class W>
std::string listLine(const char* head, const std::vector<V>& stack, std::int32_t begin, std::int32_t end,
                     const char* tail, W write)
{
    std::string line = head;
    // Both bounds are clamped to the stack: 2 to 5 on a stack of 4 lists elements 2 and 3. An
    // empty or reversed range leaves just head and tail.
    const std::size_t from = static_cast<std::size_t>(std::max(begin, 0));
    const std::size_t to = std::min(static_cast<std::size_t>(std::max(end, 0)), stack.size());
    for (std::size_t i = from; i < to; ++i) {
        if (i > from) line += ", ";
        line += write(stack[i]);
    }
    return line + tail;
}

}  // namespace

void qv_History::clear()
{
    commands.clear();
    boolStack.clear();
    intStack.clear();
    vecStack.clear();
    doubleStack.clear();
    strStack.clear();
    current = -1;
    opened = 0;
}

// Commands do not nest: a second open before close returns false and changes nothing.
bool qv_History::open(std::int32_t commandID)
{
    if (opened) return false;
    ++current;
    opened = 1;
    const std::size_t index = static_cast<std::size_t>(current);
    // An entry already at this index means commands were undone. With five commands and two
    // undone, current goes from 2 to 3: entries 0 to 3 stay, and entry 3 is reused for the new
    // command.
    if (index < commands.size()) {
        commands.resize(index + 1);
        qv_HistoryCommand& command = commands[index];
        // The reused entry's start fields are still right, because the commands before it are
        // unchanged. Cutting the stacks there drops the values of all undone commands, which can
        // then no longer be redone.
        cutBack(boolStack, command.boolStart);
        cutBack(intStack, command.intStart);
        cutBack(vecStack, command.vecStart);
        cutBack(doubleStack, command.doubleStart);
        cutBack(strStack, command.strStart);
        command.commandID = commandID;
        // A new command in a reused entry: the undone command's mark is not its mark.
        command.mark = 0;
        return true;
    }
    qv_HistoryCommand command;
    command.commandID = commandID;
    // The present stack sizes become the starts, so the first value pushed of each type lands
    // exactly at its start index.
    command.boolStart = sizeOf(boolStack.size());
    command.intStart = sizeOf(intStack.size());
    command.vecStart = sizeOf(vecStack.size());
    command.doubleStart = sizeOf(doubleStack.size());
    command.strStart = sizeOf(strStack.size());
    commands.push_back(command);
    return true;
}

// A command closed without any pushes stays in the list and counts as a step for undo and redo.
bool qv_History::close()
{
    if (!opened) return false;
    opened = 0;
    return true;
}

// True tells the caller to return its fallback at once. The code tells apart overloads that share
// a function name, such as 1 and 3 for GetCom.
bool qv_History::refusedWhileOpen(const char* function, int code) const
{
    if (!opened) return false;
    reportError("qv_History", function, code, kOpenError);
    return true;
}

// A value pushed while nothing is open is reported and dropped; stored, it would fall into the
// range of the last command.
bool qv_History::acceptPush(const char* function) const
{
    if (opened) return true;
    reportError("qv_History", function, 1, kOpenError);
    return false;
}

void qv_History::PushBool(int b)
{
    // Only 1 is stored as true; other values, 2 or -1 included, become false.
    if (acceptPush("PushBool")) boolStack.push_back(b == 1 ? 1 : 0);
}

void qv_History::PushInt(std::int32_t i)
{
    if (acceptPush("PushInt")) intStack.push_back(i);
}

void qv_History::PushVec(const qv_Vector& v)
{
    if (acceptPush("PushVec")) vecStack.push_back(v);
}

void qv_History::PushDouble(double d)
{
    if (acceptPush("PushDouble")) doubleStack.push_back(d);
}

void qv_History::PushStr(const std::string& s)
{
    if (acceptPush("PushStr")) strStack.push_back(s);
}

// The result -1 can mean either that a command is open, which is reported, or that no command is
// in force, which is not.
std::int32_t qv_History::GetComIndex() const
{
    if (refusedWhileOpen("GetComIndex", 1)) return -1;
    return current;
}

qv_HistoryCommand qv_History::GetCom() const
{
    if (refusedWhileOpen("GetCom", 1)) return qv_HistoryCommand();
    if (current == -1) {
        reportError("qv_History", "GetCom", 2, "Stack Empty Error.");
        return qv_HistoryCommand();
    }
    return commands[static_cast<std::size_t>(current)];
}

qv_HistoryCommand qv_History::GetCom(std::int32_t i) const
{
    if (refusedWhileOpen("GetCom", 3)) return qv_HistoryCommand();
    // The limit is current and not the list size, so undone commands cannot be fetched: with five
    // commands and current at 2, index 3 is an overflow.
    if (current == -1 || i > current || i < 0) {
        reportError("qv_History", "GetCom", 4, kOverflowError);
        return qv_HistoryCommand();
    }
    return commands[static_cast<std::size_t>(i)];
}

bool qv_History::GetBool(std::int32_t i) const
{
    if (refusedWhileOpen("GetBool", 1)) return true;
    // The element type is spelled out because the literal 1 is an int and would clash with the
    // stack's byte type in deduction. A bad index therefore reads as true.
    return valueAt<std::uint8_t>(boolStack, i, "GetBool", 1) != 0;
}

std::int32_t qv_History::GetInt(std::int32_t i) const
{
    if (refusedWhileOpen("GetInt", 1)) return -1;
    return valueAt<std::int32_t>(intStack, i, "GetInt", -1);
}

qv_Vector qv_History::GetVec(std::int32_t i) const
{
    if (refusedWhileOpen("GetVec", 1)) return qv_Vector();
    return valueAt(vecStack, i, "GetVec", qv_Vector());
}

double qv_History::GetDouble(std::int32_t i) const
{
    if (refusedWhileOpen("GetDouble", 1)) return 0.0;
    return valueAt(doubleStack, i, "GetDouble", 0.0);
}

std::string qv_History::GetStr(std::int32_t i) const
{
    if (refusedWhileOpen("GetStr", 1)) return std::string();
    return valueAt(strStack, i, "GetStr", std::string());
}

// The mark belongs to the current command, so it can be set only after close. With no command in
// force the call does nothing and reports nothing.
void qv_History::SetMark(bool flag)
{
    if (refusedWhileOpen("SetMark", 1) || current == -1) return;
    commands[static_cast<std::size_t>(current)].mark = flag ? 1 : 0;
}

bool qv_History::GetMarkStatus() const
{
    if (refusedWhileOpen("GetMarkStatus", 1) || current == -1) return false;
    return commands[static_cast<std::size_t>(current)].mark != 0;
}

bool qv_History::Undo()
{
    if (refusedWhileOpen("Undo", 1) || current == -1) return false;
    --current;
    return true;
}

bool qv_History::Undo(std::int32_t n)
{
    if (refusedWhileOpen("Undo", 2)) return false;
    // The step is held between 0 and the number of commands in force. At current 2, n = 10 gives
    // step 3 and current -1; a negative n moves nothing. The result is true in both cases, unlike
    // the single-step Undo at -1.
    const std::int64_t step = std::min<std::int64_t>(std::max(n, 0), std::int64_t{current} + 1);
    current = static_cast<std::int32_t>(current - step);
    return true;
}

bool qv_History::Redo()
{
    // Current at the last entry leaves nothing to redo. An empty history is covered too, since -1
    // + 1 equals size 0.
    if (refusedWhileOpen("Redo", 1) || std::int64_t{current} + 1 == sizeOf(commands.size())) return false;
    ++current;
    return true;
}

bool qv_History::Redo(std::int32_t n)
{
    if (refusedWhileOpen("Redo", 2)) return false;
    // The sum is taken in 64 bits so that a large n cannot overflow before it is cut to the last
    // index. An empty list gives the limit -1, leaving current as it is.
    const std::int64_t target = std::int64_t{current} + std::max(n, 0);
    current = static_cast<std::int32_t>(std::min<std::int64_t>(target, sizeOf(commands.size()) - 1));
    return true;
}

void qv_History::Print() const
{
    reportMessagef("ComSize = %d", sizeOf(commands.size()));
    reportMessagef("boolSize = %d", sizeOf(boolStack.size()));
    reportMessagef("intSize = %d", sizeOf(intStack.size()));
    reportMessagef("vecSize = %d", sizeOf(vecStack.size()));
    // The loop covers the whole list and not just up to current, so undone commands are printed as
    // well.
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const qv_HistoryCommand& c = commands[i];
        // The command's values run up to where the next one's begin, or to the stacks' ends.
        qv_HistoryCommand end;
        // Only the start fields of end are used, as exclusive bounds: int starts of 0 and 3 give
        // the first command elements 0 to 2.
        if (i + 1 < commands.size()) {
            end = commands[i + 1];
        } else {
            end.boolStart = getBoolSize();
            end.intStart = getIntSize();
            end.vecStart = getVecSize();
            end.doubleStart = getDoubleSize();
            end.strStart = getStrSize();
        }
        reportMessagef("Com[%d] (%d) = ", sizeOf(i), c.commandID);
        // Lines are built whole, so long value lists are not cut at the formatter's limit.
        reportMessage(listLine("\tBool = (", boolStack, c.boolStart, end.boolStart, ")",
                               [](std::uint8_t b) { return std::string(b ? "t" : "f"); }));
        reportMessage(listLine("\tInt = (", intStack, c.intStart, end.intStart, ")",
                               [](std::int32_t v) { return std::to_string(v); }));
        reportMessage(listLine("\tVec = (", vecStack, c.vecStart, end.vecStart, ");",
                               [](const qv_Vector& v) { return formatString("(%g, %g, %g)", v.x, v.y, v.z); }));
        reportMessage(listLine("\tdouble = (", doubleStack, c.doubleStart, end.doubleStart, ")",
                               [](double d) { return formatString("%f", d); }));
        reportMessage(listLine("\tString = (", strStack, c.strStart, end.strStart, ")",
                               [](const std::string& s) { return s; }));
    }
}
