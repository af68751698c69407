/* Error reporting: calls with bad arguments do nothing and never crash; a
 * failure inside the engine leaves "<Name> Excpt" for TSY_GetLastError; the
 * host may set and clear the text itself. Message boxes the engine would
 * show are logged (tessary_platform.h). */
#include <stdio.h>
#include <string.h>
#include <tessary.h>
#include <tessary_platform.h>

int main(void) {
    char log[256];
    int bad = 0;

    TSY_SetLastError(""); /* the engine never clears the text: the host does */
    TSY_CreateImage(NULL, 16, 16, 16, 0);

    /* Out-of-range slots, missing layers and null buffers: no effect. */
    if (TSY_CreateLayer(-1, 16, 16) != 0) bad = 1;
    if (TSY_CreateLayer(100000, 16, 16) != 0) bad = 1;
    TSY_SetLayer(5);            /* slot 5 has no pixels: nothing to paint on */
    TSY_DrawDabGrit(8, 8, 0, 0, 0);
    TSY_GetLayerData(NULL, 1);
    if (TSY_GetLayerNum() == 5 && TSY_GetRGBAAtLayer(8, 8, 5) != 0) bad = 1;

    printf("last error: \"%s\"\n", TSY_GetLastError());
    tessary_platform_message_log(log, (int)sizeof log);
    printf("message log: \"%s\"\n", log);

    TSY_SetLastError("host: checked");
    if (strcmp(TSY_GetLastError(), "host: checked") != 0) bad = 1;
    TSY_DeleteImage();
    return bad;
}
