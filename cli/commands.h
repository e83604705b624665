#pragma once

#include "cli/command_line.h"

// The entry of the commands module, fenro_cli_commands: runs `line`'s command
// (any but `search`) over the service graph without screens, printing its
// result to standard output, and returns the process's exit code. The module
// is loaded only when one of these commands is asked for, because it brings
// the providers, the MIME parser and the network, which a search does not
// need and which take longer to load than a search takes.
extern "C" int fenroCliRunCommand(const fenro::cli::CommandLine& line);
