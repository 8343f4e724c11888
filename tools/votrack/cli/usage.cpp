/*
 * Holds the short overview of the commands as one constant text; the options of a command are left
 * to that command's own --help.
 */
#include "cli/commands.h"

namespace votrack {

// The adjacent literals join into one string, so each needs its own line end, and the spaces keep
// the descriptions in one column.
const char *const kUsage =
    "usage: votrack replay [INPUT] [options]   replay a video or image folder with a touch scenario\n"
    "       votrack eval [FOLDER...] [options]  compare with OpenCV's trackers on benchmark sequences\n"
    "       votrack alone [FOLDER...] [options] the same with the library's trackers run directly\n"
    "       votrack live [VIDEO|FOLDER]         a window to play a clip and touch a target with the mouse\n"
    "       votrack report DIR... [options]     one report of earlier evaluations' result folders\n"
    "       votrack tune [FOLDER...] --sweep KEY=A:B:STEP --out DIR\n"
    "                                           sweep control-file values, choose on target and false box\n"
    "       votrack <command> --help            options of a command\n";

} // namespace votrack
