// --encode as quorvel-cli runs it: OUTPUT checked before anything else, then
// the encode of a fit that fits, with its progress, attempts and summary on
// stderr and the fit block (and with --json the encode's member) on stdout.
// The encode itself runs in encode/; here it is started and reported.
#pragma once

#include "core/Fields.h"

#include "fit/FitBlock.h"

#include "cli/CommandLine.h"

namespace quorvel::cli {

// Whether OUTPUT may not be written, with the cause complained of.
bool OutputRefused(const FitOptions& options);

// The exit status: kExitSuccess where OUTPUT was written (whatever became of
// the report on stdout: its failed write is said on stderr), else the
// failure's.
int EncodeAndWrite(const CommandLine& commandLine, const fit::FitBlock& fit, const FieldTexts& texts);

}  // namespace quorvel::cli
