/* Compiled as C (with -pedantic -Werror) so that the header's records and
 * static assertions are checked by a C compiler too. */
#include "symdec64.h"

size_t symdec64_result_sizes(void) {
    return sizeof(LinearResult) + sizeof(DmResult) + sizeof(QrResult) + sizeof(Pdf417ResultView) + sizeof(AzResult);
}
