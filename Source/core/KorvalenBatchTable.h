#pragma once
// The batch table reader's own failure. A batch table that cannot be read ends the run, but the
// core never ends the process itself: it throws this error with the message the user must see,
// and the batch driver prints it on stderr and exits with a non-zero code.

#include "KorvalenError.h"

class EBatchFatal : public EKorvalenError
{
public:
    using EKorvalenError::EKorvalenError;
};
