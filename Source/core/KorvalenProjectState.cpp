/*
 * Defines the project state's defaulted constructor and destructor out of line.
 */
#include "KorvalenProjectState.h"

TProjectState::TProjectState() = default;
TProjectState::~TProjectState() = default;
