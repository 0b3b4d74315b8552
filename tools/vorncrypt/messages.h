// The program's exit statuses and the messages that go with them.
#ifndef VORNCRYPT_TOOL_MESSAGES_H
#define VORNCRYPT_TOOL_MESSAGES_H

#include <string>

// 1 for a refused key and for anything the system would not do; 2 for a
// command line or an input that is wrong.
constexpr int kFailure = 1;
constexpr int kUsageError = 2;

// One line on standard error, and a hint at the usage text.
int UsageError(const std::string& message);
// One line on standard error; an input the program refuses, without the hint.
int InputError(const std::string& message);
int Failure(const std::string& message);
int RandomSourceFailure();
void Warning(const std::string& message);

// The first write to standard output that fails is kept with the
// system's reason, so that lost output never looks like success.
void NoteOutputError(int error);
bool StandardOutputFailed();
int FinishOutput(int status);

#endif
