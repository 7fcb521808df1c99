#pragma once

#include <glib.h>
#include <stdio.h>

G_BEGIN_DECLS

typedef enum {
  VEQ_REQUEST_START,    // anything else: the arguments go to the application
  VEQ_REQUEST_HELP,     // -h or --help
  VEQ_REQUEST_VERSION,  // --version
} VeqRequest;

// What the command line asks of the starter itself, read before anything is started. Options
// after "--" are the application's.
VeqRequest veq_command_line_request(int argc, char** argv);

// The usage text and the version line, in Uzbek as the program's other texts.
void veq_print_usage(FILE* out);
void veq_print_version(FILE* out);

G_END_DECLS
