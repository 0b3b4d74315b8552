// activate and deactivate in a build that cannot reach the network: those
// for Windows and for other processors have no HTTP client of Debian's for
// their targets.
#include "activation_commands.h"
#include "messages.h"

namespace {

const char kNoNetwork[] =
    "this build of the tool cannot reach the network: activate by a request text "
    "(vorncrypt activation request), which the vendor answers with the token";

}  // namespace

int ActivateCommand(const Arguments&) { return Failure(kNoNetwork); }

int DeactivateCommand(const Arguments&) { return Failure(kNoNetwork); }
