#pragma once
// The region capture source "velto_region_source": a rectangle of the
// desktop, captured from the monitor it lies on.

#include "region-lookup.h"

void register_region_source();
