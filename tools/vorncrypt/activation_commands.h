// The tool's commands of activations: this machine's id, a token checked
// offline, the request text of an activation by mail, and the key server's
// activation and deactivation over the network where the build can reach
// it.
#ifndef VORNCRYPT_TOOL_ACTIVATION_COMMANDS_H
#define VORNCRYPT_TOOL_ACTIVATION_COMMANDS_H

#include "command_line.h"

int MachineIdCommand(const Arguments& arguments);
// activation check ... and activation request ...
int ActivationCommand(const Arguments& arguments);
int ActivateCommand(const Arguments& arguments);
int DeactivateCommand(const Arguments& arguments);

#endif
