#include "KorvalenProjectState.h"

// Editing of indicator values arrives with the loading of species indicator values.
void TProjectState::EditIndicatorCell(uint16_t, uint16_t) {}
void TProjectState::chkEditClick(bool) {}
