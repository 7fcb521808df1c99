#pragma once

// What the program says on standard error when it cannot start, before the reason.
#define VEQ_START_FAILED "VEQ Meet ishga tushmadi"

#ifdef __cplusplus
extern "C" {
#endif

// A fatal error: writes the message, formatted as printf does, and a line end to standard error,
// and aborts the process at once, without clean-up. For what leaves the program nothing to go on
// with; the callers compose the message.
__attribute__((noreturn, format(printf, 1, 2))) void veq_fatal(const char* format, ...);

#ifdef __cplusplus
}
#endif
