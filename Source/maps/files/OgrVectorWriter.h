#pragma once
// Writing a vector file (see OgrVectorFile.h and VectorFile.h) with the finished file read back
// through an opener of the caller's choice (see ReadBackOpener.h): CreateOgrVector reads it back
// from the disk as it is.

#include "VectorFile.h"

#include <memory>

class IReadBackOpener;

std::unique_ptr<IVectorWriter> CreateVectorWriter(const TVectorWriterSetup &setup, IReadBackOpener &opener);
