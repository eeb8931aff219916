// The variables of one call of cval and its four stages.
//
// cval (crossval/cval.cpp) builds one CvalCall on its result holders and runs
// the stages in order inside its guard; every variable lives as long as the
// call. The stages are member functions so that each reads like the matrix
// notation of its step on bare variable names, and so that a test can run one
// stage on variables it sets up.
#pragma once

#include "include/frame.h"

struct CvalCall {
    // f: the holders of error_rate, determ, genes_cross and percentage. An
    // input not given is the absent-argument value; nargin counts the inputs
    // up to the first such one.
    CvalCall(Frame<4>& f, const mwArray& data, const mwArray& tree, const mwArray& threshold, const mwArray& cutoff,
             const mwArray& method, const mwArray& num, const mwArray& tn_gene);
    CvalCall(const CvalCall&) = delete;

    void groupClasses();    // stage 1: class grouping and the number of iterations
    void splitAndSelect();  // stage 2: splits and gene selection per split
    void classify();        // stage 3: classification by number of top genes
    void rates();           // stage 4: error rates and gene selection frequencies
    void fail();            // the failure path: two lines, four empty results

    Var &error_rate, &determ, &genes_cross, &percentage;
    const int inputs;  // nargin
    Var data, tree, threshold, cutoff, method, num, tn_gene;
    // Stage 1.
    Var nc{"nc"}, n{"n"}, index{"index"}, nclass{"nclass"}, tm{"tm"};
    // Stage 2.
    Var allgenes{"allgenes"}, tindex{"tindex"}, mindex{"mindex"}, temptindex{"temptindex"}, tempmindex{"tempmindex"},
        block{"block"}, model{"model"}, treea{"treea"}, genes{"genes"}, univf{"univf"}, lamda{"lamda"},
        pvalues{"pvalues"}, rows{"rows"}, oldLength{"oldLength"}, newLength{"newLength"}, iteration{"iteration"},
        cols{"cols"};
    // Stage 3.
    Var gene_no{"gene_no"}, test{"test"}, correct{"correct"}, g{"g"}, testa{"testa"}, modela{"modela"},
        scaled_modela{"scaled_modela"}, ma{"ma"}, sa{"sa"}, scoresa{"scoresa"}, loadsa{"loadsa"},
        tscoresa{"tscoresa"}, mscores{"mscores"}, ind{"ind"}, nearest{"nearest"};
    // Stage 4.
    Var tmr{"tmr"}, tested{"tested"}, tmp{"tmp"}, showup{"showup"}, pertm{"pertm"}, order{"order"}, perc{"perc"};
};
