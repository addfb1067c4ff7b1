#include "KorvalenProjectState.h"

// The vegetation-type values are computed from the plot values and the map elements; that
// computation arrives with the loading of project workbooks. Until then a run has no
// vegetation types to compute.
void TProjectState::ComputeVegtypeIndicators() {}
