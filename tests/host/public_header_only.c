/* The public header compiled as C with nothing else around it: hosts written
 * in C call the six functions through it. The build compiles this file as C99
 * and as C11. */
#include "vo_tracking.h"

int PublicHeaderOnlyC(void)
{
    static TKParamIn in;
    static TKParamOut out;
    in.width = out.imageWidth = TK_MAX_OBJECT_NUM;
    return (int)(sizeof(in) + sizeof(out)) + in.width + (in.aivContext.object == NULL ? 0 : 1);
}
