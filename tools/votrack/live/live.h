// votrack live: a window that plays a clip through the library, where a drag
// of the mouse touches a target, as a user touches the preview of a phone.
#ifndef VOTRACK_LIVE_H
#define VOTRACK_LIVE_H

#include <string>

namespace votrack {

// Parses the options after "live" and runs the window until q or Esc;
// throws Error or UsageError on bad input.
int Live(int argc, char **argv, const std::string &deviceDir);

} // namespace votrack

#endif // VOTRACK_LIVE_H
