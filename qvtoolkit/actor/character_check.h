#ifndef QVTOOLKIT_ACTOR_CHARACTER_CHECK_H
#define QVTOOLKIT_ACTOR_CHARACTER_CHECK_H

// Checks that a character's files fit together before anything loads them: the model
// (.mqo), its joint setup (.qvc) and its motions (.qvm). Each finding names the file and,
// where there is one, the line.
//
// Errors: a file (or an object's mesh) that cannot be read, with the reader's reason;
// textures that are missing or that no image reader reads; parent rows naming a joint
// outside the table, a joint under itself, parents that form a cycle, joints without a
// parent row (they do not follow the character); fewer pivot rows than joints; motion
// blocks beyond the character's objects or labelled with another object's name; fields of
// the setup and motions that are not numbers; keys whose quaternion is not of unit
// length, that blend the long way round from the key before (opposite signs under a
// linear or cubic blend), whose span is zero or negative, or whose interpolation type is
// unknown.
// Warnings: no joint setup given or found, a material number outside the materials, a
// repeated parent row, a parent row for joint 0, pivot rows left unread, objects a motion
// has no keys for, block labels that name no object.

#include <string>
#include <vector>

struct CharacterFinding {
    enum Severity { WARNING, ERROR };
    Severity severity;
    std::string file;
    int line;  // 1-based; 0 for the file as a whole
    std::string message;
};

// Quaternion keys whose length differs from 1 by more than this are reported.
constexpr double CHARACTER_CHECK_UNIT_TOLERANCE = 1e-3;

// The findings in file order (model, setup, motions in the given order); none when all is
// well. An empty setup path checks the model (and motions, against the model) alone.
std::vector<CharacterFinding> checkCharacterFiles(const std::string& model, const std::string& setup,
                                                  const std::vector<std::string>& motions);

#endif
