#pragma once
// The modal error box of missing content and failed resources.
//
// The text names the failure, the system's error code with its text, and the
// function, source file and line that raised it, the way players quote it in bug
// reports. The system texts are a fixed table, not the C library's strerror, so a
// report reads the same on every machine and in every locale.

// The system's text for an error code ("The system cannot find the file
// specified." for 2); a generic text for codes the table lacks.
const char* KSystemErrorText(int code);

// Shows the box titled "Error" with the error icon and an OK button; returns
// false so a caller can write `return ShowErrorBox(...)`.
bool ShowErrorBox(int code, const char* message, const char* function, const char* file, int line);
