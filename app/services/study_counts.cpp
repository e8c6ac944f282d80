/*
 * Creates the shared StudyCounts on first use and never deletes it.
 */
#include "services/study_counts.h"

StudyCounts* StudyCounts::instance() {
    static StudyCounts* counts = new StudyCounts();
    return counts;
}
