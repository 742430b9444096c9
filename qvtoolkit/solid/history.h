#ifndef QVTOOLKIT_SOLID_HISTORY_H
#define QVTOOLKIT_SOLID_HISTORY_H

#include "qvtoolkit/math/vector.h"

#include <cstdint>
#include <string>
#include <vector>

// One entry of the journal: the command id and, for each value stack, its size when the
// command was opened, which is the index of the command's first value on it.
struct qv_HistoryCommand {
    std::int32_t commandID = -1;
    std::int32_t boolStart = 0;
    std::int32_t intStart = 0;
    std::int32_t vecStart = 0;
    std::int32_t doubleStart = 0;
    std::int32_t strStart = 0;
    std::uint8_t mark = 0;
};

// The journal behind undo and redo of the solid operations. An operation opens a command,
// pushes the values it needs to reverse or repeat itself onto five typed stacks and closes
// it; undo and redo only move the current position. While a command is open only pushes and
// close are allowed, so a command is always read back complete. Refused calls are reported
// as errors of "qv_History".
class qv_History {
public:
    qv_History() = default;

    // Empty journal and stacks, no current command, closed.
    void clear();
    // Starts recording the command after the current one: later entries are discarded (no
    // redo past a new command) and the stacks cut back to where the reused entry began.
    // False while a command is open.
    bool open(std::int32_t commandID);
    // False when no command is open.
    bool close();
    bool isOpen() const { return opened != 0; }

    // Append to the open command's values (a boolean is stored as 1 only for the value 1).
    void PushBool(int b);
    void PushInt(std::int32_t i);
    void PushVec(const qv_Vector& v);
    void PushDouble(double d);
    void PushStr(const std::string& s);

    // The current index, -1 when there is none (and when a command is open).
    std::int32_t GetComIndex() const;
    // A copy of the current entry, or of entry i up to the current one; a fresh entry when
    // refused.
    qv_HistoryCommand GetCom() const;
    qv_HistoryCommand GetCom(std::int32_t i) const;
    std::int32_t getComSize() const { return static_cast<std::int32_t>(commands.size()); }

    // Value i of a stack counted from its bottom; when refused: true, -1, (0, 0, 0), 0 and
    // the empty string.
    bool GetBool(std::int32_t i) const;
    std::int32_t GetInt(std::int32_t i) const;
    qv_Vector GetVec(std::int32_t i) const;
    double GetDouble(std::int32_t i) const;
    std::string GetStr(std::int32_t i) const;
    std::int32_t getBoolSize() const { return static_cast<std::int32_t>(boolStack.size()); }
    std::int32_t getIntSize() const { return static_cast<std::int32_t>(intStack.size()); }
    std::int32_t getVecSize() const { return static_cast<std::int32_t>(vecStack.size()); }
    std::int32_t getDoubleSize() const { return static_cast<std::int32_t>(doubleStack.size()); }
    std::int32_t getStrSize() const { return static_cast<std::int32_t>(strStack.size()); }

    // The current entry's mark (nothing, respectively false, without a current entry).
    void SetMark(bool flag);
    bool GetMarkStatus() const;

    // Move the current position by one (false when it cannot move) or by up to n entries,
    // never below -1 nor past the last entry (true; a negative n does not move).
    bool Undo();
    bool Undo(std::int32_t n);
    bool Redo();
    bool Redo(std::int32_t n);

    // Sends the sizes and every command with its values to the error output.
    void Print() const;

private:
    bool refusedWhileOpen(const char* function, int code) const;
    bool acceptPush(const char* function) const;

    std::vector<qv_HistoryCommand> commands;
    std::vector<std::uint8_t> boolStack;
    std::vector<std::int32_t> intStack;
    std::vector<qv_Vector> vecStack;
    std::vector<double> doubleStack;
    std::vector<std::string> strStack;
    std::int32_t current = -1;
    std::uint8_t opened = 0;
};

#endif
