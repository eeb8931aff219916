// Stands in for the gene-selection module until it joins the code base, so
// that Quorvex links: every call fails, which cval reports on its failure path.
#include "include/quorvex.h"
#include "runtime/handlers.h"

mwArray unif(mwArray*, mwArray*, mwArray*, mwArray, mwArray, mwArray, mwArray) {
    mclError("Gene selection (unif) is not built yet.");
}
void initModule_unif() {}
void termModule_unif() {}
